/*
 * Checks numbers against an inclusive range and words the failure; reading a number from JSON adds
 * that text to the caller's error list and goes on with the fallback.
 */
#include "domains/an/bounds.h"

#include "core/bgnum.h"

#include <QJsonValue>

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

double boundedNumber(const QJsonObject &element, const char *key, Bound bound, const QString &where,
                     QStringList &errors, double fallback)
{
    const QJsonValue v = element.value(QLatin1String(key));
    // Only an absent key is silently replaced; a JSON null is a value and goes on to the check.
    if (v.isUndefined())
        return fallback;
    // A value that is not a number, such as the string "5", becomes NaN and is reported, where the
    // usual default of 0 could pass as a real entry.
    const double d = v.toDouble(qQNaN());
    const QString problem = boundProblem(QLatin1String(key), d, bound);
    if (problem.isEmpty())
        return d;
    errors << where + problem;
    return fallback;
}

} // namespace an
