// Series layout: positions at the step along the scan axis from half a
// member inside the field's first extreme point to half a member inside the
// last, each position line cut by every edge of the field and its openings.
#include "domains/kol/woodseries.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/geometry.h"

#include <algorithm>
#include <cmath>

namespace kol {

namespace {

constexpr double kTiny = 1e-9;
// Limits a series to 5000 positions, one more than its steps.
constexpr int kMostSteps = 4999;
// Keeps the count within the range of int before the conversion, which would be undefined for a
// larger double.
constexpr double kMostPositions = 1e9;

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Positions are measured along scan and members run along member, two perpendicular unit vectors.
// Distances are in sheet points; the other fields mean nothing while valid is false.
struct Layout
{
    bool valid = false;
    QPointF scan;
    QPointF member;
    double step = 0; // pt in plan
    double first = 0;
    double last = 0;
    double low = 0;
    double high = 0;
    double lengthFactor = 1;
    QList<QPolygonF> outlines;

    bool single() const { return last <= first + kTiny; }
    // The small allowance stops rounding noise from adding a step: 10.0000001 gives 10, not 11. It
    // needs a positive step.
    double steps() const { return std::ceil((last - first) / step - 1e-6); }
};

// The first edge sets the direction, and the slope acts at right angles to it. Members along that
// edge are spaced up the slope, so their step shrinks in plan; members across it keep the step but
// grow in length. A 0.6 m step at 0.02 m per point is 30 pt, or 24 pt along with factor 1.25.
Layout layout(const WoodItem &item, double mpp)
{
    Layout l;
    const QPolygonF &p = item.points;
    if (mpp <= 0 || p.size() < 3 || item.step <= 0)
        return l;
    const QPointF d = p.at(1) - p.at(0);
    const double len = std::hypot(d.x(), d.y());
    if (len <= kTiny)
        return l;
    const QPointF u = d / len;
    const QPointF turned(-u.y(), u.x());
    const double g = std::max(slopeFactor(item), 1.0);
    const bool along = item.direction == SeriesDir::Along;
    l.scan = along ? turned : u;
    l.member = along ? u : turned;
    const double k = along ? g : 1.0;
    l.step = item.step / mpp / k;
    l.outlines << p;
    for (const QPolygonF &o : item.openings) {
        if (o.size() > 2)
            l.outlines << o;
    }
    l.low = dot(p.at(0), l.scan);
    l.high = l.low;
    for (const QPolygonF &o : std::as_const(l.outlines)) {
        for (const QPointF &pt : o) {
            const double t = dot(pt, l.scan);
            l.low = std::min(l.low, t);
            l.high = std::max(l.high, t);
        }
    }
    // Half a member width in plan, but at least a millionth of the extent. Without that minimum a
    // zero width would put the last line on the outer edge, where the crossing test finds nothing.
    const double inset = std::max(std::max(item.b, 0.0) * 0.5 / mpp / k, (l.high - l.low) * 1e-6);
    l.first = l.low + inset;
    l.last = l.high - inset;
    l.lengthFactor = along ? 1.0 : g;
    l.valid = true;
    return l;
}

} // namespace

// A slope that cannot be parsed counts as flat.
double slopeFactor(const WoodItem &item)
{
    Slope s;
    return parseSlope(item.slope, &s) ? s.factor() : 1.0;
}

QList<SeriesMember> seriesMembers(const WoodItem &item, double mpp)
{
    const Layout l = layout(item, mpp);
    if (!l.valid)
        return {};
    QList<double> positions;
    if (l.single()) {
        // The field is no wider than one member, which goes in the middle.
        positions << (l.low + l.high) / 2;
    } else {
        const double n = l.steps();
        if (n > kMostSteps)
            return {};
        for (int i = 0; i < int(n); ++i)
            positions << l.first + i * l.step;
        // The end position is always added, so the last gap may be shorter: from 2 to 102 at step
        // 30 the positions are 2, 32, 62, 92 and 102.
        positions << l.last;
    }
    QList<SeriesMember> out;
    QList<double> crossings;
    for (const double d : std::as_const(positions)) {
        crossings.clear();
        for (const QPolygonF &o : l.outlines) {
            for (int i = 0; i < o.size(); ++i) {
                const QPointF a = o.at(i);
                const QPointF b = o.at((i + 1) % o.size());
                const double t0 = dot(a, l.scan);
                const double t1 = dot(b, l.scan);
                // Half-open ranges count a vertex shared by two edges once when the outline passes
                // through it. Edges parallel to the line never qualify, so the division below
                // cannot be by zero.
                if (!((t0 <= d && d < t1) || (t1 <= d && d < t0)))
                    continue;
                const QPointF at = a + (b - a) * ((d - t0) / (t1 - t0));
                crossings << dot(at, l.member);
            }
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings alternate between entering and leaving the field. With an opening, 0,
        // 40, 60 and 100 give two members, 0 to 40 and 60 to 100.
        for (int i = 0; i + 1 < crossings.size(); i += 2) {
            const double c1 = crossings.at(i);
            const double c2 = crossings.at(i + 1);
            if (c2 - c1 <= kTiny)
                continue;
            out << SeriesMember{QLineF(l.scan * d + l.member * c1, l.scan * d + l.member * c2),
                                (c2 - c1) * mpp * l.lengthFactor};
        }
    }
    return out;
}

// Returns -1 for an unusable layout. It still reports the count when seriesMembers() gives up and
// returns nothing for too many positions.
int seriesPositions(const WoodItem &item, double mpp)
{
    const Layout l = layout(item, mpp);
    if (!l.valid)
        return -1;
    if (l.single())
        return 1;
    return int(std::min(l.steps() + 1, kMostPositions));
}

double seriesFieldArea(const WoodItem &item, double mpp)
{
    if (mpp <= 0 || item.points.size() < 3)
        return 0;
    double area = polygonArea(item.points);
    for (const QPolygonF &o : item.openings) {
        if (o.size() > 2)
            area -= polygonArea(o);
    }
    // Openings larger than the field give zero rather than a negative area.
    return std::max(area, 0.0) * mpp * mpp * slopeFactor(item);
}

// First the length along the slope, then the length in plan.
std::pair<double, double> drawnLength(const WoodItem &item, double mpp)
{
    double plan = 0;
    for (int i = 1; i < item.points.size(); ++i)
        plan += QLineF(item.points.at(i - 1), item.points.at(i)).length();
    plan *= mpp;
    return {plan * slopeFactor(item), plan};
}

// Stretches or shrinks a labelled two-point member about its midpoint until its sloped length
// equals the label. A 4.2 m label with factor 1.2 needs 3.5 m in plan, or 175 pt at 0.02 m per
// point, 87.5 each way.
QPolygonF exportPoints(const WoodItem &item, double mpp)
{
    const QPolygonF &p = item.points;
    if (item.method != WoodMethod::Member || item.labelLength <= 0 || mpp <= 0 || p.size() != 2)
        return p;
    const QPointF d = p.at(1) - p.at(0);
    const double len = std::hypot(d.x(), d.y());
    if (len <= kTiny)
        return p;
    const QPointF mid = (p.at(0) + p.at(1)) / 2;
    const QPointF half = d / len * (item.labelLength / slopeFactor(item) / mpp / 2);
    return QPolygonF({mid - half, mid + half});
}

bool labelMismatch(const WoodItem &item, double mpp)
{
    if (item.method != WoodMethod::Member || mpp <= 0 || item.labelLength <= 0)
        return false;
    const double diff = std::abs(drawnLength(item, mpp).first - item.labelLength);
    // Both limits must be exceeded. For a 4 m label 3% is 0.12 m, so 0.10 m passes; for a 1 m
    // label the fixed 5 cm decides.
    return diff > 0.05 && diff > 0.03 * item.labelLength;
}

} // namespace kol
