#pragma once
// The canonical form of steel labels ("НЕА 200" and "hea  200" are both
// "HEA 200"), the numbers read out of a label, and the number formatting,
// rounding and natural ordering shared by the steel code.
#include <QList>
#include <QString>

#include <initializer_list>

namespace kol::steel {

// Trimmed, upper case, Cyrillic look-alikes as Latin letters, multiplication
// signs as X, diameter signs as Ø, decimal commas as points, one space
// between words. Empty when the trimmed text is empty.
QString normalize(const QString &text);
// normalize() without any space: the form of every catalogue key.
QString compact(const QString &text);
// The numbers of a (normalised) label in reading order; "100.100.5" is read
// as three numbers when the label has no X or / between digits.
QList<double> numbers(const QString &text);
// At most three decimals, without trailing zeros ("3", "2.5", "1.235").
QString formatNumber(double value);
// Rounded to `decimals` places, ties to even.
double roundEven(double value, int decimals);
// Orders designations with their numbers by value ("IPE 80" before
// "IPE 100"), other runs by the Bulgarian collation without regard to case.
int naturalCompare(const QString &a, const QString &b);
// Whether the text contains / starts with any of the given words.
bool containsAny(const QString &s, std::initializer_list<const char16_t *> words);
bool startsWithAny(const QString &s, std::initializer_list<const char16_t *> words);

} // namespace kol::steel
