/*
 * Reads a technology card, a text with Markdown headings, into sections with the pictures each one
 * refers to. chetiKarta splits the text at headings and hands the lines between them to
 * readPictureLine, which finds the file names, works out their captions and turns shortened
 * references into paths. One ReaderState runs through the whole file, because a reference may
 * leave out the folder or stem that an earlier one gave; references must therefore be resolved in
 * text order. Paths are built from the text alone, and no picture is looked up on disk.
 */
#include "domains/tp/katalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tp {

namespace {

const QString kEllipsis = QStringLiteral("…");

const QRegularExpression &noteRe()
{
    static const QRegularExpression re(QStringLiteral("\\(=[^)]*\\)"));
    return re;
}

// The greedy stem leaves just the last number to the second group: "b-2-03.png" splits into "b-2",
// "03" and ".png".
const QRegularExpression &numberedRe()
{
    static const QRegularExpression re(QStringLiteral("^(.*)-(\\d+)(\\.[A-Za-z]+)$"));
    return re;
}

// The reader's state over one file: the folder set by the last "REF3/" or
// "REF4/" reference, the stem of the last numbered or range reference, and
// the number of the last numbered reference of the current line.
struct ReaderState
{
    QString folder;
    QString lastStem;
    QString lineNumber;
};

// One reference of a line with the texts around it.
struct Reference
{
    QString text;
    QString before;
    QString after;
};

// The title of a heading line (levels 2 to 4, or a bold numbered heading at
// the start of the line); `*isHeading` false for any other line.
QString headingTitle(const QString &line, bool *isHeading)
{
    static const QRegularExpression hashes(QStringLiteral("^#{2,4}\\s+(.+)$"));
    static const QRegularExpression bold(QStringLiteral("^\\*\\*(\\d+(?:\\.\\d+)+\\.?\\s+[^*]+)\\*\\*"));
    QRegularExpressionMatch m = hashes.match(line);
    if (!m.hasMatch())
        m = bold.match(line);
    *isHeading = m.hasMatch();
    // Asterisks inside the title go too, so "## **Кофраж**" gives "Кофраж". A title of asterisks
    // alone comes back empty although the line is a heading, which is why the flag is separate.
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char('*')).trimmed() : QString();
}

// Reduces the text after a reference to its caption: " – Кофраж; арматура." becomes "Кофраж". The
// leading marks go before the cut at the semicolon, since a semicolon among them would otherwise
// leave nothing.
QString cleanCaption(QString text)
{
    static const QRegularExpression lead(QStringLiteral("^[\\s,;:.)(…]*[–—-]?\\s*"));
    text.remove(noteRe());
    text.remove(lead);
    if (const qsizetype semicolon = text.indexOf(QLatin1Char(';')); semicolon >= 0)
        text.truncate(semicolon);
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.simplified();
}

// Prefers the text right after the reference. When two characters or fewer remain of it, as
// between names in a list, the text after the line's last " – " serves as a shared caption;
// without such a dash the caption is empty.
QString captionOf(const Reference &ref, const QString &line)
{
    const QString caption = cleanCaption(ref.after);
    if (caption.size() > 2)
        return caption;
    const qsizetype dash = line.lastIndexOf(QStringLiteral(" – "));
    return dash < 0 ? QString() : cleanCaption(line.mid(dash + 3));
}

// Looks at the raw text as well as the caption, because cleanCaption drops what follows a
// semicolon, and at the caption because it may come from the end of the line, beyond this
// reference's own text.
bool isExcluded(const Reference &ref, const QString &caption)
{
    static const QRegularExpression words(QStringLiteral("НЕ\\s+се\\s+вмъква|ОБЕКТОВ|НЯМА\\s+В\\s+БАЗАТА"),
                                          QRegularExpression::CaseInsensitiveOption);
    return words.match(ref.after.left(120)).hasMatch() || words.match(caption).hasMatch();
}

