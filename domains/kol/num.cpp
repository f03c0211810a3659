#include "domains/kol/num.h"

#include "core/bgnum.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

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
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.replace(QChar(0x2212), QLatin1Char('-'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "nan", "inf" and values beyond a double are no quantity.
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

QString formatPolygon(const QPolygonF &polygon)
{
    QStringList points;
    points.reserve(polygon.size());
    for (const QPointF &p : polygon)
        points << num(p.x(), 2) + QLatin1Char(' ') + num(p.y(), 2);
    return points.join(QStringLiteral("; "));
}

bool parsePolygon(const QString &text, QPolygonF *out)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QPolygonF polygon;
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList xy = part.trimmed().split(blanks, Qt::SkipEmptyParts);
        double x = 0, y = 0;
        if (xy.size() != 2 || !parseNum(xy.at(0), &x) || !parseNum(xy.at(1), &y))
            return false;
        polygon << QPointF(x, y);
    }
    if (out)
        *out = polygon;
    return !polygon.isEmpty();
}

} // namespace kol
