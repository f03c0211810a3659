#pragma once
// The click inside a drawing: the closed contour that the page's lines draw
// around a point. Works on a byte grid over a search window around the point
// (at most about 3000 cells a side): the lines are drawn thickened, the free
// area is flood-filled with an explicit stack, pushed back onto the lines,
// traced, simplified and snapped onto the drawn lines.
#include "formats/pdfdocument.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace kol {

struct RegionOptions
{
    double gapClose = 3;      // pt each line grows on each side: closes gaps up to about twice this
    bool skipDashed = true;   // dashed lines are no boundaries
    double minWidth = 0;      // pt: thinner lines are no boundaries (0: every width counts)
    double maxExtent = 1200;  // pt: half the side of the square search window
    bool snapSides = true;    // snap the contour's sides onto drawn lines at the end
    bool keepDarkFills = true; // dark-filled paths bound even when thinner than minWidth
    QList<QPolygonF> barriers; // extra boundary polylines in pt
};

struct RegionResult
{
    bool ok = false;
    QString error;            // the Bulgarian reason when ok is false
    QPolygonF polygon;        // clockwise on the page, not repeating its first point, 2 decimals
    double area = 0;          // pt²
    int snappedSides = 0;
};

// The search window of a click and its grid: `scale` cells per pt, at most 4
// and at most 3000 cells on the window's longer side, never under 8 × 8 cells.
struct RegionGrid
{
    QRectF window;
    double scale = 0;
    int cols = 0;
    int rows = 0;
};
RegionGrid regionGrid(const QSizeF &pageSize, const QPointF &point, double maxExtent);

RegionResult detectRegion(const QList<Segment> &segments, const QSizeF &pageSize,
                          const QPointF &point, const RegionOptions &options);

// Douglas–Peucker simplification of an open polyline with the tolerance 1.2
// in the units of its points.
QPolygonF simplifyPolyline(const QPolygonF &polyline);

} // namespace kol
