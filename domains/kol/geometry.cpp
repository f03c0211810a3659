/*
 * Measures and compares polygons given as rings of points: area, perimeter, containment,
 * self-crossing and overlap. Input goes through openRing, directly or by way of another function,
 * so a ring may repeat its first point at the end or not. The closing edge is then supplied by
 * wrapping the index or by closing the path. The functions keep no state, and lengths and areas
 * come out in the units of the coordinates.
 */
#include "domains/kol/geometry.h"

#include "domains/kol/vec.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace kol {

using vec::cross;

namespace {

// The tolerance is relative to the smaller value, so 1000 and 1000.0000000001 are equal. Against
// an exact zero a relative test would accept nothing but zero, hence the absolute limit there.
bool fuzzyEqual(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

// The ends p1, p2 lie strictly on opposite sides of the line q1–q2.
bool strictlyApart(const QPointF &p1, const QPointF &p2, const QPointF &q1, const QPointF &q2)
{
    constexpr double Eps = 1e-9;
    const QPointF d = q2 - q1;
    const double s1 = cross(d, p1 - q1);
    const double s2 = cross(d, p2 - q1);
    return (s1 > Eps && s2 < -Eps) || (s1 < -Eps && s2 > Eps);
}

// Both directions are needed: one segment may straddle the other's line far beyond that segment's
// ends. Edges that merely touch or lie on one line don't count as crossing.
bool edgesCross(const QPointF &a1, const QPointF &a2, const QPointF &b1, const QPointF &b2)
{
    return strictlyApart(a1, a2, b1, b2) && strictlyApart(b1, b2, a1, a2);
}

QPainterPath closedPath(const QPolygonF &ring)
{
    QPainterPath path;
    path.addPolygon(ring);
    path.closeSubpath();
    return path;
}

} // namespace

QPolygonF openRing(const QPolygonF &polygon)
{
    QPolygonF ring = polygon;
    // Guards the access to first and last, and keeps a single point from being removed as its own
    // duplicate.
    if (ring.size() >= 2) {
        const QPointF &f = ring.constFirst();
        const QPointF &l = ring.constLast();
        if (fuzzyEqual(f.x(), l.x()) && fuzzyEqual(f.y(), l.y()))
            ring.removeLast();
    }
    return ring;
}

double polygonArea(const QPolygonF &polygon)
{
    const QPolygonF ring = openRing(polygon);
    const qsizetype n = ring.size();
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &p = ring[i];
        const QPointF &q = ring[(i + 1) % n];
        // Shoelace sum: the corners (0,0), (4,0), (4,3), (0,3) add 0 + 12 + 12 + 0 = 24, halved to
        // 12. The sign depends on the winding, so the caller gets the absolute value.
        sum += p.x() * q.y() - p.y() * q.x();
    }
    return std::fabs(sum) / 2;
}

double polygonPerimeter(const QPolygonF &polygon)
{
    const QPolygonF ring = openRing(polygon);
    const qsizetype n = ring.size();
    if (n < 2)
        return 0;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // With two points the wrap counts the segment out and back, giving twice its length.
        const QPointF d = ring[(i + 1) % n] - ring[i];
        sum += std::hypot(d.x(), d.y());
    }
    return sum;
}

bool polygonContains(const QPolygonF &polygon, const QPointF &point)
{
    return openRing(polygon).containsPoint(point, Qt::OddEvenFill);
}

double areaWithHoles(const QPolygonF &outline, const QList<QPolygonF> &holes)
{
    // Holes are subtracted whole, so they should lie inside the outline and apart from each other.
    // If they add up to more than the outline, the result is 0.
    double area = polygonArea(outline);
    for (const QPolygonF &hole : holes)
        area -= polygonArea(hole);
    return std::max(area, 0.0);
}

double perimeterWithHoles(const QPolygonF &outline, const QList<QPolygonF> &holes)
{
    double length = polygonPerimeter(outline);
    for (const QPolygonF &hole : holes)
        length += polygonPerimeter(hole);
    return length;
}

bool isSimplePolygon(const QPolygonF &polygon)
{
    const QPolygonF ring = openRing(polygon);
    const qsizetype n = ring.size();
    // Also rejects rings whose signed parts cancel: the bow tie (0,0), (2,2), (2,0), (0,2) has
    // area 0.
    if (n < 3 || polygonArea(ring) < 1e-6)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        // Starts at i + 2 because neighbouring edges share a point. As j stays below n, ring[i +
        // 1] is in range without wrapping.
        for (qsizetype j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // the first and the last edge share the first point
            if (edgesCross(ring[i], ring[i + 1], ring[j], ring[(j + 1) % n]))
                return false;
        }
    }
    return true;
}

bool polygonsOverlap(const QPolygonF &a, const QPolygonF &b, double tolerance)
{
    const QPolygonF ra = openRing(a);
    const QPolygonF rb = openRing(b);
    if (!ra.boundingRect().intersects(rb.boundingRect()))
        return false;
    const QPainterPath common = closedPath(ra).intersected(closedPath(rb));
    double overlap = 0;
    for (const QPolygonF &piece : common.toFillPolygons(QTransform()))
        overlap += polygonArea(piece);
    // The overlap must exceed both limits: with tolerance 0.5 and areas of 10000 and 40000 they
    // are 0.25 and 1, so more than 1 is needed. Slivers along a shared border thus don't count.
    const double threshold =
        std::max(tolerance * tolerance, 1e-4 * std::min(polygonArea(ra), polygonArea(rb)));
    return overlap > threshold;
}

} // namespace kol
