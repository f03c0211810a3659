#pragma once
#include "domains/tp/chapters/chapters.h"

// Steps of the chapter reader shared by the readers of the markup (the
// chapter parser and the requirements reader).
namespace tp::markup {

// Reads a list item ("- текст", "  2) текст", "а) текст") from a raw,
// untrimmed line; `indent` counts a tab as 4. False when the line is none.
bool readListItem(const QString &raw, ListItem &item, int &indent);

// Builds the outline and the section tree from the top-level blocks.
void buildHierarchy(Chapter &ch);

} // namespace tp::markup
