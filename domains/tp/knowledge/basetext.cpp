/*
 * Rewrites a Markdown text line by line, putting a mark on the lines in which earlier facts are
 * found. prepareBaseText feeds the lines in order to one Preparer, whose line() sends each to the
 * first kind that fits: text passed through, picture, heading, table row, list item or paragraph.
 * The order of lines matters, because the Preparer carries state from one to the next: an open
 * HTML comment, the last heading and the two counters.
 */
#include "domains/tp/knowledge/basetext.h"

#include "domains/tp/chapters/oldfacts.h"
#include "domains/tp/knowledge/varianttexts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tp {

namespace basetextimpl {

QRegularExpression plainPattern(const char *pattern, bool caseless = false)
{
    return QRegularExpression(QString::fromUtf8(pattern),
        caseless ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
}

struct Patterns
{
    // Group 4 takes whatever follows the path, such as a quoted title; picture() leaves it out, so
    // ![A](b.png "t") comes back as ![A](b.png).
    QRegularExpression picture = plainPattern("^(\\s*)!\\[([^\\]]*)\\]\\(([^)\\s]+)(.*)\\)\\s*$");
    QRegularExpression heading = plainPattern("^(#{1,6})\\s+(.*)$");
    // White space must follow the number: "3.2. Ограда" becomes "Ограда". A Roman number also
    // needs its dot, so a title starting with a plain Latin letter is left alone.
    QRegularExpression headingNumber
        = plainPattern("^(?:\\d+(?:\\.\\d+)*\\.?\\)?|[IVXLC]+\\.)\\s+");
    QRegularExpression listItem = plainPattern("^(\\s*(?:[-*+•]|\\d+[.)]|[а-я][.)])\\s+)(.*)$");
    // Matches the empty string too, as well as a bare label or number such as "Снимка 7" or "12.".
    QRegularExpression emptyCaption
        = plainPattern("^(?:фигура|фиг\\.?|снимка|изображение|image|figure)?\\s*\\d*\\.?$", true);
    QRegularExpression captioned = plainPattern("^\\s*!\\[(.+)\\]\\(([^)\\s]+)\\)\\s*$");
    QRegularExpression figurePrefix
        = plainPattern("^(?:фигура|фиг\\.?|снимка)\\s*\\d*\\s*[–—:-]\\s*", true);
    QRegularExpression pageReference = plainPattern("\\s*\\(стр\\.\\s*\\d+\\)\\s*$");
    QRegularExpression sourcePage = plainPattern("стр\\.\\s*\\d+\\s*от\\s*източника", true);
    QRegularExpression newSection = plainPattern("\\s*\\[НОВА\\]\\s*$");
    QRegularExpression tableRule = plainPattern("^\\|[\\s:|\\-]+\\|?$");
};

// The expressions are compiled on the first call and shared by later ones.
const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

const QString &checkMark()
{
    static const QString mark = QString::fromUtf8("⟦ПРОВЕРИ⟧");
    return mark;
}

struct Preparer
{
    QString dir;
    QString root;
    // The caller's list, not owned; hasFact() hands it on to findFacts.
    QList<QString> *names = nullptr;
    bool headingCaptions = false;
    bool imagesOnly = false;
    bool inComment = false;
    QString lastHeading;
    int flagged = 0;
    int images = 0;

    bool hasFact(const QString &piece, const QString &line)
    {
        if (imagesOnly && !patterns().captioned.match(line).hasMatch())
            return false;
        // U+27E6 is the opening bracket "⟦" of the marks, so a piece that already carries a mark
        // or placeholder is not marked a second time when the text is prepared again.
        if (piece.contains(QChar(0x27e6)))
            return false;
        return !findFacts(piece, names).isEmpty() || varianti::imaFakt(piece);
    }

    // Resolves a path written relative to the text's folder. With dir "a/b", "../img/x.png" gives
    // the candidate "a/img/x.png"; a candidate that climbs above the root is dropped and the path
    // stays as written.
    QString picturePath(const QString &path) const
    {
        if (path.contains(QLatin1String("://")) || QDir::isAbsolutePath(path) || dir.isEmpty()
            || dir == QLatin1String("."))
            return path;
        const QString candidate = QDir::cleanPath(dir + QLatin1Char('/') + path);
        if (candidate == QLatin1String("..") || candidate.startsWith(QLatin1String("../")))
            return path;
        // Without a root there is nothing to look up on disk, so the candidate is taken unchecked.
        if (root.isEmpty())
            return candidate;
        // A path that already exists from the root wins over the candidate; when neither is found,
        // the text keeps what it had.
        if (!QFileInfo::exists(root + QLatin1Char('/') + path) && insideRoot(candidate))
            return candidate;
        return path;
    }

    // Whether root/relative exists and its canonical path stays in the root.
    bool insideRoot(const QString &relative) const
    {
        // canonicalFilePath() follows links and is empty for a missing file, so this tests
        // existence as well. The slash added below keeps "/base2" from passing as a part of
        // "/base".
        const QString canonical = QFileInfo(root + QLatin1Char('/') + relative).canonicalFilePath();
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        return !canonical.isEmpty() && !canonicalRoot.isEmpty()
            && canonical.startsWith(canonicalRoot + QLatin1Char('/'));
    }

    QString picture(const QRegularExpressionMatch &m)
    {
        const Patterns &p = patterns();
        // Cleans from both ends: "Фигура 4 – Ограда (стр. 12)" loses its prefix, then its page,
        // and leaves "Ограда". A label without a dash, such as "Снимка 7", survives this and is
        // caught by the emptyCaption test.
        QString caption = m.captured(2).trimmed();
        caption.remove(p.figurePrefix);
        caption.remove(p.pageReference);
        caption = caption.trimmed();
        if (p.emptyCaption.match(caption).hasMatch() || caption.contains(p.sourcePage)) {
            caption = headingCaptions && !lastHeading.isEmpty() ? lastHeading
                                                                : QString::fromUtf8("⟦НАДПИС⟧");
        }
        ++images;
        // The three values go into one arg() call, which fills the places in a single pass;
        // chained calls would also replace a "%2" standing inside a caption.
        return QStringLiteral("%1![%2](%3)")
            .arg(m.captured(1), caption, picturePath(m.captured(3)));
    }

    QString heading(const QRegularExpressionMatch &m, const QString &line)
    {
        const Patterns &p = patterns();
        QString title = m.captured(2).trimmed();
        title.remove(p.headingNumber);
        // The plain form, without asterisks and the closing "[НОВА]", serves the fact test and
        // later captions; the returned heading keeps both. "## 3.2. **Ограда** [НОВА]" sets
        // lastHeading to "Ограда" and returns "## **Ограда** [НОВА]".
        QString plain = title;
        plain.remove(QLatin1Char('*'));
        plain.remove(p.newSection);
        lastHeading = plain.simplified();
        if (hasFact(plain, line)) {
            title += QLatin1Char(' ') + checkMark();
            ++flagged;
        }
        return m.captured(1) + QLatin1Char(' ') + title;
    }

    QString tableRow(QString line, const QString &trimmed)
    {
        if (patterns().tableRule.match(trimmed).hasMatch() || !hasFact(trimmed, line))
            return line;
        // The mark goes inside the first cell, so that the row still begins with its pipe: "| Зид
        // | 3 |" becomes "| ⟦ПРОВЕРИ⟧ Зид | 3 |".
        qsizetype at = line.indexOf(QLatin1Char('|')) + 1;
        while (at < line.size() && line.at(at) == QLatin1Char(' '))
            ++at;
        line.insert(at, checkMark() + QLatin1Char(' '));
        ++flagged;
        return line;
    }

    QString paragraph(QString line, const QString &trimmed)
    {
        if (!hasFact(trimmed, line))
            return line;
        // The indentation stays in front of the mark, as it can carry meaning in Markdown.
        qsizetype at = 0;
        while (at < line.size() && line.at(at).isSpace())
            ++at;
        line.insert(at, checkMark() + QLatin1Char(' '));
        ++flagged;
        return line;
    }

    // Comments, placeholders, boxes and rules; true when the line passes.
    bool passes(const QString &trimmed)
    {
        // The line that closes a comment passes whole, including text after "-->". A comment
        // opened and closed on one line leaves inComment false.
        if (inComment) {
            inComment = !trimmed.contains(QLatin1String("-->"));
            return true;
        }
        if (trimmed.startsWith(QLatin1String("<!--"))) {
            inComment = !trimmed.contains(QLatin1String("-->"));
            return true;
        }
        return trimmed.isEmpty() || trimmed.startsWith(QLatin1String("{{"))
            || trimmed.startsWith(QLatin1String(":::")) || trimmed == QLatin1String("---");
    }

    // The comment state has to be settled first, so that nothing inside a comment is rewritten.
    // The picture, heading and list patterns get the untrimmed line: indentation is captured with
    // a picture or list marker, while an indented "#" is no heading here.
    QString line(const QString &line)
    {
        const Patterns &p = patterns();
        const QString trimmed = line.trimmed();
        if (passes(trimmed))
            return line;
        if (const QRegularExpressionMatch m = p.picture.match(line); m.hasMatch())
            return picture(m);
        if (const QRegularExpressionMatch m = p.heading.match(line); m.hasMatch())
            return heading(m, line);
        if (trimmed.startsWith(QLatin1Char('|')))
            return tableRow(line, trimmed);
        // The mark follows the list marker, as in "- ⟦ПРОВЕРИ⟧ Текст"; put before it, the line
        // would stop being a list item.
        if (const QRegularExpressionMatch m = p.listItem.match(line); m.hasMatch()) {
            if (!hasFact(m.captured(2), line))
                return line;
            ++flagged;
            return m.captured(1) + checkMark() + QLatin1Char(' ') + m.captured(2);
        }
        return paragraph(line, trimmed);
    }
};

} // namespace basetextimpl

QString prepareBaseText(const QString &text, const QString &dir, QList<QString> *names,
    int *flagged, int *images, const QString &root, bool headingCaptions, bool imagesOnly)
{
    basetextimpl::Preparer preparer;
    preparer.dir = dir;
    preparer.root = root;
    preparer.names = names;
    preparer.headingCaptions = headingCaptions;
    preparer.imagesOnly = imagesOnly;
    QStringList out;
    // Empty lines are kept by split(), so the result has as many lines as the input.
    for (const QString &line : text.split(QLatin1Char('\n')))
        out << preparer.line(line);
    // The counts replace what the caller's variables held; they are not added to it.
    if (flagged)
        *flagged = preparer.flagged;
    if (images)
        *images = preparer.images;
    return out.join(QLatin1Char('\n'));
}

} // namespace tp
