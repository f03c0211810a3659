/*
 * Turns a bar shape into a polyline with dimension labels fitted into a target rectangle, and
 * tells whether each position of a rebar note has a shape fit to draw. The outline is first built
 * in model units, from the kind's segments or as a sampled wave for the S-spacer. Its bounding box
 * then gives one scale for both axes and the offsets that centre it. Labels come last, in target
 * pixels, because their distances depend on the text size and not on the scale.
 */
#include "domains/kol/sketch.h"

#include "domains/kol/rebar.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace kol {

namespace {

constexpr double kTiny = 0.000001;
constexpr double kSideMargin = 2.6; // × the text size
constexpr double kTopMargin = 1.9;

// The model outline from (0, 0): each segment at least 15 % of the longest.
QList<QPointF> modelOutline(const RebarShape &shape, const QList<ShapeSegment> &segments)
{
    // Starting at 1 keeps the minimum side above zero even when every parameter is 0. With a=30,
    // b=139, c=30 the minimum is 20.85, so both 30s keep their length, while a side of 10 would be
    // drawn as 20.85.
    double longest = 1;
    for (const ShapeSegment &s : segments)
        longest = std::max(longest, shape.param(s.param));
    const double shortest = 0.15 * longest;
    QList<QPointF> points{QPointF(0, 0)};
    for (const ShapeSegment &s : segments) {
        const double l = std::max(shape.param(s.param), shortest);
        points << points.constLast() + QPointF(s.dx * l, s.dy * l);
    }
    return points;
}

// Three full periods over 6 × b, crest to trough a.
QList<QPointF> spacerWave(const RebarShape &shape)
{
    const double a = std::max(shape.a, 1.0);
    const double b = std::max(shape.b, 1.0);
    QList<QPointF> points;
    // Twelve steps make half a period and advance x by b, so 72 steps give three periods.
    for (int i = 0; i <= 72; ++i)
        points << QPointF(b * i / 12, -(a / 2) * std::sin(M_PI * i / 12));
    return points;
}

void spacerLabels(const RebarShape &shape, const QList<QPointF> &line, double f,
                  QList<SketchLabel> &labels)
{
    double minX = line.first().x(), minY = line.first().y(), maxY = minY;
    for (const QPointF &p : line) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const QString height = rebarNumber(shape.a, 1);
    // A character is taken as 0.58 of the text size wide; 0.29 per character is half the text,
    // since pos is the label's centre.
    labels << SketchLabel{QPointF(minX - 0.5 * f - 0.29 * height.size() * f, (minY + maxY) / 2),
                          height};
    // Points 0 and 12 lie one b apart, so the label sits under the stretch it measures.
    labels << SketchLabel{QPointF((line.at(0).x() + line.at(12).x()) / 2, maxY + 0.9 * f),
                          rebarNumber(shape.b, 1)};
}

void segmentLabels(const RebarShape &shape, const QList<ShapeSegment> &segments,
                   const QList<QPointF> &line, const QPointF &centre, double f,
                   QList<SketchLabel> &labels)
{
    // A parameter shared by several segments is labelled once, at the first of them.
    QSet<int> labelled;
    for (int i = 0; i < segments.size(); ++i) {
        const ShapeSegment &s = segments.at(i);
        if (labelled.contains(s.param))
            continue;
        labelled.insert(s.param);
        const QString text = rebarNumber(shape.param(s.param), 1);
        const double n = text.size();
        const QPointF from = line.at(i), to = line.at(i + 1);
        if (shape.kind == ShapeKind::Stirrup && s.param == 2) {
            labels << SketchLabel{QPointF(to.x() - (0.5 * f + 0.29 * n * f), to.y()), text};
            continue;
        }
        const QPointF mid = (from + to) / 2;
        // Half a text size of gap plus half the larger of the text's width and height, which
        // clears the line in either direction. At size 10, "139" gives 5 + 8.7 = 13.7.
        const double d = 0.5 * f + 0.5 * std::max(0.58 * n * f, 1.2 * f);
        QPointF dir(0, -1);
        if (segments.size() > 1) {
            dir = QPointF(-s.dy, s.dx);
            // A negative product means the normal points towards the centre of the outline, so it
            // is turned outwards. A lone segment has no outer side and keeps the upward direction.
            if (s.dx * (mid.y() - centre.y()) - s.dy * (mid.x() - centre.x()) < 0)
                dir = -dir;
        }
        labels << SketchLabel{mid + d * dir, text};
    }
}

} // namespace

RebarSketch rebarSketch(const RebarShape &shape, const QSizeF &target, double textSize)
{
    const double w = target.width(), h = target.height(), f = textSize;
    // The negated comparisons also turn away NaN sizes.
    if (!(w >= 20) || !(h >= 20))
        return {};
    const QList<ShapeSegment> segments = shapeSegments(shape.kind);
    const bool spacer = shape.kind == ShapeKind::SSpacer;
    const QList<QPointF> model = spacer ? spacerWave(shape) : modelOutline(shape, segments);

    double minX = model.first().x(), maxX = minX, minY = model.first().y(), maxY = minY;
    for (const QPointF &p : model) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const double spanX = std::max(maxX - minX, kTiny);
    const double spanY = maxY - minY;
    const double byWidth = (w - 2 * kSideMargin * f) / spanX;
    // A flat outline, such as a straight bar, has no height to divide by and is scaled by width
    // alone.
    const double s = spanY < kTiny ? byWidth : std::min((h - 2 * kTopMargin * f) / spanY, byWidth);
    // Margins wider than the target make the scale negative: width 20 at text size 10 leaves 20 -
    // 52 = -32.
    if (!(s > 0) || !std::isfinite(s))
        return {};
    const double ox = (w - s * (maxX - minX)) / 2 - minX * s;
    const double oy = (h - s * (maxY - minY)) / 2 - minY * s;

    RebarSketch out;
    QPointF sum;
    for (const QPointF &p : model) {
        out.line << QPointF(p.x() * s + ox, p.y() * s + oy);
        sum += out.line.constLast();
    }
    const QPointF centre = sum / double(out.line.size());
    if (spacer)
        spacerLabels(shape, out.line, f, out.labels);
    else
        segmentLabels(shape, segments, out.line, centre, f, out.labels);
    return out;
}

// Needs at least one valid shape for every item index; shapes whose position lies beyond the items
// are ignored, and a note without items has no sketch.
bool Rebar::hasSketch() const
{
    const qsizetype positions = items().size();
    if (positions == 0)
        return false;
    for (qsizetype i = 0; i < positions; ++i) {
        const bool shaped = std::any_of(shapes.cbegin(), shapes.cend(), [i](const RebarShape &s) {
            return s.position == i && s.isValid();
        });
        if (!shaped)
            return false;
    }
    return true;
}

} // namespace kol
