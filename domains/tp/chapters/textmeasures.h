#pragma once
#include "domains/tp/chapters/chapters.h"

#include <QString>

// How much text a block, a part or a section of a parsed chapter holds, and
// the lead label with which a paragraph opens a part. Counts are UTF-16
// code units of the cleaned text: markers removed, white space simplified.
namespace tp {

// Characters of free text; "*" of bold and italic is not counted.
int textChars(const QString &text);

// Characters of one block: a paragraph, the items of a list at every level,
// the rows of a table, a box's title plus 1 (its contents are not counted);
// 0 for every other kind. "*" is counted here.
int blockChars(const Block &block);

// Characters of a section with all its subsections; each subsection's title
// counts, the section's own title does not.
int subtreeChars(const Chapter &chapter, const Section &section);

// The plain text of a block, one line per list item, table row or child block
// of a box; markers and asterisks stay.
QString blockText(const Block &block);

// The lead label of a paragraph ("Технология на изпълнение" of
// "**Технология на изпълнение:** …"), with the text after it put in `rest`.
// Empty, and `rest` left alone, when the block is no paragraph or opens with
// no label.
QString leadLabel(const Block &block, QString *rest);

} // namespace tp
