/*
 * Writes a book as Markdown text: a title, then sections made of headings, "Key: value" lines and
 * tables. render() hands the book to a Writer, whose run() computes the result once, indexes its
 * spans and calls the section methods in the order in which they appear in the text. Those methods
 * add to one shared list of lines, which is joined at the end. Table cells go through tableRow(),
 * which keeps a cell on one line and escapes the column sign. The words and column titles come
 * from textWords(), so the cells of a row must follow the order of its title list.
 */
#include "domains/vik/text.h"

#include "domains/kol/num.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/textwords.h"

#include <QHash>

#include <algorithm>

namespace vik {

// Helpers of this file only (named apart from the neighbours in a unity build).
namespace textout {
namespace {

bool isBlank(QChar c)
{
    return c.isSpace();
}

// A cell on one line: line feeds made blanks, "|" written "\|", simplified.
// Most cells need none of it and are returned as they are.
QString cellText(const QString &text)
{
    bool clean = true;
    bool previousBlank = true; // a leading blank needs simplifying
    for (QChar c : text) {
        // Finds the first character that would change: a column sign, a blank other than a plain
        // space, or a second blank in a row. "a b" passes, while "a  b" and a tab do not.
        if (c == QLatin1Char('|') || (isBlank(c) && (previousBlank || c != QLatin1Char(' ')))) {
            clean = false;
            break;
        }
        previousBlank = isBlank(c);
    }
    // previousBlank is still true here when the text ends in a blank or is empty. The first case
    // needs trimming; the second is caught by the next test.
    if (clean && !previousBlank)
        return text;
    if (clean && text.isEmpty())
        return text;
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // An unescaped column sign would end the cell early and shift the rest of the row: "a|b"
    // becomes "a\|b".
    t.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    return t.simplified();
}

// A value after "Key: " on one line, so that a stored text cannot open a
// section or a table of its own.
QString lineValue(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString t = text;
    // The pair goes first so that a Windows line end gives one blank; replacing the two characters
    // separately would give two.
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

QString yesCell(bool set)
{
    return set ? textWords().yes : QString();
}

QString netName(Net net)
{
    return netInfo(net).name;
}

// Removes from a column list the titles that are left out.
QStringList without(QStringList columns, const QString &title, bool leaveOut)
{
    // Where a title is removed, the matching cell must be left out of the rows under the same
    // condition, or the later cells slide under the wrong titles.
    if (leaveOut)
        columns.removeOne(title);
    return columns;
}

QString xyText(const QPointF &p)
{
    return kol::num(p.x(), 2) + QLatin1Char(' ') + kol::num(p.y(), 2);
}

// False for an empty text and for one made only of blanks, so a stored blank does not open a line
// or a column.
bool hasText(const QString &text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

// The line list of the text and the plain table sections.
class Writer
{
public:
    // Keeps a reference to the book, not a copy, so the book must outlive the Writer.
    Writer(const Book &book)
        : m_book(book)
        , m_words(textWords())
    {
    }

    QString run();

private:
    void heading(const QString &title)
    {
        m_lines << QStringLiteral("## ") + title << QString();
    }
    void head(const QStringList &titles)
    {
        m_lines << tableHead(titles);
    }
    void row(const QStringList &cells)
    {
        m_lines << tableRow(cells);
    }

    void scope();
    void pages();
    void sheets();
    void trenches();
    void route(const Route &route);
    void points(const Route &route);
    void spans(const Route &route);
    void stubs();
    void items();
    void places();
    void seen();
    void reference();
    void manholes();
    void bill();

    const Book &m_book;
    const TextWords &m_words;
    Result m_result;
    // Spans of each route by its folded name, and the last span of each
    // section without profile by its number, in result order.
    QHash<QString, QList<qsizetype>> m_routeSpans;
    QHash<int, qsizetype> m_stubSpan;
    QStringList m_lines;
};

QString Writer::run()
{
    m_lines << m_words.title << QString();
    const Book &b = m_book;
    if (b.sheets.isEmpty() && b.trenches.isEmpty() && b.routes.isEmpty() && b.stubs.isEmpty()
        && b.items.isEmpty() && b.scope.isEmpty() && b.pages.isEmpty()) {
        // This text has to stay equal to initialText(): title, blank line, body, line feed. It is
        // returned before anything is computed.
        m_lines << m_words.emptyBody;
        return m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    m_result = compute(b);
    // The indices point into m_result.spans, which must not change from here on. Route names are
    // folded by simplified() and toLower(), and spans() has to fold its lookup in the same way, or
    // the table of a route would come out without rows.
    for (qsizetype i = 0; i < m_result.spans.size(); ++i) {
        const Span &s = m_result.spans.at(i);
        if (s.route.isEmpty())
            m_stubSpan.insert(s.stubNo, i);
        else
            m_routeSpans[s.route.simplified().toLower()].append(i);
    }
    scope();
    pages();
    sheets();
    trenches();
    for (const Route &r : b.routes)
        route(r);
    stubs();
    items();
    places();
    seen();
    reference();
    manholes();
    bill();
    // Sections end with a blank line; trimming removes the last one, so the text ends with exactly
    // one line feed.
    return m_lines.join(QLatin1Char('\n')).trimmed() + QLatin1Char('\n');
}

void Writer::scope()
{
    if (m_book.scope.isEmpty())
        return;
    heading(m_words.scope);
    head(m_words.scopeColumns);
    for (const ScopeEntry &e : m_book.scope)
        row({scopeKindName(e.kind), e.text});
    m_lines << QString();
}

void Writer::pages()
{
    const QList<PageEntry> &pages = m_book.pages;
    // A list marked as given but without entries still gets its heading and an empty table, which
    // tells it apart from a list that was never given.
    if (!m_book.pagesListed && pages.isEmpty())
        return;
    heading(m_words.pages);
    head(m_words.pageColumns);
    for (qsizetype i = 0; i < pages.size();) {
        const PageEntry &first = pages.at(i);
        qsizetype last = i;
        // Joins neighbouring entries that differ only in their page number, which must rise by
        // one: pages 3, 4 and 5 with equal data become one row "3–5", while 3 and 5 stay two rows.
        // The texts are compared with the first entry, the page with the last one joined.
        while (last + 1 < pages.size()) {
            const PageEntry &next = pages.at(last + 1);
            if (next.file != first.file || next.kind != first.kind || next.title != first.title
                || next.routes != first.routes || next.note != first.note
                || next.page != pages.at(last).page + 1)
                break;
            ++last;
        }
        const QString range = last == i
            ? QString::number(first.page)
            : QStringLiteral("%1–%2").arg(first.page).arg(pages.at(last).page);
        row({first.file, range, pageKindName(first.kind), first.title,
             first.routes.join(QStringLiteral("; ")), first.note});
        // The loop header has no step of its own; this moves past the whole run, by at least one
        // entry.
        i = last + 1;
    }
    m_lines << QString();
}

void Writer::sheets()
{
    if (m_book.sheets.isEmpty())
        return;
    heading(m_words.sheets);
    head(m_words.sheetColumns);
    for (const kol::Sheet &s : m_book.sheets) {
        // A scale below 1, an mpp that is not positive and a rotation of 0 give blank cells, so a
        // value that is not set does not look like a real one.
        row({s.id, s.file, QString::number(s.page), s.drawing,
             s.scale >= 1 ? QStringLiteral("1:%1").arg(s.scale) : QString(),
             s.mpp > 0 ? kol::num(s.mpp, 8) : QString(), s.calibration,
             s.rotation != 0 ? QString::number(s.rotation) : QString()});
    }
    m_lines << QString();
}

void Writer::trenches()
{
    if (m_book.trenches.isEmpty())
        return;
    heading(m_words.trenches);
    head(m_words.trenchColumns);
    for (const Trench &t : m_book.trenches) {
        // An assumed trench shows the word for that instead of a source, but only while no file is
        // named; with a file the source is shown.
        const QString sheet = t.assumed && t.file.trimmed().isEmpty() ? m_words.assumedSheet
                                                                       : sourceText(t.file, t.page);
        // bedding and sandOver are written times 100, so 0.1 appears as 10. For sandOver, 0 is a
        // real value and only a negative one becomes a dash.
        row({t.id, t.name, sheet, t.widthText(), num(t.bedding * 100, 1),
             t.sandOver >= 0 ? num(t.sandOver * 100, 1) : m_words.dash, t.backfill,
             t.backfillFromExcavation ? m_words.fromExcavation : m_words.delivered,
             shoringName(t.shoring), t.shoringFrom > 0 ? num(t.shoringFrom, 2) : QString(),
             t.topCut > 0 ? num(t.topCut, 2) : QString(), num(t.manualPct, 1), t.note});
    }
    m_lines << QString();
}

void Writer::route(const Route &r)
{
    m_lines << QStringLiteral("## ") + m_words.route + QLatin1Char(' ') + r.name.simplified()
            << QString();
    // Stored texts pass through lineValue() because a line break in them could start a heading or
    // a table in the middle of the section.
    m_lines << QStringLiteral("Мрежа: ") + netName(r.net)
            << QStringLiteral("Лист: ") + lineValue(sourceText(r.file, r.page))
            << QStringLiteral("Траншея: ") + lineValue(r.trench);
    if (hasText(r.stage))
        m_lines << QStringLiteral("Етап: ") + normalizeStage(r.stage);
    if (r.labelLength > 0)
        m_lines << QStringLiteral("Дължина по надпис, m: ") + num(r.labelLength, 2);
    if (hasText(r.note))
        m_lines << QStringLiteral("Бележка: ") + r.note.simplified();
    // A part without a sheet is left out together with its axis. The axis line names no sheet, so
    // it must directly follow the line of the part it belongs to.
    for (const Part &part : r.parts) {
        if (!hasText(part.sheet))
            continue;
        if (part.whole) {
            m_lines << QStringLiteral("Ситуация: ") + part.sheet.simplified();
        } else {
            m_lines << QStringLiteral("Ситуация: %1 · км %2 – %3")
                           .arg(part.sheet.simplified(), fixed(part.fromKm, 2), fixed(part.toKm, 2));
        }
        if (!part.axis.isEmpty())
            m_lines << QStringLiteral("Ос, pt: ") + kol::formatPolygon(part.axis);
    }
    // The blank lines set the tables apart from the text around them; spansLine stands between the
    // table of points and the table of spans.
    m_lines << QString();
    points(r);
    m_lines << QString() << m_words.spansLine << QString();
    spans(r);
    m_lines << QString();
}

void Writer::points(const Route &r)
{
    bool anyDepths = false;
    bool anyStage = false;
    // A first pass over the points, because the table head is written before the rows and must
    // already know whether depths or stages occur. A single point that has them is enough to give
    // the column to the whole table.
    for (const Point &p : r.points) {
        anyDepths = anyDepths || !p.depths.isEmpty();
        anyStage = anyStage || hasText(p.stage);
    }
    QStringList columns = without(m_words.pointColumns, m_words.profileDepthsColumn, !anyDepths);
    columns = without(columns, m_words.stageColumn, !anyStage);
    head(columns);
    const bool inline1 = r.parts.size() == 1;
    QStringList cells;
    for (const Point &p : r.points) {
        cells.clear();
        // The yes or no of byDepth is shown only beside a structure. The has... flags decide about
        // blank cells, so a terrain or a slope of 0 is still written.
        cells << p.name << p.structure
              << (hasText(p.structure) ? (p.byDepth ? m_words.yes : m_words.no) : QString())
              << fixed(p.station, 2) << (p.hasPartial ? num(p.partial, 2) : QString())
              << (p.hasTerrain ? fixed(p.terrain, 2) : QString()) << pairText(p.invert, 2)
              << pairText(p.bottom, 2) << pairText(p.depth, 2);
        if (anyDepths) {
            QStringList depths;
            for (double d : p.depths)
                depths << num(d, 3);
            cells << depths.join(QStringLiteral("; "));
        }
        cells << p.pipe << (p.hasSlope ? num(p.slope, 4) : QString()) << p.trench;
        if (anyStage)
            cells << normalizeStage(p.stage);
        cells << yesCell(p.shared) << p.note.simplified();
        QString place;
        // Bare coordinates are enough only when the route has one part and the point has one place
        // on that same sheet. In other cases each place is preceded by its sheet, since the reader
        // could not tell which one is meant.
        if (p.places.size() == 1 && inline1 && keyEqual(p.places.first().sheet, r.parts.first().sheet)) {
            place = xyText(p.places.first().pos);
        } else {
            QStringList parts;
            for (const PointPlace &pp : p.places)
                parts << pp.sheet + QStringLiteral(": ") + xyText(pp.pos);
            place = parts.join(QStringLiteral("; "));
        }
        cells << place;
        row(cells);
    }
}

void Writer::spans(const Route &r)
{
    const bool staged = m_result.staged;
    head(without(m_words.spanColumns, m_words.stageColumn, !staged));
    // A route without computed spans gets an empty list from value(), and so a table with only its
    // head.
    for (qsizetype i : m_routeSpans.value(r.name.simplified().toLower())) {
        const Span &s = m_result.spans.at(i);
        QStringList cells{s.label, s.pipe, num(s.length, 2)};
        // Both branches add eight cells after the first three. An uncomputed span puts its reason
        // in the excavation cell and leaves the others blank, except for the depth if one is
        // known. A dash under shoring means not shored, as opposed to an amount of 0.
        if (s.computed) {
            cells << segmentDepthText(s) << num(s.depthCut, 3) << num(s.width, 3)
                  << fixed(s.excavation, 2) << fixed(s.bedding, 2) << fixed(s.sand, 2)
                  << fixed(s.backfill, 2) << (s.shored ? fixed(s.shoring, 2) : m_words.dash);
        } else {
            cells << (s.depthStart > 0 || s.depthEnd > 0 ? segmentDepthText(s) : QString())
                  << QString() << QString() << QStringLiteral("— (%1)").arg(s.note) << QString()
                  << QString() << QString() << QString();
        }
        if (staged)
            cells << s.stage;
        row(cells);
    }
}

void Writer::stubs()
{
    if (m_book.stubs.isEmpty())
        return;
    // The stage column depends on the texts of the stubs themselves, as in points(), while spans()
    // and manholes() follow the staged flag of the result.
    bool anyStage = false;
    for (const Stub &s : m_book.stubs)
        anyStage = anyStage || hasText(s.stage);
    heading(m_words.stubs);
    head(without(m_words.stubColumns, m_words.stageColumn, !anyStage));
    for (const Stub &s : m_book.stubs) {
        QStringList cells{QString::number(s.no),
                          netName(s.net),
                          s.name,
                          sourceText(s.file, s.page),
                          s.pipe,
                          num(s.length, 2),
                          QString::number(s.count),
                          s.how,
                          s.hasDepth ? num(s.depth, 2) : QString(),
                          s.trench};
        if (anyStage)
            cells << normalizeStage(s.stage);
        QString excavation;
        // The excavation comes from the computed result, not from the stub. It stays blank when
        // the stub has no span, and shows the reason in brackets when the span was not computed.
        if (const auto it = m_stubSpan.constFind(s.no); it != m_stubSpan.cend()) {
            const Span &span = m_result.spans.at(it.value());
            excavation = span.computed ? fixed(span.excavation, 2) : QStringLiteral("— (%1)").arg(span.note);
        }
        cells << yesCell(s.shared) << s.note << s.sheet.simplified() << kol::formatPolygon(s.line)
              << excavation;
        row(cells);
    }
    m_lines << QString();
}

// One place without a stage or labels: shown in the item's own row.
bool simplePlace(const Item &item)
{
    // items() and places() both ask this, so a marked place is written in one of the two tables
    // and not in both. The size is tested first, because first() must not be called on an empty
    // list.
    return item.places.size() == 1 && !hasText(item.places.first().stage)
        && item.places.first().labels.isEmpty();
}

void Writer::items()
{
    if (m_book.items.isEmpty())
        return;
    heading(m_words.items);
    head(m_words.itemColumns);
    for (const Item &it : m_book.items) {
        const GroupInfo *group = findGroup(it.group);
        QString qty;
        // The order matters: a quantity taken from lengths goes before one derived from
        // components, and the item's own number is written only when neither is set.
        if (!it.qtyFrom.isEmpty())
            qty = QStringLiteral("= L ") + it.qtyFrom;
        else if (!it.qtyOf.isEmpty())
            qty = QStringLiteral("= ") + it.ofText();
        else
            qty = num(it.qty, 3);
        const bool simple = simplePlace(it);
        row({QString::number(it.no), netName(it.net), group ? group->title : it.group, it.name,
             it.unit, qty, it.hasDepth ? num(it.depth, 2) : QString(), sourceText(it.file, it.page),
             it.basis, it.note, simple ? it.places.first().sheet.simplified() : QString(),
             simple ? kol::formatPolygon(it.places.first().points) : QString()});
    }
    m_lines << QString();
}

void Writer::places()
{
    // The same test decides whether the section appears and which items it lists, so the heading
    // never stands over an empty table.
    const auto listed = [](const Item &it) { return !it.places.isEmpty() && !simplePlace(it); };
    if (std::none_of(m_book.items.cbegin(), m_book.items.cend(), listed))
        return;
    heading(m_words.places);
    head(m_words.placeColumns);
    for (const Item &it : m_book.items) {
        if (!listed(it))
            continue;
        for (const ItemPlace &p : it.places) {
            // Only blank labels at the end are dropped. One in the middle keeps its slot, so the
            // later labels do not move up: "A", "", "B", "" gives "A; ; B".
            qsizetype n = p.labels.size();
            while (n > 0 && !hasText(p.labels.at(n - 1)))
                --n;
            QStringList labels;
            // A semicolon separates the labels in the cell, so one inside a label is turned into a
            // comma; otherwise it would read as two labels.
            for (qsizetype i = 0; i < n; ++i)
                labels << p.labels.at(i).simplified().replace(QLatin1Char(';'), QLatin1Char(','));
            row({QString::number(it.no), p.sheet.simplified(), normalizeStage(p.stage),
                 kol::formatPolygon(p.points), labels.join(QStringLiteral("; "))});
        }
    }
    m_lines << QString();
}

void Writer::seen()
{
    if (m_book.seen.isEmpty())
        return;
    heading(m_words.seen);
    head(m_words.seenColumns);
    for (const Seen &s : m_book.seen) {
        QString pieces;
        // A sheet declared without counting shows that word, even if regions are stored for it.
        // Otherwise a region is written as x, y, width and height, with semicolons between the
        // regions.
        if (s.notCounted) {
            pieces = m_words.notCounted;
        } else {
            QStringList parts;
            for (const QRectF &r : s.regions)
                parts << QStringLiteral("%1 %2 %3 %4")
                             .arg(num(r.x(), 1), num(r.y(), 1), num(r.width(), 1), num(r.height(), 1));
            pieces = parts.join(QStringLiteral("; "));
        }
        row({s.sheet, num(s.width, 1) + QStringLiteral(" × ") + num(s.height, 1), pieces});
    }
    m_lines << QString();
}

void Writer::reference()
{
    if (m_book.reference.isEmpty())
        return;
    heading(m_words.reference);
    head(m_words.referenceColumns);
    for (const ReferenceRow &r : m_book.reference)
        row({r.key, r.name, r.unit, num(r.qty, 3), r.note});
    m_lines << QString();
}

void Writer::manholes()
{
    if (m_result.structures.isEmpty())
        return;
    const bool staged = m_result.staged;
    heading(m_words.manholes);
    head(without(m_words.manholeColumns, m_words.stageColumn, !staged));
    for (const Structure &s : m_result.structures) {
        // The depth also decides about terrain and invert: without a positive depth the three
        // cells stay blank. The depth class has its own test and may be shown alone.
        const bool known = s.depth > 0;
        QStringList cells{s.name,
                          s.kind,
                          s.routes.join(QStringLiteral(", ")),
                          known ? fixed(s.terrain, 2) : QString(),
                          known ? fixed(s.invert, 2) : QString(),
                          known ? fixed(s.depth, 2) : QString(),
                          s.depthClass > 0 ? fixed(s.depthClass, 2) : QString()};
        if (staged)
            cells << s.stage;
        row(cells);
    }
    m_lines << QString();
}

void Writer::bill()
{
    if (m_result.rows.isEmpty())
        return;
    heading(m_words.bill);
    QString group;
    for (const Row &r : m_result.rows) {
        // A new heading and table start whenever the group differs from that of the row before.
        // Rows of one group must therefore arrive next to each other, or the group gets a second
        // heading.
        if (r.group != group) {
            if (!group.isEmpty())
                m_lines << QString();
            group = r.group;
            m_lines << QStringLiteral("### ") + lineValue(group) << QString();
            head(m_words.billColumns);
        }
        row({r.number, r.name, r.unit, qtyText(r.quantity, r.unit), r.key, r.basis, r.query});
        // The stage parts stand under their row with the same seven cells but without number, key,
        // basis and query, so the key appears only on the row that holds the total.
        for (const StagePart &part : r.parts)
            row({QString(), QStringLiteral("— ") + part.first, r.unit, qtyText(part.second, r.unit),
                 QString(), QString(), QString()});
    }
    m_lines << QString();
}

} // namespace
} // namespace textout

// The text of a book without content, built without a Writer or a computation.
QString initialText()
{
    const TextWords &w = textWords();
    return w.title + QStringLiteral("\n\n") + w.emptyBody + QLatin1Char('\n');
}

QString render(const Book &book)
{
    return textout::Writer(book).run();
}

// Returns two lines in one string: the titles and the separator that makes Markdown treat them as
// a table head. Three titles give "|---|---|---|".
QString tableHead(const QStringList &titles)
{
    QString separator = QStringLiteral("|");
    for (qsizetype i = 0; i < titles.size(); ++i)
        separator += QStringLiteral("---|");
    return tableRow(titles) + QLatin1Char('\n') + separator;
}

QString tableRow(const QStringList &cells)
{
    QString line;
    // Reserves the first sign and three more characters around each cell. This is only an
    // estimate; escaped signs can make the line longer, and the string then grows by itself.
    qsizetype size = 2;
    for (const QString &c : cells)
        size += c.size() + 3;
    line.reserve(size);
    line += QLatin1Char('|');
    for (const QString &c : cells) {
        line += QLatin1Char(' ');
        line += textout::cellText(c);
        line += QStringLiteral(" |");
    }
    return line;
}

// One mean depth for a span without a route or with a stated basis, otherwise the depths at both
// ends with a slash between them. The table of spans uses this for computed and uncomputed spans
// alike.
QString segmentDepthText(const Span &span)
{
    if (span.route.isEmpty() || !span.depthBasis.isEmpty())
        return num(span.depthMean, 2);
    return num(span.depthStart, 2) + QStringLiteral(" / ") + num(span.depthEnd, 2);
}

} // namespace vik
