/*
 * Turns one shape into strokes, fills and text on the sheet. paintShape is the entry: it rejects
 * shapes with too few points and hands each kind to its painter, while an Insert re-enters it for
 * each shape of its block with a combined mapping. Outline kinds build their path in model units
 * and then map it; the other painters map the defining points first and add gaps and ticks in
 * sheet millimetres. The painters index s.points unchecked, so they must be reached through
 * paintShape.
 */
#include "domains/det/shapes.h"

#include "domains/det/hatch.h"

#include <QPainter>

#include <cmath>

namespace det {

namespace {

double length(QPointF v) { return std::hypot(v.x(), v.y()); }

// Unit normal to the left of travel, as seen with y pointing down: from (0, 0) to (10, 0) it is
// (0, -1), which is up. offsetPolyline takes its sign from this. Coinciding points give a zero
// vector instead of a division by zero.
QPointF normalOf(QPointF a, QPointF b)
{
    const double l = length(b - a);
    if (l < 1e-9)
        return {};
    return QPointF(b.y() - a.y(), a.x() - b.x()) / l;
}

// Angle in degrees of text along u, turned so that it is never upside down,
// and the unit normal pointing to the top of the text as read.
void readingDirection(QPointF u, double *angle, QPointF *up)
{
    double a = -std::atan2(u.y(), u.x()) * 180.0 / M_PI;
    // The limits sit slightly off 90 so that rounding cannot flip vertical text: straight down
    // gives -90 and becomes 90, straight up gives 90 and stays, so both read from bottom to top.
    if (a <= -89.999)
        a += 180;
    else if (a > 90.001)
        a -= 180;
    *angle = a;
    const double r = a * M_PI / 180.0;
    // The text's own y axis points down (0, 1) rotated by -a; up is its opposite.
    *up = QPointF(-std::sin(r), -std::cos(r));
}

// Centres text on a–b and lifts it by offset towards the reader's top. The points must already be
// mapped; swapping them changes nothing, since readingDirection folds both directions into one
// angle.
void alongText(PaintContext &ctx, const QString &text, QPointF a, QPointF b, double offset,
               const Shape &shape)
{
    const QPointF v = b - a;
    const double l = length(v);
    if (l < 1e-6 || text.isEmpty())
        return;
    double angle = 0;
    QPointF up;
    readingDirection(v / l, &angle, &up);
    const double f = 1.4 * shape.size;
    const double w = textWidth(text, shape.bold, f);
    const double r = angle * M_PI / 180.0;
    const QPointF dir(std::cos(r), -std::sin(r));
    const QPointF mid = (a + b) / 2;
    const QPointF origin = mid - dir * (w / 2) + up * offset;
    drawSheetText(ctx, text, origin, shape.bold, shape.stroke, f, angle);
}

QPainterPath polyPath(const QPolygonF &points, bool closed)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath outlineOf(const Shape &s, bool *fillable)
{
    *fillable = false;
    const QList<QPointF> &p = s.points;
    switch (s.kind) {
    case Shape::Line:
        return polyPath(QPolygonF({p[0], p[1]}), false);
    case Shape::Polyline: {
        // A two-point polyline marked closed stays open; paintOutlineKind repeats this test before
        // drawing arrowheads.
        const bool closed = s.closed && p.size() > 2;
        *fillable = closed;
        return polyPath(QPolygonF(p), closed);
    }
    case Shape::Rectangle: {
        *fillable = true;
        const QRectF r = QRectF(p[0], p[1]).normalized();
        return rectPath(r.left(), r.top(), r.right(), r.bottom());
    }
    case Shape::Ellipse: {
        *fillable = true;
        const QRectF r = QRectF(p[0], p[1]).normalized();
        QPainterPath path;
        ellipsePath(path, r.center(), r.width() / 2, r.height() / 2);
        return path;
    }
    case Shape::Arc:
        return arcPath(p[0], p[1], p[2]);
    case Shape::Band: {
        *fillable = true;
        const double t = s.thickness;
        QPolygonF first, second;
        // Positive offsets lie left of travel. Center spreads the thickness evenly, so 200 gives
        // -100 and 100; Right uses 0 and -t; any other value counts as left, with 0 and t.
        if (s.side == QLatin1String("Center")) {
            first = offsetPolyline(p, -t / 2);
            second = offsetPolyline(p, t / 2);
        } else if (s.side == QLatin1String("Right")) {
            first = QPolygonF(p);
            second = offsetPolyline(p, -t);
        } else {
            first = QPolygonF(p);
            second = offsetPolyline(p, t);
        }
        // The second edge is appended backwards so that the ring runs around the band instead of
        // crossing over between its ends.
        QPolygonF ring = first;
        for (int i = second.size() - 1; i >= 0; --i)
            ring.append(second.at(i));
        if (ring.size() < 2)
            return {};
        return polyPath(ring, true);
    }
    default:
        return {};
    }
}

void paintOutlineKind(PaintContext &ctx, const Shape &s, const QTransform &m)
{
    bool fillable = false;
    const QPainterPath model = outlineOf(s, &fillable);
    if (model.isEmpty())
        return;
    const QPainterPath path = m.map(model);
    QString fill = s.fill, pattern = s.pattern, patternColor = s.stroke, stroke = s.stroke;
    double scale = 1, weight = s.weight;
    // A known material overrides the shape's look, but an empty fill, or a pattern that is empty
    // or None, leaves the shape's own value. Only a Band also takes its line colour and weight
    // from the material; a Rectangle keeps its own outline.
    if (const Material *mat = ctx.document.material(s.material)) {
        if (!mat->fill.isEmpty())
            fill = mat->fill;
        if (!mat->pattern.isEmpty() && mat->pattern != QLatin1String("None"))
            pattern = mat->pattern;
        patternColor = mat->patternColor.isEmpty() ? mat->stroke : mat->patternColor;
        scale = mat->patternScale;
        if (s.kind == Shape::Band) {
            stroke = mat->stroke;
            weight = mat->weight;
        }
    }
    // Fill, hatch and outline go down in this order, so the hatch shows on the fill and the line
    // stays on top of both.
    if (fillable) {
        if (!fill.isEmpty())
            strokeAndFill(ctx, path, QString(), kSolid, fill, 0);
        paintHatch(ctx, path, pattern, patternColor, scale);
    }
    strokeAndFill(ctx, path, stroke, s.dash, QString(), weight);
    const bool open = s.kind == Shape::Line || (s.kind == Shape::Polyline && !(s.closed && s.points.size() > 2));
    if (open) {
        const int n = int(s.points.size());
        if (s.startArrow)
            arrowHead(ctx, m.map(s.points[0]), m.map(s.points[1]), stroke, weight);
        if (s.endArrow)
            arrowHead(ctx, m.map(s.points[n - 1]), m.map(s.points[n - 2]), stroke, weight);
    }
}

// Only the anchor goes through m. Angle and size are the shape's own, so text in a rotated or
// enlarged Insert moves with the block but keeps its direction and height.
void paintText(PaintContext &ctx, const Shape &s, const QTransform &m)
{
    if (s.text.isEmpty())
        return;
    const double f = 1.4 * s.size;
    const QPointF p0 = m.map(s.points[0]);
    const double th = s.angle * M_PI / 180.0;
    const QList<QString> lines = s.text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const double w = textWidth(lines[i], s.bold, f);
        const double a = s.align == QLatin1String("Center") ? -w / 2
                       : s.align == QLatin1String("Right")  ? -w
                                                            : 0;
        const double v = 1.2 * f * i;
        // a runs along the text, v from line to line, both turned by the angle. At 90 degrees with
        // size 2.5, f is 3.5 and each further line sits 4.2 to the right.
        const QPointF origin = p0 + QPointF(a * std::cos(th) + v * std::sin(th), -a * std::sin(th) + v * std::cos(th));
        drawSheetText(ctx, lines[i], origin, s.bold, s.stroke, f, s.angle);
    }
}

// The marker includes its trailing space, so line.mid(marker.size()) is the bare text. "12. Wall"
// gives "12. "; "3.5 mm" gives nothing, as no space follows the dot.
QString markerOf(const QString &line)
{
    int i = 0;
    while (i < line.size() && line.at(i).isDigit())
        ++i;
    if (i > 0 && i + 1 < line.size() && (line.at(i) == QLatin1Char('.') || line.at(i) == QLatin1Char(')'))
        && line.at(i + 1) == QLatin1Char(' '))
        return line.left(i + 2);
    for (const QString &b : {QStringLiteral("• "), QStringLiteral("- "), QStringLiteral("– ")}) {
        if (line.startsWith(b))
            return b;
    }
    return {};
}

// The anchor is the top of the block, hence 0.8 f before the first line. y advances once per
// wrapped line and carries over, so a long paragraph pushes the next ones down.
void paintTextBlock(PaintContext &ctx, const Shape &s, const QTransform &m)
{
    const double f = 1.4 * s.size;
    const QPointF p0 = m.map(s.points[0]);
    double y = p0.y() + 0.8 * f;
    for (const QString &line : s.text.split(QLatin1Char('\n'))) {
        const QString marker = markerOf(line);
        if (!marker.isEmpty()) {
            drawSheetText(ctx, marker, QPointF(p0.x(), y), s.bold, s.stroke, f, 0);
            // At least the width of "00. ", so items 9 and 10 start their text at the same place.
            // The indent is taken out of the wrapping width below.
            const double indent = std::max(textWidth(marker, s.bold, f), textWidth(QStringLiteral("00. "), s.bold, f));
            const QString rest = line.mid(marker.size());
            const QList<QString> wrapped = wrapText(rest, s.bold, f, s.width > 0 ? s.width - indent : 0);
            for (const QString &w : wrapped) {
                drawSheetText(ctx, w, QPointF(p0.x() + indent, y), s.bold, s.stroke, f, 0);
                y += 1.25 * f;
            }
        } else {
            for (const QString &w : wrapText(line, s.bold, f, s.width)) {
                drawSheetText(ctx, w, QPointF(p0.x(), y), s.bold, s.stroke, f, 0);
                y += 1.25 * f;
            }
        }
    }
}

// The last point only places the dimension line; the others are measured. They are projected onto
// that line, and ticks, values and extension lines all come from the projections. Three or more
// measured points make a chain with one value per gap.
void paintDimension(PaintContext &ctx, const Shape &s, const QTransform &m)
{
    QList<QPointF> pts;
    for (const QPointF &p : s.points)
        pts.append(m.map(p));
    const QPointF L = pts.takeLast();
    const QList<QPointF> &q = pts;
    const QPointF c = q.last() - q.first();
    QList<QPointF> proj;
    if (s.aligned) {
        // The line runs through L parallel to the chord from first to last point. With a zero
        // chord every projection falls on L, and the span check below returns.
        const double cl = length(c);
        for (const QPointF &p : q) {
            if (cl < 1e-9) {
                proj.append(L);
            } else {
                const QPointF u = c / cl;
                const QPointF d = p - L;
                proj.append(L + u * (d.x() * u.x() + d.y() * u.y()));
            }
        }
    } else {
        double minX = q[0].x(), maxX = minX, minY = q[0].y(), maxY = minY;
        for (const QPointF &p : q) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        // The place of L decides what is measured. For (0, 0) and (100, 40), L at (50, 60) is
        // below the box and gives a horizontal 100; L at (120, 20) is beside it and gives a
        // vertical 40. Inside the box the longer direction wins. A flat or upright chord is
        // settled first, because the other direction would measure zero.
        bool horizontal;
        if (std::abs(c.y()) < 1e-6)
            horizontal = true;
        else if (std::abs(c.x()) < 1e-6)
            horizontal = false;
        else
            horizontal = L.y() < minY || L.y() > maxY
                         || (std::abs(c.y()) <= std::abs(c.x()) && L.x() >= minX && L.x() <= maxX);
        for (const QPointF &p : q)
            proj.append(horizontal ? QPointF(p.x(), L.y()) : QPointF(L.x(), p.y()));
    }
    const QPointF span = proj.last() - proj.first();
    if (length(span) < 1e-6)
        return;
    const QPointF u = span / length(span);
    QPainterPath path;
    path.moveTo(proj.last() + 1.2 * u);
    path.lineTo(proj.first() - 1.2 * u);
    for (int i = 0; i < q.size(); ++i) {
        const QPointF d = proj[i] - q[i];
        const double dl = length(d);
        // Extension lines start 1 mm off the measured point and end 1.5 mm past the dimension
        // line; a point closer than the gap gets none.
        if (dl > 1) {
            const QPointF e = d / dl;
            path.moveTo(q[i] + e);
            path.lineTo(proj[i] + 1.5 * e);
        }
    }
    // u turned by 45 degrees and stretched to √2, so a tick is about 2.8 mm long at any direction
    // of the line.
    const QPointF t(u.x() - u.y(), u.x() + u.y());
    for (const QPointF &p : proj) {
        path.moveTo(p + t);
        path.lineTo(p - t);
    }
    strokeAndFill(ctx, path, s.stroke, kSolid, QString(), std::min(s.weight, 0.25));
    // The length factor of m, unaffected by rotation or mirroring, provided m scales evenly. At
    // 1:50 it is 0.02, so 80 mm on the sheet reads as 4000 model mm.
    const double scale = std::sqrt(std::abs(m.m11() * m.m22() - m.m12() * m.m21()));
    for (int i = 0; i + 1 < proj.size(); ++i) {
        const double d = length(proj[i + 1] - proj[i]);
        if (d < 1e-6)
            continue;
        QString text;
        // A fixed text replaces the value only when there is a single gap; a chain shows its
        // measured values.
        if (proj.size() == 2 && !s.text.isEmpty())
            text = s.text;
        else
            text = s.prefix + dimensionValueText(scale > 0 ? d / scale : d, ctx.document.units);
        alongText(ctx, text, proj[i], proj[i + 1], 0.8, s);
    }
}

// The triangle stands with its tip on the mapped point. The shelf grows with the text but is at
// least 2 c + 1.5 long, even for an empty text.
void paintLevel(PaintContext &ctx, const Shape &s, const QTransform &m)
{
    const double c = s.size;
    const QPointF p0 = m.map(s.points[0]);
    QPainterPath tri;
    tri.moveTo(p0);
    tri.lineTo(p0 + QPointF(-0.55 * c, -0.95 * c));
    tri.lineTo(p0 + QPointF(0.55 * c, -0.95 * c));
    tri.closeSubpath();
    strokeAndFill(ctx, tri, s.stroke, kSolid, s.fill, s.weight);
    const double f = 1.4 * c;
    const double y = p0.y() - 0.95 * c;
    const double x = p0.x() + 0.55 * c;
    QPainterPath shelf;
    shelf.moveTo(x, y);
    shelf.lineTo(x + std::max(textWidth(s.text, s.bold, f), 2 * c) + 1.5, y);
    strokeAndFill(ctx, shelf, s.stroke, kSolid, QString(), s.weight);
    drawSheetText(ctx, s.text, QPointF(x + 1, y - 0.9), s.bold, s.stroke, f, 0);
}

void paintLeader(PaintContext &ctx, const Shape &s, const QTransform &m)
{
    const double f = 1.4 * s.size;
    const QPointF p0 = m.map(s.points[0]), p1 = m.map(s.points[1]);
    const QList<QString> lines = s.text.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString &l : lines)
        widest = std::max(widest, textWidth(l, s.bold, f));
    const double a = widest + 1.5;
    const bool right = p0.x() <= p1.x();
    // The shelf leads away from the arrow tip, so it does not fold back over the leader.
    const QPointF p2 = right ? p1 + QPointF(a, 0) : p1 - QPointF(a, 0);
    QPainterPath path;
    path.moveTo(p0);
    path.lineTo(p1);
    if (!s.text.isEmpty())
        path.lineTo(p2);
    strokeAndFill(ctx, path, s.stroke, s.dash, QString(), s.weight);
    arrowHead(ctx, p0, p1, s.stroke, s.weight);
    // S is the left end of the shelf in both cases. The first line stands above it and the rest
    // hang below: with f = 3.5 the offsets are -0.9, 2.975 and 7.175.
    const QPointF S = right ? p1 : p2;
    for (int i = 0; i < lines.size(); ++i) {
        const double y = i == 0 ? S.y() - 0.9 : S.y() + 0.85 * f + 1.2 * f * (i - 1);
        drawSheetText(ctx, lines[i], QPointF(S.x() + 0.75, y), s.bold, s.stroke, f, 0);
    }
}

