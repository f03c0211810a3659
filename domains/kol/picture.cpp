/*
 * Frames pictures of page regions with rulers and draws shapes over them, turning page points into
 * pixels by the region's origin and the ratio of the two sizes. annotate draws rulers first and
 * the shapes last; annotateTurned rotates the picture and then describes each ruler by an Axis,
 * which says what coordinate it shows and whether its values run backwards. annotatedPoint
 * computes the same positions without drawing, so its cases must stay in step with the axes chosen
 * in annotateTurned. A region without a positive size gives a blank canvas, an untouched picture
 * or the point (0, 0).
 */
#include "domains/kol/picture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace kol {

namespace {

// drawRulers places its labels by fixed numbers that assume this value: h + 52 is 8 px below the
// picture's lower edge at h + 44. Change them together.
constexpr int Margin = 44;
const QColor RulerColor(20, 20, 160);
const QColor GridColor(0, 120, 255, 70);
const QColor CaptionColor(160, 20, 20);
// Ruler values stop here even when a step no longer moves them (a huge origin).
constexpr int MaxTicks = 10000;

QPen flatPen(const QColor &color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Guards the later divisions by width and height. A NaN size fails the comparison too and counts
// as invalid.
bool validRegion(const QRectF &region)
{
    return region.width() > 0 && region.height() > 0;
}

int normalisedRotation(int rotation)
{
    // In C++ the remainder keeps the sign, so -90 gives -90, then 270 after adding 360. The outer
    // remainder brings sums of 360 and more back into 0 to 359.
    return ((rotation % 360) + 360) % 360;
}

// The model coordinates one ruler shows: origin, extent and whether its
// values grow against the picture's axis.
struct Axis
{
    double origin = 0;
    double extent = 1;
    bool reversed = false;
    double position(double value, int pixels) const
    {
        // With origin 100, extent 200 and 400 pixels, the value 150 has f = 0.25 and lands at 144,
        // or at 344 on a reversed axis.
        const double f = (value - origin) / extent;
        return Margin + (reversed ? 1 - f : f) * pixels;
    }
};

QFont rulerFont(const QPainter &painter)
{
    QFont font = painter.font();
    font.setPixelSize(11);
    return font;
}

// Rulers, ticks and the grid around a framed picture of w × h pixels.
void drawRulers(QPainter &p, int w, int h, double step, const Axis &across, const Axis &down,
                bool grid)
{
    p.setFont(rulerFont(p));
    for (const RulerTick &t : rulerTicks(across.origin, across.extent, step)) {
        const double x = across.position(t.value, w);
        if (grid) {
            p.setPen(flatPen(GridColor, 1));
            p.drawLine(QPointF(x, Margin), QPointF(x, h + Margin));
        }
        p.setPen(flatPen(RulerColor, 1));
        p.drawLine(QPointF(x, Margin - 6), QPointF(x, Margin));
        p.drawLine(QPointF(x, h + Margin), QPointF(x, h + Margin + 6));
        p.drawText(QRectF(x - 40, 22, 80, 14), Qt::AlignCenter, t.label);
        p.drawText(QRectF(x - 40, h + 52, 80, 14), Qt::AlignCenter, t.label);
    }
    for (const RulerTick &t : rulerTicks(down.origin, down.extent, step)) {
        const double y = down.position(t.value, h);
        if (grid) {
            p.setPen(flatPen(GridColor, 1));
            p.drawLine(QPointF(Margin, y), QPointF(w + Margin, y));
        }
        p.setPen(flatPen(RulerColor, 1));
        p.drawLine(QPointF(Margin - 6, y), QPointF(Margin, y));
        p.drawLine(QPointF(w + Margin, y), QPointF(w + Margin + 6, y));
        p.drawText(QRectF(0, y - 7, 36, 14), Qt::AlignRight | Qt::AlignVCenter, t.label);
        p.drawText(QRectF(w + 52, y - 7, 44, 14), Qt::AlignLeft | Qt::AlignVCenter, t.label);
    }
}

// The picture at the margins, its frame, and the white canvas around it.
QImage framedCanvas(const QImage &picture)
{
    QImage out(picture.width() + 2 * Margin, picture.height() + 2 * Margin, QImage::Format_RGB32);
    out.fill(Qt::white);
    return out;
}

void drawPictureAndFrame(QPainter &p, const QImage &picture)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(Margin, Margin, picture);
    p.setPen(flatPen(RulerColor, 1));
    p.drawRect(QRectF(Margin, Margin, picture.width(), picture.height()));
}

// The two captions of a turned picture: which model axis each ruler shows
// and the direction in which its values grow.
void drawCaptions(QPainter &p, int rotation)
{
    QString first, second;
    // The first caption belongs to the ruler across, the second to the one down. The last branch
    // stands for 270, the one other angle annotateTurned lets through to here.
    if (rotation == 90) {
        first = QStringLiteral("y ←");
        second = QStringLiteral("x ↓");
    } else if (rotation == 180) {
        first = QStringLiteral("x ←");
        second = QStringLiteral("y ↑");
    } else {
        first = QStringLiteral("y →");
        second = QStringLiteral("x ↑");
    }
    QFont font = rulerFont(p);
    font.setBold(true);
    p.setFont(font);
    p.setPen(flatPen(CaptionColor, 1));
    p.drawText(QRectF(2, 2, 40, 14), Qt::AlignLeft | Qt::AlignVCenter, first);
    p.drawText(QRectF(2, 16, 40, 14), Qt::AlignLeft | Qt::AlignVCenter, second);
}

QPolygonF mapped(const QPolygonF &ring, const QRectF &region, double sx, double sy)
{
    QPolygonF out;
    out.reserve(ring.size());
    for (const QPointF &p : ring)
        out.append(QPointF((p.x() - region.x()) * sx, (p.y() - region.y()) * sy));
    return out;
}

void drawLabel(QPainter &p, const QPainterPath &shape, const OverlayShape &s, const QFont &font,
               double fontPx)
{
    const QRectF box = shape.boundingRect();
    // Text is placed by its baseline, so it starts a third of the font size below the centre to
    // look vertically centred. The white outline goes down before the fill; in the other order it
    // would eat into the letters.
    const double x = box.center().x() - QFontMetricsF(font).horizontalAdvance(s.label) / 2;
    QPainterPath text;
    text.addText(QPointF(x, box.center().y() + fontPx / 3), font, s.label);
    p.strokePath(text, flatPen(Qt::white, 3));
    p.fillPath(text, s.color.darker(140));
}

} // namespace

