#pragma once
// The drawn line of a pipe on a plan sheet: how far a given point is moved
// onto one of its nodes, and the search for the line along an axis, with a
// cap that keeps a dense sheet from stalling the caller.
#include "domains/kol/routes.h"

#include <QList>
#include <QPolygonF>

namespace vik {

// 1.5 m on the ground in pt at that many metres per point, clamped to
// 4 … 12 pt; 6 pt for a sheet without a scale.
double snapRadius(double mpp);
// How far from the axis (pt) the strokes of the drawn line may lie.
double lineSearchDistance();
// The most pipe ends a search looks at; a denser neighbourhood of the axis
// is not searched.
int maxLineEnds();
// An upper bound of the ends that the search gathers around the axis: both
// ends of every stroked piece of 6 pt or more with an end near it.
qsizetype lineEndsNear(const QList<kol::Segment> &segments, const QPolygonF &axis);
// kol::findRouteNodes along the axis at lineSearchDistance(); not found when
// lineEndsNear() exceeds maxLineEnds().
kol::RouteNodes findPlanLine(const QList<kol::Segment> &segments, const QPolygonF &axis);

} // namespace vik