void paintPosition(PaintContext &ctx, const Shape &s, const QTransform &m)
{
    const double r = 1.3 * s.size;
    const QPointF p0 = m.map(s.points[0]), p1 = m.map(s.points[1]);
    const double d = length(p0 - p1);
    // The lead stops on the balloon's rim, r from its centre. A target inside the balloon gets
    // neither lead nor dot, and the test also keeps d from being zero in the division.
    if (d > r) {
        QPainterPath lead;
        lead.moveTo(p0);
        lead.lineTo(p1 + (p0 - p1) / d * r);
        strokeAndFill(ctx, lead, s.stroke, kSolid, QString(), std::min(s.weight, 0.25));
        QPainterPath dot;
        ellipsePath(dot, p0, 0.45, 0.45);
        strokeAndFill(ctx, dot, QString(), kSolid, s.stroke.isEmpty() ? kInk : s.stroke, 0);
    }
    numberBalloon(ctx, p1, positionText(ctx.document, s), s.stroke, r, s.size, std::max(s.weight, 0.3));
}

// The arrow sits at the second point, so the point order carries the direction; the text stays put
// if they are swapped.
void paintSlope(PaintContext &ctx, const Shape &s, const QTransform &m)
{
    const QPointF p0 = m.map(s.points[0]), p1 = m.map(s.points[1]);
    if (length(p1 - p0) < 1e-6)
        return;
    QPainterPath path;
    path.moveTo(p0);
    path.lineTo(p1);
    strokeAndFill(ctx, path, s.stroke, kSolid, QString(), s.weight);
    arrowHead(ctx, p1, p0, s.stroke, s.weight);
    alongText(ctx, s.text, p0, p1, 1.4, s);
}

} // namespace

