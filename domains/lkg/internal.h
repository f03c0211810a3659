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

} // namespace lkg::detail
