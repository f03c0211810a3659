#include "domains/kol/snap.h"

#include "domains/kol/geometry.h"
#include "domains/kol/vec.h"

#include <algorithm>
#include <cmath>

namespace kol {

using vec::cross;
using vec::dot;
using vec::norm;

namespace {

// Distance from p to the infinite line through a with direction d (|d| > 0).
double lineDistance(const QPointF &p, const QPointF &a, const QPointF &d)
{
    return std::fabs(cross(d, p - a)) / norm(d);
}

// Whether vertex c, between a and b, carries no shape.
bool degenerate(const QPointF &a, const QPointF &c, const QPointF &b)
{
    constexpr double MinGap = 0.05;
    const QPointF u = c - a;
    const QPointF v = b - c;
    const double lu = norm(u);
    const double lv = norm(v);
    if (lu < MinGap)
        return true; // repeats its predecessor
    if (lu > 0 && lv > 0 && std::fabs(cross(u, v)) / (lu * lv) < 0.001 && dot(u, v) < 0)
        return true; // the outline turns back on itself: a spike
    const QPointF ab = b - a;
    if (norm(ab) < MinGap)
        return true; // the neighbours almost coincide
    return lineDistance(c, a, ab) < MinGap; // on a straight run
}

// One side's line: a point, a direction and whether a drawn line gave it.
struct SideLine
{
    QPointF point;
    QPointF dir;
    bool snapped = false;
};

constexpr double Sin3Degrees = 0.052335956242943835;

SideLine sideLine(const QPointF &p, const QPointF &q, const QList<Segment> &segments,
                  double tolerance)
{
    const QPointF d = q - p;
    const double m = norm(d);
    SideLine line{p, d, false};
    if (m < 2 || segments.isEmpty())
        return line;
    const QPointF unit = d / m;
    const QPointF mid = (p + q) / 2;
    double best = tolerance;
    for (const Segment &s : segments) {
        const QPointF w = s.b - s.a;
        const double f = norm(w);
        if (f < std::min(0.2 * m, 2.0))
            continue;
        if (std::fabs(cross(d, w)) / (m * f) > Sin3Degrees)
            continue;
        const double dist = lineDistance(mid, s.a, w);
        if (dist > best)
            continue;
        const double ta = dot(s.a - p, unit);
        const double tb = dot(s.b - p, unit);
        const double covered = std::min(std::max(ta, tb), m) - std::max(std::min(ta, tb), 0.0);
        if (covered < std::min(0.25 * m, 1.0))
            continue;
        line = SideLine{s.a, w, true};
        best = dist;
    }
    return line;
}

// The corner between two side lines: their intersection, or the old vertex
// projected onto the second line when they run nearly parallel.
QPointF corner(const SideLine &l1, const SideLine &l2, const QPointF &vertex)
{
    const double c = cross(l1.dir, l2.dir);
    if (std::fabs(c) / (norm(l1.dir) * norm(l2.dir)) < 0.05) {
        const QPointF u = l2.dir / norm(l2.dir);
        return l2.point + u * dot(vertex - l2.point, u);
    }
    const double tau = cross(l2.point - l1.point, l2.dir) / c;
    return l1.point + l1.dir * tau;
}

} // namespace

QPolygonF removeDegenerateVertices(const QPolygonF &polygon)
{
    QPolygonF ring = openRing(polygon);
    bool removed = true;
    while (removed && ring.size() >= 3) {
        removed = false;
        const qsizetype n = ring.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (degenerate(ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n])) {
                ring.removeAt(i);
                removed = true;
                break; // the scan starts again at the first vertex
            }
        }
    }
    return ring;
}

QPolygonF snapPolygonToSegments(const QPolygonF &polygon, const QList<Segment> &segments,
                                double tolerance, int *snapped)
{
    if (snapped)
        *snapped = 0;
    const QPolygonF p = removeDegenerateVertices(polygon);
    const qsizetype n = p.size();
    if (n < 3)
        return p;
    QList<SideLine> lines;
    lines.reserve(n);
    int count = 0;
    for (qsizetype k = 0; k < n; ++k) {
        lines.append(sideLine(p[k], p[(k + 1) % n], segments, tolerance));
        count += lines.constLast().snapped ? 1 : 0;
    }
    QPolygonF moved;
    moved.reserve(n);
    for (qsizetype k = 0; k < n; ++k)
        moved.append(corner(lines[(k + n - 1) % n], lines[k], p[k]));
    const QPolygonF q = removeDegenerateVertices(moved);
    const double before = polygonArea(p);
    if (q.size() < 3 || !isSimplePolygon(q) || !(before > 0)
        || std::fabs(polygonArea(q) - before) / before > 0.15)
        return p;
    if (snapped)
        *snapped = count;
    return q;
}

} // namespace kol
