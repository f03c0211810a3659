#pragma once
// What the measuring and calibration tools share with the quantity tools:
// the reading of a point list, the quantity part an input chooses and the
// document key of the structural book.
#include "agent/tools/tool.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPolygonF>
#include <QSizeF>

namespace kol {

// Bounds of what the drawing tools take. A point may lie this far (pt)
// outside the page's box, to allow for a click on the edge.
inline constexpr double kPageSlackPt = 1;
// The largest page a PDF may have (200 in), used when a page's size is not
// known.
inline constexpr double kMaxPagePt = 14400;
// The longest real distance a drawing shows, m.
inline constexpr double kMaxMeters = 100000;

// Reads a list of [x, y] number pairs (pt) and drops a last point that
// repeats the first. False, with the points left as they were, at the first
// element that is no such pair (or holds a number that is not finite); false
// also when no point is read.
[[nodiscard]] bool parsePolygonPoints(const QJsonValue &value, QPolygonF *points);
// Empty when every point lies on a page of that size (pt; an empty size is a
// page of unknown size, bounded by kMaxPagePt); otherwise the refusal naming
// the first point that does not.
[[nodiscard]] QString pointsOffPage(const QPolygonF &points, const QSizeF &page);
// Empty for a finite distance above 0 and up to kMaxMeters; otherwise the
// refusal naming the field.
[[nodiscard]] QString metersProblem(const QString &field, double meters);
// The input's "part", compared exactly: 1 architecture ("arhitektura"),
// 2 timber ("darvo"), 3 steel ("metal"); anything else is 0, the structural
// part.
int quantityPart(const QJsonObject &input, const ToolContext &context);
// "<order>/kol", the document the structural tools write.
QString kolDocumentKey(const ToolContext &context);

} // namespace kol
