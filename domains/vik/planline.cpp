#include "domains/vik/planline.h"

#include <algorithm>

namespace vik {

namespace {
// What kol::findRouteNodes adds around the axis: 1 pt to the search distance
// for the voting strokes, 30 pt more for the pieces that give nodes, and the
// shortest piece that gives nodes.
constexpr double kVoteMargin = 1;
constexpr double kNodeMargin = 30;
constexpr double kMinPiece = 6;
} // namespace

double snapRadius(double mpp)
{
    if (!(mpp > 0))
        return 6;
    return std::clamp(1.5 / mpp, 4.0, 12.0);
}

double lineSearchDistance()
{
    return 5;
}

int maxLineEnds()
{
    return 200000;
}

qsizetype lineEndsNear(const QList<kol::Segment> &segments, const QPolygonF &axis)
{
    if (axis.size() < 2)
        return 0;
    const double grow = lineSearchDistance() + kVoteMargin + kNodeMargin;
    const QRectF box = axis.boundingRect().adjusted(-grow, -grow, grow, grow);
    qsizetype ends = 0;
    for (const kol::Segment &s : segments) {
        if (s.stroke && s.length() >= kMinPiece && (box.contains(s.a) || box.contains(s.b)))
            ends += 2;
    }
    return ends;
}

kol::RouteNodes findPlanLine(const QList<kol::Segment> &segments, const QPolygonF &axis)
{
    if (lineEndsNear(segments, axis) > maxLineEnds())
        return {};
    return kol::findRouteNodes(segments, axis, lineSearchDistance());
}

} // namespace vik