// Gives "." for a bare name, so that a joined path such as "./b.png" is still valid;
// QDir::cleanPath later makes it "b.png".
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : path.left(slash);
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Completes a shortened reference from the state. After "REF3/a/b-01.png" the folder is "a" and,
// once expandPath has run, the stem is "b": then "…/c.png" and "c.png" both give "a/c.png", and
// "-4.png" gives "a/b-4.png". Other paths with a slash pass unchanged and do not move the folder.
QString resolvePath(const QString &ref, ReaderState &state)
{
    if (ref.startsWith(QLatin1String("REF3/")) || ref.startsWith(QLatin1String("REF4/"))) {
        const QString rest = ref.mid(5);
        state.folder = folderOf(rest);
        return rest;
    }
    if (ref.startsWith(kEllipsis + QLatin1Char('/')))
        return state.folder + ref.mid(kEllipsis.size());
    if (ref.startsWith(QLatin1Char('-')))
        return state.folder + QLatin1Char('/') + state.lastStem + ref;
    if (!ref.contains(QLatin1Char('/')))
        return state.folder + QLatin1Char('/') + ref;
    return ref;
}

QString seriesPath(const QString &folder, const QString &stem, const QString &number, const QString &ext)
{
    return QStringLiteral("%1/%2-%3%4").arg(folder, stem, number, ext);
}

// The paths of a range reference ("b-01…03.png"), at most 30.
QStringList rangePaths(const QRegularExpressionMatch &m, const QString &folder, ReaderState &state)
{
    const int first = m.captured(2).toInt();
    const int last = m.captured(3).toInt();
    const qsizetype width = m.captured(2).size();
    QStringList paths;
    // The 64-bit counter can step past the largest int without overflow. Padding follows the width
    // of the first number, so "b-08…10.png" gives b-08, b-09 and b-10; a range that runs backwards
    // gives no paths.
    for (qint64 k = first; k <= last && paths.size() < 30; ++k)
        paths << seriesPath(folder, m.captured(1), QStringLiteral("%1").arg(k, int(width), 10, QLatin1Char('0')),
                            m.captured(4));
    state.lastStem = m.captured(1);
    return paths;
}

// The paths a numbered reference stands for: the gap after the line's last
// number when "…" alone stands between them, then its own path.
QStringList numberedPaths(const QRegularExpressionMatch &m, const QString &path, const Reference &ref,
                          ReaderState &state)
{
    QStringList paths;
    const QString stem = m.captured(1);
    const QString number = m.captured(2);
    // For "b-01.png … b-04.png" the second reference has previous 1 and own 4, so b-02 and b-03
    // are added before b-04. A different stem or any other text in between means no gap is filled.
    if (!state.lineNumber.isEmpty() && ref.before.trimmed() == kEllipsis && stem == state.lastStem) {
        const int previous = state.lineNumber.toInt();
        const int own = number.toInt();
        // The second bound limits the filled gap to 29 paths, however far apart the numbers are.
        for (int k = previous + 1; k < own && k < previous + 30; ++k)
            paths << seriesPath(folderOf(path), stem, QStringLiteral("%1").arg(k, int(number.size()), 10,
                                                                               QLatin1Char('0')),
                                m.captured(3));
    }
    paths << path;
    state.lastStem = stem;
    state.lineNumber = number;
    return paths;
}

// A name that is neither a range nor numbered stands for itself and leaves the stem and the line's
// number as they were.
QStringList expandPath(const QString &path, const Reference &ref, ReaderState &state)
{
    static const QRegularExpression range(QStringLiteral("^(.*)-(\\d+)…(\\d+)(\\.[A-Za-z]+)$"));
    const QString name = fileNameOf(path);
    if (const QRegularExpressionMatch m = range.match(name); m.hasMatch())
        return rangePaths(m, folderOf(path), state);
    if (const QRegularExpressionMatch m = numberedRe().match(name); m.hasMatch())
        return numberedPaths(m, path, ref, state);
    return {path};
}

// ", -4 (caption)" after a numbered reference: further pictures of its series.
QList<QPair<QString, QString>> seriesPictures(const QString &lastPath, const QString &after)
{
    static const QRegularExpression more(QStringLiteral(",\\s*-(\\d+)\\s*\\(([^)]*)\\)"));
    QList<QPair<QString, QString>> out;
    // Stem, extension and folder come from the last path, the number as written: after
    // "x/b-03.jpg", the text ", -4 (Изглед)" gives "x/b-4.jpg" with the caption "Изглед".
    const QRegularExpressionMatch m = numberedRe().match(fileNameOf(lastPath));
    if (!m.hasMatch())
        return out;
    for (auto it = more.globalMatch(after); it.hasNext();) {
        const QRegularExpressionMatch x = it.next();
        out.append({QDir::cleanPath(seriesPath(folderOf(lastPath), m.captured(1), x.captured(1), m.captured(3))),
                    x.captured(2).trimmed()});
    }
    return out;
}

