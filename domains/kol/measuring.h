#pragma once
// What the measuring and calibration tools share with the quantity tools:
// the reading of a point list, the quantity part an input chooses and the
// document key of the structural book.
#include "agent/tools/tool.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPolygonF>

namespace kol {

// Reads a list of [x, y] number pairs (pt) and drops a last point that
// repeats the first. False, with the points left as they were, at the first
// element that is no such pair; false also when no point is read.
[[nodiscard]] bool parsePolygonPoints(const QJsonValue &value, QPolygonF *points);
// The input's "part", compared exactly: 1 architecture ("arhitektura"),
// 2 timber ("darvo"), 3 steel ("metal"); anything else is 0, the structural
// part.
int quantityPart(const QJsonObject &input, const ToolContext &context);
// "<order>/kol", the document the structural tools write.
QString kolDocumentKey(const ToolContext &context);

} // namespace kol
