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

// Rounds half away from zero to the given decimals.
double round(double value, int decimals);

// Fixed decimals, grouped thousands: 1250000.5, 2 → "1 250 000,50". Texts
// that go into documents pass the no-break space U+00A0 as the separator.
QString fixed(double value, int decimals, bool group = true, QChar separator = QLatin1Char(' '));

// At most maxDecimals, trailing zeros dropped, no grouping: 12.50 → "12,5", 3.0 → "3".
QString plain(double value, int maxDecimals = 6);

// Money: two decimals, grouped, with the euro sign: "1 250,50 €".
QString money(double value);

// Reads a number written with a decimal comma or point (spaces allowed as groups).
bool parse(const QString &text, double *out);

} // namespace bgnum