QTransform blockTransform(const Shape &s)
{
    // A factor near zero counts as 1, so the block does not collapse. The mirror flips x before
    // the turn, and positive angles go counter-clockwise. With factor 2, angle 90 and insertion at
    // (10, 10), block point (1, 0) lands on (10, 8), or mirrored on (10, 12).
    const double k = std::abs(s.factor) < 1e-9 ? 1 : s.factor;
    const double th = s.angle * M_PI / 180.0;
    const double mir = s.mirror ? -1 : 1;
    const QPointF p = s.points.isEmpty() ? QPointF() : s.points[0];
    const double c = std::cos(th), sn = std::sin(th);
    // x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy
    return QTransform(k * mir * c, -k * mir * sn, k * sn, k * c, p.x(), p.y());
}

// Shifts each segment sideways and joins neighbours where the shifted lines meet. For (0, 0), (10,
// 0), (10, 10) and d = 1 these are y = -1 and x = 11, so t is 1.1 and the corner (11, -1).
// Repeated points are dropped first because a zero-length segment has no normal; fewer than two
// remaining points give an empty result.
QPolygonF offsetPolyline(const QList<QPointF> &points, double d)
{
    QList<QPointF> p;
    for (const QPointF &q : points) {
        if (p.isEmpty() || length(q - p.last()) > 1e-7)
            p.append(q);
    }
    if (p.size() < 2)
        return {};
    QPolygonF out;
    const int n = int(p.size());
    out.append(p[0] + d * normalOf(p[0], p[1]));
    for (int i = 1; i + 1 < n; ++i) {
        const QPointF na = normalOf(p[i - 1], p[i]), nb = normalOf(p[i], p[i + 1]);
        const QPointF a1 = p[i - 1] + d * na, a2 = p[i] + d * na;
        const QPointF b1 = p[i] + d * nb, b2 = p[i + 1] + d * nb;
        const QPointF ra = a2 - a1, rb = b2 - b1;
        const double cross = ra.x() * rb.y() - ra.y() * rb.x();
        // Parallel neighbours have no single crossing point, so the vertex is just shifted.
        if (std::abs(cross) < 1e-12) {
            out.append(p[i] + d * na);
            continue;
        }
        const QPointF w = b1 - a1;
        const double t = (w.x() * rb.y() - w.y() * rb.x()) / cross;
        const QPointF x = a1 + t * ra;
        // At sharp turns the crossing point shoots far out, so beyond 4 |d| the corner is cut with
        // two points. The result can thus have more points than the input and cannot be matched to
        // it by index.
        if (length(x - p[i]) > 4 * std::abs(d)) {
            out.append(p[i] + d * na);
            out.append(p[i] + d * nb);
        } else {
            out.append(x);
        }
    }
    out.append(p[n - 1] + d * normalOf(p[n - 2], p[n - 1]));
    return out;
}

