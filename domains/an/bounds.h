#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The bounds of every figure an estimate holds: what the tools accept, what
// a document read from disk may carry. Within them every sum and product of
// a bill stays a finite number (10^12 € × 10^6 × 10^3 × 10^9 is far from the
// largest double), so no "inf" or "nan" can reach a document or a workbook.
namespace an {

struct Bound
{
    double min;
    double max;
};

namespace bounds {
// € per unit: a resource's price, a target, an estimate, a unit price.
inline constexpr Bound kUnitPrice{0, 1e12};
// A consumption norm per unit of the analysis.
inline constexpr Bound kNorm{0, 1e6};
// A line's coefficient.
inline constexpr Bound kCoefficient{0, 1e3};
// A position's quantity.
inline constexpr Bound kQuantity{0, 1e9};
// Additional costs and profit, %.
inline constexpr Bound kPercent{0, 1000};
// VAT, %.
inline constexpr Bound kVatPercent{0, 100};
// € per man-hour.
inline constexpr Bound kHourlyRate{0, 1e6};
// Hours in one machine shift.
inline constexpr Bound kShiftHours{1, 24};
// A bill's total, €.
inline constexpr Bound kTotal{0, 1e15};
} // namespace bounds

// The bound on the size alone, either sign: what a document read from disk
// may hold where a check of its own reports a wrong sign.
[[nodiscard]] constexpr Bound magnitude(Bound bound)
{
    return {-bound.max, bound.max};
}

// True for a finite number within the bound.
[[nodiscard]] bool within(double value, Bound bound);

// Empty when `value` is within the bound; otherwise the problem in Bulgarian,
// naming the field: "„price“ = 1e+308 е извън границите (от 0 до 1 000 000 000 000)".
[[nodiscard]] QString boundProblem(const QString &field, double value, Bound bound);

// The number of `key` in `element`, or `fallback` when it has none; a value
// outside `bound` (or not a number) adds its problem, after `where`, to
// `errors` and gives `fallback`.
double boundedNumber(const QJsonObject &element, const char *key, Bound bound, const QString &where,
                     QStringList &errors, double fallback = 0);

} // namespace an
