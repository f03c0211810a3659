#pragma once
#include "domains/lkg/plan.h"

#include <cmath>

namespace lkg::detail {

// A fractional figure of the messages and the report: two decimals, halves
// away from zero, in the shortest form with a decimal comma (0,4; 12,5; 3).
inline QString twoDecimals(double v)
{
    const double r = std::round(v * 100) / 100;
    return num(r == 0 ? 0.0 : r, -1);
}

// Lays the rows of a chain (indexes into the plan) out between the days a
// and b with the given durations: stretched end to end and linked FS when
// they fit, overlapped and linked to the row before otherwise.
void layChain(Plan &plan, const QList<int> &chain, const QList<int> &durations, int a, int b);

} // namespace lkg::detail
