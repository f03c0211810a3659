#pragma once
// The primitives of the estimate language: number texts both ways, the
// spreadsheet roundings, wildcard patterns, the default decimals of a unit
// and the writing of a text as a literal. All are pure functions.
#include "domains/kol/kstypes.h"

#include <QString>

namespace kol::ks {

// Up to 10 decimals, trailing zeros cut, decimal comma, hyphen-minus for
// negatives; infinity and NaN give "0".
QString formatNumber(double x);
// Nothing "", a number formatNumber, a text itself, a logical ИСТИНА/ЛЪЖА,
// a list "[a; b]".
QString toText(const Value &v);
// Groups of digits may be split by blanks, no-break and thin spaces; the
// decimal separator is a comma or a point; en dash and U+2212 count as a
// minus. Only ASCII digits; no exponent, no unit. *out is written only on
// success and may be null.
[[nodiscard]] bool parseNumber(const QString &text, double *out);

// Half away from zero to `digits` decimals (negative: to tens, hundreds …),
// deciding the half on the scaled value taken at 15 significant digits, as
// a spreadsheet's ROUND does.
double excelRound(double x, int digits);
// Away from zero (ROUNDUP) and toward zero (ROUNDDOWN); the scaled value is
// first settled to 9 decimals.
double excelRoundUp(double x, int digits);
double excelRoundDown(double x, int digits);

// The whole text against a pattern with * (any run) and ? (one character),
// \* and \? standing for themselves; both trimmed, letter case ignored.
bool matchesPattern(const QString &text, const QString &pattern);
// The folding by which the language compares texts: trimmed, upper case.
QString key(const QString &text);
// key(a) == key(b), without building the keys for texts of ASCII, Latin-1
// and Cyrillic letters (whose upper case is one character each).
bool keysEqual(QStringView a, QStringView b);
// Decimals of a row in this unit when its template gives none: бр/кг 0,
// т 3, anything else 2.
int defaultDecimals(const QString &unit);
// The text as one literal of the language, quotes included: „…“, or
// straight quotes when it holds “ or ”; one line; lone braces doubled.
QString quote(const QString &text);

} // namespace kol::ks
