// The text form of the steel book: sheets, scope, assembly marks, one table
// of markups per group, the totals, the material list and the estimate. The
// quantity column, the totals, the material list and the calculated estimate
// are written for the reader of the document and never read back.
#include "domains/kol/arhbook.h"
#include "domains/kol/bookreader.h"
#include "domains/kol/books.h"
#include "domains/kol/ks/booktables.h"
#include "domains/kol/num.h"
#include "domains/kol/report.h"
#include "domains/kol/steelbook.h"
#include "domains/kol/steelquantities.h"
#include "domains/kol/steelschedule.h"
#include "domains/kol/woodbook.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kol {

namespace {
namespace steeltext {

// Reading and writing use the same section titles and column names, so a written book can be
// parsed again. In SteelReader each title sets the current section, and that section decides which
// list of the book a table row goes to. A bad cell in a markup row adds a message while the row
// itself is kept, so one slip does not lose a whole element. Writing joins the sections in a fixed
// order and computes the quantities afresh from the book.
const QString kSteelTitle = QStringLiteral("Количества — метални конструкции");

const QStringList &itemHeader()
{
    // The titles must stay in step with the values of itemCells(), one for one, or the written
    // columns shift. The reader asks for some of them without the unit, as "L" for "L, mm".
    static const QStringList header{
        QStringLiteral("№"),          QStringLiteral("Ниво"),      QStringLiteral("Вид"),
        QStringLiteral("Елемент"),    QStringLiteral("Лист"),      QStringLiteral("Начин"),
        QStringLiteral("Профил"),     QStringLiteral("Клас"),      QStringLiteral("Марка"),
        QStringLiteral("Материал"),   QStringLiteral("L, mm"),     QStringLiteral("Стъпка, m"),
        QStringLiteral("Посока"),     QStringLiteral("Наклон"),    QStringLiteral("Количество"),
        QStringLiteral("Бележка"),    QStringLiteral("Точки, pt"), QStringLiteral("Отвори, pt")};
    return header;
}

// The group names in table order, for the message on an unknown section.
QString groupNames()
{
    QStringList names;
    for (const SteelGroup &g : steelGroups())
        names << g.name;
    return names.join(QStringLiteral(", "));
}

class SteelReader : public BookReader
{
public:
    // The base class receives the book's own estimate, and the other sections are filled through
    // m_book. Neither the book nor the message list is owned, so both must outlive the reader.
    SteelReader(SteelBook *book, QStringList *messages)
        : BookReader(&book->estimate, messages), m_book(book)
    {
    }

private:
    // None stands before the first title and after an unknown one. Passed marks the sections whose
    // figures are calculated again on writing.
    enum class Section { None, Sheets, Scope, Marks, Group, Passed, Template };

    // Rows under Passed are refused because their figures would be stale as soon as a markup
    // changes. The template is also left out here, as section() hands it over through
    // enterTemplate().
    bool readsRows() const override
    {
        return m_section == Section::Sheets || m_section == Section::Scope
               || m_section == Section::Marks || m_section == Section::Group;
    }

    void section(int n, const QString &name) override
    {
        // Cleared at every title, so no row can be filed under the group of an earlier section.
        m_group = nullptr;
        auto is = [&name](const QString &wanted) {
            return name.compare(wanted, Qt::CaseInsensitive) == 0;
        };
        if (is(QStringLiteral("Сметка"))) {
            m_section = Section::Template;
            enterTemplate();
        } else if (is(QStringLiteral("Листове"))) {
            m_section = Section::Sheets;
        } else if (is(QStringLiteral("Обхват"))) {
            m_section = Section::Scope;
        } else if (is(QStringLiteral("Марки"))) {
            m_section = Section::Marks;
        } else if (is(QStringLiteral("Общо")) || is(QStringLiteral("Спецификация"))) {
            m_section = Section::Passed;
        } else if ((m_group = steelGroup(name))) {
            // The condition above has just set m_group. This is the one place that selects Group,
            // so item() may use the pointer without testing it.
            m_section = Section::Group;
        } else {
            // readsRows() answers false from here on, so the title gets one message instead of one
            // for each row under it.
            m_section = Section::None;
            message(n, QStringLiteral("непознат раздел „%1“ (очакват се „Листове“, „Обхват“, "
                                      "„Марки“, %2, „Общо“, „Спецификация“ и „Сметка“).")
                           .arg(name, groupNames()));
        }
    }

