#pragma once
#include <QString>

namespace tp {

// The lines of one section ("2.1") of a chapter, from its heading through its
// last line, joined with "\n" and ending in one "\n"; empty when the number
// names no section. The heading level is stored through `level` when found.
QString sectionText(const QString &chapterText, const QString &section, int chapterNumber,
                    int *level);

} // namespace tp
