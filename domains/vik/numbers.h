#pragma once
// Number texts of the water and sewer book (decimal comma, no grouping of
// thousands), reading numbers and "a / b" cells, rounding, quantity texts by
// unit, manhole depth classes and the source notation "file, стр. N".
#include "domains/vik/book.h"

#include <QString>

namespace vik {

// At most that many decimals, trailing zeros cut: (12.50, 2) → "12,5".
QString num(double value, int decimals);
// Exactly that many decimals, no negative zero: (-0.004, 2) → "0,00".
QString fixed(double value, int decimals);
// Reads "1 234,5", "-12.5", "−3"; a comma is the decimal point only when it
// is the one separator. *out is written only on success.
[[nodiscard]] bool parseNum(const QString &text, double *out);
// Empty when not given; one number when both sides are equal; else "a / b".
QString pairText(const Pair &pair, int decimals);
// "88,10 / 87,95", one number, or "", "—", "-" for a pair not given.
// *out is written only on success.
[[nodiscard]] bool parsePair(const QString &text, Pair *out);
// Hundredths, halves away from zero, decimal halves stored just below the
// half included: 2.675 → 2.68.
double round2(double x);
// The unit counts pieces ("бр.", "компл.").
bool countedUnit(const QString &unit);
// A whole number for counted units, else two decimals.
QString qtyText(double quantity, const QString &unit);
// The next multiple of 0.5 m at or above the depth; 0 for no depth.
double depthClass(double depth);
// "file", or "file, стр. N" from page 2; empty without a file.
QString sourceText(const QString &file, int page);
// Reads the notation of sourceText (page 1 when none or not above 1). Both
// outputs are always written; false for an empty text.
bool parseSource(const QString &text, QString *file, int *page);

} // namespace vik
