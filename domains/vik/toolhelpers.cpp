/*
 * Helps the tools keep placed parts in step with a changed route, match names given by hand and
 * label pictures.
 */
#include "domains/vik/toolhelpers.h"

#include "domains/vik/numbers.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace vik {

bool dropStalePart(const Route &route, QStringList *dropped, const Part &part)
{
    if (part.whole)
        return false;
    // The tolerance lets stations one hundredth apart match despite floating point: 12.34 and
    // 12.35 are near, 12.34 and 12.36 are not. A route without points is near nothing, so its
    // parts that are not whole go.
    const auto near = [&route](double km) {
        for (const Point &p : route.points)
            if (std::abs(p.station - km) <= 0.011)
                return true;
        return false;
    };
    if (near(part.fromKm) && near(part.toKm))
        return false;
    if (dropped)
        *dropped << QStringLiteral("%1 (км %2 – %3)")
                        .arg(part.sheet, num(part.fromKm, 2), num(part.toKm, 2));
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    // simplified() trims the ends and joins inner blanks, so " Т1 " equals "т1".
    return a.simplified().toLower() == b.simplified().toLower();
}

void drawLabel(QPainter &painter, const QFont &font, const QPointF &anchor, const QString &text,
               const QColor &colour)
{
    if (text.isEmpty())
        return;
    QPainterPath path;
    path.addText(anchor + QPointF(8, -7), font, text);
    QPen halo(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // The halo goes first: the stroke is centred on the outline, and painted later it would cover
    // the letters' edges.
    painter.strokePath(path, halo);
    painter.fillPath(path, colour.darker(170));
}

} // namespace vik
