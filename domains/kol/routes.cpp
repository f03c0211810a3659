#include "domains/kol/routes.h"

#include "domains/kol/vec.h"

#include <QHash>
#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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

// The ends grouped by the cell of a square grid they fall in, so that the
// ends within `reach` of a point are found in a few cells around it: the
// 3 × 3 cells about it for a cell of at least the reach, the 2 × 2 cells on
// the point's side for a cell of at least twice the reach. The cells over the
// ends' box are a dense table when there are not many more of them than
// ends, else a hash of the occupied ones.
class EndGrid
{
public:
    // An end with its place in the list; kept here so that the ends of one
    // cell lie side by side in memory.
    struct Entry
    {
        qint64 cell;
        int index;
        PipeEnd end;
    };

    EndGrid(const QList<PipeEnd> &ends, double reach, double cell)
        : m_cell(cell), m_halves(cell >= 2 * reach)
    {
        if (ends.isEmpty())
            return;
        double x0 = ends[0].at.x(), y0 = ends[0].at.y(), x1 = x0, y1 = y0;
        for (const PipeEnd &e : ends) {
            x0 = std::min(x0, e.at.x());
            x1 = std::max(x1, e.at.x());
            y0 = std::min(y0, e.at.y());
            y1 = std::max(y1, e.at.y());
        }
        m_cx0 = cellOf(x0);
        m_cy0 = cellOf(y0);
        m_nx = cellOf(x1) - m_cx0 + 1;
        m_ny = cellOf(y1) - m_cy0 + 1;
        m_dense = m_nx > 0 && m_ny > 0 && m_nx <= (qint64(1) << 30) / m_ny
            && m_nx * m_ny <= 4 * qint64(ends.size()) + 1024;
        m_entries.reserve(size_t(ends.size()));
        for (qsizetype i = 0; i < ends.size(); ++i)
            m_entries.push_back({cellKey(cellOf(ends[i].at.x()), cellOf(ends[i].at.y())), int(i), ends[i]});
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry &a, const Entry &b) { return a.cell < b.cell; });
        if (m_dense) {
            // Column by column, so that the three cells above one another
            // around a point are one run of entries.
            m_starts.assign(size_t(m_nx * m_ny + 1), 0);
            size_t e = 0;
            for (qint64 c = 0; c <= m_nx * m_ny; ++c) {
                while (e < m_entries.size() && m_entries[e].cell < c)
                    ++e;
                m_starts[size_t(c)] = e;
            }
        } else {
            m_hashed.reserve(ends.size());
            for (size_t k = 0; k < m_entries.size(); ++k) {
                if (k == 0 || m_entries[k].cell != m_entries[k - 1].cell)
                    m_hashed.insert(m_entries[k].cell, k);
            }
        }
    }

    // Calls f(entry) for every end in the cells around the point, in no order.
    template<typename F>
    void around(const QPointF &p, F &&f) const
    {
        if (m_entries.empty())
            return;
        const qint64 cx = cellOf(p.x()), cy = cellOf(p.y());
        qint64 xFrom = cx - 1, xTo = cx + 1, yFrom = cy - 1, yTo = cy + 1;
        if (m_halves) {
            (p.x() - double(cx) * m_cell < m_cell / 2 ? xTo : xFrom) = cx;
            (p.y() - double(cy) * m_cell < m_cell / 2 ? yTo : yFrom) = cy;
        }
        for (qint64 x = xFrom; x <= xTo; ++x) {
            if (m_dense) {
                const qint64 column = x - m_cx0;
                if (column < 0 || column >= m_nx)
                    continue;
                const qint64 low = std::max<qint64>(yFrom - m_cy0, 0);
                const qint64 high = std::min<qint64>(yTo - m_cy0, m_ny - 1);
                if (low > high)
                    continue;
                const size_t end = m_starts[size_t(column * m_ny + high + 1)];
                for (size_t e = m_starts[size_t(column * m_ny + low)]; e < end; ++e)
                    f(m_entries[e]);
                continue;
            }
            for (qint64 y = yFrom; y <= yTo; ++y) {
                const qint64 k = cellKey(x, y);
                const auto found = m_hashed.constFind(k);
                if (found == m_hashed.constEnd())
                    continue;
                for (size_t e = *found; e < m_entries.size() && m_entries[e].cell == k; ++e)
                    f(m_entries[e]);
            }
        }
    }

private:
    qint64 cellOf(double v) const { return qint64(std::floor(v / m_cell)); }
    // The dense table's index, else a key in which cells far apart may meet
    // (that only adds candidates).
    qint64 cellKey(qint64 cx, qint64 cy) const
    {
        if (m_dense)
            return (cx - m_cx0) * m_ny + (cy - m_cy0);
        return qint64((quint64(cx) << 32) ^ quint64(quint32(cy)));
    }

    double m_cell;
    bool m_halves;
    qint64 m_cx0 = 0, m_cy0 = 0, m_nx = 0, m_ny = 0;
    bool m_dense = false;
    std::vector<Entry> m_entries; // by cell, each cell in list order
    std::vector<size_t> m_starts; // dense: a cell's first entry
    QHash<qint64, size_t> m_hashed; // otherwise: the same per occupied cell
};

// Whether another piece's end lies just ahead of this end along the same
// line: a gap in a broken line rather than a free end.
bool continues(const EndGrid &grid, const PipeEnd &end)
{
    bool found = false;
    grid.around(end.at, [&](const EndGrid::Entry &entry) {
        const PipeEnd &other = entry.end;
        if (found || other.piece == end.piece)
            return;
        const QPointF delta = other.at - end.at;
        const double ahead = dot(delta, end.dir);
        if (ahead > 0 && ahead <= kMaxGap && std::abs(cross(delta, end.dir)) <= kGapOffset
            && std::abs(cross(end.dir, other.dir)) <= kParallelSine)
            found = true;
    });
    return found;
}

// Each end not yet taken gathers the later untaken ends within the cluster
// radius, summed in their list order as a pairwise scan would.
QList<QPointF> clusterNodes(const QList<PipeEnd> &ends)
{
    QList<QPointF> nodes;
    // Cells a little larger than the distances looked for, against rounding.
    const EndGrid near(ends, kClusterRadius, kClusterRadius * 2.02);
    const double gap = std::hypot(kMaxGap, kGapOffset);
    const EndGrid ahead(ends, gap, gap * 1.01);
    QList<bool> used(ends.size(), false);
    std::vector<int> members;
    for (qsizetype i = 0; i < ends.size(); ++i) {
        if (used[i])
            continue;
        used[i] = true;
        members.clear();
        near.around(ends[i].at, [&](const EndGrid::Entry &entry) {
            const int j = entry.index;
            if (j > i && !used[j] && norm(entry.end.at - ends[i].at) <= kClusterRadius)
                members.push_back(j);
        });
        std::sort(members.begin(), members.end());
        QPointF sum = ends[i].at;
        for (int j : members) {
            used[j] = true;
            sum += ends[j].at;
        }
        const int count = 1 + int(members.size());
        if (count > 1)
            nodes << sum / count;
        else if (!continues(ahead, ends[i]))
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
