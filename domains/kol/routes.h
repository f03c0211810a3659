#pragma once
// Ties points given by the agent to points really drawn on a page: the nodes
// of a pipe traced roughly along a route (bends, junctions, free ends) in the
// line style the pipe is drawn in, snapping a point onto such a node, and
// snapping an outline's points onto segment ends. Pure functions.
#include "formats/pdfdocument.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>

namespace kol {

struct RouteNodes
{
    bool found = false;      // a line style was recognised along the route
    quint32 color = 0;       // 0xRRGGBB
    double width = 0;        // pt, a multiple of 0.05
    QList<QPointF> nodes;    // pt
};

// The pipe's style along the open polyline `route` (lines within `tolerance`
// pt of it) and the nodes of the pipe lines of that style near the route.
RouteNodes findRouteNodes(const QList<Segment> &segments, const QPolygonF &route,
                          double tolerance);
// Whether a node lies within `tolerance` pt of the point; the nearest one
// (of equally near ones the later) is written through `snapped` when given.
bool snapToNode(const QList<QPointF> &nodes, QPointF point, double tolerance, QPointF *snapped);
// Every point moved onto the nearest segment end strictly nearer than
// `tolerance` pt (of equally near ends the earlier); others stay.
QPolygonF snapPointsToEnds(QPolygonF polygon, const QList<Segment> &segments, double tolerance);

} // namespace kol