    // The last branch relies on readsRows() having admitted the row, which leaves Group as the one
    // remaining section.
    void row(int n, const QStringList &cells) override
    {
        if (m_section == Section::Sheets)
            m_book->sheets << parseSheetRow(header(), cells);
        else if (m_section == Section::Scope)
            scopeRow(n, cells);
        else if (m_section == Section::Marks)
            markRow(n, cells);
        else
            m_book->items << item(n, cells);
    }

    void scopeRow(int n, const QStringList &cells)
    {
        const QString kind = cell(cells, QStringLiteral("Вид"));
        ScopeEntry entry;
        // An unknown kind drops the row, since the text cannot be filed without it. An empty
        // description is dropped further down without a message.
        if (!findScopeKind(kind, &entry.kind)) {
            message(n, QStringLiteral("непознат вид в обхвата „%1“ (Комплект, Липсва, Извън, "
                                      "Допускане).")
                           .arg(kind));
            return;
        }
        entry.text = cell(cells, QStringLiteral("Описание"));
        if (!entry.text.isEmpty())
            m_book->scope << entry;
    }

    void markRow(int n, const QStringList &cells)
    {
        SteelMark mark;
        mark.name = cell(cells, QStringLiteral("Марка"));
        // A count of 0 or 2.5 gives the message and leaves the mark with its initial count. The
        // range is tested before the conversion, because converting a double outside the range of
        // int is undefined.
        double count = 0;
        // Whole within 1e-9; a count past the int range does not read either.
        if (parseNum(cell(cells, QStringLiteral("Бр.")), &count) && count >= 1
            && count <= double(INT_MAX) && std::fabs(count - std::round(count)) <= 1e-9)
            mark.count = int(std::round(count));
        else
            message(n, QStringLiteral("броят на марка „%1“ е цяло число от 1.").arg(mark.name));
        mark.basis = cell(cells, QStringLiteral("Основание"));
        double kg = 0;
        // The designer's mass is optional, so an empty, unreadable or non-positive cell leaves it
        // unset without a message.
        if (parseNum(cell(cells, QStringLiteral("Проектант, kg/бр")), &kg) && kg > 0)
            mark.designerKg = kg;
        // The mark is kept even when its count did not read. Blank and repeated names are kept
        // too, and check() reports them.
        m_book->marks << mark;
    }

    // The density of the "Материал" cell; false when it names none.
    static bool readDensity(const QString &text, double *density)
    {
        // Tries an empty cell, then a key or name of the table, then a number. When none fits, the
        // density is left untouched.
        const QString t = text.trimmed();
        // Plain steel is written as an empty cell, so an empty cell has to read back as density 0.
        if (t.isEmpty()) {
            *density = 0;
            return true;
        }
        for (const SteelMaterial &m : steelMaterials()) {
            if (t.compare(m.key, Qt::CaseInsensitive) == 0
                || t.compare(m.name, Qt::CaseInsensitive) == 0) {
                *density = m.density;
                return true;
            }
        }
        QString rest = t;
        // A density outside the material table is written with its unit, as in "7901 kg/m³", so
        // the unit is cut off before the number is parsed.
        rest.remove(QStringLiteral("kg/m³")).remove(QStringLiteral("kg/m3"));
        double value = 0;
        // Both limits are exclusive. A density typed as 2.7 instead of 2700 falls below the lower
        // one and is refused.
        if (parseNum(rest, &value) && value > 100 && value < 25000) {
            *density = value;
            return true;
        }
        return false;
    }

    // A cell that parses to no points also counts as a failure. The points are returned even when
    // ok is false, and the caller decides whether to keep them.
    QPolygonF readPoints(const QString &text, bool *ok)
    {
        QPolygonF points;
        *ok = parsePolygon(text, &points) && !points.isEmpty();
        return points;
    }

