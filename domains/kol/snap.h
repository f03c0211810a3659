#pragma once
// Finishing a contour found on a raster: dropping vertices that carry no
// shape, and laying each side onto the drawn line that runs along it.
#include "formats/pdfdocument.h"

#include <QList>
#include <QPolygonF>

namespace kol {

// Drops near-duplicate vertices, spikes and points on straight runs until
// none is left; the result may hold fewer than 3 points.
QPolygonF removeDegenerateVertices(const QPolygonF &polygon);

// Moves each side onto the nearest drawn line within `tolerance` (pt, from the
// side's midpoint) that runs parallel within 3° and covers enough of it. When
// the result is not simple or changes the area by more than 15 %, the cleaned
// input comes back and *snapped is 0; otherwise *snapped is the number of
// sides that took a drawn line. `snapped` may be null.
QPolygonF snapPolygonToSegments(const QPolygonF &polygon, const QList<Segment> &segments,
                                double tolerance, int *snapped);

} // namespace kol