QPainterPath arcPath(QPointF A, QPointF M, QPointF E)
{
    QPainterPath line;
    line.moveTo(A);
    line.lineTo(E);
    const double D = 2 * (E.x() * (A.y() - M.y()) + A.x() * (M.y() - E.y()) + M.x() * (E.y() - A.y()));
    // Collinear points have no circle, and a radius above 1e6 is as good as straight; both return
    // the segment.
    if (std::abs(D) < 1e-9)
        return line;
    auto sq = [](QPointF q) { return q.x() * q.x() + q.y() * q.y(); };
    const double cx = (sq(E) * (A.y() - M.y()) + sq(A) * (M.y() - E.y()) + sq(M) * (E.y() - A.y())) / D;
    const double cy = (sq(E) * (M.x() - A.x()) + sq(A) * (E.x() - M.x()) + sq(M) * (A.x() - E.x())) / D;
    const QPointF c(cx, cy);
    const double r = length(A - c);
    if (r > 1e6)
        return line;
    auto ang = [&c](QPointF q) { return std::atan2(q.y() - c.y(), q.x() - c.x()); };
    auto wrap = [](double v) {
        v = std::fmod(v, 2 * M_PI);
        return v < 0 ? v + 2 * M_PI : v;
    };
    const double a0 = ang(A);
    double sweep = wrap(ang(E) - a0);
    const double mid = wrap(ang(M) - a0);
    // Both angles are measured from A in the positive direction; if M comes after E, the arc goes
    // the other way round. With A at 0, M at 200 and E at 100 degrees, sweep changes from 100 to
    // -260 and is drawn in three pieces.
    if (mid > sweep)
        sweep -= 2 * M_PI;
    const int n = std::max(1, int(std::ceil(std::abs(sweep) / (M_PI / 2))));
    const double step = sweep / n;
    // Handle length for a cubic of at most a quarter turn. It carries the sign of step, so the
    // same tangents serve both directions.
    const double k = 4.0 / 3.0 * std::tan(step / 4) * r;
    auto at = [&](double a) { return c + r * QPointF(std::cos(a), std::sin(a)); };
    QPainterPath path;
    path.moveTo(at(a0));
    double a = a0;
    for (int i = 0; i < n; ++i) {
        const double b = a + step;
        path.cubicTo(at(a) + k * QPointF(-std::sin(a), std::cos(a)),
                     at(b) + k * QPointF(std::sin(b), -std::cos(b)), at(b));
        a = b;
    }
    return path;
}

