/*
 * Reads the text form of the book back into a Book, line by line. A "## " heading chooses the
 * section, the first table line after it or after a blank line maps the columns, and each later
 * table line becomes one entry of that section. Sections depend on order: places attach to items
 * already read, and lines and points belong to the route whose heading came last. A bad cell
 * usually gives a message with its line number and leaves the field at its default, so that one
 * mistake does not lose the rest.
 */
#include "domains/vik/text.h"

#include "domains/kol/markdown.h"
#include "domains/kol/num.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/textwords.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace vik {

// Helpers of this file only (named apart from the neighbours in a unity build).
namespace textin {
namespace {

// Page entries kept in all: the inventory of a large set stays well below,
// and a hand-written range cannot make the book unbounded.
constexpr qsizetype MaxPageEntries = 20000;
// One row's range: last − first at most this.
constexpr int MaxRangeSpan = 5000;

// optimize() compiles the expression at once, so the cost falls on the creation of the patterns
// and not on the first rows matched.
QRegularExpression compiled(const QString &pattern)
{
    QRegularExpression re(pattern);
    re.optimize();
    return re;
}

// The expressions of the reader, compiled once (thread-safe initialisation)
// and only matched afterwards.
struct Patterns
{
    // Takes "7" or "7–12" with a hyphen or either dash. For a single page the second group stays
    // uncaptured, which pageRow tests.
    QRegularExpression pageRange = compiled(QStringLiteral("^\\s*(\\d+)\\s*(?:[–—-]\\s*(\\d+))?\\s*$"));
    // "D+0,6" with a Latin or a Cyrillic letter; the group holds the number after the plus.
    QRegularExpression widthPlus = compiled(QStringLiteral("^[DdДд]\\s*\\+\\s*([\\d.,]+)$"));
    QRegularExpression diameter = compiled(QStringLiteral("(\\d{2,4})"));
    // "= L " followed by a name. The blank after L is required, which keeps a name beginning with
    // L out of this form.
    QRegularExpression byLength = compiled(QStringLiteral("^=\\s*L\\s+(.+)$"));
    // "3 × Пожарен хидрант" gives the factor and the name. The sign may be ×, an asterisk or the
    // letter x in Latin or Cyrillic.
    QRegularExpression term = compiled(QStringLiteral("^([0-9.,]+)\\s*[×xх*]\\s*(.+)$"));
    QRegularExpression size = compiled(QStringLiteral("^\\s*([0-9.,]+)\\s*[×xх]\\s*([0-9.,]+)\\s*$"));
    // "Лист 2 · км 0,1–0,25" gives the sheet, 0,1 and 0,25.
    QRegularExpression part =
        compiled(QStringLiteral("^(.*?)\\s*·\\s*км\\s*([0-9.,]+)\\s*[–—-]\\s*([0-9.,]+)\\s*$"));
};

const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

// None holds until the first heading and Skip throughout a section that is not read. In both,
// lines are passed over without a message.
enum class State { None, Skip, Scope, Pages, Sheets, Trenches, Route, Stubs, Items, Places, Seen, Reference };

// The column prefixes each table is read by, in the order of the enums below.
const QStringList &prefixes(State state)
{
    // setHeader() looks for header cells that begin with these texts, ignoring case, so "Страница"
    // is found by "Стр". A prefix must be long enough to tell neighbours apart, as with
    // "Дълбочина" and "Дълбочини". The same texts name the column in messages.
    static const QStringList pages{QStringLiteral("Файл"), QStringLiteral("Стр"), QStringLiteral("Вид"),
                                   QStringLiteral("Заглавие"), QStringLiteral("Трасета"),
                                   QStringLiteral("Бележка")};
    static const QStringList trenches{
        QStringLiteral("Траншея"),   QStringLiteral("Описание"),        QStringLiteral("Лист"),
        QStringLiteral("Ширина"),    QStringLiteral("Подложка"),        QStringLiteral("Пясък"),
        QStringLiteral("Обратна засипка"), QStringLiteral("Засипка от"), QStringLiteral("Укрепване"),
        QStringLiteral("Укрепва се над"),  QStringLiteral("Приспадане"), QStringLiteral("Ръчен"),
        QStringLiteral("Бележка")};
    static const QStringList points{
        QStringLiteral("Точка"),      QStringLiteral("Съоръжение"), QStringLiteral("По дълбочина"),
        QStringLiteral("Общо"),       QStringLiteral("Частично"),   QStringLiteral("Кота терен"),
        QStringLiteral("Кота дъно"),  QStringLiteral("Кота изкоп"), QStringLiteral("Дълбочина"),
        QStringLiteral("Дълбочини"),  QStringLiteral("Тръба"),      QStringLiteral("Наклон"),
        QStringLiteral("Траншея"),    QStringLiteral("Етап"),       QStringLiteral("Общ изкоп"),
        QStringLiteral("Бележка"),    QStringLiteral("Място")};
    static const QStringList stubs{
        QStringLiteral("№"),       QStringLiteral("Мрежа"),   QStringLiteral("Участък"),
        QStringLiteral("Лист"),    QStringLiteral("Тръба"),   QStringLiteral("L,"),
        QStringLiteral("Бр"),      QStringLiteral("Начин"),   QStringLiteral("Дълбочина"),
        QStringLiteral("Траншея"), QStringLiteral("Етап"),    QStringLiteral("Общ изкоп"),
        QStringLiteral("Бележка"), QStringLiteral("Ситуация"), QStringLiteral("Линия")};
    static const QStringList items{
        QStringLiteral("№"),         QStringLiteral("Мрежа"),   QStringLiteral("Група"),
        QStringLiteral("Наименование"), QStringLiteral("Мярка"), QStringLiteral("К-во"),
        QStringLiteral("Дълбочина"), QStringLiteral("Лист"),    QStringLiteral("Основание"),
        QStringLiteral("Бележка"),   QStringLiteral("Ситуация"), QStringLiteral("Места")};
    static const QStringList places{QStringLiteral("№"), QStringLiteral("Лист"), QStringLiteral("Етап"),
                                    QStringLiteral("Места"), QStringLiteral("Означения")};
    static const QStringList seen{QStringLiteral("Лист"), QStringLiteral("Размер"),
                                  QStringLiteral("Парчета")};
    static const QStringList reference{QStringLiteral("Ключ"), QStringLiteral("Наименование"),
                                       QStringLiteral("Мярка"), QStringLiteral("По проектанта"),
                                       QStringLiteral("Бележка")};
    // Only the rotation is read by prefix here. The other columns of a sheet row are left to
    // kol::parseSheetRow.
    static const QStringList sheets{QStringLiteral("Завъртане")};
    static const QStringList none;
    switch (state) {
    case State::Pages: return pages;
    case State::Trenches: return trenches;
    case State::Route: return points;
    case State::Stubs: return stubs;
    case State::Items: return items;
    case State::Places: return places;
    case State::Seen: return seen;
    case State::Reference: return reference;
    case State::Sheets: return sheets;
    default: return none;
    }
}

// The values of these enums are indexes into the lists of prefixes(). A new column must be
// inserted at the same position in both, or the cells after it are read into the wrong fields.
enum PageCol { PFile, PPage, PKind, PTitle, PRoutes, PNote };
enum TrenchCol { TId, TName, TSheet, TWidth, TBedding, TSand, TBackfill, TFrom, TShoring, TShoringFrom,
                 TTopCut, TManual, TNote };
enum PointCol { NName, NStructure, NByDepth, NStation, NPartial, NTerrain, NInvert, NBottom, NDepth,
                NDepths, NPipe, NSlope, NTrench, NStage, NShared, NNote, NPlace };
enum StubCol { SNo, SNet, SName, SSheet, SPipe, SLength, SCount, SHow, SDepth, STrench, SStage, SShared,
               SNote, SPlan, SLine };
enum ItemCol { INo, INet, IGroup, IName, IUnit, IQty, IDepth, ISheet, IBasis, INote, IPlan, ISpots };
enum PlaceCol { LNo, LSheet, LStage, LSpots, LLabels };
enum SeenCol { VSheet, VSize, VPieces };
enum RefCol { RKey, RName, RUnit, RQty, RNote };

bool startsWithFolded(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool onlySeparatorChars(const QString &cell)
{
    for (QChar c : cell)
        if (!(c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char(':')))
            return false;
    return true;
}

// The cells of a table line (trimmed, beginning with "|").
void splitCells(QStringView line, QStringList &out)
{
    out.clear();
    // The closing bar is left out, unless it is escaped and so belongs to the last cell. The loop
    // runs up to and including end, which closes that cell even when the line has no closing bar.
    qsizetype end = line.size();
    if (end >= 2 && line.at(end - 1) == QLatin1Char('|') && line.at(end - 2) != QLatin1Char('\\'))
        --end;
    qsizetype start = 1;
    bool escaped = false;
    for (qsizetype i = 1; i <= end; ++i) {
        if (i < end && line.at(i) != QLatin1Char('|'))
            continue;
        // An escaped bar does not end the cell: start stays where it is, and the flag has the
        // backslash removed once the cell is complete.
        if (i < end && line.at(i - 1) == QLatin1Char('\\')) {
            escaped = true;
            continue;
        }
        QString cell = line.mid(start, i - start).trimmed().toString();
        // Inner tabs and runs of blanks read as the writer writes them: one
        // blank.
        for (qsizetype k = 0; k < cell.size(); ++k) {
            const QChar c = cell.at(k);
            // simplified() is called only when a tab, another blank or a double blank is found, so
            // ordinary cells are not rebuilt.
            if (c.isSpace() && (c != QLatin1Char(' ') || (k + 1 < cell.size() && cell.at(k + 1).isSpace()))) {
                cell = cell.simplified();
                break;
            }
        }
        if (escaped) {
            cell.replace(QStringLiteral("\\|"), QStringLiteral("|"));
            escaped = false;
        }
        out << cell;
        start = i + 1;
    }
}

bool yesWord(const QString &cell)
{
    if (cell.isEmpty())
        return false;
    const QString t = cell.trimmed().toLower();
    // The last two look alike but are the Latin and the Cyrillic letter.
    return t == QStringLiteral("да") || t == QLatin1String("yes") || t == QLatin1String("true")
        || t == QLatin1String("x") || t == QStringLiteral("х");
}

// A number as the writer puts it ("12,5", "-3", "0.25") is converted from a
// small buffer; anything else goes through parseNum, which has the same
// meaning on these texts.
bool readNum(QStringView text, double *out)
{
    text = text.trimmed();
    char buffer[40];
    const qsizetype n = text.size();
    // The text must fit the buffer. Longer texts go to parseNum, as do those with other characters
    // or more than one separator, such as "1.234,5".
    bool plain = n > 0 && n < qsizetype(sizeof buffer);
    int commas = 0, points = 0;
    for (qsizetype i = 0; plain && i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= '0' && u <= '9')
            buffer[i] = char(u);
        else if (u == '-')
            buffer[i] = '-';
        else if (u == '.' || u == ',') {
            (u == '.' ? points : commas) += 1;
            // Comma and point are both stored as a point, which from_chars expects in any locale:
            // "12,5" is read as 12.5.
            buffer[i] = '.';
        } else
            plain = false;
    }
    if (plain && commas + points <= 1) {
        double v = 0;
        const std::from_chars_result r = std::from_chars(buffer, buffer + n, v);
        // The whole text must be used up. A misplaced minus, as in "1-2", stops from_chars early
        // and leaves the verdict to parseNum.
        if (r.ec == std::errc() && r.ptr == buffer + n && std::isfinite(v)) {
            *out = v;
            return true;
        }
    }
    return parseNum(text.toString(), out);
}

// The value as the writer writes it to that many decimals, so that a number
// read once reads back the same at every later writing.
double asWritten(double value, int decimals)
{
    double written = value;
    // With two decimals 12.3456 is written "12,35" and read back as 12.35. If the written text is
    // not a number, the value is returned unchanged.
    if (!parseNum(num(value, decimals), &written))
        return value;
    return written;
}

QPolygonF asWritten(const QPolygonF &points)
{
    QPolygonF out;
    out.reserve(points.size());
    for (const QPointF &p : points)
        out << QPointF(asWritten(p.x(), 2), asWritten(p.y(), 2));
    return out;
}

// parsePair on a cell: empty, "—" or "-" is not given; else one number or
// two separated by "/".
bool readPair(QStringView text, Pair *out)
{
    text = text.trimmed();
    if (text.isEmpty() || text == u"—" || text == u"-") {
        *out = Pair{};
        return true;
    }
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    Pair p;
    // Without a slash the number is copied to both sides. With one, both sides must be numbers,
    // and a second slash is refused. On failure *out keeps its old content.
    if (slash < 0) {
        if (!readNum(text, &p.value))
            return false;
        p.out = p.value;
    } else if (text.indexOf(QLatin1Char('/'), slash + 1) >= 0 || !readNum(text.left(slash), &p.value)
               || !readNum(text.mid(slash + 1), &p.out)) {
        return false;
    }
    p.given = true;
    *out = p;
    return true;
}

// Exactly one point "x y" (two numbers between blanks), as parsePolygon
// reads one part.
bool readPoint(QStringView text, QPointF *out)
{
    QStringView xy[2];
    int found = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The position after the last character counts as a blank, so that the second number is
        // closed without extra code after the loop.
        const char16_t u = i == text.size() ? u' ' : text.at(i).unicode();
        const bool blank = u == ' ' || (u >= 0x09 && u <= 0x0D);
        if (!blank && start < 0) {
            start = i;
        } else if (blank && start >= 0) {
            // A third piece means more than one point, or a text that is none, and is refused.
            if (found == 2)
                return false;
            xy[found++] = text.mid(start, i - start);
            start = -1;
        }
    }
    double x = 0, y = 0;
    if (found != 2 || !readNum(xy[0], &x) || !readNum(xy[1], &y))
        return false;
    *out = QPointF(x, y);
    return true;
}

// Works as a state machine. heading() sets m_state, setHeader() fills m_columns, tableLine()
// replaces m_cells, and the row methods read these through cell() and append to m_book. An object
// serves one run, since the book is moved out at the end and the state is not reset.
class Reader
{
public:
    Book run(const QString &text, QStringList *errors);

private:
    void heading(const QString &title);
    void tableLine(QStringView line);
    void setHeader();
    void dataRow();
    void routeLine(const QString &line);

