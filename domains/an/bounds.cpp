#include "domains/an/bounds.h"

#include "core/bgnum.h"

#include <cmath>

namespace an {

bool within(double value, Bound bound)
{
    return std::isfinite(value) && value >= bound.min && value <= bound.max;
}

QString boundProblem(const QString &field, double value, Bound bound)
{
    if (within(value, bound))
        return QString();
    const QString range = QStringLiteral("от %1 до %2")
                              .arg(bgnum::fixed(bound.min, 0), bgnum::fixed(bound.max, 0));
    if (!std::isfinite(value))
        return QStringLiteral("„%1“ не е крайно число (допустимо е %2)").arg(field, range);
    // Exponent form: a value of 300 digits would bury the message.
    const QString shown = QString::number(value, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("„%1“ = %2 е извън границите (%3)").arg(field, shown, range);
}

} // namespace an
