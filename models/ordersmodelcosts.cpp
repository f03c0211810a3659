// The invoice register, the cost distribution and the own workbooks as the
// views show them: plain maps of Bulgarian number and money costTexts, the grid
// of one workbook sheet, and the file names their save dialogs offer.
#include "models/ordersmodel.h"

#include "domains/an/money.h"
#include "domains/fak/checks.h"
#include "domains/fak/documents.h"
#include "domains/kol/num.h"
#include "domains/kss/billload.h"
#include "domains/raz/compute.h"
#include "domains/raz/document.h"
#include "domains/xl/book.h"
#include "domains/xl/check.h"
#include "domains/xl/computed.h"
#include "domains/xl/refs.h"
#include "domains/xl/stored.h"
#include "formats/ainotice.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <optional>

namespace {

QVariantList costTexts(const QStringList &list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const QString &t : list)
        out << t;
    return out;
}

// The fixed text and the object's name cut to 60, made safe, ".xlsx".
QString costFileName(const QString &head, const QString &object)
{
    // Only the object's name is cut, never the fixed head. The extension is added after the
    // cleaning and the cut, so neither can damage it.
    return OrdersModel::cleanFileName(head + object.left(60)) + QStringLiteral(".xlsx");
}

// ---- invoices

QVariantMap invoiceLineMap(const fak::Line &l)
{
    // An absent quantity or price is shown as an empty text, while a present zero is still written
    // out as a number. The discount has no such flag, so there zero itself means none.
    return {{QStringLiteral("no"), l.no},
            {QStringLiteral("name"), l.name},
            {QStringLiteral("unit"), l.unit},
            {QStringLiteral("qty"), l.hasQty ? fak::qtyText(l.qty) : QString()},
            {QStringLiteral("price"), l.hasPrice ? fak::qtyText(l.price) : QString()},
            {QStringLiteral("discount"), l.discount != 0 ? fak::qtyText(l.discount) : QString()},
            {QStringLiteral("value"), fak::money(l.value)},
            {QStringLiteral("vat"), kol::num(l.vatRate, 2)}};
}

// The amounts stay in the invoice's own currency, and only "totalEur" is converted. The checks of
// this one invoice are joined into a single "warn" text, which is empty when they find nothing.
QVariantMap invoiceDocMap(const fak::Invoice &inv)
{
    QVariantList lines;
    lines.reserve(inv.lines.size());
    for (const fak::Line &l : inv.lines)
        lines << invoiceLineMap(l);
    return {{QStringLiteral("id"), inv.id},
            {QStringLiteral("kind"), inv.kind},
            {QStringLiteral("number"), inv.number},
            {QStringLiteral("date"), inv.date.isValid() ? inv.date.toString(QStringLiteral("dd.MM.yyyy")) : QString()},
            {QStringLiteral("supplier"), inv.supplier},
            {QStringLiteral("eik"), inv.eik},
            {QStringLiteral("currency"), inv.currency},
            {QStringLiteral("base"), fak::money(inv.base)},
            {QStringLiteral("vat"), fak::money(inv.vat)},
            {QStringLiteral("total"), fak::money(inv.total)},
            {QStringLiteral("totalEur"), fak::money(inv.toEur(inv.total))},
            {QStringLiteral("file"), inv.file},
            {QStringLiteral("pages"), inv.pages},
            {QStringLiteral("note"), inv.note},
            {QStringLiteral("credit"), inv.kind == QStringLiteral("кредитно известие")},
            {QStringLiteral("warn"), fak::checkInvoice(inv).join(QStringLiteral("; "))},
            {QStringLiteral("lines"), lines}};
}

// ---- cost distribution

QString costQty(double x)
{
    return fak::qtyText(an::round2(x));
}

// An invoice entered without lines still takes part with its amount, so the line pointer may be
// null; a fixed text then stands for the name, and unit and quantity stay empty. A coefficient of
// 1 changes nothing and is not shown.
QVariantMap costLinkMap(const raz::LineItem &item)
{
    const fak::Line *l = item.line;
    return {{QStringLiteral("ref"), item.key},
            {QStringLiteral("name"), l ? l->name : QStringLiteral("(фактура без редове)")},
            {QStringLiteral("unit"), l ? l->unit : QString()},
            {QStringLiteral("qty"), l && l->hasQty ? fak::qtyText(item.qty) : QString()},
            {QStringLiteral("coef"), item.coef == 1 ? QString() : fak::qtyText(item.coef)},
            {QStringLiteral("value"), fak::money(item.amount)},
            {QStringLiteral("supplier"), item.invoice ? item.invoice->supplier : QString()}};
}

