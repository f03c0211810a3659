#pragma once
// Pictures of page regions for the model: rulers in page points on all four
// sides (44 px margins), an optional light grid and outlined shapes, also for
// pictures turned by 90, 180 or 270 degrees. Pure functions of their inputs.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>

namespace kol {

// One shape drawn over a region picture, in page points.
struct OverlayShape
{
    QString label;            // written at the shape's centre; may be empty
    QPolygonF outline;        // an empty outline is not drawn
    QList<QPolygonF> holes;
    QColor color;
    bool filled = false;      // closed and filled, or drawn as open lines
};

// The region's picture framed with rulers, with the grid and the shapes.
QImage annotate(const QImage &picture, const QRectF &region, const QList<OverlayShape> &shapes,
                bool grid);
// The picture turned clockwise by `rotation` degrees, framed with rulers that
// still show page coordinates; other angles than 90, 180, 270 frame it unturned.
QImage annotateTurned(const QImage &picture, const QRectF &region, int rotation, bool grid);
// Draws the shapes onto a picture that shows exactly the region.
void drawOverlay(QImage &picture, const QRectF &region, const QList<OverlayShape> &shapes,
                 double fontPx);
// 1, 2 or 5 times a power of ten near the span; 10 for a span that is not a
// positive finite number.
double niceStep(double span);
// Pixel position of a page point on the framed picture; `pictureSize` is the
// size before turning.
QPointF annotatedPoint(const QSize &pictureSize, const QRectF &region, int rotation,
                       const QPointF &point);

// One ruler value and its label (a decimal point, one decimal when not whole).
struct RulerTick
{
    double value = 0;
    QString label;
};
// The ruler step of a region: niceStep of a tenth of its longer side.
double rulerStep(const QRectF &region);
// The ruler values over origin … origin + extent.
QList<RulerTick> rulerTicks(double origin, double extent, double step);

} // namespace kol
