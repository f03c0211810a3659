#pragma once
// Painting one shape of a view or of an inserted block onto the sheet. The
// mapping takes model millimetres to sheet millimetres; line weights, text
// sizes, ticks and arrowheads are sheet millimetres and do not scale.
#include "domains/det/sheetkit.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

namespace det {

void paintShape(PaintContext &ctx, const Shape &shape, const QTransform &mapping, int depth);
// The placement of an Insert's block: factor, mirror, rotation, insertion point.
QTransform blockTransform(const Shape &shape);
// The parallel of a polyline at that distance, positive to the left of travel.
QPolygonF offsetPolyline(const QList<QPointF> &points, double distance);
// The circular arc from a through m to e; the segment a–e when they are collinear.
QPainterPath arcPath(QPointF a, QPointF m, QPointF e);
// The text of a dimension value measured in model mm, in the drawing's units.
QString dimensionValueText(double modelLength, const QString &units);
// The outline of a BreakLine between two sheet points; empty when they coincide.
QPainterPath breakLinePath(QPointF p0, QPointF p1);
// The number a Position balloon shows when it has no text of its own.
QString positionText(const Document &document, const Shape &shape);

} // namespace det
