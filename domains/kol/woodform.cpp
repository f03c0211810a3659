// The text form of the timber book: sheets, scope, one table of markups per
// group, the totals, the material list and the estimate. The quantity
// column, the totals, the material list and the calculated estimate are
// written for the reader of the document and never read back.
#include "domains/kol/arhbook.h"
#include "domains/kol/bookreader.h"
#include "domains/kol/books.h"
#include "domains/kol/ks/booktables.h"
#include "domains/kol/num.h"
#include "domains/kol/report.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodquantities.h"
#include "domains/kol/woodschedule.h"

#include <climits>
#include <cmath>

namespace kol {

namespace {
namespace woodtext {

// renderWood writes the book as Markdown in a fixed section order, and parseWood reads that text
// back through WoodReader. Each heading sets the reader's state, which decides whether the table
// rows under it become sheets, scope entries or items, or are passed over. Bad cells give messages
// but do not stop the reading, so the book comes back with what could be read. The writer and
// reader share section names, column names, units and separators, so a change on one side needs
// the same change on the other.
const QString kWoodTitle = QStringLiteral("Количества — дървени конструкции");

// The order must match itemCells cell for cell, 17 in both. The reader looks cells up by column
// name, so renaming a column here also means changing WoodReader::item.
const QStringList &itemHeader()
{
    static const QStringList header{
        QStringLiteral("№"),          QStringLiteral("Ниво"),        QStringLiteral("Вид"),
        QStringLiteral("Елемент"),    QStringLiteral("Лист"),        QStringLiteral("Начин"),
        QStringLiteral("Сечение, cm"), QStringLiteral("L, cm"),      QStringLiteral("Стъпка, m"),
        QStringLiteral("Посока"),     QStringLiteral("Бр."),         QStringLiteral("Основание"),
        QStringLiteral("Наклон"),     QStringLiteral("Количество"),  QStringLiteral("Бележка"),
        QStringLiteral("Точки, pt"),  QStringLiteral("Отвори, pt")};
    return header;
}

// The group names in table order, for the message on an unknown section.
QString groupNames()
{
    QStringList names;
    for (const WoodGroup &g : woodGroups())
        names << g.name;
    return names.join(QStringLiteral(", "));
}

// Fills the book it is given and passes that book's estimate to the base class. It owns neither
// the book nor the message list, so both must outlive it.
class WoodReader : public BookReader
{
public:
    WoodReader(WoodBook *book, QStringList *messages)
        : BookReader(&book->estimate, messages), m_book(book)
    {
    }

private:
    // None covers the text before the first known heading and unknown sections, Passed the
    // calculated sections that are recognised but not read. Template is the estimate, handed to
    // the base class by enterTemplate.
    enum class Section { None, Sheets, Scope, Group, Passed, Template };

    bool readsRows() const override
    {
        return m_section == Section::Sheets || m_section == Section::Scope
               || m_section == Section::Group;
    }

    void section(int n, const QString &name) override
    {
        // Cleared on every heading, so a group can't carry over into the next section. It is set
        // again only when the name matches a group.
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
        } else if (is(QStringLiteral("Общо")) || is(QStringLiteral("Спецификация"))) {
            // The assignment inside the condition is intended: it keeps the group found and enters
            // the branch only when it is not null. That is what lets item() use m_group without a
            // test.
            m_section = Section::Passed;
        } else if ((m_group = woodGroup(name))) {
            m_section = Section::Group;
        } else {
            // Rows under an unknown heading are not read, so its content is lost on the next save;
            // the message tells the user which names are expected.
            m_section = Section::None;
            message(n, QStringLiteral("непознат раздел „%1“ (очакват се „Листове“, „Обхват“, %2, "
                                      "„Общо“, „Спецификация“ и „Сметка“).")
                           .arg(name, groupNames()));
        }
    }

    // The last branch takes it that the section is a group, because readsRows admits just the
    // three kinds. A new section that reads rows needs a branch here as well, or its rows would go
    // to item().
    void row(int n, const QStringList &cells) override
    {
        if (m_section == Section::Sheets)
            m_book->sheets << parseSheetRow(header(), cells);
        else if (m_section == Section::Scope)
            scopeRow(n, cells);
        else
            m_book->items << item(n, cells);
    }

