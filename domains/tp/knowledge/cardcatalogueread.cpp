/*
 * Reads a catalogue file into titled sections with their pictures. chetiKarta opens a section at
 * each heading and passes the lines below it to readPictureLine, which finds the picture
 * references, works out a caption for each, resolves shortened paths and expands ranges. Shortened
 * references lean on earlier ones through KartaReaderState, so lines and references have to be
 * handled in file order. Sections that end up without pictures are left out.
 */
#include "domains/tp/knowledge/cardcatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tp {

namespace {

// The single character U+2026; three separate dots are not recognised as a gap or a shortened
// folder.
const QString kKartaEllipsis = QStringLiteral("…");

// A bracketed note that begins with "=". It is removed from a line before references are sought,
// so a file name inside a note does not count as a picture.
const QRegularExpression &kartaNoteRe()
{
    static const QRegularExpression re(QStringLiteral("\\(=[^)]*\\)"));
    return re;
}

// Splits a file name at its last hyphen: "plan-a-07.png" gives the stem "plan-a", the number "07"
// and the extension ".png". The number stays text, so its leading zeros survive.
const QRegularExpression &kartaNumberedRe()
{
    static const QRegularExpression re(QStringLiteral("^(.*)-(\\d+)(\\.[A-Za-z]+)$"));
    return re;
}

// The reader's state over one file: the folder set by the last "REF3/" or
// "REF4/" reference, the stem of the last numbered or range reference, and
// the number of the last numbered reference of the current line.
struct KartaReaderState
{
    // Outlives the line and the section: a shortened path may rely on a folder named under an
    // earlier heading.
    QString folder;
    QString lastStem;
    // Empty means that no numbered reference has been met yet on this line.
    QString lineNumber;
};

// One reference of a line with the texts around it.
struct KartaRef
{
    QString text;
    // Reaches back to the end of the reference before, or to the start of the line.
    QString before;
    // Reaches up to the next reference, or to the end of the line.
    QString after;
};

// The title of a heading line (levels 2 to 4, or a bold numbered heading at
// the start of the line); `*isHeading` false for any other line.
QString kartaHeadingTitle(const QString &line, bool *isHeading)
{
    static const QRegularExpression hashes(QStringLiteral("^#{2,4}\\s+(.+)$"));
    // Needs a number of at least two parts, such as "1.2 "; other bold text at the start of a line
    // does not open a section.
    static const QRegularExpression bold(QStringLiteral("^\\*\\*(\\d+(?:\\.\\d+)+\\.?\\s+[^*]+)\\*\\*"));
    QRegularExpressionMatch m = hashes.match(line);
    if (!m.hasMatch())
        m = bold.match(line);
    *isHeading = m.hasMatch();
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char('*')).trimmed() : QString();
}

// The leading punctuation goes before the cut at the semicolon, or a text starting with ";" would
// come out empty. " – Мрежа, общ вид; друго." ends as "Мрежа, общ вид".
QString kartaCleanCaption(QString text)
{
    static const QRegularExpression lead(QStringLiteral("^[\\s,;:.)(…]*[–—-]?\\s*"));
    text.remove(kartaNoteRe());
    text.remove(lead);
    if (const qsizetype semicolon = text.indexOf(QLatin1Char(';')); semicolon >= 0)
        text.truncate(semicolon);
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.simplified();
}

QString kartaCaptionOf(const KartaRef &ref, const QString &line)
{
    const QString caption = kartaCleanCaption(ref.after);
    if (caption.size() > 2)
        return caption;
    // When little or nothing follows the reference, the text after the line's last spaced dash
    // serves. In "a-01.png, a-02.png – изглед" both pictures thus get "изглед". The 3 skips the
    // dash and its two spaces.
    const qsizetype dash = line.lastIndexOf(QStringLiteral(" – "));
    return dash < 0 ? QString() : kartaCleanCaption(line.mid(dash + 3));
}

// The phrases are sought in the first 120 characters after the reference and in the caption, which
// may come from the end of the line.
bool kartaExcluded(const KartaRef &ref, const QString &caption)
{
    static const QRegularExpression words(QStringLiteral("НЕ\\s+се\\s+вмъква|ОБЕКТОВ|НЯМА\\s+В\\s+БАЗАТА"),
                                          QRegularExpression::CaseInsensitiveOption);
    return words.match(ref.after.left(120)).hasMatch() || words.match(caption).hasMatch();
}

