#include "domains/kol/routes.h"

#include "domains/kol/vec.h"

#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kol {

namespace {

using vec::cross;
using vec::dot;
using vec::norm;

constexpr double kMinVoteLength = 3;     // pt: shorter lines never vote
constexpr double kMinPieceLength = 6;    // pt: shorter pieces give no ends
constexpr double kVoteAngle = 12;        // degrees from the nearest route edge
constexpr double kNodeMargin = 30;       // pt around the route for pipe pieces
constexpr double kClusterRadius = 0.4;   // pt: ends that meet
constexpr double kMaxGap = 14;           // pt: a longer gap ends the line
constexpr double kGapOffset = 0.8;       // pt sideways across a gap
constexpr double kParallelSine = 0.08715574274765817;   // sine of 5°

struct Style
{
    quint32 color = 0;
    qint64 widthKey = 0;
    double total = 0;
};

struct PipeEnd
{
    QPointF at;
    QPointF dir;     // unit, pointing away from its piece
    int piece = 0;
};

qint64 widthKey(const Segment &s)
{
    return qint64(std::llround(s.width * 20));
}

double distanceToEdge(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double len2 = dot(d, d);
    if (len2 <= 0)
        return norm(p - a);
    const double t = std::clamp(dot(p - a, d) / len2, 0.0, 1.0);
    return norm(p - (a + t * d));
}

// The index of the route edge nearest to the point; the first of equals.
int nearestEdge(const QPolygonF &route, const QPointF &p, double *distance)
{
    int best = 0;
    double bestD = distanceToEdge(p, route.at(0), route.at(1));
    for (int i = 1; i + 1 < route.size(); ++i) {
        const double d = distanceToEdge(p, route.at(i), route.at(i + 1));
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    *distance = bestD;
    return best;
}

bool withinAngle(const QPointF &d, const QPointF &e)
{
    const double nd = norm(d), ne = norm(e);
    if (nd <= 0 || ne <= 0)
        return false;
    const double c = std::min(1.0, std::abs(dot(d, e)) / (nd * ne));
    return std::acos(c) * 180 / std::numbers::pi <= kVoteAngle;
}

// Whether the segment runs along the route within the tolerance.
bool votes(const Segment &s, const QPolygonF &route, double tolerance)
{
    double da = 0, db = 0;
    const int ea = nearestEdge(route, s.a, &da);
    const int eb = nearestEdge(route, s.b, &db);
    if (da > tolerance || db > tolerance)
        return false;
    const QPointF d = s.b - s.a;
    return withinAngle(d, route.at(ea + 1) - route.at(ea))
        || withinAngle(d, route.at(eb + 1) - route.at(eb));
}

QList<Style> voteStyles(const QList<Segment> &segments, const QPolygonF &route,
                        const QRectF &box, double tolerance)
{
    QList<Style> styles;
    for (const Segment &s : segments) {
        if (!s.stroke || s.length() < kMinVoteLength || !box.contains(s.a) || !box.contains(s.b)
            || !votes(s, route, tolerance))
            continue;
        const qint64 key = widthKey(s);
        auto it = std::find_if(styles.begin(), styles.end(), [&](const Style &st) {
            return st.color == s.strokeColor && st.widthKey == key;
        });
        if (it == styles.end())
            it = styles.insert(styles.end(), Style{s.strokeColor, key, 0});
        it->total += s.length();
    }
    return styles;
}

// The widest style over a third of the route; then the larger total; then
// the first seen. Null when none qualifies.
const Style *chooseStyle(const QList<Style> &styles, double routeLength)
{
    const Style *best = nullptr;
    for (const Style &st : styles) {
        if (st.total < routeLength / 3)
            continue;
        if (!best || st.widthKey > best->widthKey
            || (st.widthKey == best->widthKey && st.total > best->total))
            best = &st;
    }
    return best;
}

QList<PipeEnd> pipeEnds(const QList<Segment> &segments, const Style &style, const QRectF &box)
{
    QList<PipeEnd> ends;
    int piece = 0;
    for (const Segment &s : segments) {
        if (!s.stroke || s.strokeColor != style.color || widthKey(s) != style.widthKey
            || s.length() < kMinPieceLength || !(box.contains(s.a) || box.contains(s.b)))
            continue;
        const QPointF dir = (s.a - s.b) / s.length();
        ends << PipeEnd{s.a, dir, piece} << PipeEnd{s.b, -dir, piece};
        ++piece;
    }
    return ends;
}

// Whether another piece's end lies just ahead of this end along the same
// line: a gap in a broken line rather than a free end.
bool continues(const QList<PipeEnd> &ends, const PipeEnd &end)
{
    for (const PipeEnd &other : ends) {
        if (other.piece == end.piece)
            continue;
        const QPointF delta = other.at - end.at;
        const double ahead = dot(delta, end.dir);
        if (ahead > 0 && ahead <= kMaxGap && std::abs(cross(delta, end.dir)) <= kGapOffset
            && std::abs(cross(end.dir, other.dir)) <= kParallelSine)
            return true;
    }
    return false;
}

QList<QPointF> clusterNodes(const QList<PipeEnd> &ends)
{
    QList<QPointF> nodes;
    QList<bool> used(ends.size(), false);
    for (qsizetype i = 0; i < ends.size(); ++i) {
        if (used[i])
            continue;
        used[i] = true;
        QPointF sum = ends[i].at;
        int count = 1;
        for (qsizetype j = i + 1; j < ends.size(); ++j) {
            if (!used[j] && norm(ends[j].at - ends[i].at) <= kClusterRadius) {
                used[j] = true;
                sum += ends[j].at;
                ++count;
            }
        }
        if (count > 1)
            nodes << sum / count;
        else if (!continues(ends, ends[i]))
            nodes << ends[i].at;
    }
    return nodes;
}

} // namespace

RouteNodes findRouteNodes(const QList<Segment> &segments, const QPolygonF &route,
                          double tolerance)
{
    RouteNodes result;
    if (route.size() < 2)
        return result;
    const double grow = tolerance + 1;
    const QRectF box = route.boundingRect().adjusted(-grow, -grow, grow, grow);
    double routeLength = 0;
    for (qsizetype i = 1; i < route.size(); ++i)
        routeLength += QLineF(route.at(i - 1), route.at(i)).length();
    const QList<Style> styles = voteStyles(segments, route, box, tolerance);
    const Style *style = chooseStyle(styles, routeLength);
    if (!style)
        return result;
    result.found = true;
    result.color = style->color;
    result.width = double(style->widthKey) / 20;
    const QRectF nodeBox = box.adjusted(-kNodeMargin, -kNodeMargin, kNodeMargin, kNodeMargin);
    result.nodes = clusterNodes(pipeEnds(segments, *style, nodeBox));
    return result;
}

bool snapToNode(const QList<QPointF> &nodes, QPointF point, double tolerance, QPointF *snapped)
{
    double limit = tolerance;
    const QPointF *chosen = nullptr;
    for (const QPointF &n : nodes) {
        const double d = norm(n - point);
        if (d <= limit) {
            limit = d;
            chosen = &n;
        }
    }
    if (chosen && snapped)
        *snapped = *chosen;
    return chosen != nullptr;
}

QPolygonF snapPointsToEnds(QPolygonF polygon, const QList<Segment> &segments, double tolerance)
{
    for (QPointF &p : polygon) {
        double limit = tolerance;
        QPointF chosen = p;
        for (const Segment &s : segments) {
            for (const QPointF &end : {s.a, s.b}) {
                const double d = norm(end - p);
                if (d < limit) {
                    limit = d;
                    chosen = end;
                }
            }
        }
        p = chosen;
    }
    return polygon;
}

} // namespace kol
