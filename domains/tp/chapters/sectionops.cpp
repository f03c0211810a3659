/*
 * Edits a chapter as a list of lines, using the section ranges that parseChapter finds. The
 * operations on numbered sections parse the text, look up a section with headedSection and turn
 * its 1-based line numbers into list indices, which works only while chapterLines splits the text
 * as the parser does. Insertions and moves end in withInserted, which tidies the blank lines of
 * the whole chapter. Failures return a null string and leave the message in the caller's error,
 * and the input text itself is never changed.
 */
#include "domains/tp/chapters/sectionops.h"

#include "domains/tp/chapters/chapters.h"
#include "domains/tp/chapters/excerptedits.h"

#include <QRegularExpression>

namespace tp {

namespace sectionops_detail {

// "#" to "#########", white space, then a title; compiled once, read-only.
const QRegularExpression &headingLine()
{
    static const QRegularExpression pattern = [] {
        // The second group keeps the white space before the title, so relevel can swap the "#"
        // marks and append the rest unchanged.
        QRegularExpression p(QStringLiteral("^(#{1,9})(\\s+\\S.*)$"));
        p.optimize();
        return p;
    }();
    return pattern;
}

void fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// The section with that number, or null for a missing one or the root.
const Section *headedSection(const Chapter &chapter, const QString &number)
{
    const Section *s = chapter.section(number);
    // The root is refused, so a caller cannot move or replace the whole chapter as if it were a
    // section.
    return s && s->level > 0 ? s : nullptr;
}

QString missingSection(const QString &number)
{
    return QStringLiteral("В главата няма раздел %1.").arg(number);
}

// The lines with `inserted` put in at `at` (0-based), tidied.
QString withInserted(QStringList lines, qsizetype at, const QStringList &inserted)
{
    // The list is a copy, so the caller's lines stay as they were. Clamping turns an index beyond
    // either end into an insertion at that end.
    at = std::clamp<qsizetype>(at, 0, lines.size());
    for (qsizetype k = 0; k < inserted.size(); ++k)
        lines.insert(at + k, inserted.at(k));
    return tidyJoin(lines);
}

} // namespace sectionops_detail

QStringList chapterLines(const QString &text)
{
    return textLines(text);
}

QStringList blockLines(const QString &text)
{
    // The empty lines separate the block from its neighbours; where blank lines already stand
    // there, tidyJoin later folds them into one.
    QStringList lines = chapterLines(text.trimmed());
    lines.prepend(QString());
    lines.append(QString());
    return lines;
}

QString tidyJoin(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        // A line of white space alone counts as blank. An empty list yields just "\n".
        const bool blank = line.trimmed().isEmpty();
        if (blank && (kept.isEmpty() || kept.last().trimmed().isEmpty()))
            continue;
        kept.append(line);
    }
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    return kept.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int topHeadingLevel(const QString &text)
{
    int top = 0;
    for (const QString &line : chapterLines(text)) {
        const QRegularExpressionMatch m = sectionops_detail::headingLine().match(line);
        if (m.hasMatch() && (top == 0 || m.capturedLength(1) < top))
            top = int(m.capturedLength(1));
    }
    return top;
}

QString relevel(const QString &text, int level, QString *error, bool allowBold)
{
    const int top = topHeadingLevel(text);
    // Returned untouched, including its original line ends; the path below rejoins with "\n".
    if (top == 0 || top == level)
        return text;
    QStringList lines = chapterLines(text);
    for (QString &line : lines) {
        const QRegularExpressionMatch m = sectionops_detail::headingLine().match(line);
        if (!m.hasMatch())
            continue;
        // Keeps the distances between headings: with top 2 and target level 4, level 2 becomes 4
        // and level 3 becomes 5, while level 4 would become 6 and takes one of the branches for
        // too deep headings.
        const int shifted = int(m.capturedLength(1)) + level - top;
        const QString rest = m.captured(2);
        if (shifted > 5 && allowBold) {
            line = QStringLiteral("**%1**").arg(rest.trimmed());
        } else if (shifted > 5) {
            sectionops_detail::fail(
                error, QStringLiteral("Заглавието „%1“ би станало от %2 ниво — допустими са до 5. "
                                      "Вмъкнете го по-високо в йерархията.")
                           .arg(shortExcerpt(rest), QString::number(shifted)));
            // A null string tells failure apart from an empty text; moveSection relies on this
            // with isNull().
            return QString();
        } else {
            // At least one "#" is kept, so a target level of 0 or less cannot turn a heading into
            // plain text.
            line = QString(std::max(shifted, 1), QLatin1Char('#')) + rest;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString sectionText(const QString &chapter, const QString &number, int chapterNumber, int *level)
{
    const Chapter parsed = parseChapter(chapter, chapterNumber);
    const Section *s = sectionops_detail::headedSection(parsed, number);
    if (!s)
        return QString();
    if (level)
        *level = s->level;
    const QStringList lines = chapterLines(chapter);
    return lines.mid(s->line - 1, s->endLine - s->line + 1).join(QLatin1Char('\n'))
           + QLatin1Char('\n');
}

QString bodyWithoutTitle(const QString &chapter)
{
    QStringList lines = chapterLines(chapter);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = sectionops_detail::headingLine().match(lines.at(i));
        // Level-1 headings after the first one stay in the text.
        if (m.hasMatch() && m.capturedLength(1) == 1) {
            lines.removeAt(i);
            break;
        }
    }
    return tidyJoin(lines);
}

QString insertInSection(const QString &chapter, int chapterNumber, const QString &number,
                        InsertWhere where, const QString &block, QString *error)
{
    namespace d = sectionops_detail;
    const Chapter parsed = parseChapter(chapter, chapterNumber);
    const Section *s = d::headedSection(parsed, number);
    if (!s) {
        d::fail(error, d::missingSection(number));
        return QString();
    }
    const int at = where == InsertWhere::Start ? s->line : s->endLine;
    return d::withInserted(chapterLines(chapter), at, blockLines(block));
}

QString insertAfterText(const QString &chapter, const QString &excerpt, const QString &block,
                        QString *error)
{
    namespace d = sectionops_detail;
    // Both read with the chapter's line ends, so that an excerpt copied with
    // CR LF still matches and the line count below fits chapterLines.
    const QString text = chapterLines(chapter).join(QLatin1Char('\n'));
    const QString wanted = excerpt.isEmpty() ? excerpt : chapterLines(excerpt).join(QLatin1Char('\n'));
    int times = 0;
    qsizetype found = -1;
    // An empty excerpt must skip the loop: it would match everywhere and the search would never
    // advance. It then ends in the "not found" error.
    for (qsizetype at = wanted.isEmpty() ? -1 : text.indexOf(wanted); at >= 0;
         at = text.indexOf(wanted, at + wanted.size())) {
        if (times++ == 0)
            found = at;
    }
    if (times == 0) {
        d::fail(error, QStringLiteral("Откъсът „%1“ го няма в главата.").arg(shortExcerpt(excerpt)));
        return QString();
    }
    if (times > 1) {
        d::fail(error, QStringLiteral("Откъсът „%1“ се среща %2 пъти — дайте по-дълъг.")
                           .arg(shortExcerpt(excerpt), QString::number(times)));
        return QString();
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The search starts on the excerpt's last character, so an excerpt ending in a line break
    // finds that break and not the one after the following line.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), found + wanted.size() - 1);
    // The breaks before the line's end give its 0-based index. In "а\nб\nв" the excerpt "б" ends
    // at break 3, one break lies before it, and the block goes in at index 2.
    const qsizetype line = lineEnd < 0 ? lines.size() - 1 : QStringView(text).left(lineEnd).count(QLatin1Char('\n'));
    return d::withInserted(lines, line + 1, blockLines(block));
}

QString moveSection(const QString &chapter, int chapterNumber, const QString &number,
                    const QString &target, MoveWhere where, QString *error)
{
    namespace d = sectionops_detail;
    const Chapter parsed = parseChapter(chapter, chapterNumber);
    const Section *moved = d::headedSection(parsed, number);
    const Section *to = d::headedSection(parsed, target);
    if (!moved || !to) {
        // When both sections are missing, the message names the one to be moved.
        d::fail(error, d::missingSection(moved ? target : number));
        return QString();
    }
    // Also refuses the section itself as target. Afterwards the target lies wholly outside the
    // moved lines or encloses them, which the index arithmetic below depends on.
    if (to->line >= moved->line && to->line <= moved->endLine) {
        d::fail(error, QStringLiteral("Раздел %1 е в раздел %2 — разделът не може да се премести в себе си.")
                           .arg(target, number));
        return QString();
    }
    QStringList lines = chapterLines(chapter);
    const int length = moved->endLine - moved->line + 1;
    const QString movedText = lines.mid(moved->line - 1, length).join(QLatin1Char('\n'));
    QString relevelError;
    // Before and After take the target's level, Inside one level deeper. Bold lines are not
    // allowed here, so a move that would nest too deep fails before any line is removed.
    const QString shifted = relevel(movedText, to->level + (where == MoveWhere::Inside ? 1 : 0),
                                    &relevelError, false);
    if (shifted.isNull()) {
        d::fail(error, relevelError);
        return QString();
    }
    // The index is taken in the old numbering. Inside, like After, uses the end of the target, so
    // the section lands behind its existing subsections.
    int at = where == MoveWhere::Before ? to->line - 1 : to->endLine;
    lines.remove(moved->line - 1, length);
    if (at >= moved->endLine)
        at -= length;
    return d::withInserted(lines, at, blockLines(shifted));
}

} // namespace tp
