#pragma once
#include <QString>
#include <QStringList>

// The acts and protocols that Ordinance No. 3 makes mandatory for each
// category of construction, and the category named in a free text.
namespace akt {

// The mandatory forms of a category 1 to 6, each a form id or alternatives
// joined by "/" ("2/2а"), optionally with a note in brackets after a space;
// empty for any other number.
QStringList mandatoryForms(int category);

// The category 1 to 6 named in a text ("трета", "IV категория", "5"), or 0.
// A lone digit wins over the words.
int parseCategory(const QString &text);

} // namespace akt