    SteelItem item(int n, const QStringList &cells)
    {
        SteelItem it;
        it.group = m_group->key;
        double no = 0;
        if (parseNum(cell(cells, QStringLiteral("№")), &no)) {
            // The fraction is cut and the value clamped before the conversion, which would be
            // undefined outside the range of int: 3.7 becomes 3 and 1e12 becomes INT_MAX.
            no = std::trunc(no);
            it.no = no >= double(INT_MAX) ? INT_MAX : no <= double(INT_MIN) ? INT_MIN : int(no);
        }
        it.level = cell(cells, QStringLiteral("Ниво"));
        it.kind = cell(cells, QStringLiteral("Вид"));
        it.element = cell(cells, QStringLiteral("Елемент"));
        it.sheet = cell(cells, QStringLiteral("Лист"));
        const QString method = cell(cells, QStringLiteral("Начин"));
        // An unknown name leaves the method the item started with, so the message is the one sign
        // that it may be wrong.
        if (!findSteelMethod(method, &it.method))
            message(n, QStringLiteral("непознат начин „%1“ (профил, през стъпка, лист, брой).")
                           .arg(method));
        it.profile = cell(cells, QStringLiteral("Профил"));
        it.grade = cell(cells, QStringLiteral("Клас"));
        it.mark = cell(cells, QStringLiteral("Марка"));
        const QString material = cell(cells, QStringLiteral("Материал"));
        if (!readDensity(material, &it.density))
            message(n, QStringLiteral("непознат материал „%1“ на № %2 (стомана, неръждаема 1.4301, "
                                      "неръждаема 1.4401, алуминий или плътност в kg/m³).")
                           .arg(material, QString::number(it.no)));
        const QString length = cell(cells, QStringLiteral("L"));
        // An empty cell means no labelled length. The cell is in mm and the field in metres, so
        // 6000 becomes 6; zero and negative values get the message.
        if (!length.isEmpty()) {
            double mm = 0;
            if (parseNum(length, &mm) && mm > 0)
                it.labelLength = mm / 1000;
            else
                message(n, QStringLiteral("L на № %1 не е число в mm.").arg(it.no));
        }
        const QString step = cell(cells, QStringLiteral("Стъпка"));
        // A failed parse is set back to 0, the value for no step, which check() reports when the
        // markup is a series.
        if (!step.isEmpty() && !parseNum(step, &it.step)) {
            it.step = 0;
            message(n, QStringLiteral("стъпката на № %1 не е число.").arg(it.no));
        }
        const QString direction = cell(cells, QStringLiteral("Посока"));
        if (!direction.isEmpty() && !findSeriesDir(direction, &it.direction))
            message(n, QStringLiteral("непозната посока „%1“ (перпендикулярно, успоредно).")
                           .arg(direction));
        // Kept as text and not parsed here, so a slope that cannot be read stays in the book for
        // check() to quote.
        it.slope = cell(cells, QStringLiteral("Наклон"));
        it.note = cell(cells, QStringLiteral("Бележка"));
        bool ok = false;
        it.points = readPoints(cell(cells, QStringLiteral("Точки")), &ok);
        // The markup stays in the book even with unreadable points, so its other cells are not
        // lost.
        if (!ok)
            message(n, QStringLiteral("точките на № %1 не се четат („x y; x y; …“ в pt).")
                           .arg(it.no));
        // The separator must match the one in polygonsCell(). Splitting an empty cell gives one
        // empty part, which the loop passes over.
        const QStringList parts = cell(cells, QStringLiteral("Отвори")).split(QStringLiteral(" + "));
        for (const QString &part : parts) {
            if (part.trimmed().isEmpty())
                continue;
            const QPolygonF opening = readPoints(part, &ok);
            // Unlike an unreadable outline, an unreadable opening is left out of the markup, and
            // its area is then not deducted.
            if (ok)
                it.openings << opening;
            else
                message(n, QStringLiteral("отвор на № %1 не се чете.").arg(it.no));
        }
        return it;
    }