QVariantMap costPartMap(const raz::Material &mat, const raz::Share &s)
{
    // A norm is shown only when the material is distributed by norm and the share has a positive
    // one; under the other keys the number would explain nothing.
    const bool norm = mat.key == raz::Key::Norm && s.norm > 0;
    return {{QStringLiteral("mat"), mat.id},
            {QStringLiteral("name"), mat.name},
            {QStringLiteral("unit"), mat.unit},
            {QStringLiteral("norm"), norm ? fak::qtyText(s.norm) : QString()},
            {QStringLiteral("share"), kol::num(s.fraction * 100, 1)},
            {QStringLiteral("qty"), costQty(s.qty)},
            {QStringLiteral("value"), fak::money(s.amount)},
            {QStringLiteral("key"), raz::keyName(mat.key)},
            {QStringLiteral("basis"), s.basis}};
}

// 1 above half a cent, -1 below minus half a cent, else 0.
int costDeviationSign(double difference)
{
    // A difference of 0.004 gives 0 and one of -0.01 gives -1. The band hides the tiny remainders
    // that sums of doubles leave behind.
    return difference > 0.005 ? 1 : (difference < -0.005 ? -1 : 0);
}

// Builds one row of the distribution from the bill position and the results stored under the same
// index. Amounts that come to zero cents are left empty, so the view can tell "nothing here" from
// a figure.
QVariantMap costPositionMap(const tp::Kss &kss, int p, const raz::Plan &plan, const raz::Result &result)
{
    const tp::KssPosition &pos = kss.positions.at(p);
    // A position without a quantity or a price has no value in the bill; the zero then also
    // switches off the percentage below, which would divide by it.
    const double kssValue = pos.hasQty && pos.hasPrice ? pos.qty * pos.price : 0.0;
    const double cost = result.positionCost.value(p);
    const bool hasCost = fak::cents(cost) != 0;
    const double planned = result.positionPlanned.value(p);
    const bool hasPlanned = fak::cents(planned) != 0;
    // The plan is compared with the cost of the planned part only, not with the whole cost of the
    // position. With 100 planned and 110 spent on that part the deviation is 10 and the sign 1,
    // whatever unplanned cost comes on top.
    const double difference = result.positionCostOfPlanned.value(p) - planned;
    QVariantList parts;
    for (const raz::Share &s : result.shares) {
        // The material index is checked against the plan before it is used, so a share that points
        // to no material is passed over.
        if (s.position == p && s.material >= 0 && s.material < plan.materials.size())
            parts << costPartMap(plan.materials.at(s.material), s);
    }
    // Both ratios need their divisor: a cost of 150 over a quantity of 12 gives 12.5 per unit, and
    // a cost of 50 against a bill value of 200 gives 25 percent.
    const bool perUnit = hasCost && pos.hasQty && pos.qty != 0;
    const bool pct = hasCost && fak::cents(kssValue) != 0;
    return {{QStringLiteral("id"), raz::positionLabel(kss, p)},
            {QStringLiteral("name"), pos.name},
            {QStringLiteral("unit"), pos.unit},
            {QStringLiteral("qty"), pos.hasQty ? fak::qtyText(pos.qty) : QString()},
            {QStringLiteral("kssValue"), fak::cents(kssValue) != 0 ? fak::money(kssValue) : QString()},
            {QStringLiteral("cost"), hasCost ? fak::money(cost) : QString()},
            {QStringLiteral("hasCost"), hasCost},
            {QStringLiteral("perUnit"), perUnit ? costQty(cost / pos.qty) : QString()},
            {QStringLiteral("pct"), pct ? kol::num(cost / kssValue * 100, 1) : QString()},
            {QStringLiteral("planned"), hasPlanned ? fak::money(planned) : QString()},
            {QStringLiteral("dev"), hasPlanned ? fak::money(difference) : QString()},
            {QStringLiteral("devSign"), hasPlanned ? costDeviationSign(difference) : 0},
            {QStringLiteral("parts"), parts}};
}

