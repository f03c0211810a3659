#pragma once
#include "domains/tp/documents/requirements.h"

#include <QList>
#include <QString>

// Whether the requirements repeat the authority's wording: every item is
// looked up, word for word, in the texts of the order's inputs.
namespace tp {

struct NamedText
{
    QString name; // reported when an item is found in the text
    QString text;
};

struct VerbatimHit
{
    QString kind;  // "изискване", "атрибут", "риск", "аспект" or "подточка"
    QString text;  // the item as written in the requirements
    int line = 0;  // line of the requirement or sub-point
    QString found; // name of the first text holding the item; empty for none
};

// The one normal form for "does this text occur in that one": no soft
// hyphens, words hyphenated across lines joined, no quotation marks, one
// kind of dash, lower case, white space collapsed, trailing ".:;," dropped.
QString normalizeForMatch(const QString &text);

// One record per item (requirement, its attributes, risks and aspects, then
// each sub-point and its own), in that order.
QList<VerbatimHit> verbatimCheck(const Requirements &requirements, const QList<NamedText> &texts);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::NamedText, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tp::VerbatimHit, Q_RELOCATABLE_TYPE);
