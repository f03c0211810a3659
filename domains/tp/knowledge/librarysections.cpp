// Cutting one decomposed chapter into variants of useful size: at its
// sub-headings when it is large, by size when it has none, never below the
// part minimum.
#include "domains/tp/knowledge/librarydata.h"

#include <QRegularExpression>

#include <atomic>

namespace tp::biblioteka {

namespace {

// The two thresholds are separate atomics, so a thread reading while setPragove runs may see one
// new value and one old.
std::atomic<int> g_minTekst{5000};
std::atomic<int> g_minRazdel{300};

// Sizes in letters and digits: from the first a chapter may be cut at sub-headings, from the
// second two of them are enough and a chapter without them is cut by size. The last two are the
// part sizes at which the size cut looks for a break outside and inside a table.
constexpr int kRazdeliHeadingFrom = 20000;
constexpr int kRazdeliLarge = 60000;
constexpr int kRazdeliCut = 25000;
constexpr int kRazdeliTableCut = 50000;

// Counts up to seven marks so that "#######" is rejected and not read as level 6. A mark without a
// blank after it, such as "###" alone, gives 0.
int razdeliLevel(const QString &line)
{
    int n = 0;
    while (n < line.size() && n < 7 && line.at(n) == u'#')
        ++n;
    if (n < 1 || n > 6 || n >= line.size() || line.at(n) != u' ')
        return 0;
    return n;
}

bool razdeliBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

bool razdeliPicture(const QString &line)
{
    static const QRegularExpression picture(QStringLiteral("^\\s*!\\[[^\\n]*\\]\\([^)\\s]+\\)\\s*$"));
    return picture.match(line).hasMatch();
}

bool razdeliTableRow(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char('|'));
}

Variant razdeliVariant(const QString &title, const QStringList &lines, int chars)
{
    Variant v;
    v.title = title;
    v.text = lines.join(QLatin1Char('\n')).trimmed();
    v.chars = chars;
    for (const QString &line : lines) {
        if (razdeliPicture(line))
            ++v.snimki;
        // Everything but blank lines and headings counts, so picture lines and table rows are
        // paragraphs too.
        if (!razdeliBlank(line) && razdeliLevel(line) == 0)
            ++v.abzaci;
    }
    return v;
}

// The cut by size, with the two header rows of a long table repeated.
struct RazdeliCutter
{
    QString title;
    QList<Variant> &out;
    QStringList chunk;
    int acc = 0;
    int k = 0;

    // Below the minimum nothing is cleared, so the text simply runs on into the next part. At the
    // end of run such a short remainder is left out.
    void flush()
    {
        if (acc < minRazdel())
            return;
        ++k;
        out.append(razdeliVariant(QStringLiteral("%1 (част %2)").arg(title).arg(k), chunk, acc));
        chunk.clear();
        acc = 0;
    }

    void run(const QStringList &lines)
    {
        QStringList header;
        bool prevRow = false;
        for (const QString &line : lines) {
            const bool row = razdeliTableRow(line);
            // The first row after other text starts a new table, so the rows remembered are those
            // of the current table.
            if (row && !prevRow)
                header.clear();
            if (row && header.size() < 2)
                header.append(line);
            // Cuts before a blank line or a heading, which then opens the next part; the blank
            // line directly after a table is not used.
            if (!row && !prevRow && acc >= kRazdeliCut && (razdeliBlank(line) || razdeliLevel(line) > 0))
                flush();
            // A long table is cut between rows, and the next part starts with its two header rows
            // again so its columns stay readable. The check for an empty chunk covers a flush that
            // declined.
            if (row && prevRow && acc >= kRazdeliTableCut && header.size() == 2) {
                flush();
                if (chunk.isEmpty())
                    chunk = header;
            }
            chunk.append(line);
            acc += bukviICifri(line);
            prevRow = row;
        }
        flush();
    }
};

// The heading text of a section line with `level` marks.
QString razdeliHeadingText(const QString &line, int level)
{
    return line.mid(level + 1).simplified();
}

void razdeliAtHeadings(const QStringList &lines, const QString &title, int depth,
                       const QList<int> &points, int level, QList<Variant> &out)
{
    // The text before the first sub-heading goes in at depth 3, which rules out another cut at
    // headings; it is dropped when below the part minimum.
    razdeli(lines.mid(0, points.first()), title, 3, out);
    for (int i = 0; i < points.size(); ++i) {
        const int from = points.at(i);
        const int to = i + 1 < points.size() ? points.at(i + 1) : int(lines.size());
        const QString heading = razdeliHeadingText(lines.at(from), level);
        const QString sub = title.isEmpty() ? heading : title + QStringLiteral(" › ") + heading;
        razdeli(lines.mid(from, to - from), sub, depth + 1, out);
    }
}

} // namespace

int minTekst()
{
    return g_minTekst.load();
}

int minRazdel()
{
    return g_minRazdel.load();
}

void setPragove(int minText, int minSection)
{
    g_minTekst.store(minText);
    g_minRazdel.store(minSection);
}

int bukviICifri(const QString &text)
{
    int n = 0;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            ++n;
    }
    return n;
}

// Calls itself through razdeliAtHeadings with a growing depth; beyond depth 2 only the cut by size
// remains.
void razdeli(const QStringList &lines, const QString &title, int depth, QList<Variant> &out)
{
    const QString text = lines.join(QLatin1Char('\n')).trimmed();
    const int n = bukviICifri(text);
    if (n < minRazdel())
        return;
    // The level of the chapter's own first line, 0 when it is not a heading. Only deeper headings
    // become cut points, otherwise the chapter would be cut at its own title.
    int l0 = 0;
    for (const QString &line : lines) {
        if (!razdeliBlank(line)) {
            l0 = razdeliLevel(line);
            break;
        }
    }
    QList<int> points;
    int m = 0;
    if (depth <= 2 && n >= kRazdeliHeadingFrom) {
        for (const QString &line : lines) {
            const int l = razdeliLevel(line);
            // Finds the shallowest level below l0: with levels 2, 4, 3, 4, 3, 3 it is 3, which
            // gives three cut points, and the level 4 headings stay inside their parts.
            if (l > l0 && (m == 0 || l < m))
                m = l;
        }
        for (int i = 0; m > 0 && i < lines.size(); ++i) {
            if (razdeliLevel(lines.at(i)) == m)
                points.append(i);
        }
    }
    // At 30000 characters two sub-headings leave the chapter whole and three split it; at 70000
    // two split it, and with one or none the size cutter takes over.
    if (points.size() >= 3 || (points.size() == 2 && n >= kRazdeliLarge)) {
        razdeliAtHeadings(lines, title, depth, points, m, out);
    } else if (n >= kRazdeliLarge) {
        RazdeliCutter cutter{title, out, {}, 0, 0};
        cutter.run(lines);
    } else {
        Variant v = razdeliVariant(title, lines, n);
        v.text = text;
        out.append(v);
    }
}

} // namespace tp::biblioteka
