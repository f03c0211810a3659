#pragma once
#include <QString>

// Cleaning of text copied from the base into a chapter: hand numbers of
// headings and list items, measure labels and lines typed in capitals go,
// since the chapter markup numbers and styles headings itself.
namespace tp {

// The cleaned text; the number of lines whose text changed goes to *broi
// when given. Comments, table rows, includes, block fences and pictures stay.
QString chistiKopiran(const QString &tekst, int *broi = nullptr);

// True when the text is typed in capitals: at least 12 letters, two words of
// four letters or more and 85 % of the letters upper case (markers aside).
bool samoGlavni(const QString &tekst);

// A text typed in capitals in sentence case; abbreviations of the trade,
// Latin words, markers and designations keep their form, "ВиК" is written
// so, and names after place words (гр., с., ул. …) and words after a
// sentence end start with a capital.
QString izrechenieOtGlavni(const QString &tekst);

} // namespace tp