double niceStep(double span)
{
    if (!std::isfinite(span) || span <= 0)
        return 10;
    // p is the power of ten at or below the span, so r runs from 1 to just under 10. A span of 73
    // has r = 7.3 and gives 50; a span of 80 has r = 8 and gives 100.
    const double p = std::pow(10.0, std::floor(std::log10(span)));
    const double r = span / p;
    if (r < 1.5)
        return p;
    if (r < 3.5)
        return p * 2;
    if (r < 7.5)
        return p * 5;
    return p * 10;
}

double rulerStep(const QRectF &region)
{
    return niceStep(std::max(region.width(), region.height()) / 10);
}

QList<RulerTick> rulerTicks(double origin, double extent, double step)
{
    QList<RulerTick> ticks;
    // Written as a negation so that a NaN step is refused as well, which step <= 0 would let
    // through.
    if (!(step > 0) || !std::isfinite(origin) || !std::isfinite(extent))
        return ticks;
    // Starts at the first multiple of the step that is not before the origin: origin 130 and step
    // 50 begin at 150. The small tolerance keeps a last tick that repeated addition has pushed
    // just past the end.
    for (double v = step * std::ceil(origin / step);
         v <= origin + extent + 0.000001 && ticks.size() < MaxTicks; v += step) {
        // Adding 0.0 below turns a negative zero into plain zero: origin -5 with step 10 starts at
        // -0, which would otherwise be labelled "-0".
        const double whole = std::round(v);
        const QString label = std::fabs(v - whole) >= 0.000001 ? QString::number(v, 'f', 1)
                                                               : QString::number(whole + 0.0, 'f', 0);
        ticks.append({v, label});
        if (v + step <= v)
            break;
    }
    return ticks;
}

