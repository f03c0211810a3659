#include "domains/kol/num.h"

#include "core/bgnum.h"

#include <QStringList>

namespace kol {

QString num(double value, int decimals)
{
    if (decimals > 0)
        return bgnum::plain(value, decimals);
    const QString s = bgnum::fixed(value, 0, false);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

bool parseNum(const QString &text, double *out)
{
    QString t = text;
    t.replace(QChar(0x2212), QLatin1Char('-'));
    if (t.trimmed().isEmpty())
        return false;
    return bgnum::parse(t, out);
}

QString formatPolygon(const QPolygonF &polygon)
{
    QStringList points;
    points.reserve(polygon.size());
    for (const QPointF &p : polygon)
        points << num(p.x(), 2) + QLatin1Char(' ') + num(p.y(), 2);
    return points.join(QStringLiteral("; "));
}

} // namespace kol
