// The engineering estimate's workbook. Rows here are those written; the
// notice that save() puts into row 1 moves everything one row down,
// formulas and panes included.
#include "domains/ing/workbook.h"

#include "domains/an/money.h"
#include "domains/ing/arrange.h"
#include "domains/ing/plan.h"
#include "domains/kc/priced.h"
#include "formats/xlsxbook.h"

#include <QList>

#include <algorithm>

namespace ing {

namespace {

// Builds an XlsxStyle in one expression: each setter changes the held style and returns the
// builder, so calls can be chained in any order. The conversion operator at the end copies the
// result out, which is why the constants in wb can be declared as plain XlsxStyle.
struct WbStyle
{
    XlsxStyle s;
    WbStyle &bold() { s.bold = true; return *this; }
    WbStyle &italic() { s.italic = true; return *this; }
    WbStyle &size(double v) { s.size = v; return *this; }
    WbStyle &color(const char *v) { s.color = QLatin1String(v); return *this; }
    WbStyle &fill(const char *v) { s.fill = QLatin1String(v); return *this; }
    WbStyle &format(const char *v) { s.numFmt = QLatin1String(v); return *this; }
    WbStyle &align(int v) { s.align = v; return *this; }
    WbStyle &wrap() { s.wrap = true; return *this; }
    WbStyle &border() { s.border = true; return *this; }
    operator XlsxStyle() const { return s; }
};

constexpr int kLeft = 1;
constexpr int kCentre = 2;
constexpr int kRight = 3;
const char *const kInput = "0000FF"; // the cells the user may change
const char *const kMarked = "FFF2CC"; // interpretations and uncovered work

namespace wb {
const XlsxStyle title = WbStyle().bold().size(13);
const XlsxStyle note = WbStyle().color("595959");
const XlsxStyle header = WbStyle().bold().fill("D9D9D9").align(kCentre).wrap().border();
const XlsxStyle group = WbStyle().bold().fill("F2F2F2").align(kLeft).border();
const XlsxStyle groupName = WbStyle().bold().fill("F2F2F2").align(kLeft).wrap().border();
const XlsxStyle subtotal = WbStyle().bold().fill("F2F2F2").format("#,##0.00").align(kRight).border();
const XlsxStyle idCell = WbStyle().align(kLeft).border();
const XlsxStyle nameCell = WbStyle().align(kLeft).wrap().border();
const XlsxStyle eventName = WbStyle().italic().align(kLeft).wrap().border();
const XlsxStyle unitCell = WbStyle().align(kCentre).border();
// Shows at least two and at most four decimals, so 1.5 appears as 1.50 and 0.1234 in full, while
// prices and values always show two.
const XlsxStyle qtyInput = WbStyle().color(kInput).format("#,##0.00##").align(kRight).border();
const XlsxStyle priceInput = WbStyle().color(kInput).format("#,##0.00").align(kRight).border();
const XlsxStyle value = WbStyle().format("#,##0.00").align(kRight).border();
const XlsxStyle frame = WbStyle().border();
const XlsxStyle basis = WbStyle().align(kLeft).wrap().border();
const XlsxStyle basisMarked = WbStyle().fill(kMarked).align(kLeft).wrap().border();
const XlsxStyle totalLabel = WbStyle().bold().align(kRight).border();
const XlsxStyle total = WbStyle().bold().format("#,##0.00").align(kRight).border();
// The cell holds a fraction, not a percentage: 0.2 is shown as 20%. The VAT formula multiplies by
// it directly.
const XlsxStyle vatRate = WbStyle().color(kInput).format("0%").align(kRight).border();
const XlsxStyle estimateInput = WbStyle().bold().color(kInput).format("#,##0.00").align(kRight).border();
const XlsxStyle ratio = WbStyle().bold().format("0.0%").align(kRight).border();
const XlsxStyle textRow = WbStyle().align(kLeft).wrap().border();
const XlsxStyle textRowMarked = WbStyle().fill(kMarked).align(kLeft).wrap().border();
} // namespace wb

// Sheet indexes count from 0 in the order the sheets are added, while rows and columns count from
// 1.
constexpr int kEstimate = 0;
constexpr int kAssumptions = 1;
constexpr int kCoverage = 2;
// The first row under the column headers, which stand in row 4. Group headings, positions and the
// grand total's range all start here.
constexpr int kFirstRow = 5;

// The item of a position: the plan's first with its number, else empty.
Item itemOf(const Plan &plan, const kc::Position &p)
{
    const int i = plan.itemIndex(p.number);
    return i >= 0 ? plan.items.at(i) : Item();
}

// A group whose heading is written but whose subtotal is not, because its last row is not known
// yet. The row is that of the heading; the total collects the values of what lies inside, to be
// passed along with the formula.
struct OpenGroup
{
    QString name;
    int row = 0;
    double total = 0;
};

// The first sheet: the next free row and the open groups, outermost first.
struct EstimateSheet
{
    XlsxBook &book;
    int row = kFirstRow;
    QList<OpenGroup> groups;

