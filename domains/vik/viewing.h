#pragma once
// Which pieces of a sheet have not been looked at yet.
#include "domains/vik/book.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace vik {

// The largest side, in pt, of one piece that may be viewed and recorded.
double maxRegionSide();
// The largest sheet side taken into account, the largest PDF page (200 in).
double maxSheetSide();
// The tiles of the sheet (at most 850 pt a side) that the record's regions
// leave unviewed, row by row from the top. The sheet's size is clamped to
// maxSheetSide(), so a size read from a document cannot ask for billions of
// tiles.
QList<QRectF> unseen(const Seen &seen);
// "x y width height", one decimal each.
QString regionText(const QRectF &rect);

} // namespace vik