QVariantMap costMaterialMap(const raz::Material &mat, const raz::MaterialResult &mr, const QVariantList &links)
{
    const int uses = int(mr.shares.size());
    const double difference = mr.amount - mr.plannedCost;
    // The verdict stays empty without a planned cost. Otherwise it follows the sign of spent minus
    // planned: 90 against 100 is a saving, 110 against 100 an overrun, and a difference of up to
    // half a cent counts as none.
    QString verdict;
    if (mr.hasPlannedCost) {
        const int sign = costDeviationSign(difference);
        verdict = sign < 0 ? QStringLiteral("икономия")
                           : (sign > 0 ? QStringLiteral("преразход") : QStringLiteral("без отклонение"));
    }
    return {{QStringLiteral("id"), mat.id},
            {QStringLiteral("name"), mat.name},
            {QStringLiteral("unit"), mat.unit},
            {QStringLiteral("key"), raz::keyName(mat.key)},
            {QStringLiteral("qty"), costQty(mr.qty)},
            {QStringLiteral("value"), fak::money(mr.amount)},
            {QStringLiteral("uses"), uses},
            {QStringLiteral("plannedQty"), mr.hasPlannedQty ? costQty(mr.plannedQty) : QString()},
            {QStringLiteral("plannedValue"), mr.hasPlannedCost ? fak::money(mr.plannedCost) : QString()},
            {QStringLiteral("dev"), mr.hasPlannedCost ? fak::money(difference) : QString()},
            {QStringLiteral("verdict"), verdict},
            {QStringLiteral("invoices"), mr.invoices.join(QStringLiteral(", "))},
            {QStringLiteral("source"), mat.source},
            {QStringLiteral("allocated"), uses != 0},
            {QStringLiteral("links"), links}};
}

// ---- workbooks

// The book maps of workbooks(), by "order id/name": the stamp they were made
// under and the map. Filled and read on the GUI thread only.
struct CachedWorkbook
{
    QString stamp;
    QVariantMap map;
};

// The table is made on the first call and lives until the program ends. A changed stamp replaces
// the entry under the same key, so each workbook has at most one.
QHash<QString, CachedWorkbook> &workbookMapCache()
{
    static QHash<QString, CachedWorkbook> cache;
    return cache;
}

bool &workbookCacheOn()
{
    static bool on = true;
    return on;
}

// The document's version and write time and the base file's time and size:
// a rewritten document, a document made again under the same name and
// version, or a changed base file each make a new stamp.
QString workbookStamp(const OrderStore &store, const QString &orderId, const xl::Stored &stored)
{
    const QFileInfo doc(store.docPath(orderId, stored.id));
    // The three states of the base stay apart in the stamp: no base path leaves the size at 0, a
    // base file that is gone gives -1, and a present one its real size.
    qint64 baseTime = 0, baseSize = 0;
    if (!stored.basePath.isEmpty()) {
        const QFileInfo base(stored.basePath);
        baseTime = base.exists() ? base.lastModified().toMSecsSinceEpoch() : 0;
        baseSize = base.exists() ? base.size() : -1;
    }
    // The path comes last because these arg() calls run one after another: a "%2" inside a path
    // put in earlier would be replaced by the next number.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(stored.version)
        .arg(baseTime)
        .arg(baseSize)
        .arg(doc.exists() ? doc.lastModified().toMSecsSinceEpoch() : 0)
        .arg(doc.filePath());
}

// The base workbook read, or none with the reason in *error (loading's
// reason when no file was resolved).
std::optional<xl::BookData> readWorkbookBase(const xl::Stored &stored, QString *error)
{
    *error = stored.baseError;
    // Without a resolved path the reason set above stands, and the caller goes on with the book's
    // own sheets alone.
    if (stored.basePath.isEmpty())
        return std::nullopt;
    xl::BookData data = xl::readBook(stored.basePath);
    if (!data.ok) {
        *error = QStringLiteral("Основата „%1“ не се чете: %2").arg(stored.book.base, data.error);
        return std::nullopt;
    }
    return data;
}

// Reads the base, checks the book against it and lists the sheets of the combined view. This is
// the costly part that workbooks() caches.
QVariantMap workbookMap(const xl::Stored &stored)
{
    QString baseError;
    const std::optional<xl::BookData> base = readWorkbookBase(stored, &baseError);
    // The checks and the view take a plain pointer, null for no base. It points into the optional
    // above, which therefore has to live as long as the view.
    const xl::BookData *basePtr = base ? &*base : nullptr;
    const xl::CheckResult checked = xl::check(stored.book, basePtr, baseError);
    const xl::Computed view(&stored.book, basePtr);
    QVariantList sheets;
    for (int i = 0; i < view.sheetCount(); ++i)
        sheets << QVariantMap{{QStringLiteral("name"), view.names.at(i)},
                              {QStringLiteral("changed"), view.hasBase && view.ownIndex.value(i, -1) >= 0}};
    return {{QStringLiteral("name"), stored.name},
            {QStringLiteral("docId"), stored.id},
            {QStringLiteral("title"), stored.book.title.isEmpty() ? stored.name : stored.book.title},
            {QStringLiteral("base"), stored.book.base},
            {QStringLiteral("sheets"), sheets},
            {QStringLiteral("cells"), stored.book.cellCount()},
            {QStringLiteral("formulas"), checked.formulas},
            {QStringLiteral("errors"), costTexts(checked.errors)},
            {QStringLiteral("warnings"), costTexts(checked.warnings)}};
}

