#pragma once
#include <QString>

namespace tp::biblioteka {

// Where the ready text of the technical proposal comes from.
enum Iztochnik {
    Shabloni = 0, // the program's templates base only
    Papka = 1,    // the user's own proposals in the attached folders only
    Smeseno = 2,  // both
};

// Recognises a source named in free text ("папката", "шаблоните", "смесено" …).
// True and *out set when one is named; false and *out untouched otherwise.
bool nameriIztochnik(const QString &value, Iztochnik *out);

} // namespace tp::biblioteka
