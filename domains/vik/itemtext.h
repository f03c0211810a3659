#pragma once
// What the counted-item tools share: the one-line account of a row after a
// computation, the group guessed from a name, and the network and group
// properties of their schemas.
#include "domains/vik/book.h"
#include "domains/vik/compute.h"

#include <QJsonObject>
#include <QString>

namespace vik {

// "№ 3 · Тройник Ø90 · 4 бр. · 4 места на лист В1 · = 1 × Хидрант": the
// row's bill name and quantity (its own when it has no bill row of its
// own), its marks, its terms, and the bill rows that include it.
QString itemLine(const Result &result, const Item &item);

// The group of a counted thing by the words of its name: fittings, valves
// (also the stand-alone abbreviations "СК" and "ПХ"), manholes, else
// "drugi".
QString guessGroup(const QString &name);

// The title of a group id; the text itself when it is no group.
QString groupTitle(const QString &group);

// The network property of a schema: the ids as its enum, "id — name" in
// its description.
QJsonObject netField();
// The group property: the ids as its enum, with the description given.
QJsonObject groupField(const char *description = nullptr);

// A row's label in messages: the name as sent, its first 40 characters, in
// „“.
QString itemLabel(const QString &name);

} // namespace vik
