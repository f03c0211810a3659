#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QString>

// Text primitives of the schedule reader: comparison keys, trimming, and
// Bulgarian numbers, ordinals, number words, day counts, resources and quoted
// names. Pure functions; safe on any thread.
namespace tp::g5 {

// Key for comparisons and look-ups (never shown): no-break spaces, line
// breaks and tabs become spaces, dashes and the minus sign a hyphen, runs of
// white space one space, trimmed and in lower case.
QString normT(const QString &text);

// The text without leading and trailing characters that belong to `set`.
QString obrezhi(const QString &text, const QString &set);

// A number with at most `decimals` decimals, trailing zeros dropped, decimal
// comma, no grouping: 250.5 → "250,5", 1.9999999999 → "2"; a non-finite
// value gives bgnum::noValue().
QString fmtChislo(double value, int decimals);

// The ordinal with its article, in digits: 1 → "1-вия", 200 → "200-ния".
QString redno(int n);

// The number in words for 0 to 9999 ('z' feminine, 's' neuter, any other
// letter masculine); digits outside that range.
QString chisloDumi(int n, QChar gender);

// "Багер – 2 бр." for a resource with a count, its name alone without one.
QString fmtResurs(const Resurs &resurs);

// The text in Bulgarian quotes „…“, inner quotes turned into ‚…‘.
QString kavichki(const QString &text);

// The day count with its noun: "1 ден", "2 дни", "0,5 дни".
QString dniTxt(double days);

} // namespace tp::g5
