// The text form of the architecture book: sheets, one table of markups per
// group, the totals and the estimate. The quantity column, the totals and the
// calculated estimate are written for the reader of the document and never
// read back.
#include "domains/kol/arhbook.h"
#include "domains/kol/arhquantities.h"
#include "domains/kol/bookreader.h"
#include "domains/kol/books.h"
#include "domains/kol/ks/booktables.h"
#include "domains/kol/num.h"
#include "domains/kol/report.h"

#include <climits>
#include <cmath>

namespace kol {

namespace {

const QString kArhTitle = QStringLiteral("Количества — част Архитектура");

// The column order must match the cells that writeGroups() puts into a row. ArhReader::item() asks
// for the columns by name and without the unit, "Височина" for "Височина, m", so a renamed column
// has to be changed there too.
const QStringList &itemHeader()
{
    static const QStringList header{
        QStringLiteral("№"),           QStringLiteral("Ниво"),        QStringLiteral("Вид"),
        QStringLiteral("Елемент"),     QStringLiteral("Лист"),        QStringLiteral("Начин"),
        QStringLiteral("Височина, m"), QStringLiteral("Дебелина, m"), QStringLiteral("Ширина, m"),
        QStringLiteral("Наклон"),      QStringLiteral("Количество"),  QStringLiteral("Бележка"),
        QStringLiteral("Точки, pt"),   QStringLiteral("Отвори, pt")};
    return header;
}

// The group names in table order, for the message on an unknown section.
QString groupNames()
{
    QStringList names;
    for (const ArhGroup &g : arhGroups())
        names << g.name;
    return names.join(QStringLiteral(", "));
}

// Fills the book while BookReader walks the text. section() sets the state that readsRows() and
// row() then depend on. The book and the message list are borrowed and must outlive the reader.
class ArhReader : public BookReader
{
public:
    explicit ArhReader(ArhBook *book, QStringList *messages)
        : BookReader(&book->estimate, messages), m_book(book)
    {
    }

private:
    enum class Section { None, Sheets, Totals, Template, Group, Unknown };

    // Rows under "Общо" and under an unknown heading are not taken, which is what keeps written
    // totals from coming back as data.
    bool readsRows() const override
    {
        return m_section == Section::Sheets || m_section == Section::Group;
    }

    // Treats whatever is not a sheet row as a markup and item() uses m_group without a test. That
    // holds as long as rows arrive only while readsRows() is true.
    void row(int n, const QStringList &cells) override
    {
        if (m_section == Section::Sheets)
            m_book->sheets << parseSheetRow(header(), cells);
        else
            m_book->items << item(n, cells);
    }

    void section(int n, const QString &name) override
    {
        // Cleared first so that the group of the previous section cannot carry over into one that
        // is not a group.
        m_group = nullptr;
        auto is = [&name](const QString &wanted) {
            return name.compare(wanted, Qt::CaseInsensitive) == 0;
        };
        if (is(QStringLiteral("Сметка"))) {
            m_section = Section::Template;
            enterTemplate();
        } else if (is(QStringLiteral("Листове"))) {
            m_section = Section::Sheets;
        } else if (is(QStringLiteral("Общо"))) {
            m_section = Section::Totals;
        } else if ((m_group = arhGroup(name))) {
            // m_group was set by the condition itself; a null result goes on to the unknown
            // section instead.
            m_section = Section::Group;
        } else {
            // One message for the heading is enough, as the rows below it are not read.
            m_section = Section::Unknown;
            message(n, QStringLiteral("непознат раздел „%1“ (очакват се „Листове“, %2 и „Общо“).")
                           .arg(name, groupNames()));
        }
    }

    // An empty cell leaves 0 without a message.
    void readNumberCell(const QStringList &cells, const QString &name, const ArhItem &item,
                        int n, double *field)
    {
        const QString text = cell(cells, name);
        if (text.isEmpty())
            return;
        // The message names the markup by its number, so item() has to read "№" before the sizes.
        if (!parseNum(text, field))
            message(n, QStringLiteral("„%1“ на № %2 не е число.").arg(name).arg(item.no));
    }