void drawOverlay(QImage &picture, const QRectF &region, const QList<OverlayShape> &shapes,
                 double fontPx)
{
    if (!validRegion(region) || picture.isNull())
        return;
    const double sx = picture.width() / region.width();
    const double sy = picture.height() / region.height();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(std::max(1, int(std::lround(fontPx))));
    font.setBold(true);
    const double lineWidth = std::max(fontPx / 5, 1.5);
    for (const OverlayShape &s : shapes) {
        if (s.outline.isEmpty())
            continue;
        QPainterPath path;
        // With this rule a ring inside the outline is left unfilled whichever way its points run,
        // so holes need no particular direction.
        path.setFillRule(Qt::OddEvenFill);
        const auto addRing = [&](const QPolygonF &ring) {
            path.addPolygon(mapped(ring, region, sx, sy));
            if (s.filled)
                path.closeSubpath();
        };
        addRing(s.outline);
        for (const QPolygonF &hole : s.holes)
            addRing(hole);
        QColor fill = s.color, stroke = s.color;
        fill.setAlpha(55);
        stroke.setAlpha(220);
        if (s.filled)
            p.fillPath(path, fill);
        p.strokePath(path, flatPen(stroke, lineWidth));
        if (!s.label.isEmpty())
            drawLabel(p, path, s, font, fontPx);
    }
}

QImage annotate(const QImage &picture, const QRectF &region, const QList<OverlayShape> &shapes,
                bool grid)
{
    QImage out = framedCanvas(picture);
    if (!validRegion(region) || picture.isNull())
        return out;
    const int w = picture.width(), h = picture.height();
    {
        // The block ends this painter before a second one is opened on the same image further
        // down; an image takes one active painter at a time.
        QPainter p(&out);
        drawPictureAndFrame(p, picture);
        drawRulers(p, w, h, rulerStep(region), Axis{region.x(), region.width(), false},
                   Axis{region.y(), region.height(), false}, grid);
    }
    // Shapes are drawn on a copy of the inner part, so whatever reaches beyond the region is cut
    // off at its edge instead of running over the rulers.
    QImage inner = out.copy(Margin, Margin, w, h);
    drawOverlay(inner, region, shapes, 12);
    QPainter(&out).drawImage(Margin, Margin, inner);
    return out;
}

QImage annotateTurned(const QImage &picture, const QRectF &region, int rotation, bool grid)
{
    const int rot = normalisedRotation(rotation);
    if (rot != 90 && rot != 180 && rot != 270)
        return annotate(picture, region, {}, grid);
    const QImage turned = picture.transformed(QTransform().rotate(rot), Qt::FastTransformation);
    QImage out = framedCanvas(turned);
    if (!validRegion(region) || turned.isNull())
        return out;
    const Axis x{region.x(), region.width(), rot == 180};
    const Axis y{region.y(), region.height(), rot == 180};
    // Across: x for 180, else y (growing leftwards at 90); down: y for 180, else x.
    const Axis across = rot == 180 ? x : Axis{y.origin, y.extent, rot == 90};
    // Turned by 90, the page's left edge becomes the top and x grows downwards; by 270 it becomes
    // the bottom, so x is reversed.
    const Axis down = rot == 180 ? y : Axis{x.origin, x.extent, rot == 270};
    QPainter p(&out);
    drawPictureAndFrame(p, turned);
    drawRulers(p, turned.width(), turned.height(), rulerStep(region), across, down, grid);
    drawCaptions(p, rot);
    return out;
}

QPointF annotatedPoint(const QSize &pictureSize, const QRectF &region, int rotation,
                       const QPointF &point)
{
    const double w = pictureSize.width(), h = pictureSize.height();
    // The point (0, 0) stands for no answer; it lies in the margin, where no point inside the
    // region can land. Points outside the region are not clamped.
    if (!validRegion(region) || w < 1 || h < 1)
        return QPointF(0, 0);
    const double u = (point.x() - region.x()) / region.width();
    const double v = (point.y() - region.y()) / region.height();
    switch (normalisedRotation(rotation)) {
    // Width and height swap under a quarter turn. In a 400 × 200 picture, u = 0.25 and v = 0.5
    // give (44 + 0.5 · 200, 44 + 0.25 · 400) = (144, 144).
    case 90:
        return QPointF(Margin + (1 - v) * h, Margin + u * w);
    case 180:
        return QPointF(Margin + (1 - u) * w, Margin + (1 - v) * h);
    case 270:
        return QPointF(Margin + v * h, Margin + (1 - u) * w);
    default:
        return QPointF(Margin + u * w, Margin + v * h);
    }
}

} // namespace kol
