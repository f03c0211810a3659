#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

// Conversions of outside numbers into whole days: every one saturates, so a
// huge or broken value never reaches an int unchecked.
namespace tp::g5 {

// x rounded half away from zero and held to ±kMaxDni; NaN gives 0.
[[nodiscard]] inline int roundedDays(double x)
{
    if (std::isnan(x))
        return 0;
    return int(std::clamp(std::round(x), -double(kMaxDni), double(kMaxDni)));
}

// x truncated towards zero and held to ±kMaxDni; NaN gives 0.
[[nodiscard]] inline int truncatedDays(double x)
{
    if (std::isnan(x))
        return 0;
    return int(std::clamp(std::trunc(x), -double(kMaxDni), double(kMaxDni)));
}

// A day count worked out in 64 bits, held to ±kMaxDni.
[[nodiscard]] inline int heldDays(qint64 x)
{
    return int(std::clamp<qint64>(x, -kMaxDni, kMaxDni));
}

} // namespace tp::g5