    // Closes the innermost groups until depth of them remain, writing each subtotal into its
    // heading row. It relies on row being the first free row, so it has to run before anything
    // that follows the group is written.
    void closeGroups(int depth)
    {
        while (groups.size() > depth) {
            const OpenGroup g = groups.takeLast();
            // SUBTOTAL skips cells that are themselves SUBTOTAL formulas, so nested groups are not
            // counted twice. With an outer heading in row 5, an inner one in row 6 and positions
            // in rows 7 and 8, the inner formula covers F7:F8 and the outer F6:F8, where F6 is
            // ignored. The max keeps the range from ending above its start.
            book.setFormula(kEstimate, g.row, 6,
                            QStringLiteral("SUBTOTAL(9,F%1:F%2)").arg(g.row + 1).arg(std::max(g.row + 1, row - 1)),
                            an::round2(g.total), wb::subtotal);
            // Positions add their value only to the innermost group, so the parent receives the
            // amount here, when the child closes.
            if (!groups.isEmpty())
                groups.last().total += g.total;
        }
    }

    // Makes the open groups match the path of the next position, keeping the common beginning.
    // With "A › B" open, the path "A › C" closes B and opens C under A; the same path again
    // changes nothing; an empty path closes every group. A group that comes back after being
    // closed gets a new heading with its own subtotal.
    void open(const QStringList &path)
    {
        int k = 0;
        while (k < path.size() && k < groups.size() && groups.at(k).name == path.at(k))
            ++k;
        // Closing comes before the new headings, or their rows would fall inside the ranges of the
        // groups that end here.
        closeGroups(k);
        for (int i = k; i < path.size(); ++i) {
            // The whole heading row is styled first; the name then replaces column 2, and
            // closeGroups() later fills column 6.
            for (int c = 1; c <= 7; ++c)
                book.setStyle(kEstimate, row, c, wb::group);
            // Three spaces of indent for each level show the nesting; the outermost group has
            // none.
            book.setString(kEstimate, row, 2, QString(3 * i, QLatin1Char(' ')) + path.at(i), wb::groupName);
            groups.append({path.at(i), row, 0});
            ++row;
        }
    }
};

void writeEstimate(XlsxBook &book, const Plan &plan, const kc::Priced &priced, const QString &objectTitle)
{
    book.addSheet(QStringLiteral("Проектосметка"));
    const double widths[] = {9, 62, 8, 11, 13, 15, 42};
    for (int c = 0; c < 7; ++c)
        book.setWidth(kEstimate, c + 1, widths[c]);
    book.setString(kEstimate, 1, 1, QStringLiteral("ПРОЕКТОСМЕТКА — ИНЖЕНЕРИНГ"), wb::title);
    if (!objectTitle.isEmpty())
        book.setString(kEstimate, 2, 1, objectTitle, wb::note);
    const QStringList headers{QStringLiteral("№"), QStringLiteral("Наименование на дейността / СМР"),
                              QStringLiteral("Ед. мярка"), QStringLiteral("Количество"),
                              QStringLiteral("Ед. цена (без ДДС)"), QStringLiteral("Стойност (без ДДС)"),
                              QStringLiteral("Основание (т. от заданието)")};
    for (int c = 0; c < headers.size(); ++c)
        book.setString(kEstimate, 4, c + 1, headers.at(c), wb::header);
    book.freeze(kEstimate, 5, 2);

    EstimateSheet s{book, kFirstRow, {}};
    for (const kc::Position &p : priced.positions) {
        // Group rows of the bill are left out because the headings are rebuilt from the group path
        // of each position.
        if (p.isGroup)
            continue;
        QStringList path;
        for (const QString &segment : p.group.split(QStringLiteral(" › "), Qt::SkipEmptyParts))
            path << segment.trimmed();
        // The row may be read only after this call, since opening groups writes headings and moves
        // s.row down.
        s.open(path);
        const int r = s.row;
        const Item item = itemOf(plan, p);
        book.setString(kEstimate, r, 1, p.number, wb::idCell);
        if (p.source == kc::Source::Event) {
            // A row of the schedule without value: it adds to no total.
            book.setString(kEstimate, r, 2, p.name, wb::eventName);
            for (int c = 3; c <= 6; ++c)
                book.setStyle(kEstimate, r, c, wb::frame);
            book.setString(kEstimate, r, 7, basisText(plan, item), wb::basis);
        } else {
            book.setString(kEstimate, r, 2, p.name, wb::nameCell);
            book.setString(kEstimate, r, 3, p.unit, wb::unitCell);
            // A missing quantity or price leaves a styled empty cell, not a zero, so the gap stays
            // visible and can be filled in. The formula beside it counts an empty cell as 0.
            if (p.hasQuantity)
                book.setNumber(kEstimate, r, 4, p.quantity, wb::qtyInput);
            else
                book.setStyle(kEstimate, r, 4, wb::qtyInput);
            if (p.hasUnitPrice)
                book.setNumber(kEstimate, r, 5, p.unitPrice, wb::priceInput);
            else
                book.setStyle(kEstimate, r, 5, wb::priceInput);
            // The formula keeps the row live when the user changes a blue cell; p.value() is the
            // amount known now. Rounding each row to cents makes the totals add up the amounts as
            // they are shown.
            book.setFormula(kEstimate, r, 6, QStringLiteral("ROUND(D%1*E%1,2)").arg(r), p.value(), wb::value);
            book.setString(kEstimate, r, 7, basisText(plan, item),
                           item.nature == kInterpreted ? wb::basisMarked : wb::basis);
            // A position outside any group adds to no subtotal, but its cell still lies in the
            // range of the grand total.
            if (!s.groups.isEmpty())
                s.groups.last().total += p.value();
        }
        ++s.row;
    }
    // All remaining groups must be closed while s.row still points just below the last position.
    s.closeGroups(0);

    // One row stays empty between the positions and the totals. If the last position is in row 20,
    // e is 21 and the total without VAT stands in row 22, the VAT in 23, the total with VAT in 24
    // and the comparison with the estimated value in 26 to 28.
    const int e = s.row;
    const int a = e + 1;
    const double sum = priced.sum();
    const double vat = priced.vatSum();
    book.setString(kEstimate, a, 2, QStringLiteral("Общо без ДДС"), wb::totalLabel);
    // The range covers headings and positions together, and the group subtotals are ignored by
    // SUBTOTAL. Without positions e is 5, and the max gives F5:F5 instead of a range that reaches
    // up into the header row.
    book.setFormula(kEstimate, a, 6, QStringLiteral("SUBTOTAL(9,F%1:F%2)").arg(kFirstRow).arg(std::max(kFirstRow, e - 1)),
                    sum, wb::total);
    book.setString(kEstimate, a + 1, 2, QStringLiteral("ДДС"), wb::totalLabel);
    // The rate is kept in percent in the bill and written as a fraction, 20 as 0.2, in the unit
    // price column, where the formula of the next cell reads it.
    book.setNumber(kEstimate, a + 1, 5, priced.vatPercent / 100, wb::vatRate);
    book.setFormula(kEstimate, a + 1, 6, QStringLiteral("ROUND(F%1*E%2,2)").arg(a).arg(a + 1), vat, wb::total);
    book.setString(kEstimate, a + 2, 2, QStringLiteral("Общо с ДДС"), wb::totalLabel);
    book.setFormula(kEstimate, a + 2, 6, QStringLiteral("F%1+F%2").arg(a).arg(a + 1), an::round2(sum + vat),
                    wb::total);
    // The ratio divides by this value both here and in the cell's formula, so a zero must not get
    // through. With 48000 estimated and a sum of 45000 the ratio is 0.9375 and the difference
    // 3000; a sum above the estimated value makes the difference negative.
    if (plan.hasEstimatedValue && plan.estimatedValue > 0) {
        book.setString(kEstimate, a + 4, 2, QStringLiteral("Прогнозна стойност без ДДС"), wb::totalLabel);
        book.setNumber(kEstimate, a + 4, 6, plan.estimatedValue, wb::estimateInput);
        book.setString(kEstimate, a + 5, 2, QStringLiteral("Сметката спрямо прогнозната"), wb::totalLabel);
        book.setFormula(kEstimate, a + 5, 6, QStringLiteral("F%1/F%2").arg(a).arg(a + 4), sum / plan.estimatedValue,
                        wb::ratio);
        book.setString(kEstimate, a + 6, 2, QStringLiteral("Разлика до прогнозната"), wb::totalLabel);
        book.setFormula(kEstimate, a + 6, 6, QStringLiteral("F%1-F%2").arg(a + 4).arg(a),
                        an::round2(plan.estimatedValue - sum), wb::total);
    }
}

// The second sheet's sections, one after the other.
struct AssumptionsSheet
{
    XlsxBook &book;
    int row = 3;

