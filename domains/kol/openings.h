#pragma once
// Doors and windows in the walls of a plan, found from the page's vector
// lines. A wall is a pair of parallel face lines or a dark-filled path; where
// an opening interrupts it, it ends in a short line across its thickness (a
// jamb). Two jambs facing each other across a plausible width make an
// opening; so does one jamb facing a longer line when a door swing is drawn
// at one of the corners. Pure function: any thread may call it.
#include "formats/pdfdocument.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>

namespace kol {

struct Opening
{
    QLineF face1;        // across the opening along one wall face
    QLineF face2;        // along the other wall face
    QLineF axis;         // from the middle of one jamb to the middle of the other
    double width = 0;    // clear width, pt (the length of axis)
    double depth = 0;    // wall thickness, pt (mean jamb length)
    QPointF center;      // middle of axis
};

// The openings whose centres lie in `region`, with walls of lines at least
// `minWidth` pt wide; `mpp` is the sheet's metres per point (0 or less:
// uncalibrated, fixed point limits). Sorted row by row from the top, left to
// right within a row.
QList<Opening> findOpenings(const QList<Segment> &segments, const QRectF &region, double minWidth,
                            double mpp);

} // namespace kol
