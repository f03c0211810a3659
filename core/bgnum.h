#pragma once
#include <QString>

// Bulgarian number texts: decimal comma, groups of three digits separated by a
// space. Qt 6.4's Bulgarian locale groups wrongly, so every place that shows a
// number the Bulgarian way uses these functions.
namespace bgnum {

// What every number text of the program shows for a value that is not a
// finite number (infinity or NaN): a dash, never "inf" or "nan". The
// formatters below, and those of the estimates, schedules and drawings built
// on them, all give this text alone, with no unit or sign.
QString noValue();

// The one rounding of the program, for money, quantities, number texts and
// the workbook engine's ROUND: half away from zero to `decimals` decimals
// (negative: to tens, hundreds …), decided on the value taken at 15
// significant digits, as a spreadsheet's ROUND sees it: 2.675 → 2.68,
// 1.005 → 1.01, 1.0049999999 → 1.00, 6000000 → 6000000. The result is the
// double nearest to the rounded decimal, never "-0"; infinity and NaN come
// back unchanged.
[[nodiscard]] double round(double value, int decimals);
// The same away from zero (ROUNDUP) and toward zero (ROUNDDOWN, TRUNC):
// 0.1 + 0.2 up to one decimal is 0.3, 0.29 down to two decimals is 0.29.
[[nodiscard]] double roundUp(double value, int decimals);
[[nodiscard]] double roundDown(double value, int decimals);
// The value at 15 significant digits, read back as a double.
[[nodiscard]] double significant15(double value);

// Fixed decimals, grouped thousands: 1250000.5, 2 → "1 250 000,50". Texts
// that go into documents pass the no-break space U+00A0 as the separator.
QString fixed(double value, int decimals, bool group = true, QChar separator = QLatin1Char(' '));

// At most maxDecimals, trailing zeros dropped, no grouping: 12.50 → "12,5", 3.0 → "3".
QString plain(double value, int maxDecimals = 6);

// Money: two decimals, grouped, with the euro sign: "1 250,50 €".
QString money(double value);

// Reads a number written with a decimal comma or point (spaces allowed as
// groups). *out is written only for a finite number.
bool parse(const QString &text, double *out);

} // namespace bgnum
