#pragma once
#include "formats/doccontent.h"

class ZipReader;

namespace docx {

// The body of "word/document.xml" as lines: headings marked with "#", list
// paragraphs with a bullet, table rows with cells joined by " | ".
[[nodiscard]] DocContent bodyText(const ZipReader &zip);

// The body with the labels that the word processor shows in front of
// numbered and bulleted paragraphs (1., 2.1., а), IV. …). Empty with *error
// set on failure.
[[nodiscard]] QString numberedText(const ZipReader &zip, QString *error);

// A label number written in a list level's format ("decimal", "upperRoman",
// "bulgarianLower" …).
QString formatNumber(int n, const QString &numFmt);

} // namespace docx