    void scopeRow(int n, const QStringList &cells)
    {
        const QString kind = cell(cells, QStringLiteral("Вид"));
        ScopeEntry entry;
        if (!findScopeKind(kind, &entry.kind)) {
            message(n, QStringLiteral("непознат вид в обхвата „%1“ (Комплект, Липсва, Извън, "
                                      "Допускане).")
                           .arg(kind));
            return;
        }
        entry.text = cell(cells, QStringLiteral("Описание"));
        // A row with a known kind but no text is dropped without a message.
        if (!entry.text.isEmpty())
            m_book->scope << entry;
    }

    // Text that parses to no points counts as a failure, so an empty points cell is reported.
    // Openings use the same rule, but their blank parts are skipped before the call.
    QPolygonF readPoints(const QString &text, bool *ok)
    {
        QPolygonF points;
        *ok = parsePolygon(text, &points) && !points.isEmpty();
        return points;
    }

    // Each cell is read on its own. A bad one leaves a message and the field's default, and the
    // item is still added, so the rest of the row is kept and check() can judge it.
    WoodItem item(int n, const QStringList &cells)
    {
        WoodItem it;
        it.group = m_group->key;
        double no = 0;
        if (parseNum(cell(cells, QStringLiteral("№")), &no)) {
            // The number is cut to a whole one and clamped before the cast, because converting a
            // double outside the int range is undefined. "3,7" gives 3 and 1e12 gives INT_MAX. It
            // is read first since later messages quote it.
            no = std::trunc(no);
            it.no = no >= double(INT_MAX) ? INT_MAX : no <= double(INT_MIN) ? INT_MIN : int(no);
        }
        it.level = cell(cells, QStringLiteral("Ниво"));
        it.kind = cell(cells, QStringLiteral("Вид"));
        it.element = cell(cells, QStringLiteral("Елемент"));
        it.sheet = cell(cells, QStringLiteral("Лист"));
        const QString method = cell(cells, QStringLiteral("Начин"));
        // Unlike the optional cells below, this one has no test for an empty cell, so a missing
        // method is looked up too.
        if (!findWoodMethod(method, &it.method))
            message(n, QStringLiteral("непознат начин „%1“ (греда, през стъпка, обшивка).")
                           .arg(method));
        const QString section = cell(cells, QStringLiteral("Сечение"));
        if (!section.isEmpty() && !parseSection(section, &it.b, &it.h))
            message(n, QStringLiteral("сечението „%1“ на № %2 не се чете („8×14“ в cm; обшивка — "
                                      "„2,5“).")
                           .arg(section)
                           .arg(it.no));
        const QString length = cell(cells, QStringLiteral("L"));
        if (!length.isEmpty()) {
            double cm = 0;
            // The cell is in cm and the field in metres: 470 becomes 4.7. A written 0 or negative
            // value gets the message, while a blank cell means no label.
            if (parseNum(length, &cm) && cm > 0)
                it.labelLength = cm / 100;
            else
                message(n, QStringLiteral("L на № %1 не е число в cm.").arg(it.no));
        }
        const QString basis = cell(cells, QStringLiteral("Основание"));
        if (!basis.isEmpty()) {
            if (findCountBasis(basis, &it.countBasis)) {
                // Splits at the first colon only, so a note may contain colons itself. "на едно
                // място: надпис 2x5/15" gives the note "надпис 2x5/15"; without a colon the note
                // is empty, which check() reports for a count above 1.
                const qsizetype colon = basis.indexOf(QLatin1Char(':'));
                it.countNote = colon < 0 ? QString() : basis.mid(colon + 1).trimmed();
            } else {
                message(n, QStringLiteral("основанието на № %1 започва с „на едно място“ или „не "
                                          "са начертани“.")
                               .arg(it.no));
            }
        }
        const QString step = cell(cells, QStringLiteral("Стъпка"));
        if (!step.isEmpty() && !parseNum(step, &it.step))
            message(n, QStringLiteral("стъпката на № %1 не е число.").arg(it.no));
        const QString direction = cell(cells, QStringLiteral("Посока"));
        if (!direction.isEmpty() && !findSeriesDir(direction, &it.direction))
            message(n, QStringLiteral("непозната посока „%1“ (перпендикулярно, успоредно).")
                           .arg(direction));
        const QString count = cell(cells, QStringLiteral("Бр."));
        if (!count.isEmpty()) {
            // Whole within 1e-9; a count past the int range does not read either.
            double value = 0;
            // The range is tested before the cast, so the conversion to int can't overflow.
            // 2.0000000001 reads as 2, while 2.5 and 0 give the message and leave the count as it
            // was.
            if (parseNum(count, &value) && value >= 1 && value <= double(INT_MAX)
                && std::fabs(value - std::round(value)) <= 1e-9)
                it.count = int(std::round(value));
            else
                message(n, QStringLiteral("броят на № %1 е цяло число от 1.").arg(it.no));
        }
        // Kept as typed even when unreadable; checkItems is where a bad slope is reported.
        it.slope = cell(cells, QStringLiteral("Наклон"));
        it.note = cell(cells, QStringLiteral("Бележка"));
        bool ok = false;
        it.points = readPoints(cell(cells, QStringLiteral("Точки")), &ok);
        if (!ok)
            message(n, QStringLiteral("точките на № %1 не се четат („x y; x y; …“ в pt).")
                           .arg(it.no));
        // The spaces belong to the separator, the same one polygonsCell joins with. An empty cell
        // splits into one empty part, which the loop skips, so no openings means no message.
        const QStringList parts = cell(cells, QStringLiteral("Отвори")).split(QStringLiteral(" + "));
        for (const QString &part : parts) {
            if (part.trimmed().isEmpty())
                continue;
            const QPolygonF opening = readPoints(part, &ok);
            // One unreadable opening is reported and left out, and the others are still kept.
            if (ok)
                it.openings << opening;
            else
                message(n, QStringLiteral("отвор на № %1 не се чете.").arg(it.no));
        }
        return it;
    }

