/*
 * Picks the noun form by comparing the number's magnitude with 1 within 1e-9, and both counted()
 * overloads build their text on that choice.
 */
#include "core/bgcount.h"

#include <cmath>

namespace bgnum {

QString noun(double value, const QString &one, const QString &many)
{
    return std::fabs(std::fabs(value) - 1.0) < 1e-9 ? one : many;
}

QString counted(const QString &number, double value, const QString &one, const QString &many)
{
    return number + QLatin1Char(' ') + noun(value, one, many);
}

QString counted(qint64 n, const QString &one, const QString &many)
{
    return counted(QString::number(n), double(n), one, many);
}

} // namespace bgnum
