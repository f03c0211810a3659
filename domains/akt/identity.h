#pragma once
#include <QString>

// How an act is named: its document id "akt/ФОРМА-НН", the file that holds
// it, its title, and the plain check of a hand-written date.
namespace akt {

struct Form;

// "akt/%1-%2": the form id as the catalogue spells it ("2а", "12") and the
// number padded to two digits.
QString actDocId(const QString &form, int number);

// Whether id is an act document id; the form part and the number (0 when too
// large) go to the given pointers. Nothing is written when it is not.
[[nodiscard]] bool parseActDocId(const QString &id, QString *form, int *number);

// "Заповедна книга № 1" for form 4, else "Протокол обр. 2а № 2" and the like.
QString actTitle(const Form &form, int number);

// The file of a document id inside the order's documents folder:
// "актове/obr-2a-01.md". A text that is no act id gives "актове/" + the id
// with every "/" as "-" + ".md", so the file always stays in "актове/".
QString actFileName(const QString &id);

// d.m.yyyy with one or two digits for day and month: day 1 to 31, month 1 to
// 12, year 1990 to 2100; the length of the month is not checked.
bool validDate(const QString &text);

} // namespace akt
