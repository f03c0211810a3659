#pragma once
// Geometry on a plan sheet (pt): a point part way along a line, the position
// of a point along a line, and the line of one span cut out of a route's
// axis. Also the colours of the networks on the plan and the titles of the
// computed columns that the bill queries name.
#include "domains/vik/book.h"

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QString>

namespace vik {

// The point at the share t (0…1) of the line's length; (0, 0) for no line.
QPointF alongAxis(const QPolygonF &line, double t);
// The length along the line to the foot of p on its nearest segment (the
// first one on ties); 0 for fewer than two points.
double axisPosition(const QPolygonF &line, const QPointF &p);
// From a to b, through the axis vertices that lie between the two along the
// axis; [a, b] for an axis of fewer than three points.
QPolygonF sectionLine(const QPolygonF &axis, const QPointF &a, const QPointF &b);

QColor netColor(Net net);

QString stageColumn(); // "Етап"
QString haulColumn(); // "Извозване"
QString quantityColumn(); // "Количество"

} // namespace vik