// Together the two limits allow 320 000 cells in one grid. build() adds a note when they cut
// something off.
constexpr int kMaxSheetGridRows = 4000;
constexpr int kMaxSheetGridCols = 80;

// Turns a column width in characters into pixels: 11 gives 93. A width of 2 would give 26 and is
// raised to 44, one of 70 would give 530 and is held at 460.
int gridColumnPixels(double width)
{
    return std::clamp(int(width * 7.4 + 12), 44, 460);
}

// Any other alignment gives an empty text, and that matters beyond display: runOn() lets only
// cells with an empty alignment spread to the right.
QString gridAlignLetter(const QString &align)
{
    if (align == QStringLiteral("ляво"))
        return QStringLiteral("л");
    if (align == QStringLiteral("център"))
        return QStringLiteral("ц");
    if (align == QStringLiteral("дясно"))
        return QStringLiteral("д");
    return {};
}

QString gridKindLetter(const xl::Value &v)
{
    switch (v.kind) {
    case xl::Value::Number:
        return QStringLiteral("n");
    case xl::Value::Error:
        return QStringLiteral("e");
    case xl::Value::NotComputed:
        return QStringLiteral("u");
    // Whatever is not a number, an error or an uncomputed value counts as text, the only kind that
    // runOn() spreads.
    default:
        return QStringLiteral("t");
    }
}

// Stands in for a cell hidden under a wider neighbour, so the row keeps one entry per column. It
// is not null, so it also stops text further left from running over it.
QVariantMap gridCoveredCell(const QString &name, const QVariant &fill)
{
    return {{QStringLiteral("a"), name},   {QStringLiteral("t"), QString()}, {QStringLiteral("f"), QString()},
            {QStringLiteral("al"), QString()}, {QStringLiteral("k"), QStringLiteral("t")},
            {QStringLiteral("bg"), fill},  {QStringLiteral("cv"), true}};
}

// One call's grid of one sheet of the combined view.
class WorkbookSheetGrid
{
public:
    // The view is kept by reference and the calculator holds a pointer to it, so it has to outlive
    // the grid. Either sheet pointer may be null, when the sheet exists only in the base or only
    // in the book, and every use tests it first.
    WorkbookSheetGrid(xl::Computed &view, int sheet, bool overBase)
        : m_view(view), m_sheet(sheet), m_overBase(overBase), m_calc(&view)
    {
        m_own = view.ownSheet(sheet);
        m_base = view.baseSheets.value(sheet, nullptr);
    }

    // The order matters: the widths and the merges have to be ready before the first row is built,
    // since row() and runOn() read them.
    QVariantMap build()
    {
        int usedRows = 0, usedCols = 0;
        m_view.extent(m_sheet, &usedRows, &usedCols);
        const int rows = std::min(usedRows, kMaxSheetGridRows);
        const int lower = m_overBase ? 1 : 6;
        // A sheet of the book's own shows at least 6 columns and one over a base at least 1: 3
        // used columns become 6 without a base, and 200 become 80 in both cases.
        m_cols = usedCols > lower ? std::min(usedCols, kMaxSheetGridCols) : lower;
        columns();
        merges();
        QVariantList rowList;
        rowList.reserve(rows);
        for (int r = 1; r <= rows; ++r)
            rowList << row(r);
        QString note;
        // Columns added to reach the minimum do not bring up the note; it appears only when used
        // rows or columns are missing from the grid.
        if (rows < usedRows || m_cols < usedCols)
            note = QStringLiteral("Показани са първите %1 реда и %2 колони от %3 × %4 — във файла е всичко.")
                       .arg(rows)
                       .arg(m_cols)
                       .arg(usedRows)
                       .arg(usedCols);
        return {{QStringLiteral("cols"), m_colList}, {QStringLiteral("rows"), rowList}, {QStringLiteral("note"), note}};
    }

private:
    // Both ends are included. Rows count from 1 and columns from 0, as in the loops of build() and
    // row().
    struct Range
    {
        int row1, col1, row2, col2;
    };

