#pragma once
// A small dimensioned sketch of one bar shape, fitted into a table cell: the
// outline as a polyline in the cell's pixels and the dimension labels with
// their centres. Schematic, not to scale: short sides are drawn at least
// 15 % of the longest one, while the labels show the true values. The caller
// strokes the line and paints each label centred on its point with a font of
// the given pixel size.
#include "domains/kol/shapes.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace kol {

struct SketchLabel
{
    QPointF pos; // centre of the text
    QString text;
};

struct RebarSketch
{
    QList<QPointF> line;
    QList<SketchLabel> labels;
};

// Empty when the target is too small for the shape and its margins.
RebarSketch rebarSketch(const RebarShape &shape, const QSizeF &target, double textSize);

} // namespace kol
