#pragma once
// What detect_region and find_openings share beyond the drawing pages: the
// recorded openings that bound rooms, the run of detect_region over a
// resolved page with the order's books, and the JSON form of a line.
#include "agent/tools/tool.h"
#include "domains/kol/drawingpages.h"

#include <QJsonArray>
#include <QLineF>
#include <QList>
#include <QPolygonF>

namespace kol {

// The points of every opening item of the architecture book that lies on
// this page (its sheet's file and page), one barrier polyline each.
QList<QPolygonF> recordedOpenings(const ArhBook &arh, const DrawingPage &page);
// detect_region on a resolved page, with the books loaded for the order.
ToolResult detectRegionOnPage(const QJsonObject &input, const ToolContext &context,
                              const OrderBooks &books, const DrawingPage &page);
// [[x1, y1], [x2, y2]], every coordinate to the nearest hundredth.
QJsonArray lineJson(const QLineF &line);

} // namespace kol
