#pragma once
#include <QString>

// Numbers and cell texts of the proposal's schedule and bills.
namespace tp {

// A number rounded to two decimals (halves away from zero) as Bulgarian text:
// groups of three digits from four digits on, a decimal comma, no trailing
// zeros (12.5 → "12,5", 1250 → "1 250", 0.004 → "0"). The sign follows the
// rounded value, so a value that rounds to zero never shows "-0". A
// non-finite value gives bgnum::noValue().
[[nodiscard]] QString formatNumber(double value);

// Several lines or ";"-separated items on one line, items joined with "; ".
[[nodiscard]] QString joinCellLines(const QString &text);

// The first number of a free text written the Bulgarian way ("1 234,5 лв."
// → 1234.5; a period is a decimal point too); 0 when there is none.
[[nodiscard]] double firstNumber(QString text);

} // namespace tp