// A path without a slash lies in ".", which QDir::cleanPath later removes from the joined path.
QString kartaFolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : path.left(slash);
}

QString kartaFileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Turns a written reference into a path from the root. After "REF3/a/b-03.png" the folder is "a":
// "…/c.png" gives "a/c.png", "-04.png" gives "a/b-04.png" and "d.png" gives "a/d.png". Another
// path with a slash is taken as it stands and leaves the remembered folder alone.
QString kartaResolvePath(const QString &ref, KartaReaderState &state)
{
    if (ref.startsWith(QLatin1String("REF3/")) || ref.startsWith(QLatin1String("REF4/"))) {
        const QString rest = ref.mid(5);
        state.folder = kartaFolderOf(rest);
        return rest;
    }
    if (ref.startsWith(kKartaEllipsis + QLatin1Char('/')))
        return state.folder + ref.mid(kKartaEllipsis.size());
    // Must come before the test for a missing slash, which would take "-04.png" for a whole file
    // name.
    if (ref.startsWith(QLatin1Char('-')))
        return state.folder + QLatin1Char('/') + state.lastStem + ref;
    if (!ref.contains(QLatin1Char('/')))
        return state.folder + QLatin1Char('/') + ref;
    return ref;
}

QString kartaSeriesPath(const QString &folder, const QString &stem, const QString &number, const QString &ext)
{
    return QStringLiteral("%1/%2-%3%4").arg(folder, stem, number, ext);
}

// The paths of a range reference ("b-01…03.png"), at most 30.
QStringList kartaRangePaths(const QRegularExpressionMatch &m, const QString &folder, KartaReaderState &state)
{
    const int first = m.captured(2).toInt();
    const int last = m.captured(3).toInt();
    const qsizetype width = m.captured(2).size();
    QStringList paths;
    // The counter is wider than int, so stepping past a `last` at the top of the int range does
    // not overflow. The width comes from the first number, so 01…03 gives 01, 02, 03; a first
    // number above the last gives no paths.
    for (qint64 k = first; k <= last && paths.size() < 30; ++k)
        paths << kartaSeriesPath(folder, m.captured(1), QStringLiteral("%1").arg(k, int(width), 10, QLatin1Char('0')),
                            m.captured(4));
    // Lets a following "-07.png" continue the series of the range.
    state.lastStem = m.captured(1);
    return paths;
}

// The paths a numbered reference stands for: the gap after the line's last
// number when "…" alone stands between them, then its own path.
QStringList kartaNumberedPaths(const QRegularExpressionMatch &m, const QString &path, const KartaRef &ref,
                          KartaReaderState &state)
{
    QStringList paths;
    const QString stem = m.captured(1);
    const QString number = m.captured(2);
    // For "b-01.png … b-04.png" the second reference adds b-02 and b-03 before itself. The stems
    // must agree, and since the line number is cleared for each line, a gap is not filled across
    // lines.
    if (!state.lineNumber.isEmpty() && ref.before.trimmed() == kKartaEllipsis && stem == state.lastStem) {
        const int previous = state.lineNumber.toInt();
        const int own = number.toInt();
        // At most 29 paths are filled in, however far apart the two numbers are.
        for (int k = previous + 1; k < own && k < previous + 30; ++k)
            paths << kartaSeriesPath(kartaFolderOf(path), stem, QStringLiteral("%1").arg(k, int(number.size()), 10,
                                                                               QLatin1Char('0')),
                                m.captured(3));
    }
    paths << path;
    state.lastStem = stem;
    state.lineNumber = number;
    return paths;
}

QStringList kartaExpandPath(const QString &path, const KartaRef &ref, KartaReaderState &state)
{
    static const QRegularExpression range(QStringLiteral("^(.*)-(\\d+)…(\\d+)(\\.[A-Za-z]+)$"));
    // Just the file name is matched, so digits and hyphens in folder names do not make a series.
    const QString name = kartaFileName(path);
    if (const QRegularExpressionMatch m = range.match(name); m.hasMatch())
        return kartaRangePaths(m, kartaFolderOf(path), state);
    if (const QRegularExpressionMatch m = kartaNumberedRe().match(name); m.hasMatch())
        return kartaNumberedPaths(m, path, ref, state);
    return {path};
}

