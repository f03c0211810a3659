#pragma once
#include <QString>

class QXmlStreamReader;

// The reader's error as a Bulgarian phrase, with the parser's own (English)
// detail after it in parentheses: "XML е повреден: затварящият таг не
// съвпада … (Opening and ending tag mismatch.)". Empty without an error.
[[nodiscard]] QString xmlErrorText(const QXmlStreamReader &reader);

// Why XML from an outside file is refused when it carries a DOCTYPE: the
// entities of a DTD can make a few kilobytes cost gigabytes or minutes. One
// phrase for every reader that refuses one.
[[nodiscard]] QString doctypeRefusedText();
