#pragma once
#include "domains/an/book.h"

#include <QString>
#include <QStringList>

// The technology that one analysis implies, and the key words by which a
// text is checked for naming a machine or a material. Every function here
// may run on any thread.
namespace an {

struct Technology
{
    QString code;
    QStringList workers;   // labour resources, each once, in line order
    QStringList machinery; // machinery resources, each once, in line order
    QStringList materials; // materials, each once, by value from the largest
    QStringList leading;   // the materials that make up 80 % of the value, at most four
};

[[nodiscard]] Technology technology(const BookIndex &book, const Analysis &analysis);
[[nodiscard]] Technology technology(const Book &book, const Analysis &analysis);

// The key stem of a phrase: its first word of four letters or more that is
// no generic word, cut to a stem; empty when the phrase has no such word.
[[nodiscard]] QString techKey(const QString &phrase);
// Whether the text names the phrase's key (anywhere, also inside a word);
// true for a phrase without a key.
[[nodiscard]] bool mentions(const QString &text, const QString &phrase);

} // namespace an