    void scopeRow();
    void pageRow();
    void sheetRow();
    void trenchRow();
    void pointRow();
    void stubRow();
    void itemRow();
    void placeRow();
    void seenRow();
    void referenceRow();

    // The cell of a column of the current section's prefix list.
    QString cell(int column) const
    {
        // A column missing from the header (-1) and a row with too few cells both read as an empty
        // cell, so the row methods need no length checks.
        const int i = column < m_columns.size() ? m_columns.at(column) : -1;
        return i >= 0 && i < m_cells.size() ? m_cells.at(i) : QString();
    }
    QString prefix(int column) const
    {
        return prefixes(m_state).at(column);
    }

    void message(const QString &text)
    {
        // The caller may pass no list, in which case messages are dropped and reading goes on the
        // same.
        if (m_errors)
            m_errors->append(QStringLiteral("ред %1: ").arg(m_line) + text);
    }
    void numberMessage(const QString &cellText, int column)
    {
        message(QStringLiteral("„%1“ в колона „%2“ не е число.").arg(cellText, prefix(column)));
    }
    // Empty, "—" or a missing column leave the field; true when read. With
    // decimals the value is taken as the writer writes it.
    bool number(int column, double *field, int decimals)
    {
        // The field is rounded only after a successful read, so a default is left exactly as it
        // was.
        if (!number(column, field))
            return false;
        *field = asWritten(*field, decimals);
        return true;
    }
    bool number(int column, double *field)
    {
        const QString c = cell(column);
        if (c.isEmpty() || c == textWords().dash)
            return false;
        double v = 0;
        if (!readNum(c, &v)) {
            numberMessage(c, column);
            return false;
        }
        *field = v;
        return true;
    }
    // A number truncated toward zero; one outside int is the number message.
    bool whole(int column, int *field)
    {
        const QString c = cell(column);
        if (c.isEmpty() || c == textWords().dash)
            return false;
        double v = 0;
        // The range is tested before the conversion, because converting a double outside int is
        // undefined. 2147483648 gives the number message, and 3,9 becomes 3.
        if (!readNum(c, &v)
            || !(std::fabs(std::trunc(v)) <= double(std::numeric_limits<int>::max()))) {
            numberMessage(c, column);
            return false;
        }
        *field = int(std::trunc(v));
        return true;
    }
    void pair(int column, Pair *field)
    {
        const QString c = cell(column);
        Pair p;
        // A text that is no pair is reported and the field is set to not given, so that no
        // half-read pair stays in the row.
        if (!readPair(c, &p)) {
            message(QStringLiteral("„%1“ в колона „%2“ не е число или „а / б“.").arg(c, prefix(column)));
            *field = Pair{};
            return;
        }
        *field = p;
    }
    void net(const QString &text, Net *field, bool emptyIsDefault)
    {
        // Rows set their default net before this call, and an empty cell keeps it. The line of a
        // route passes false, so there an empty value goes to findNet like any other text.
        if (emptyIsDefault && text.isEmpty())
            return;
        if (!findNet(text, field))
            message(QStringLiteral("непозната мрежа „%1“.").arg(text));
    }

