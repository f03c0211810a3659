#pragma once
#include <QString>
#include <QtGlobal>

// Money and number helpers shared by every estimate: rounding to cents and
// norms, the number text with a decimal comma, and the reading of numbers.
namespace an {

// Half away from zero to cents by the program's one rounding (bgnum::round):
// from the value at 15 significant digits, 1.005 → 1.01, 2.96499996 → 2.96.
[[nodiscard]] double round2(double x);
// The same to four decimals (norms).
[[nodiscard]] double round4(double x);
// round2((a × b) × c).
[[nodiscard]] double lineTotal(double a, double b, double c);

// Number text with a decimal comma, no grouping, never "-0"; a negative
// number of decimals gives the shortest form that reads back exactly; a
// non-finite value gives bgnum::noValue().
[[nodiscard]] QString num(double x, int decimals);

// Reads "12,5", " 1 20.5 ", "-3e2"; spaces (also no-break ones) may group
// digits, a comma or a point is the decimal separator. Writes *out only on
// success; "nan", "inf" and anything with a leftover are not numbers.
[[nodiscard]] bool parseNumber(QString text, double *out);

// Adds amounts that are already whole cents without drift, as integer
// cents; falls back to a rounded double sum for amounts beyond exact cents.
class CentSum
{
public:
    void add(double amount);
    [[nodiscard]] double value() const;

private:
    qint64 m_cents = 0;
    double m_rest = 0.0; // used once the sum leaves the exact range
    bool m_exact = true;
};

} // namespace an