    void columns()
    {
        m_widths.resize(m_cols);
        m_colList.reserve(m_cols);
        for (int x = 0; x < m_cols; ++x) {
            // A width set in the book wins over the base's, and 11 serves where neither names one.
            double width = 11;
            if (m_own && m_own->widths.contains(x))
                width = m_own->widths.value(x);
            else if (m_base && m_base->widths.contains(x))
                width = m_base->widths.value(x);
            m_widths[x] = gridColumnPixels(width);
            m_colList << QVariantMap{{QStringLiteral("l"), xl::colLetters(x)}, {QStringLiteral("w"), m_widths[x]}};
        }
    }

    void merges()
    {
        // With a base sheet only its merges count; the book's own are used when there is none. A
        // text that does not parse as a range is dropped.
        const QStringList mergeTexts = m_base ? m_base->merges : (m_own ? m_own->merges : QStringList());
        for (const QString &t : mergeTexts) {
            Range g{};
            if (xl::parseRange(t, &g.row1, &g.col1, &g.row2, &g.col2))
                m_merges << g;
        }
    }

    // Gives a null variant for an empty cell, a small map for one with only a fill, and the full
    // map for one with content. runOn() depends on the difference: only null cells can be run
    // over.
    QVariant entry(int r, int x)
    {
        const QString name = xl::cellName(r, x);
        xl::CellView cell;
        if (!m_view.cell(m_sheet, r, x, &cell)) {
            if (m_overBase)
                return {};
            const xl::Style style = m_view.styleAt(m_sheet, r, x);
            if (style.fill.isEmpty())
                return {};
            return QVariantMap{{QStringLiteral("a"), name},          {QStringLiteral("t"), QString()},
                               {QStringLiteral("f"), QString()},     {QStringLiteral("al"), QString()},
                               {QStringLiteral("k"), QStringLiteral("t")}, {QStringLiteral("bg"), style.fill}};
        }
        // A formula is computed over the combined view, so a base formula also follows the cells
        // the book changes. A plain cell gives its stored value.
        const xl::Value value = cell.formula.isEmpty() ? cell.value : m_calc.value(m_sheet, r, x);
        const xl::Style style = m_overBase ? xl::Style() : m_view.styleAt(m_sheet, r, x);
        const quint64 key = xl::cellKey(r, x);
        const bool own = m_own && m_own->cells.contains(key);
        // Without a base sheet the iterator is a mere placeholder; inBase tests the pointer first,
        // so it is neither compared nor read then.
        const auto baseCell = m_base ? m_base->cells.constFind(key) : QHash<quint64, xl::Cell>::const_iterator();
        const bool inBase = m_base && baseCell != m_base->cells.constEnd();
        QString text;
        // A base cell the book leaves alone keeps its own formatting, and only its value is
        // replaced by the current one, which a changed input may have altered.
        if (inBase && !own) {
            xl::Cell shown = baseCell.value();
            shown.value = value;
            text = xl::cellText(shown, true);
        } else {
            // A changed cell takes over the format of the base cell beneath it when its style
            // names none, so a new number looks like the one it replaces.
            const QString format = own && inBase && style.format.isEmpty() ? baseCell.value().format : style.format;
            text = value.display(format, true);
        }
        // Counts cells with content only. A cell that has just a fill returned earlier, so it does
        // not keep the notice out of the first row.
        ++m_content;
        // The content cells share one shape: a copy of it is filled in key
        // order, without a lookup per key (the grid holds up to 320 000).
        static const QVariantMap shape{{QStringLiteral("a"), QString()},  {QStringLiteral("al"), QString()},
                                       {QStringLiteral("b"), false},      {QStringLiteral("bg"), QString()},
                                       {QStringLiteral("ch"), false},     {QStringLiteral("f"), QString()},
                                       {QStringLiteral("fg"), QString()}, {QStringLiteral("i"), false},
                                       {QStringLiteral("k"), QString()},  {QStringLiteral("t"), QString()}};
        QVariantMap content = shape;
        // The map iterates in sorted key order: a, al, b, bg, ch, f, fg, i, k, t. The assignments
        // below follow it exactly, so a new key has to be added to the shape and at its sorted
        // place here, or the values after it land under wrong keys. The non-const begin() gives
        // this copy its own data and leaves the shared shape unchanged.
        auto it = content.begin(); // detaches
        *it++ = name;
        *it++ = gridAlignLetter(style.align);
        *it++ = style.bold;
        *it++ = style.fill;
        *it++ = m_overBase && own;
        *it++ = cell.formula;
        *it++ = style.color;
        *it++ = style.italic;
        *it++ = gridKindLetter(value);
        *it = text;
        return content;
    }