    const TextWords &m_words = textWords();
    const Patterns &m_re = patterns();
    Book m_book;
    QStringList *m_errors = nullptr;
    int m_line = 0;
    State m_state = State::None;
    bool m_hasHeader = false;
    // True while the table of spans within a route is being passed over. A new section clears it
    // and each header line in a route decides it again.
    bool m_skipSpans = false;
    QStringList m_header;
    QList<int> m_columns;
    QStringList m_cells;
};

Book Reader::run(const QString &text, QStringList *errors)
{
    m_errors = errors;
    const QStringView all(text);
    qsizetype from = 0;
    // The comparison includes the size so that the last line is read even when it is empty. The
    // loop ends because from then becomes one more than the size.
    while (from <= all.size()) {
        qsizetype to = all.indexOf(QLatin1Char('\n'), from);
        if (to < 0)
            to = all.size();
        // Counted before any line is passed over, so the numbers in messages agree with the text.
        ++m_line;
        const QStringView line = all.mid(from, to - from).trimmed();
        from = to + 1;

        // Tested before the states that ignore lines, otherwise a skipped section could never end.
        if (line.startsWith(QLatin1String("## "))) {
            heading(line.mid(3).trimmed().toString());
            continue;
        }
        if (m_state == State::None || line.startsWith(QLatin1Char('#')) || m_state == State::Skip)
            continue;
        // A blank line ends the table, so the next table line is taken as a header. A blank line
        // in the middle of a table would turn the row after it into column names.
        if (line.isEmpty()) {
            m_hasHeader = false;
            continue;
        }
        // Plain lines between tables mean something only in a route, as "key: value". Elsewhere
        // they are reported.
        if (!line.startsWith(QLatin1Char('|'))) {
            if (m_state == State::Route)
                routeLine(line.toString());
            else
                message(QStringLiteral("неразбран ред „%1“.").arg(line.left(60).toString()));
            continue;
        }
        tableLine(line);
    }
    // Derived quantities are counted only now, because the table of places can still add spots to
    // an item long after its own row was read.
    for (Item &item : m_book.items)
        if (!item.qtyOf.isEmpty())
            item.qty = item.spotCount();
    // A member is not moved by a plain return. Without std::move the whole book would be copied.
    return std::move(m_book);
}

void Reader::heading(const QString &title)
{
    m_hasHeader = false;
    m_skipSpans = false;
    const TextWords &w = m_words;
    if (title == w.scope)
        m_state = State::Scope;
    else if (title == w.pages) {
        m_state = State::Pages;
        // Set by the heading alone, so an inventory section without rows still counts as listed.
        m_book.pagesListed = true;
    } else if (title == w.sheets)
        m_state = State::Sheets;
    else if (title == w.trenches)
        m_state = State::Trenches;
    else if (title.startsWith(w.route)) {
        // The route is created at its heading, with the rest of the title as its name. The lines
        // and points that follow rely on it being the last in the list.
        m_state = State::Route;
        Route route;
        route.name = title.mid(w.route.size()).trimmed();
        route.net = Net::Storm;
        m_book.routes << route;
    } else if (title == w.stubs)
        m_state = State::Stubs;
    else if (title == w.items)
        m_state = State::Items;
    else if (title == w.places)
        m_state = State::Places;
    else if (title == w.seen)
        m_state = State::Seen;
    else if (title == w.reference)
        m_state = State::Reference;
    else if (title == w.bill || title == w.manholes)
        m_state = State::Skip;
    else {
        // Reported once at the heading. Its lines are then passed over, so an unknown section does
        // not give a message for each of them.
        message(QStringLiteral("непознат раздел „%1“.").arg(title));
        m_state = State::Skip;
    }
}

void Reader::tableLine(QStringView line)
{
    splitCells(line, m_cells);
    // A line whose cells hold only dashes, colons or blanks is dropped before the header test, so
    // it is never taken for column names. A row of empty cells is dropped the same way.
    bool separator = true;
    for (const QString &c : std::as_const(m_cells))
        if (!onlySeparatorChars(c)) {
            separator = false;
            break;
        }
    if (separator)
        return;
    if (!m_hasHeader) {
        setHeader();
        return;
    }
    if (m_state == State::Route && m_skipSpans)
        return;
    dataRow();
}

void Reader::setHeader()
{
    m_hasHeader = true;
    m_header = m_cells;
    // The tables of a route are told apart by their first column: the header of the spans table
    // starts the skipping, any other ends it.
    if (m_state == State::Route)
        m_skipSpans = m_header.first() == m_words.spanColumns.first();
    const QStringList &wanted = prefixes(m_state);
    m_columns.resize(wanted.size());
    for (qsizetype k = 0; k < wanted.size(); ++k) {
        m_columns[k] = -1;
        // The first header cell that fits a prefix wins. Columns may stand in any order, and
        // columns without a prefix are ignored.
        for (qsizetype i = 0; i < m_header.size(); ++i)
            if (startsWithFolded(m_header.at(i), wanted.at(k))) {
                m_columns[k] = int(i);
                break;
            }
    }
}

void Reader::dataRow()
{
    switch (m_state) {
    case State::Scope: scopeRow(); break;
    case State::Pages: pageRow(); break;
    case State::Sheets: sheetRow(); break;
    case State::Trenches: trenchRow(); break;
    case State::Route: pointRow(); break;
    case State::Stubs: stubRow(); break;
    case State::Items: itemRow(); break;
    case State::Places: placeRow(); break;
    case State::Seen: seenRow(); break;
    case State::Reference: referenceRow(); break;
    default: break;
    }
}

void Reader::scopeRow()
{
    // This section has no prefix list, so its two cells are taken by position. value() gives an
    // empty text when the row is short.
    const QString kind = m_cells.value(0);
    ScopeEntry e;
    if (!findScopeKind(kind, &e.kind)) {
        message(QStringLiteral("непознат вид „%1“ в обхвата.").arg(kind));
        return;
    }
    e.text = m_cells.value(1);
    m_book.scope << e;
}

void Reader::pageRow()
{
    PageEntry e;
    e.file = cell(PFile);
    const QString pageCell = cell(PPage);
    const QRegularExpressionMatch m = m_re.pageRange.match(pageCell);
    // ok2 starts true because a single page has no second number to convert. A number too long for
    // the type sets its flag to false and the row is refused.
    bool ok1 = false, ok2 = true;
    const qlonglong first = m.hasMatch() ? m.capturedView(1).toLongLong(&ok1) : 0;
    const qlonglong last = m.hasMatch() && m.hasCaptured(2) ? m.capturedView(2).toLongLong(&ok2) : first;
    if (!m.hasMatch() || !ok1 || !ok2 || e.file.isEmpty() || first < 1 || last < first
        || last - first > MaxRangeSpan || last > std::numeric_limits<int>::max()) {
        message(QStringLiteral("страницата „%1“ не се разбира („7“ или „7–12“, с името на файла).")
                    .arg(pageCell));
        return;
    }
    // The length of the range is added before anything is appended, so a row is taken whole or not
    // at all: "7–12" adds 6.
    if (m_book.pages.size() + (last - first + 1) > MaxPageEntries) {
        message(QStringLiteral("страниците „%1“ са над 20 000 — редът не е взет.").arg(pageCell));
        return;
    }
    const QString kind = cell(PKind);
    // An unknown kind is reported but the row is kept, with its pages, title and routes.
    if (!kind.isEmpty() && !findPageKind(kind, &e.kind))
        message(QStringLiteral("непознат вид на страница „%1“ (надлъжен профил, ситуация, монтажен план, "
                               "детайл, друго).")
                    .arg(kind));
    e.title = cell(PTitle);
    for (const QString &r : cell(PRoutes).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = r.simplified();
        if (!name.isEmpty())
            e.routes << name;
    }
    e.note = cell(PNote);
    // A range is spread out to one entry per page, equal except for the page number.
    for (qlonglong p = first; p <= last; ++p) {
        e.page = int(p);
        m_book.pages << e;
    }
}

void Reader::sheetRow()
{
    kol::Sheet s = kol::parseSheetRow(m_header, m_cells);
    const QString turn = cell(0);
    // Anything but 90, 180 or 270, the empty cell included, means no rotation.
    s.rotation = turn == QLatin1String("90") ? 90
        : turn == QLatin1String("180")       ? 180
        : turn == QLatin1String("270")       ? 270
                                             : 0;
    m_book.sheets << s;
}

void Reader::trenchRow()
{
    Trench t;
    t.id = cell(TId);
    t.name = cell(TName);
    const QString sheet = cell(TSheet);
    // The word for an assumed trench stands in the place of a source, so file and page are not
    // read from it.
    if (sheet.simplified().toLower() == m_words.assumedSheet)
        t.assumed = true;
    else
        parseSource(sheet, &t.file, &t.page);

    // A width has three forms: "D+0,6" adds to the diameter, "200=0,8; 300=1" lists widths by
    // diameter, and a lone number holds for the trench. They are tried in this order, and an empty
    // cell is accepted as no width.
    const QString width = cell(TWidth).simplified();
    bool good = true;
    if (width.isEmpty()) {
    } else if (const QRegularExpressionMatch m = m_re.widthPlus.match(width); m.hasMatch()) {
        double v = 0;
        good = parseNum(m.captured(1), &v) && v >= 0;
        if (good)
            t.widthPlus = v;
    } else if (width.contains(QLatin1Char('='))) {
        int read = 0;
        for (const QString &part : width.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList sides = part.split(QLatin1Char('='));
            // A part needs exactly one equals sign, a diameter on its left and a positive width on
            // its right. "200=0,8" stores 0.8 under 200.
            const QRegularExpressionMatch dn =
                sides.size() == 2 ? m_re.diameter.match(sides.at(0)) : QRegularExpressionMatch();
            double b = 0;
            if (!dn.hasMatch() || !parseNum(sides.at(1), &b) || !(b > 0)) {
                good = false;
                break;
            }
            t.widths.insert(dn.capturedView(1).toInt(), b);
            ++read;
        }
        // A cell with nothing between its semicolons has given no pair and counts as not
        // understood.
        good = good && read > 0;
    } else {
        double v = 0;
        good = parseNum(width, &v) && v > 0;
        if (good)
            t.width = v;
    }
    if (!good)
        message(QStringLiteral("ширината „%1“ не се разбира (число, „200=0,8; 300=1“ или „D+0,6“).")
                    .arg(cell(TWidth)));

    // Each number taken as the writer writes it (to its decimals), so that
    // the trench reads back with the same values and the same tables.
    const auto asWritten = [](double *value, int decimals) {
        double written = 0;
        if (parseNum(num(*value, decimals), &written))
            *value = written;
    };
    double v = 0;
    if (number(TBedding, &v)) {
        // Rounded in the unit of the table and only then divided by 100: 12,34 becomes 12.3 and is
        // stored as 0.123. Rounding after the division would cut to other digits.
        asWritten(&v, 1);
        t.bedding = v / 100;
    }
    if (number(TSand, &v)) {
        asWritten(&v, 1);
        t.sandOver = v / 100;
    }
    t.backfill = cell(TBackfill);
    t.backfillFromExcavation = cell(TFrom).simplified().toLower() == m_words.fromExcavation;
    if (!findShoring(cell(TShoring), &t.shoring)) {
        message(QStringLiteral("укрепването е „няма“, „неплътно“ или „плътно“."));
        t.shoring = Shoring::None;
    }
    number(TShoringFrom, &t.shoringFrom);
    // Runs even when the cell was empty, so the default passes through the same rounding.
    asWritten(&t.shoringFrom, 2);
    number(TTopCut, &t.topCut);
    asWritten(&t.topCut, 2);
    number(TManual, &t.manualPct);
    asWritten(&t.manualPct, 1);
    t.note = cell(TNote);
    m_book.trenches << t;
}

void Reader::pointRow()
{
    Route &route = m_book.routes.last();
    Point p;
    p.name = cell(NName);
    p.structure = cell(NStructure);
    // Only the word for no switches this off, so an empty cell or a missing column means yes. The
    // shared flag below works the other way and needs an explicit yes.
    p.byDepth = QStringView(cell(NByDepth)).trimmed().compare(m_words.no, Qt::CaseInsensitive) != 0;
    number(NStation, &p.station, 2);
    // The has flags keep a written 0 apart from an empty cell, both of which leave 0 or the
    // default in the value.
    p.hasPartial = number(NPartial, &p.partial, 2);
    p.hasTerrain = number(NTerrain, &p.terrain, 2);
    pair(NInvert, &p.invert);
    pair(NBottom, &p.bottom);
    pair(NDepth, &p.depth);
    for (const QString &part : cell(NDepths).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        double d = 0;
        if (readNum(t, &d))
            p.depths << d;
        else
            message(QStringLiteral("„%1“ в „Дълбочини по профила“ не е число.").arg(t));
    }
    p.pipe = cell(NPipe);
    p.hasSlope = number(NSlope, &p.slope);
    p.trench = cell(NTrench);
    p.stage = normalizeStage(cell(NStage));
    p.shared = yesWord(cell(NShared));
    p.note = cell(NNote);
    // A place without a sheet name belongs to the first sheet of the route. The lines naming the
    // sheets must therefore stand before the table of points.
    const QString firstSheet = route.parts.isEmpty() ? QString() : route.parts.first().sheet;
    for (const QString &raw : cell(NPlace).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        PointPlace place;
        QString coordinates = part;
        place.sheet = firstSheet;
        // "План 1: 120,5 340" gives the sheet "План 1" and the point (120.5, 340).
        if (colon >= 1) {
            place.sheet = part.left(colon).trimmed();
            coordinates = part.mid(colon + 1).trimmed();
        }
        if (!readPoint(coordinates, &place.pos)) {
            message(QStringLiteral("мястото „%1“ не се разбира (една точка „x y“).").arg(part.left(40)));
            continue;
        }
        place.pos = QPointF(asWritten(place.pos.x(), 2), asWritten(place.pos.y(), 2));
        p.places << place;
    }
    route.points << p;
}

void Reader::stubRow()
{
    Stub s;
    // Set before net() is called, since an empty cell keeps this value.
    s.net = Net::Storm;
    whole(SNo, &s.no);
    net(cell(SNet), &s.net, true);
    s.name = cell(SName);
    parseSource(cell(SSheet), &s.file, &s.page);
    s.pipe = cell(SPipe);
    number(SLength, &s.length);
    whole(SCount, &s.count);
    s.how = cell(SHow).simplified().toLower();
    s.hasDepth = number(SDepth, &s.depth);
    s.trench = cell(STrench);
    s.stage = normalizeStage(cell(SStage));
    s.shared = yesWord(cell(SShared));
    s.note = cell(SNote);
    s.sheet = cell(SPlan);
    const QString line = cell(SLine);
    if (!line.isEmpty() && !kol::parsePolygon(line, &s.line)) {
        message(QStringLiteral("линията „%1“ не се разбира (точки „x y; x y“).").arg(line.left(40)));
        // Cleared so that points read before the mistake do not remain as a shortened line.
        s.line.clear();
    }
    m_book.stubs << s;
}

void Reader::itemRow()
{
    Item it;
    it.net = Net::Water;
    whole(INo, &it.no);
    net(cell(INet), &it.net, true);
    const QString group = cell(IGroup);
    const GroupInfo *known = findGroup(group);
    // A known group is stored by its id, an unknown one by its text as written and without a
    // message.
    it.group = known ? known->id : group;
    it.name = cell(IName);
    it.unit = cell(IUnit);

    const QString qty = cell(IQty).simplified();
    // The length form must be tried before the general one, because it begins with the same sign
    // and would otherwise be read as a term named "L …".
    if (const QRegularExpressionMatch m = m_re.byLength.match(qty); m.hasMatch()) {
        it.qtyFrom = m.captured(1).simplified().toLower();
    } else if (qty.startsWith(QLatin1Char('='))) {
        bool good = true;
        const QString terms = qty.mid(1);
        // Only a plus between blanks separates terms, so a name may contain one without them. "= 3
        // × Пожарен хидрант + 1 × Шахта изпускател" gives two terms with factors 3 and 1.
        for (const QString &raw : terms.split(QStringLiteral(" + "), Qt::SkipEmptyParts)) {
            const QString part = raw.simplified();
            if (part.isEmpty())
                continue;
            ItemTerm term;
            if (const QRegularExpressionMatch t = m_re.term.match(part); t.hasMatch()) {
                if (!parseNum(t.captured(1), &term.factor)) {
                    good = false;
                    break;
                }
                term.name = t.captured(2).simplified();
            } else {
                // Without a factor the whole part is the name and the term keeps its default
                // factor.
                term.name = part;
            }
            if (term.name.isEmpty()) {
                good = false;
                break;
            }
            it.qtyOf << term;
        }
        if (!good || it.qtyOf.isEmpty()) {
            // One bad term discards the terms already read, so the quantity is never counted from
            // a part of the expression. With qtyOf empty, run() leaves the item's quantity alone.
            it.qtyOf.clear();
            message(QStringLiteral("производното количество „%1“ не се разбира („= 3 × Пожарен хидрант + 1 × "
                                   "Шахта изпускател“).")
                        .arg(cell(IQty).left(60)));
        }
    } else {
        number(IQty, &it.qty, 3);
    }
    it.hasDepth = number(IDepth, &it.depth, 2);
    parseSource(cell(ISheet), &it.file, &it.page);
    it.basis = cell(IBasis);
    it.note = cell(INote);
    const QString plan = cell(IPlan);
    const QString spots = cell(ISpots);
    // The first place of an item can stand in its own row. Further ones come from placeRow() and
    // are appended after it.
    if (!plan.isEmpty() || !spots.isEmpty()) {
        ItemPlace place;
        place.sheet = plan;
        if (!spots.isEmpty() && !kol::parsePolygon(spots, &place.points)) {
            message(QStringLiteral("местата „%1“ не се разбират (точки „x y; x y“).").arg(spots.left(40)));
            place.points.clear();
        }
        place.points = asWritten(place.points);
        it.places << place;
    }
    m_book.items << it;
}

void Reader::placeRow()
{
    int no = 0;
    whole(LNo, &no);
    // Points into m_book.items, which must not grow while it is in use. The search does not stop
    // at a hit, so with a repeated number the last item gets the place.
    Item *owner = nullptr;
    for (Item &it : m_book.items)
        if (it.no == no)
            owner = &it;
    if (!owner) {
        message(QStringLiteral("няма ред № %1 в „%2“.").arg(QString::number(no), m_words.items));
        return;
    }
    ItemPlace place;
    place.sheet = cell(LSheet);
    place.stage = normalizeStage(cell(LStage));
    const QString spots = cell(LSpots);
    if (!spots.isEmpty() && !kol::parsePolygon(spots, &place.points)) {
        message(QStringLiteral("местата „%1“ не се разбират (точки „x y; x y“).").arg(spots.left(40)));
        place.points.clear();
    }
    place.points = asWritten(place.points);
    const QString labels = cell(LLabels);
    if (!labels.isEmpty())
        for (const QString &l : labels.split(QLatin1Char(';')))
            place.labels << l.trimmed();
    owner->places << place;
}

void Reader::seenRow()
{
    Seen s;
    s.sheet = cell(VSheet);
    const QString size = cell(VSize);
    const QRegularExpressionMatch m = m_re.size.match(size);
    double w = 0, h = 0;
    // All three conditions must hold before the size is stored. Otherwise the mistake is reported
    // and the sheet is still added with its pieces.
    if (m.hasMatch() && parseNum(m.captured(1), &w) && parseNum(m.captured(2), &h)) {
        s.width = w;
        s.height = h;
    } else {
        message(QStringLiteral("размерът на листа „%1“ не се разбира („1684 × 2384“).").arg(size));
    }
    const QString pieces = cell(VPieces);
    // The cell holds either the phrase for a sheet not counted or a list of pieces, and the first
    // leaves the regions empty.
    if (pieces.simplified().toLower() == m_words.notCounted) {
        s.notCounted = true;
    } else {
        for (const QString &raw : pieces.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString piece = raw.simplified();
            if (piece.isEmpty())
                continue;
            const QStringList v = piece.split(QLatin1Char(' '));
            double x = 0, y = 0, pw = 0, ph = 0;
            // Four numbers are needed: "10 20 300 400" is a rectangle at (10, 20), 300 wide and
            // 400 high. A wrong piece is reported and the others are kept.
            if (v.size() != 4 || !readNum(v.at(0), &x) || !readNum(v.at(1), &y) || !readNum(v.at(2), &pw)
                || !readNum(v.at(3), &ph)) {
                message(QStringLiteral("парчето „%1“ не се разбира („x y ширина височина“).").arg(piece.left(40)));
                continue;
            }
            s.regions << QRectF(x, y, pw, ph);
        }
    }
    m_book.seen << s;
}

void Reader::referenceRow()
{
    ReferenceRow r;
    r.key = cell(RKey);
    r.name = cell(RName);
    r.unit = cell(RUnit);
    number(RQty, &r.qty);
    r.note = cell(RNote);
    m_book.reference << r;
}

void Reader::routeLine(const QString &line)
{
    Route &route = m_book.routes.last();
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // A line without a colon, or beginning with one, has an empty key. It then matches only the
    // test for the spans title at the end or is reported.
    const QString key = colon >= 1 ? line.left(colon).trimmed() : QString();
    const QString value = colon >= 1 ? line.mid(colon + 1).trimmed() : QString();
    if (key == QStringLiteral("Мрежа")) {
        net(value, &route.net, false);
    } else if (key == QStringLiteral("Лист")) {
        parseSource(value, &route.file, &route.page);
    } else if (key == QStringLiteral("Траншея")) {
        route.trench = value;
    } else if (key == QStringLiteral("Етап")) {
        route.stage = normalizeStage(value);
    } else if (key.startsWith(QStringLiteral("Дължина по надпис"))) {
        if (!value.isEmpty() && !parseNum(value, &route.labelLength))
            message(QStringLiteral("„%1“ не е число.").arg(value));
    } else if (key == QStringLiteral("Бележка")) {
        route.note = value;
    } else if (key == QStringLiteral("Ситуация")) {
        Part part;
        // A part covers the whole route unless the value ends in a readable range: "Лист 2 · км
        // 0,1–0,25" sets 0.1 and 0.25 and clears the flag. Otherwise the full value is the sheet
        // name.
        part.whole = true;
        part.sheet = value;
        const QRegularExpressionMatch m = m_re.part.match(value);
        double from = 0, to = 0;
        if (m.hasMatch() && parseNum(m.captured(2), &from) && parseNum(m.captured(3), &to)) {
            part.sheet = m.captured(1).trimmed();
            part.fromKm = from;
            part.toKm = to;
            part.whole = false;
        }
        if (!part.sheet.isEmpty())
            route.parts << part;
    } else if (key.startsWith(QStringLiteral("Ос"))) {
        QPolygonF axis;
        if (!value.isEmpty() && !kol::parsePolygon(value, &axis)) {
            message(QStringLiteral("оста „%1“ не се разбира (точки „x y; x y“).").arg(value.left(40)));
        } else if (!route.parts.isEmpty()) {
            // The axis goes to the part named last, so its line has to follow the line of its
            // sheet. An empty value clears the axis of that part.
            route.parts.last().axis = value.isEmpty() ? QPolygonF() : axis;
        }
    } else if (line.startsWith(QStringLiteral("Участъци"))) {
        m_skipSpans = true;
    } else {
        message(QStringLiteral("неразбран ред „%1“.").arg(line.left(60)));
    }
}

} // namespace
} // namespace textin

Book parse(const QString &text, QStringList *errors)
{
    // Messages of an earlier call are removed, so afterwards the list describes this text alone.
    if (errors)
        errors->clear();
    // A new Reader for each call, so no section, header or line count carries over.
    return textin::Reader().run(text, errors);
}

} // namespace vik
