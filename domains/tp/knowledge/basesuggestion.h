#pragma once
#include <QString>

// What the proposal checks read of the technical-solutions base: the family
// of a base file, its typical theme files and a suggested variant.
namespace tp {

// One variant the base suggests for a topic; suggestions come best first.
struct BaseSuggestion
{
    qint64 id = 0;      // variant id
    int chars = 0;  // length of its text in characters
    QString title;
    QString note;   // the kinds of object it suits; may be empty
    int rank = 0;   // below 100: a variant for other kinds of object
};

// File name without ".md" and then without "-2": "17-zbut-2.md" → "17-zbut".
QString baseFamily(const QString &path);
// True for the base's typical theme files (03-, 04-, 09-, 10- … 19-, 20-, 22-, 34-).
bool isTypicalThemeFile(const QString &path);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::BaseSuggestion, Q_RELOCATABLE_TYPE);
