#pragma once
// Where everything goes on one montage sheet: the header band, the grid of
// clip cells, and for every clip its scale, the rectangle it lands on and the
// transform from the drawing page to the sheet. Given a painter (in sheet
// points) the same pass also paints the sheet. All geometry is in points,
// origin at the sheet's top-left corner, y downward.
#include "domains/sgl/model.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QTransform>

class QPainter;

namespace sgl {

struct PlacedClip
{
    QRectF cell; // caption band, picture and legend
    QRectF target; // where the clip's region lands, 27 below the cell's top
    QTransform toSheet; // page point → sheet point
    double scale = 1; // sheet points per page point
    QList<int> numbered; // indices of the marks that carry a number

    bool operator==(const PlacedClip &other) const = default;
};

// Pictures drawn in place of clips, keyed by (sheet index, clip index) from 0.
using ClipPictures = QMap<QPair<int, int>, QImage>;

// Lays sheet `sheetIndex` (from 0) of the montage out and, when `painter` is
// given, paints it. The result depends only on the montage and the index:
// the painter, the notice (the red line at the top; empty for none) and the
// pictures change nothing of it.
[[nodiscard]] QList<PlacedClip> layoutSheet(QPainter *painter, const Montage &montage,
    int sheetIndex, const QString &notice = QString(),
    const ClipPictures &pictures = ClipPictures());

// The one family of every sheet text (Onest, else the application's font) at
// a pixel size equal to the size in sheet points.
[[nodiscard]] QFont sheetFont(int size, bool bold);

} // namespace sgl
