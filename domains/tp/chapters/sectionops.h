#pragma once
#include <QString>
#include <QStringList>

// Line-based operations on a chapter's Markdown by whole sections: heading
// levels, the text of one numbered section, the chapter without its title,
// inserting a block into a section or after an excerpt, and moving a
// section. Each returns the new text, or a null string with a Bulgarian
// message in `error` (which may be null); nothing is written anywhere. The
// deepest heading level produced is 5.
namespace tp {

enum class InsertWhere { Start = 0, End = 1 };
enum class MoveWhere { Before = 0, After = 1, Inside = 2 };

// The lines of a text, empty ones kept. Line ends are read as the chapter
// reader reads them (CR LF and a lone CR end a line), so that the lines
// match the numbers of the chapter model.
QStringList chapterLines(const QString &text);

// The lines of the trimmed text with one empty line before and after.
QStringList blockLines(const QString &text);

// The lines joined with "\n" and a final "\n", with no blank line at the
// start or end and never two blank lines in a row.
QString tidyJoin(const QStringList &lines);

// The smallest level among the heading lines; 0 without headings.
int topHeadingLevel(const QString &text);

// The headings shifted so that the highest stands at `level`. A heading
// that would fall below level 5 fails the call, or becomes a bold line
// when `allowBold` is set.
[[nodiscard]] QString relevel(const QString &text, int level, QString *error, bool allowBold);

// The section's lines from its heading through its last line, with a final
// "\n"; empty when the number names no section. `level` receives the
// section's heading level when it is found.
QString sectionText(const QString &chapter, const QString &number, int chapterNumber,
                    int *level = nullptr);

// The chapter without its first level-1 heading.
QString bodyWithoutTitle(const QString &chapter);

// The block put right after the section's heading, or after its last line.
[[nodiscard]] QString insertInSection(const QString &chapter, int chapterNumber, const QString &number,
                                      InsertWhere where, const QString &block, QString *error);

// The block put after the line on which the single occurrence of the
// excerpt ends.
[[nodiscard]] QString insertAfterText(const QString &chapter, const QString &excerpt,
                                      const QString &block, QString *error);

// Section `number` moved before, after or into section `target`, its
// headings shifted to the new level.
[[nodiscard]] QString moveSection(const QString &chapter, int chapterNumber, const QString &number,
                                  const QString &target, MoveWhere where, QString *error);

} // namespace tp