    // Builds one row in four steps: the cells, the notice, the merges, then the text that runs on.
    // Merges come before run-on text because they mark the columns it may not enter.
    QVariantMap row(int r)
    {
        QVariantList c;
        c.reserve(m_cols);
        m_content = 0;
        for (int x = 0; x < m_cols; ++x)
            c << entry(r, x);
        // In a sheet without a base whose first row has no content, the notice takes A1. It has
        // the text kind and no alignment, so runOn() can spread it over the empty cells beside it.
        if (r == 1 && !m_overBase && m_content == 0)
            c[0] = QVariantMap{{QStringLiteral("a"), QStringLiteral("A1")}, {QStringLiteral("t"), ainotice::text()},
                               {QStringLiteral("f"), QString()},        {QStringLiteral("al"), QString()},
                               {QStringLiteral("k"), QStringLiteral("t")},  {QStringLiteral("b"), true},
                               {QStringLiteral("fg"), QStringLiteral("C00000")}};
        QList<bool> covered(m_cols, false);
        for (const Range &g : std::as_const(m_merges)) {
            // A merge counts for the rows it crosses, and only if it starts in a shown column;
            // that test also keeps the index into the row within bounds.
            if (r < g.row1 || r > g.row2 || g.col1 < 0 || g.col1 >= m_cols)
                continue;
            // A merge that reaches past the last shown column is cut there, and its span shrinks
            // with it.
            const int last = std::min(g.col2, m_cols - 1);
            for (int x = g.col1; x <= last; ++x)
                covered[x] = true;
            // The span belongs to the merge's first row, and an empty first cell gets none. In the
            // rows below, the columns are only marked as covered, which keeps run-on text out of
            // them.
            if (r != g.row1 || c.at(g.col1).isNull())
                continue;
            QVariantMap first = c.at(g.col1).toMap();
            // For B2:D2 the first column is 1 and the last 3: the cell in B gets a span of 3, and
            // those in C and D become covered cells with the same fill.
            first.insert(QStringLiteral("sp"), last - g.col1 + 1);
            const QString fill = first.value(QStringLiteral("bg")).toString();
            c[g.col1] = first;
            for (int x = g.col1 + 1; x <= last; ++x)
                c[x] = gridCoveredCell(xl::cellName(r, x), fill.isEmpty() ? QVariant() : QVariant(fill));
        }
        runOn(r, c, covered);
        return {{QStringLiteral("n"), r}, {QStringLiteral("c"), c}};
    }

    // Text that is wider than its column runs on over the empty columns to
    // its right, as a spreadsheet shows it.
    void runOn(int r, QVariantList &c, const QList<bool> &covered)
    {
        for (int x = 0; x < m_cols; ++x) {
            if (covered.at(x) || c.at(x).isNull())
                continue;
            QVariantMap e = c.at(x).toMap();
            // Only text without an alignment of its own spreads. Numbers, errors and aligned text
            // stay within their column.
            if (e.value(QStringLiteral("k")).toString() != u"t" || !e.value(QStringLiteral("al")).toString().isEmpty())
                continue;
            const QString text = e.value(QStringLiteral("t")).toString();
            const double perChar = e.value(QStringLiteral("b")).toBool() ? 7.4 : 6.8;
            // The width is estimated from the number of characters plus 14 pixels of margin. Plain
            // text of 21 characters needs 156 pixels, so in columns of 93 it takes in one
            // neighbour, reaches 186 and gets a span of 2.
            const int need = int(std::trunc(text.size() * perChar)) + 14;
            int width = m_widths.at(x);
            int end = x;
            // The text takes empty columns one at a time and stops once it fits, or at the last
            // column, a merge or a cell that is not null. It may thus end up with less room than
            // it needs.
            while (width < need && end + 1 < m_cols && !covered.at(end + 1) && c.at(end + 1).isNull()) {
                ++end;
                width += m_widths.at(end);
            }
            if (end == x)
                continue;
            e.insert(QStringLiteral("sp"), end - x + 1);
            c[x] = e;
            for (int j = x + 1; j <= end; ++j)
                c[j] = gridCoveredCell(xl::cellName(r, j), QVariant());
            // Continues after the last column taken, since the cells up to there are now covered
            // ones.
            x = end;
        }
    }

    const xl::Computed &m_view;
    const int m_sheet;
    const bool m_overBase;
    xl::Calc m_calc;
    const xl::Sheet *m_own = nullptr;
    const xl::BookSheet *m_base = nullptr;
    int m_cols = 0;
    QList<int> m_widths;
    QVariantList m_colList;
    QList<Range> m_merges;
    int m_content = 0;
};

} // namespace

