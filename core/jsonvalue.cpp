/*
 * Turns a JSON number into a 64-bit integer, clamping before the cast, which is undefined outside
 * the type's range.
 */
#include "core/jsonvalue.h"

#include <cmath>
#include <limits>

qint64 jsonInt64(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = std::trunc(v.toDouble());
    if (!std::isfinite(d))
        return 0;
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}
