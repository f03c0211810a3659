/*
 * Cuts one section out of a chapter by the line numbers the chapter parser gives it, leaving
 * `level` untouched when nothing is found.
 */
#include "domains/tp/sectiontextstandin.h"

#include "domains/tp/chapters.h"

namespace tp {

QString sectionText(const QString &chapterText, const QString &section, int chapterNumber,
                    int *level)
{
    if (section.trimmed().isEmpty())
        return {};
    const Chapter chapter = parseChapter(chapterText, chapterNumber < 1 ? 1 : chapterNumber);
    const Section *s = chapter.section(section.trimmed());
    if (!s || s->line < 1)
        return {};
    const QStringList lines = textLines(chapterText);
    const int last = qMin(qMax(s->endLine, s->line), int(lines.size()));
    if (level)
        *level = s->level;
    return lines.mid(s->line - 1, last - s->line + 1).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tp