// Neighbouring references share the text between them: it is the `after` of one and the `before`
// of the next. In "a.png, b.png (x)" the first has ", " after it, and the second has ", " before
// and " (x)" after.
QList<Reference> referencesOf(const QString &line)
{
    static const QRegularExpression re(
        QStringLiteral("((?:REF[34]/)?(?:…/)?[A-Za-z0-9_\\-./]*?(?:…[A-Za-z0-9_\\-]*)?\\.(?:jpe?g|png|gif))"),
        QRegularExpression::CaseInsensitiveOption);
    QList<QRegularExpressionMatch> matches;
    for (auto it = re.globalMatch(line); it.hasNext();)
        matches.append(it.next());
    QList<Reference> refs;
    for (qsizetype k = 0; k < matches.size(); ++k) {
        const qsizetype beforeFrom = k == 0 ? 0 : matches.at(k - 1).capturedEnd();
        const qsizetype afterTo = k + 1 < matches.size() ? matches.at(k + 1).capturedStart() : line.size();
        const QRegularExpressionMatch &m = matches.at(k);
        refs.append(Reference{m.captured(1), line.mid(beforeFrom, m.capturedStart() - beforeFrom),
                              line.mid(m.capturedEnd(), afterTo - m.capturedEnd())});
    }
    return refs;
}

void addPicture(KartaRazdel &section, const QString &path, const QString &caption)
{
    // Cleaned before comparing, so "./a.png" and "a.png" count as one picture; the caption met
    // first stays.
    const QString clean = QDir::cleanPath(path);
    for (const auto &picture : std::as_const(section.snimki)) {
        if (picture.first == clean)
            return;
    }
    section.snimki.append({clean, caption});
}

void readPictureLine(QString line, ReaderState &state, KartaRazdel &section)
{
    static const QRegularExpression bracketed(QStringLiteral("^\\s*\\(([^)]*)\\)"));
    // Notes go before the search, so a file name inside "(=…)" is not taken for a picture.
    line.remove(noteRe());
    // Only the number is tied to the line; the folder and the stem carry over to later lines and
    // sections.
    state.lineNumber.clear();
    for (const Reference &ref : referencesOf(line)) {
        QString caption = captionOf(ref, line);
        const bool excluded = isExcluded(ref, caption);
        // Resolved and expanded even when the reference is excluded, because later shortened
        // references build on the folder, stem and number it sets.
        const QString path = resolvePath(ref.text, state);
        const QStringList paths = expandPath(path, ref, state);
        // Text in brackets directly after the name is the exact caption and replaces the derived
        // one. The exclusion test above has already used the derived one.
        if (const QRegularExpressionMatch m = bracketed.match(ref.after); m.hasMatch())
            caption = m.captured(1).trimmed();
        const auto further = seriesPictures(paths.isEmpty() ? path : paths.last(), ref.after);
        if (excluded)
            continue;
        for (const QString &p : paths)
            addPicture(section, p, caption);
        section.snimki.append(further);
    }
}

} // namespace

// Returns the sections in text order, leaving out those without pictures. Text before the first
// heading is ignored, and a file that cannot be opened gives an empty list.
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
    ReaderState state;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        bool isHeading = false;
        const QString title = headingTitle(line, &isHeading);
        if (isHeading) {
            // A section is stored when the next heading closes it; the last one has no such
            // heading and is stored after the loop.
            if (inSection && !section.snimki.isEmpty())
                out.append(section);
            section = KartaRazdel{name, title, {}};
            inSection = true;
        } else if (inSection && !section.zaglavie.isEmpty()) {
            // Heading lines do not get here, so a picture named on the heading line itself is not
            // read. Lines under an empty title are skipped as well.
            readPictureLine(line, state, section);
        }
    }
    if (inSection && !section.snimki.isEmpty())
        out.append(section);
    return out;
}

} // namespace tp