// Turns the stored register into one map: the totals in euro, each invoice with its lines, the
// suppliers, the skipped files and what is still pending. A version below 1 means there is no
// register yet.
QVariantMap OrdersModel::invoices(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    int version = 0;
    QStringList unread;
    const fak::Register reg = fak::load(m_store.get(), orderId, &version, &unread);
    if (version < 1)
        return {{QStringLiteral("exists"), false}};
    const fak::Issues issues = fak::check(reg);
    QVariantList documents;
    int lines = 0;
    for (const fak::Invoice &inv : reg.invoices) {
        documents << invoiceDocMap(inv);
        lines += int(inv.lines.size());
    }
    QVariantList suppliers;
    for (const fak::SupplierTotal &s : fak::bySupplier(reg))
        suppliers << QVariantMap{{QStringLiteral("name"), s.name},
                                 {QStringLiteral("eik"), s.eik},
                                 {QStringLiteral("count"), s.count},
                                 {QStringLiteral("base"), fak::money(s.base)},
                                 {QStringLiteral("total"), fak::money(s.total)}};
    QVariantList skips;
    for (const fak::Skip &s : reg.skips)
        skips << QVariantMap{{QStringLiteral("file"), s.file},
                             {QStringLiteral("pages"), s.pages},
                             {QStringLiteral("reason"), s.reason}};
    QVariantList pending;
    // Each pending entry goes to pendingText() as a list of one, so the view gets one text per
    // entry and not one for all of them.
    for (const fak::Pending &p : fak::pendingFor(m_store.get(), orderId, reg))
        pending << fak::pendingText({p});
    // A register edited by hand that no longer reads in full says so first.
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("version"), version},
            {QStringLiteral("count"), int(reg.invoices.size())},
            {QStringLiteral("lines"), lines},
            {QStringLiteral("base"), fak::money(reg.totalEur(&fak::Invoice::base))},
            {QStringLiteral("vat"), fak::money(reg.totalEur(&fak::Invoice::vat))},
            {QStringLiteral("total"), fak::money(reg.totalEur(&fak::Invoice::total))},
            {QStringLiteral("errors"), costTexts(unread + issues.errors)},
            {QStringLiteral("warnings"), costTexts(issues.warnings)},
            {QStringLiteral("pending"), pending},
            {QStringLiteral("invoices"), documents},
            {QStringLiteral("suppliers"), suppliers},
            {QStringLiteral("skips"), skips}};
}

QString OrdersModel::suggestedInvoicesName(const QString &orderId) const
{
    return costFileName(QStringLiteral("Регистър на фактурите – "), fak::objectName(store(), orderId));
}

// Computes the distribution anew from three documents, the plan, the invoice register and the
// bill, and lays it out by position, by material and by what is left over. Only the plan decides
// whether it exists.
QVariantMap OrdersModel::distribution(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    int version = 0;
    QStringList unread;
    const raz::Plan plan = raz::load(m_store.get(), orderId, &version, &unread);
    if (version < 1)
        return {{QStringLiteral("exists"), false}};
    const fak::Register reg = fak::load(m_store.get(), orderId);
    const tp::Kss kss = tp::loadKss(m_store.get(), orderId, true);
    const raz::Result result = raz::compute(plan, reg, kss);

    QVariantList positions;
    QString group;
    double planned = 0, plannedCost = 0;
    for (int p = 0; p < kss.positions.size(); ++p) {
        const QString g = kss.positions.at(p).group;
        // A heading row goes into the same list before the first position of a new group.
        // Positions without a group do not end the current one: the groups A, none, A give a
        // single heading.
        if (!g.isEmpty() && g != group) {
            positions << QVariantMap{{QStringLiteral("group"), g}};
            group = g;
        }
        positions << costPositionMap(kss, p, plan, result);
        planned += result.positionPlanned.value(p);
        plannedCost += result.positionCostOfPlanned.value(p);
    }
    QVariantList materials;
    // The plan and the result share the material index. value() gives an empty result for a
    // material the computation has no entry for.
    for (int m = 0; m < plan.materials.size(); ++m) {
        QVariantList links;
        for (const raz::LineItem &item : result.lines) {
            if (item.material == m)
                links << costLinkMap(item);
        }
        materials << costMaterialMap(plan.materials.at(m), result.materials.value(m), links);
    }
    QVariantList unallocatedRows;
    for (const raz::LineItem &item : result.lines) {
        // A negative material index marks a line that went to no material. An empty reason makes
        // it "free"; otherwise the reason is shown with it.
        if (item.material >= 0)
            continue;
        const QVariantMap link = costLinkMap(item);
        unallocatedRows << QVariantMap{{QStringLiteral("ref"), link.value(QStringLiteral("ref"))},
                                       {QStringLiteral("name"), link.value(QStringLiteral("name"))},
                                       {QStringLiteral("supplier"), link.value(QStringLiteral("supplier"))},
                                       {QStringLiteral("value"), link.value(QStringLiteral("value"))},
                                       {QStringLiteral("reason"), item.reason},
                                       {QStringLiteral("free"), item.reason.isEmpty()}};
    }
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("version"), version},
            {QStringLiteral("currency"), raz::currencySign(plan.currency)},
            {QStringLiteral("kssFile"), kss.positions.isEmpty() ? QString() : kss.file},
            {QStringLiteral("invoiced"), fak::money(result.invoiced)},
            {QStringLiteral("allocated"), fak::money(result.allocated)},
            {QStringLiteral("unallocated"), fak::money(result.unallocated + result.notDistributed)},
            {QStringLiteral("unmapped"), fak::money(result.unmapped)},
            {QStringLiteral("unmappedCount"), int(result.unmappedLines.size())},
            {QStringLiteral("anyPlanned"), result.anyPlanned},
            {QStringLiteral("planned"), fak::money(planned)},
            {QStringLiteral("plannedCost"), fak::money(plannedCost)},
            {QStringLiteral("deviation"), result.anyPlanned ? fak::money(plannedCost - planned) : QString()},
            {QStringLiteral("errors"), costTexts(unread + result.errors)},
            {QStringLiteral("warnings"), costTexts(result.warnings)},
            {QStringLiteral("positions"), positions},
            {QStringLiteral("materials"), materials},
            {QStringLiteral("unallocatedRows"), unallocatedRows}};
}