// ", -4 (caption)" after a numbered reference: further pictures of its series.
QList<QPair<QString, QString>> seriesPictures(const QString &lastPath, const QString &after)
{
    // The number is used as written, without padding: after "b-03.png (A), -04 (B)" the further
    // picture is b-04.png with the caption "B".
    static const QRegularExpression more(QStringLiteral(",\\s*-(\\d+)\\s*\\(([^)]*)\\)"));
    QList<QPair<QString, QString>> out;
    const QRegularExpressionMatch m = kartaNumberedRe().match(kartaFileName(lastPath));
    if (!m.hasMatch())
        return out;
    for (auto it = more.globalMatch(after); it.hasNext();) {
        const QRegularExpressionMatch x = it.next();
        out.append({QDir::cleanPath(kartaSeriesPath(kartaFolderOf(lastPath), m.captured(1), x.captured(1), m.captured(3))),
                    x.captured(2).trimmed()});
    }
    return out;
}

QList<KartaRef> kartaReferences(const QString &line)
{
    static const QRegularExpression re(
        QStringLiteral("((?:REF[34]/)?(?:…/)?[A-Za-z0-9_\\-./]*?(?:…[A-Za-z0-9_\\-]*)?\\.(?:jpe?g|png|gif))"),
        QRegularExpression::CaseInsensitiveOption);
    // All matches are gathered first, because the text after a reference ends where the next one
    // starts.
    QList<QRegularExpressionMatch> matches;
    for (auto it = re.globalMatch(line); it.hasNext();)
        matches.append(it.next());
    QList<KartaRef> refs;
    for (qsizetype k = 0; k < matches.size(); ++k) {
        const qsizetype beforeFrom = k == 0 ? 0 : matches.at(k - 1).capturedEnd();
        const qsizetype afterTo = k + 1 < matches.size() ? matches.at(k + 1).capturedStart() : line.size();
        const QRegularExpressionMatch &m = matches.at(k);
        refs.append(KartaRef{m.captured(1), line.mid(beforeFrom, m.capturedStart() - beforeFrom),
                              line.mid(m.capturedEnd(), afterTo - m.capturedEnd())});
    }
    return refs;
}

// Compares cleaned paths, so "./a.png" and "a.png" are one picture; the first one in the section
// stays, with its caption.
void kartaAddPicture(KartaRazdel &section, const QString &path, const QString &caption)
{
    const QString clean = QDir::cleanPath(path);
    for (const auto &picture : std::as_const(section.snimki)) {
        if (picture.first == clean)
            return;
    }
    section.snimki.append({clean, caption});
}

void readPictureLine(QString line, KartaReaderState &state, KartaRazdel &section)
{
    static const QRegularExpression bracketed(QStringLiteral("^\\s*\\(([^)]*)\\)"));
    line.remove(kartaNoteRe());
    // The folder and stem carry over from the line before; the number does not.
    state.lineNumber.clear();
    for (const KartaRef &ref : kartaReferences(line)) {
        QString caption = kartaCaptionOf(ref, line);
        const bool excluded = kartaExcluded(ref, caption);
        // Done for excluded references too, since they can set the folder and stem that later
        // shortened ones depend on. That is why the skip comes further down.
        const QString path = kartaResolvePath(ref.text, state);
        const QStringList paths = kartaExpandPath(path, ref, state);
        // A bracket right after the reference replaces the caption and is kept whole, where
        // kartaCleanCaption would have cut it at a semicolon.
        if (const QRegularExpressionMatch m = bracketed.match(ref.after); m.hasMatch())
            caption = m.captured(1).trimmed();
        const auto further = seriesPictures(paths.isEmpty() ? path : paths.last(), ref.after);
        if (excluded)
            continue;
        for (const QString &p : paths)
            kartaAddPicture(section, p, caption);
        section.snimki.append(further);
    }
}

} // namespace

QList<KartaRazdel> chetiKarta(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const QString name = QFileInfo(path).fileName();
    QList<KartaRazdel> out;
    KartaRazdel section;
    bool inSection = false;
    KartaReaderState state;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        bool isHeading = false;
        const QString title = kartaHeadingTitle(line, &isHeading);
        if (isHeading) {
            // A section is stored when the next heading closes it; the last one has no heading
            // after it and is stored after the loop.
            if (inSection && !section.snimki.isEmpty())
                out.append(section);
            // The section starts afresh, while `state` is deliberately not reset here.
            section = KartaRazdel{name, title, {}};
            inSection = true;
        } else if (inSection && !section.zaglavie.isEmpty()) {
            readPictureLine(line, state, section);
        }
    }
    if (inSection && !section.snimki.isEmpty())
        out.append(section);
    return out;
}

} // namespace tp
