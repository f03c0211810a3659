/*
 * Measures pipes on a plan sheet by walking their polylines segment by segment, in points. One
 * function turns a share of the length into a point, another turns a point into a length. The
 * second lets a span between two points pick up the axis bends that lie between them. The rest are
 * fixed colours and column titles.
 */
#include "domains/vik/plangeometry.h"

#include "domains/kol/plainbook.h"

#include <QLineF>

#include <cmath>

namespace vik {

namespace {

double segLength(const QPointF &a, const QPointF &b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

} // namespace

QPointF alongAxis(const QPolygonF &line, double t)
{
    if (line.isEmpty())
        return {};
    const double total = kol::plainPolylineLength(line);
    if (t <= 0 || line.size() == 1 || total <= 0)
        return line.first();
    if (t >= 1)
        return line.last();
    // The target shrinks by each segment passed. For (0,0), (10,0), (10,10) and t = 0.75 it starts
    // at 15, drops to 5 after the first segment, and u = 0.5 on the second gives (10,5).
    double target = total * t;
    for (int k = 0; k + 1 < line.size(); ++k) {
        const QPointF a = line.at(k);
        const QPointF b = line.at(k + 1);
        const double c = segLength(a, b);
        if (c >= target) {
            if (c == 0)
                return a;
            const double u = target / c;
            return a + (b - a) * u;
        }
        target -= c;
    }
    // Reached when rounding leaves a tiny remainder after the last segment.
    return line.last();
}

double axisPosition(const QPolygonF &line, const QPointF &p)
{
    if (line.size() < 2)
        return 0;
    double before = 0;
    double bestPos = 0;
    double bestDist = 0;
    bool have = false;
    for (int k = 0; k + 1 < line.size(); ++k) {
        const QPointF a = line.at(k);
        const QPointF d = line.at(k + 1) - a;
        const double len2 = QPointF::dotProduct(d, d);
        double u = 0;
        // A segment of zero length keeps u = 0, which avoids dividing by zero. The clamp holds the
        // foot between the segment's ends.
        if (len2 > 0)
            u = std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0);
        const QPointF foot = a + d * u;
        const double dist = segLength(foot, p);
        const double len = std::sqrt(len2);
        // On the line (0,0), (10,0), (10,10), the point (12,4) is about 4.47 from the first
        // segment and 2 from the second, so the result is 10 + 4 = 14. The 1e-9 margin stops
        // rounding noise from moving a tie to a later segment.
        if (!have || dist < bestDist - 1e-9) {
            have = true;
            bestDist = dist;
            bestPos = before + u * len;
        }
        before += len;
    }
    return bestPos;
}

QPolygonF sectionLine(const QPolygonF &axis, const QPointF &a, const QPointF &b)
{
    QPolygonF out;
    out << a;
    if (axis.size() >= 3) {
        const double pa = axisPosition(axis, a);
        const double pb = axisPosition(axis, b);
        // The half point at both ends drops vertices that practically coincide with a or b. When
        // the two positions are less than 1 pt apart, lo exceeds hi and no vertex is kept.
        const double lo = std::min(pa, pb) + 0.5;
        const double hi = std::max(pa, pb) - 0.5;
        QPolygonF kept;
        double s = 0;
        for (int k = 1; k + 1 < axis.size(); ++k) {
            s += segLength(axis.at(k - 1), axis.at(k));
            const QPointF v = axis.at(k);
            if (lo < s && s < hi && segLength(v, a) > 0.5 && segLength(v, b) > 0.5)
                kept << v;
        }
        // Vertices are gathered in axis order, so they are turned round when a lies farther along
        // than b; otherwise the line would double back.
        if (pa > pb)
            std::reverse(kept.begin(), kept.end());
        out << kept;
    }
    out << b;
    return out;
}

QColor netColor(Net net)
{
    switch (net) {
    case Net::Water:
        return QColor(0x1f, 0x6f, 0xd0);
    case Net::Domestic:
        return QColor(0xc2, 0x57, 0x1a);
    case Net::Storm:
        return QColor(0x1e, 0x9e, 0x4a);
    case Net::Drainage:
        return QColor(0x12, 0x90, 0x8e);
    case Net::Pressure:
        return QColor(0x7a, 0x4d, 0xd8);
    }
    // Only a value that matches none of the cases gets this colour.
    return QColor(0x2b, 0x57, 0x97);
}

QString stageColumn()
{
    return QStringLiteral("Етап");
}

QString haulColumn()
{
    return QStringLiteral("Извозване");
}

QString quantityColumn()
{
    return QStringLiteral("Количество");
}

} // namespace vik