    // Turns a row into a markup. A cell that cannot be read adds a message but does not drop the
    // row, so the other values stay available to the checks.
    ArhItem item(int n, const QStringList &cells)
    {
        ArhItem it;
        it.group = m_group->key;
        double no = 0;
        if (parseNum(cell(cells, QStringLiteral("№")), &no)) {
            no = std::trunc(no);
            // Converting a double outside the range of int is undefined in C++, so the value is
            // clamped before the cast: 3.7 gives 3 and 1e12 gives INT_MAX.
            it.no = no >= double(INT_MAX) ? INT_MAX : no <= double(INT_MIN) ? INT_MIN : int(no);
        }
        it.level = cell(cells, QStringLiteral("Ниво"));
        it.kind = cell(cells, QStringLiteral("Вид"));
        it.element = cell(cells, QStringLiteral("Елемент"));
        it.sheet = cell(cells, QStringLiteral("Лист"));
        const QString method = cell(cells, QStringLiteral("Начин"));
        // On no match the method keeps its initial value, so the message is the only sign that the
        // cell was not understood.
        if (!findMethod(method, &it.method))
            message(n, QStringLiteral("непознат начин „%1“ (площ, стена, отвор, линия, брой).")
                           .arg(method));
        readNumberCell(cells, QStringLiteral("Височина"), it, n, &it.height);
        readNumberCell(cells, QStringLiteral("Дебелина"), it, n, &it.thickness);
        readNumberCell(cells, QStringLiteral("Ширина"), it, n, &it.width);
        it.slope = cell(cells, QStringLiteral("Наклон"));
        it.note = cell(cells, QStringLiteral("Бележка"));
        if (!parsePolygon(cell(cells, QStringLiteral("Точки")), &it.points))
            message(n, QStringLiteral("точките на № %1 не се четат („x y; x y; …“ в pt).")
                           .arg(it.no));
        // The separator includes its spaces and must stay the same as in holesCell(). Splitting an
        // empty cell gives one empty part, which the loop skips; otherwise a markup without holes
        // would be reported.
        const QStringList parts = cell(cells, QStringLiteral("Отвори")).split(QStringLiteral(" + "));
        for (const QString &part : parts) {
            if (part.trimmed().isEmpty())
                continue;
            QPolygonF hole;
            if (parsePolygon(part, &hole))
                it.holes << hole;
            else
                message(n, QStringLiteral("отвор на № %1 не се чете.").arg(it.no));
        }
        return it;
    }

    ArhBook *m_book;
    Section m_section = Section::None;
    const ArhGroup *m_group = nullptr;
};

// Zero and negative sizes are left blank, and a blank cell reads back as 0.
QString sizeCell(double value)
{
    return value > 0 ? num(value, 3) : QString();
}

// A readable slope is written in its normal form, so a percentage comes out as rise to run. An
// unreadable one keeps its own text, so that it is not lost and check() can still report it after
// the next reading.
QString slopeCell(const QString &slope)
{
    Slope s;
    return parseSlope(slope, &s) ? s.text() : md::clean(slope);
}

QString holesCell(const QList<QPolygonF> &holes)
{
    QStringList parts;
    for (const QPolygonF &h : holes)
        parts << formatPolygon(h);
    return parts.join(QStringLiteral(" + "));
}

// Regroups the markups in table order and keeps the book's order within a group. A group without
// markups gets no heading. The quantity is computed anew at each writing, so it follows the
// points, sizes and scale of the moment.
void writeGroups(const ArhBook &book, QStringList &lines)
{
    for (const ArhGroup &group : arhGroups()) {
        QStringList rows;
        for (const ArhItem &item : book.items) {
            if (item.group != group.key)
                continue;
            const ArhQ q = compute(item, book.mpp(item.sheet));
            rows << md::row({QString::number(item.no), md::clean(item.level),
                             md::clean(item.kind), md::clean(item.element), md::clean(item.sheet),
                             methodName(item.method), sizeCell(item.height),
                             sizeCell(item.thickness), sizeCell(item.width),
                             slopeCell(item.slope), quantityText(item, q), md::clean(item.note),
                             formatPolygon(item.points), holesCell(item.holes)});
        }
        if (rows.isEmpty())
            continue;
        lines << QStringLiteral("## %1").arg(group.name) << QString() << md::row(itemHeader())
              << md::separator(int(itemHeader().size())) << rows << QString();
    }
}

// The heading row, separator(8) and the row cells below must agree on eight columns. Nothing is
// written for a book without totals.
void writeTotals(const ArhBook &book, QStringList &lines)
{
    const QList<ArhTotal> totals = arhTotals(book);
    if (totals.isEmpty())
        return;
    lines << QStringLiteral("## Общо") << QString()
          << QStringLiteral("| Раздел | Вид | Мярка | Бруто | Отвори | Нето | Още | По нива |")
          << md::separator(8);
    for (const ArhTotal &t : totals) {
        // Falls back to the bare key if the lookup finds no group.
        const ArhGroup *group = arhGroup(t.group);
        const int decimals = unitDecimals(t.unit);
        QStringList levels;
        for (const auto &level : t.byLevel)
            levels << QStringLiteral("%1: %2").arg(md::clean(level.first), num(level.second, 3));
        lines << md::row({group ? group->name : t.group, md::clean(t.kind), t.unit,
                          num(t.gross, decimals),
                          t.openings > 0 ? num(t.openings, decimals) : QString(),
                          num(t.net, decimals), arhExtra(t), levels.join(QStringLiteral("; "))});
    }
    lines << QString();
}

} // namespace

// The messages replace what *errors held before; they are not appended. The book is returned also
// when there are messages, with what could be read.
ArhBook parseArh(const QString &text, QStringList *errors)
{
    ArhBook book;
    QStringList found;
    ArhReader(&book, &found).read(text);
    if (errors)
        *errors = found;
    return book;
}

// The tables are collected as lines and joined once at the end. The empty strings between them
// become the blank lines that separate headings and tables in the text.
QString renderArh(const ArhBook &book)
{
    QStringList lines{QStringLiteral("# ") + kArhTitle, QString()};
    lines << sheetTable(book.sheets);
    writeGroups(book, lines);
    writeTotals(book, lines);
    lines << estimateSection(book.estimate, ks::tablesFor(book));
    return lines.join(QLatin1Char('\n'));
}

} // namespace kol