    SteelBook *m_book;
    Section m_section = Section::None;
    // Null except in a group section; it points into the static group table and is not owned.
    const SteelGroup *m_group = nullptr;
};

// A readable slope is written in the standard form of Slope, an unreadable one as it was typed, so
// writing the book does not discard it.
QString slopeCell(const QString &slope)
{
    Slope s;
    return parseSlope(slope, &s) ? s.text() : md::clean(slope);
}

QString polygonsCell(const QList<QPolygonF> &polygons)
{
    QStringList parts;
    for (const QPolygonF &p : polygons)
        parts << formatPolygon(p);
    return parts.join(QStringLiteral(" + "));
}

QStringList itemCells(const SteelBook &book, const SteelItem &item)
{
    // A series shows its step even when it is 0, and a step set on another method is written too.
    // An error that check() reports about the step therefore survives writing and reading.
    const bool series = item.method == SteelMethod::Series;
    return {QString::number(item.no),
            md::clean(item.level),
            md::clean(item.kind),
            md::clean(item.element),
            md::clean(item.sheet), // a stored "|" or line break would break the row
            steelMethodName(item.method),
            md::clean(item.profile),
            md::clean(item.grade),
            md::clean(item.mark),
            steelMaterialName(item.density),
            item.labelLength > 0 ? num(item.labelLength * 1000, 0) : QString(),
            series || item.step > 0 ? num(item.step, 3) : QString(),
            series ? seriesDirName(item.direction) : QString(),
            slopeCell(item.slope),
            md::clean(steelQuantityText(computeSteel(book, item))),
            md::clean(item.note),
            formatPolygon(item.points),
            polygonsCell(item.openings)};
}

void writeScope(const SteelBook &book, QStringList &lines)
{
    if (book.scope.isEmpty())
        return;
    lines << QStringLiteral("## Обхват") << QString() << QStringLiteral("| Вид | Описание |")
          << md::separator(2);
    for (const ScopeEntry &e : book.scope)
        lines << md::row({scopeKindName(e.kind), md::clean(e.text)});
    lines << QString();
}

void writeMarks(const SteelBook &book, QStringList &lines)
{
    if (book.marks.isEmpty())
        return;
    // The column of designer's masses appears as soon as one mark has such a mass. The other marks
    // then get an empty cell, which markRow() reads as not given.
    const bool weights = std::any_of(book.marks.begin(), book.marks.end(),
                                     [](const SteelMark &m) { return m.designerKg > 0; });
    lines << QStringLiteral("## Марки") << QString();
    if (weights)
        lines << QStringLiteral("| Марка | Бр. | Основание | Проектант, kg/бр |") << md::separator(4);
    else
        lines << QStringLiteral("| Марка | Бр. | Основание |") << md::separator(3);
    for (const SteelMark &m : book.marks) {
        QStringList cells{md::clean(m.name), QString::number(m.count), md::clean(m.basis)};
        if (weights)
            cells << (m.designerKg > 0 ? num(m.designerKg, 2) : QString());
        lines << md::row(cells);
    }
    lines << QString();
}

void writeGroups(const SteelBook &book, QStringList &lines)
{
    for (const SteelGroup &group : steelGroups()) {
        // Rows are collected before the heading is written, so a group without markups leaves no
        // empty table. Within a group the markups keep the order of the book.
        QStringList rows;
        for (const SteelItem &item : book.items) {
            if (item.group == group.key)
                rows << md::row(itemCells(book, item));
        }
        if (rows.isEmpty())
            continue;
        lines << QStringLiteral("## %1").arg(group.name) << QString() << md::row(itemHeader())
              << md::separator(int(itemHeader().size())) << rows << QString();
    }
}

} // namespace steeltext
} // namespace

