/*
 * Formats with two decimals, then strips zeros only behind a comma: "12,50" becomes "12,5", while
 * "100" stays whole.
 */
#include "domains/tp/numbers.h"

#include "core/bgnum.h"

namespace tp {

QString formatNumber(double value)
{
    QString s = bgnum::fixed(value, 2, true);
    if (s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char(',')))
            s.chop(1);
    }
    return s;
}

} // namespace tp