QString OrdersModel::suggestedDistributionName(const QString &orderId) const
{
    return costFileName(QStringLiteral("Разходи по СМР – "), fak::objectName(store(), orderId));
}

// Switching the cache off stops both reading and filling it but does not empty it. Entries kept
// from before are used again after switching on, if their stamps still match.
void OrdersModel::setWorkbookCache(bool on)
{
    workbookCacheOn() = on;
}

// The books themselves are loaded on every call, since the stamp needs their version and base
// path. A matching stamp saves what workbookMap() does: reading the base, checking and building
// the view.
QVariantMap OrdersModel::workbooks(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    QVariantList books;
    for (const xl::Stored &stored : xl::loadBooks(m_store.get(), orderId)) {
        const QString key = orderId + QLatin1Char('/') + stored.name;
        const QString stamp = workbookStamp(*m_store, orderId, stored);
        if (workbookCacheOn()) {
            const auto hit = workbookMapCache().constFind(key);
            if (hit != workbookMapCache().constEnd() && hit->stamp == stamp) {
                books << hit->map;
                continue;
            }
        }
        const QVariantMap map = workbookMap(stored);
        if (workbookCacheOn())
            workbookMapCache().insert(key, {stamp, map});
        books << map;
    }
    return {{QStringLiteral("exists"), !books.isEmpty()}, {QStringLiteral("books"), books}};
}

// Builds the grid of one sheet without the cache, reading the base again on each call. An unknown
// order or book and a sheet index out of range all give an empty map.
QVariantMap OrdersModel::workbookSheet(const QString &orderId, const QString &name, int sheet, int revision) const
{
    Q_UNUSED(revision);
    xl::Stored stored;
    if (!holds(orderId) || !xl::loadBook(m_store.get(), orderId, name, &stored))
        return {};
    QString baseError;
    const std::optional<xl::BookData> base = readWorkbookBase(stored, &baseError);
    // The view points into the book and the base held here, so the finished grid has to be built
    // before this function returns. If the base cannot be read, the index counts the book's own
    // sheets alone.
    xl::Computed view(&stored.book, base ? &*base : nullptr);
    if (sheet < 0 || sheet >= view.sheetCount())
        return {};
    return WorkbookSheetGrid(view, sheet, base.has_value()).build();
}

// Falls back to the given name with ".xlsx" when the order or the book is not found. Otherwise the
// title, cut to 80 characters, is cleaned first and the extension that fits the stored book is
// added after it.
QString OrdersModel::suggestedWorkbookName(const QString &orderId, const QString &name) const
{
    xl::Stored stored;
    if (!store()->hasOrder(orderId) || !xl::loadBook(m_store.get(), orderId, name, &stored))
        return name + QStringLiteral(".xlsx");
    const QString title = stored.book.title.isEmpty() ? name : stored.book.title.left(80);
    return cleanFileName(title) + QLatin1Char('.') + xl::exportExtension(stored);
}