// Meters keep two decimals; other units show one, dropped when zero. 4000 gives "4,00" in Meters,
// "400" in Centimeters and "4000" otherwise. In millimetres 12.25 becomes "12,2" and 12.75 becomes
// "12,8".
QString dimensionValueText(double v, const QString &units)
{
    QString s;
    if (units == QLatin1String("Meters")) {
        s = QString::number(v / 1000.0, 'f', 2);
    } else {
        if (units == QLatin1String("Centimeters"))
            v /= 10.0;
        // One decimal, ties to even.
        const double r = std::nearbyint(v * 10.0) / 10.0;
        s = QString::number(r, 'f', 1);
        if (s.endsWith(QLatin1String(".0")))
            s.chop(2);
    }
    // A small negative value can round to zero and keep its minus. The comparison needs the dot,
    // so it comes before the comma is put in.
    if (s == QLatin1String("-0") || s == QLatin1String("-0.00"))
        s = s.mid(1);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QPainterPath breakLinePath(QPointF p0, QPointF p1)
{
    const double l = length(p1 - p0);
    if (l < 1e-6)
        return {};
    const QPointF u = (p1 - p0) / l;
    const QPointF n(u.y(), -u.x());
    const QPointF M = (p0 + p1) / 2;
    QPainterPath path;
    path.moveTo(p0 - 2 * u);
    // The zigzag is 3 mm wide and swings 2 mm to each side; lines of 6 mm or less stay straight.
    if (l > 6) {
        path.lineTo(M - 1.5 * u);
        path.lineTo(M - 0.5 * u + 2 * n);
        path.lineTo(M + 0.5 * u - 2 * n);
        path.lineTo(M + 1.5 * u);
    }
    path.lineTo(p1 + 2 * u);
    return path;
}

QString positionText(const Document &document, const Shape &s)
{
    if (!s.text.isEmpty())
        return s.text;
    const Material *mat = document.material(s.material);
    // Numbers below 1 count as unnumbered, the same rule buildLegend applies to its entries.
    if (mat && mat->number >= 1)
        return QString::number(mat->number);
    return QStringLiteral("?");
}

void paintShape(PaintContext &ctx, const Shape &s, const QTransform &m, int depth)
{
    if (s.points.size() < minimumPoints(s.kind))
        return;
    switch (s.kind) {
    case Shape::Line:
    case Shape::Polyline:
    case Shape::Rectangle:
    case Shape::Ellipse:
    case Shape::Arc:
    case Shape::Band:
        paintOutlineKind(ctx, s, m);
        break;
    case Shape::Text:
        paintText(ctx, s, m);
        break;
    case Shape::TextBlock:
        paintTextBlock(ctx, s, m);
        break;
    case Shape::Dimension:
        paintDimension(ctx, s, m);
        break;
    case Shape::Level:
        paintLevel(ctx, s, m);
        break;
    case Shape::Leader:
        paintLeader(ctx, s, m);
        break;
    case Shape::Position:
        paintPosition(ctx, s, m);
        break;
    case Shape::Slope:
        paintSlope(ctx, s, m);
        break;
    case Shape::BreakLine:
        strokeAndFill(ctx, breakLinePath(m.map(s.points[0]), m.map(s.points[1])), s.stroke, kSolid,
                      QString(), s.weight);
        break;
    case Shape::Insert:
        // A block may insert others or even itself. Counting from depth 0, inserts expand on five
        // levels and then stop; an unknown block draws nothing.
        if (!s.block.isEmpty() && depth <= 4) {
            if (const Block *b = ctx.document.block(s.block)) {
                // The left factor applies first: block to enclosing coordinates, then m. Reversed,
                // the insertion point would be taken in sheet millimetres.
                const QTransform t = blockTransform(s) * m;
                for (const Shape &inner : b->shapes)
                    paintShape(ctx, inner, t, depth + 1);
            }
        }
        break;
    }
}

} // namespace det