// One row for each kind within a group, with kinds in the order they first appear. The rows are
// summed from fresh computations, so the table follows the current scale, marks and labels.
QStringList steelTotalsTable(const SteelBook &book)
{
    if (book.items.isEmpty())
        return {};
    QStringList lines{QStringLiteral("## Общо"), QString(),
                      QStringLiteral("| Раздел | Вид | Профили | Тегло, kg | Повърхност, m² |"),
                      md::separator(5)};
    double bookWeight = 0;
    double bookSurface = 0;
    for (const SteelGroup &group : steelGroups()) {
        QList<const SteelItem *> items;
        QStringList kinds;
        for (const SteelItem &item : book.items) {
            if (item.group != group.key)
                continue;
            items << &item;
            // Kinds are compared trimmed but with case kept, so two spellings that differ in case
            // make two rows.
            if (!kinds.contains(item.kind.trimmed()))
                kinds << item.kind.trimmed();
        }
        for (const QString &kind : std::as_const(kinds)) {
            double weight = 0;
            double surface = 0;
            QStringList profiles;
            for (const SteelItem *item : std::as_const(items)) {
                if (item->kind.trimmed() != kind)
                    continue;
                const SteelResult r = computeSteel(book, *item);
                // A markup with an error adds nothing to the sums, but its kind keeps a row, which
                // shows 0 kg and no profile when every markup of that kind failed.
                if (!r.error.isEmpty())
                    continue;
                // The mass and the surface are those of one assembly, so they are multiplied by
                // the number of assemblies: 12.5 kg in a mark made 4 times adds 50 kg.
                weight += r.mass * r.markCount;
                surface += r.surface * r.markCount;
                if (!profiles.contains(r.resolution.designation))
                    profiles << r.resolution.designation;
            }
            lines << md::row({group.name, md::clean(kind),
                              md::clean(profiles.join(QStringLiteral(", "))), num(weight, 2),
                              surface > 0 ? num(surface, 2) : QString()});
            // The unrounded sums are added, so the total can differ in the last digit from the sum
            // of the rows shown: two kinds of 0.004 kg show as zero and total 0.01.
            bookWeight += weight;
            bookSurface += surface;
        }
    }
    lines << md::row({QStringLiteral("**Общо**"), QString(), QString(),
                      QStringLiteral("**%1**").arg(num(bookWeight, 2)),
                      QStringLiteral("**%1**").arg(num(bookSurface, 2))})
          << QString();
    return lines;
}

// Only lays out rows already calculated by steelSchedule(). The 15 titles and the 15 cells of each
// row must be changed together.
QStringList steelScheduleTable(const SteelSchedule &schedule)
{
    if (schedule.rows.isEmpty())
        return {};
    QStringList lines{
        QStringLiteral("## Спецификация"), QString(),
        QStringLiteral("| № | Раздел | Марка | Профил | Семейство | Клас | Брой | Дължина на парче, m "
                       "| Обща дължина, m | Площ, m² | Маса на единица | Тегло, kg | Повърхност, m² "
                       "| Стр. | Бележка |"),
        md::separator(15)};
    for (const SteelScheduleRow &r : schedule.rows) {
        const QString label = r.total ? QStringLiteral("**%1**").arg(r.label) : r.label;
        // A zero count, length, area, unit mass or surface is left blank, as it does not apply to
        // the row. The weight is shown even when it is 0, except for unrecognised labels, where a
        // figure would pass for a computed one.
        lines << md::row(
            {QString::number(r.number), steelSectionTitle(r.section), md::clean(r.mark),
             md::clean(label), md::clean(r.family), md::clean(r.grade),
             r.count >= 1 ? QString::number(r.count) : QString(),
             r.pieceLength > 0 ? num(r.pieceLength, 2) : QString(),
             r.length > 0 ? num(r.length, 2) : QString(), r.area > 0 ? num(r.area, 3) : QString(),
             r.unitMass > 0 ? QStringLiteral("%1 %2").arg(num(r.unitMass, 3), r.unit) : QString(),
             r.section == SteelSection::Unrecognised ? QString() : num(r.weight, 2),
             r.surface > 0 ? num(r.surface, 2) : QString(), r.pages, md::clean(r.notes)});
    }
    lines << QString();
    return lines;
}

// A book is returned even when there are messages, holding the rows that could be kept.
SteelBook parseSteel(const QString &text, QStringList *errors)
{
    SteelBook book;
    // The reader gets a list of its own, so a null errors needs no test while reading. A list
    // given by the caller is replaced, not added to.
    QStringList found;
    steeltext::SteelReader(&book, &found).read(text);
    if (errors)
        *errors = found;
    return book;
}

QString renderSteel(const SteelBook &book)
{
    // The sections follow in a fixed order, and the scope, marks, totals and schedule add no lines
    // when they are empty. The reader goes by the titles and not by this order.
    QStringList lines{QStringLiteral("# ") + steeltext::kSteelTitle, QString()};
    lines << sheetTable(book.sheets);
    steeltext::writeScope(book, lines);
    steeltext::writeMarks(book, lines);
    steeltext::writeGroups(book, lines);
    lines << steelTotalsTable(book);
    lines << steelScheduleTable(steelSchedule(book));
    lines << estimateSection(book.estimate, ks::tablesFor(book));
    return lines.join(QLatin1Char('\n'));
}

} // namespace kol