    WoodBook *m_book;
    Section m_section = Section::None;
    // Points to the group of the current section and is null in the others. It is valid for item()
    // only while m_section is Group.
    const WoodGroup *m_group = nullptr;
};

// A slope that parses is written in its standard form. One that doesn't is written as typed, so
// that saving doesn't erase what the user has to correct.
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

// The reverse of the split in WoodReader::item. Without a basis the cell is empty and a note is
// not written, since the reader finds a note only behind a basis name.
QString basisCell(const WoodItem &item)
{
    if (item.countBasis == CountBasis::None)
        return QString();
    const QString name = countBasisName(item.countBasis);
    const QString note = md::clean(item.countNote);
    return note.isEmpty() ? name : name + QStringLiteral(": ") + note;
}

// A series shows its step even at 0, and other methods show one above 0, so a misplaced step
// survives saving and check() can still find it. Direction is written for a series alone and count
// for a member alone. The label length goes back to cm, 4.7 as 470, and the quantity is computed
// afresh on each write.
QStringList itemCells(const WoodBook &book, const WoodItem &item)
{
    const bool series = item.method == WoodMethod::Series;
    const bool member = item.method == WoodMethod::Member;
    return {QString::number(item.no),
            md::clean(item.level),
            md::clean(item.kind),
            md::clean(item.element),
            md::clean(item.sheet),
            woodMethodName(item.method),
            item.sectionText(),
            item.labelLength > 0 ? num(item.labelLength * 100, 1) : QString(),
            series || item.step > 0 ? num(item.step, 3) : QString(),
            series ? seriesDirName(item.direction) : QString(),
            member ? QString::number(item.count) : QString(),
            basisCell(item),
            slopeCell(item.slope),
            quantityText(item, compute(item, book.mpp(item.sheet))),
            md::clean(item.note),
            formatPolygon(item.points),
            polygonsCell(item.openings)};
}

void writeScope(const WoodBook &book, QStringList &lines)
{
    if (book.scope.isEmpty())
        return;
    lines << QStringLiteral("## Обхват") << QString() << QStringLiteral("| Вид | Описание |")
          << md::separator(2);
    for (const ScopeEntry &e : book.scope)
        lines << md::row({scopeKindName(e.kind), md::clean(e.text)});
    lines << QString();
}

void writeGroups(const WoodBook &book, QStringList &lines)
{
    // Sections follow the order of woodGroups and rows keep the order of the book, so items of
    // different groups that were mixed in the list come back sorted by group.
    for (const WoodGroup &group : woodGroups()) {
        QStringList rows;
        for (const WoodItem &item : book.items) {
            if (item.group == group.key)
                rows << md::row(itemCells(book, item));
        }
        // A group without items gets no heading, so the text has no empty tables.
        if (rows.isEmpty())
            continue;
        lines << QStringLiteral("## %1").arg(group.name) << QString() << md::row(itemHeader())
              << md::separator(int(itemHeader().size())) << rows << QString();
    }
}

void writeTotals(const WoodBook &book, QStringList &lines)
{
    const QList<WoodTotal> totals = woodTotals(book);
    if (totals.isEmpty())
        return;
    lines << QStringLiteral("## Общо") << QString()
          << QStringLiteral("| Раздел | Вид | Парчета | Дължина, m | Площ, m² | Обем, m³ | По нива |")
          << md::separator(7);
    for (const WoodTotal &t : totals) {
        // The lookup can give null for an unknown key; the row then shows the key itself instead
        // of a name.
        const WoodGroup *group = woodGroup(t.group);
        QStringList levels;
        for (const auto &level : t.byLevel)
            levels << QStringLiteral("%1: %2").arg(md::clean(level.first), num(level.second, 3));
        // Length and area stay blank unless above 0, and the piece count is blank when the total
        // is all boards. The volume is written even when it is 0.
        lines << md::row({group ? group->name : t.group, md::clean(t.kind),
                          t.allBoards ? QString() : QString::number(t.pieces),
                          t.length > 0 ? num(t.length, 2) : QString(),
                          t.area > 0 ? num(t.area, 3) : QString(), num(t.volume, 3),
                          levels.join(QStringLiteral("; "))});
    }
    lines << QString();
}

void writeSchedule(const WoodBook &book, QStringList &lines)
{
    const TimberSchedule schedule = timberSchedule(book);
    if (schedule.rows.isEmpty())
        return;
    lines << QStringLiteral("## Спецификация") << QString()
          << QStringLiteral("| № | Вид | Предмет | Стр. | Сечение b×h, cm | Дължина на парче, m | "
                            "Брой | Обща дължина, m | Площ, m² | Обем, m³ |")
          << md::separator(10);
    // Boards and bars share one table: a board row fills the area and leaves both lengths blank, a
    // bar row does the opposite. The cells must stay in step with the ten columns of the header.
    for (const TimberScheduleRow &r : schedule.rows) {
        lines << md::row({QString::number(r.number),
                          r.board ? QStringLiteral("Обшивки и плочи")
                                  : QStringLiteral("Греди, ребра и летви"),
                          md::clean(r.subject), r.pages, r.section,
                          r.board ? QString() : num(r.pieceLength, 2), QString::number(r.count),
                          r.board ? QString() : num(r.totalLength, 2),
                          r.board ? num(r.area, 2) : QString(),
                          r.volume > 0 ? num(r.volume, 3) : QString()});
    }
    lines << QString() << QStringLiteral("### Общо по сечения") << QString()
          << QStringLiteral("| Сечение | Брой | Обща дължина, m | Площ, m² | Обем, m³ |")
          << md::separator(5);
    for (const TimberSectionTotal &t : schedule.totals) {
        lines << md::row({t.section, QString::number(t.count),
                          t.board ? QString() : num(t.totalLength, 2),
                          t.board ? num(t.area, 2) : QString(), num(t.volume, 3)});
    }
    // Only the volume is summed over all sections, because bars are measured by length and boards
    // by area. The empty cells keep the row at five columns.
    lines << md::row({QStringLiteral("**Общо**"), QString(), QString(), QString(),
                      QStringLiteral("**%1**").arg(num(schedule.totalVolume(), 3))})
          << QString();
}

} // namespace woodtext
} // namespace

// Returns the book even when there are messages, so the caller must look at errors to know whether
// it was read in full. The list replaces what *errors held, and a null pointer is allowed and
// drops the messages.
WoodBook parseWood(const QString &text, QStringList *errors)
{
    WoodBook book;
    QStringList found;
    woodtext::WoodReader(&book, &found).read(text);
    if (errors)
        *errors = found;
    return book;
}

// Builds the whole text from the book without changing it. Calculated sections are worked out
// again on each call, so they follow the items and not what an earlier text said. Empty scope,
// groups, totals and schedule are left out.
QString renderWood(const WoodBook &book)
{
    QStringList lines{QStringLiteral("# ") + woodtext::kWoodTitle, QString()};
    lines << sheetTable(book.sheets);
    woodtext::writeScope(book, lines);
    woodtext::writeGroups(book, lines);
    woodtext::writeTotals(book, lines);
    woodtext::writeSchedule(book, lines);
    lines << estimateSection(book.estimate, ks::tablesFor(book));
    return lines.join(QLatin1Char('\n'));
}

} // namespace kol
