#pragma once
// Hatch patterns drawn inside closed outlines on the sheet. Patterns are
// generated on a grid anchored at multiples of their spacing in sheet
// coordinates, so neighbouring outlines with the same pattern continue each
// other and the density on paper does not follow the view's scale.
#include "domains/det/sheetkit.h"

#include <QPainterPath>
#include <QString>

namespace det {

struct Bounds
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The outline's extent over its points and sampled curves (control points
// left out).
Bounds hatchBounds(const QPainterPath &outline);
// The scale the pattern is drawn at: at least 1 where not positive, and
// coarser where the outline would get more than about 12000 cells.
double hatchScale(const QString &name, const Bounds &bounds, double scale);
void buildPattern(const QString &name, const Bounds &bounds, double scale, QPainterPath &lines,
                  QPainterPath &marks);
void paintHatch(PaintContext &ctx, const QPainterPath &outline, const QString &name,
                const QString &color, double scale);

} // namespace det