    // Uses two rows, one for the title and one for the column headers, and leaves row at the first
    // line of content for textRow().
    void sectionHead(const QString &title, const QStringList &headers)
    {
        book.setString(kAssumptions, row, 1, title, wb::title);
        ++row;
        for (int c = 0; c < headers.size(); ++c)
            book.setString(kAssumptions, row, c + 1, headers.at(c), wb::header);
        ++row;
    }
    void textRow(const QStringList &cells)
    {
        for (int c = 0; c < cells.size(); ++c)
            book.setString(kAssumptions, row, c + 1, cells.at(c), wb::textRow);
        ++row;
    }
};

// Fills the sheet from top to bottom. The extra ++s.row before each further section leaves an
// empty row between them. The cited map, from point id to the items that refer to it, is needed
// only for the list of what is not included.
void writeAssumptions(XlsxBook &book, const Plan &plan, const kc::Priced &priced,
                      const QHash<QString, QStringList> &cited)
{
    book.addSheet(QStringLiteral("Допускания"));
    const double widths[] = {26, 62, 42, 42};
    for (int c = 0; c < 4; ++c)
        book.setWidth(kAssumptions, c + 1, widths[c]);
    book.setString(kAssumptions, 1, 1,
                   QStringLiteral("Цените са ориентировъчни, докато не са проверени с анализи или оферти."), wb::note);
    AssumptionsSheet s{book, 3};

    s.sectionHead(QStringLiteral("Допускания"), {QStringLiteral("Тема"), QStringLiteral("Допускане"), QStringLiteral("Основание")});
    for (const Assumption &a : plan.assumptions)
        s.textRow({a.topic, a.text, a.basis});

    ++s.row;
    s.sectionHead(QStringLiteral("Обхват и условия"),
                  {QStringLiteral("Какво"), QStringLiteral("Стойност"), QStringLiteral("Източник")});
    if (plan.hasEstimatedValue) {
        // The source reads as the file name, followed by the quoted passage when there is one.
        QString source = plan.estimatedFile;
        if (!plan.estimatedQuote.isEmpty())
            source += QStringLiteral(": „%1“").arg(plan.estimatedQuote);
        s.textRow({QStringLiteral("Прогнозна стойност, € без ДДС"), kc::money(plan.estimatedValue), source});
    }
    if (!plan.term.isEmpty())
        s.textRow({QStringLiteral("Срок"), plan.term, QString()});
    if (!plan.criterion.isEmpty())
        s.textRow({QStringLiteral("Критерий за възлагане"), plan.criterion, QString()});
    if (!plan.structure.isEmpty())
        s.textRow({QStringLiteral("Структура на сметката"), plan.structure, QString()});
    // Written even when the text is empty, unlike the term, the criterion and the structure above,
    // which appear only when they are filled in.
    s.textRow({QStringLiteral("Изпитвания"), plan.tests, QString()});
    for (const Limit &l : plan.limits)
        s.textRow({QStringLiteral("Максимум: ") + l.group, kc::money(l.max), l.quote});
    for (const DesignPart &d : plan.designParts)
        s.textRow({QStringLiteral("Проектна част"),
                   d.name + (d.conditional ? QStringLiteral(" (при необходимост)") : QString()),
                   d.basis.join(QStringLiteral(", "))});

    ++s.row;
    s.sectionHead(QStringLiteral("Позициите: откъде са количеството и цената"),
                  {QStringLiteral("№"), QStringLiteral("Наименование"), QStringLiteral("Количество — откъде"),
                   QStringLiteral("Цена — какво включва")});
    for (const kc::Position &p : priced.positions) {
        // Groups and events have no quantity or price whose origin could be explained.
        if (p.isGroup || p.source == kc::Source::Event)
            continue;
        s.textRow({p.number, p.name, itemOf(plan, p).qtyBasis, p.basis});
    }

    // Checked beforehand so that the section does not appear with headers and no rows.
    const bool interpreted = std::any_of(plan.items.cbegin(), plan.items.cend(),
                                         [](const Item &i) { return i.nature == kInterpreted; });
    if (interpreted) {
        ++s.row;
        s.sectionHead(QStringLiteral("Тълкувания — не са изрични изисквания"),
                      {QStringLiteral("№"), QStringLiteral("Наименование"), QStringLiteral("Защо")});
        for (const Item &i : plan.items) {
            if (i.nature != kInterpreted)
                continue;
            // An item is tied to its position by id and number, as in itemOf(). If the bill has no
            // such position the index is negative and the name stays empty, but the item is still
            // listed.
            const int at = priced.indexOf(i.id);
            s.textRow({i.id, at >= 0 ? priced.positions.at(at).name : QString(), i.note});
        }
    }

    ++s.row;
    s.sectionHead(QStringLiteral("Не е включено"),
                  {QStringLiteral("Какво"), QStringLiteral("Причина"), QStringLiteral("Основание")});
    for (const Exclusion &x : plan.exclusions)
        s.textRow({x.what, x.why, x.basis});
    // After the recorded exclusions come the points that ask for work, are cited by no item and
    // carry a note, which serves as the reason. Points without a note are left out here; the
    // coverage sheet marks them. The text is shortened because that sheet shows it in full.
    for (const Point &p : plan.points) {
        if (p.kind == kPointWork && !p.note.isEmpty() && !cited.contains(p.id))
            s.textRow({QStringLiteral("%1 (%2)").arg(p.place, p.id), p.note, elide(p.text, 200)});
    }

    if (!plan.missingRefs.isEmpty()) {
        ++s.row;
        s.sectionHead(QStringLiteral("Липсващи препратки в заданието"),
                      {QStringLiteral("Препратка"), QStringLiteral("Къде"), QStringLiteral("Бележка")});
        for (const MissingRef &m : plan.missingRefs)
            s.textRow({m.ref, m.where, m.note});
    }
}

// Lists every point of the assignment in plan order, whatever its kind, with the items that cite
// it. This is where a point that nobody has dealt with can be seen.
void writeCoverage(XlsxBook &book, const Plan &plan, const QHash<QString, QStringList> &cited)
{
    book.addSheet(QStringLiteral("Покритие на заданието"));
    const double widths[] = {7, 26, 80, 11, 18, 40};
    for (int c = 0; c < 6; ++c)
        book.setWidth(kCoverage, c + 1, widths[c]);
    const QStringList headers{QStringLiteral("Т"), QStringLiteral("Точка"), QStringLiteral("Текст на заданието"),
                              QStringLiteral("Вид"), QStringLiteral("Позиции"), QStringLiteral("Причина / бележка")};
    for (int c = 0; c < headers.size(); ++c)
        book.setString(kCoverage, 1, c + 1, headers.at(c), wb::header);
    book.freeze(kCoverage, 2, 0);
    int row = 2;
    for (const Point &p : plan.points) {
        // A point that no item cites gives an empty list here, not an error.
        const QStringList items = cited.value(p.id);
        // Work without a position is highlighted even when a note explains it. A work point cited
        // by items 3 and 5 shows "3, 5" and stays plain, as does a point that has not been
        // classified yet.
        const XlsxStyle &style = p.kind == kPointWork && items.isEmpty() ? wb::textRowMarked : wb::textRow;
        const QStringList cells{p.id, p.place, p.text, p.kind.isEmpty() ? QStringLiteral("неразгледана") : p.kind,
                                items.join(QStringLiteral(", ")), p.note};
        for (int c = 0; c < cells.size(); ++c)
            book.setString(kCoverage, row, c + 1, cells.at(c), style);
        ++row;
    }
}

} // namespace

bool writeXlsx(const Plan &plan, const kc::Priced &priced, const QString &objectTitle, const QString &path,
               QString *error)
{
    XlsxBook book;
    // Computed once, so that the assumptions and the coverage sheet agree on which points are
    // covered.
    const QHash<QString, QStringList> cited = itemsByPoint(plan);
    // The three calls must keep this order: each adds its own sheet and then addresses it by a
    // fixed index, so swapping them would send cells to the wrong sheet.
    writeEstimate(book, plan, priced, objectTitle);
    writeAssumptions(book, plan, priced, cited);
    writeCoverage(book, plan, cited);
    // Nothing reaches the disk before this call; its result and error message go to the caller
    // unchanged.
    return book.save(path, error);
}

} // namespace ing
