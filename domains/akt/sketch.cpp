/*
 * Turns the line segments and words of a PDF page region into a sketch measured in millimetres.
 * sketchFromPdf picks the scale and feeds the segments in order to a Builder, which clips them to
 * the region and joins them into polylines; the words follow as text shapes. The Builder holds one
 * open polyline at a time, so finish must be called after the last segment or that polyline is
 * lost. Lines and words share one limit on shapes, and the sketch is marked simplified when it
 * leaves something out.
 */
#include "domains/akt/sketch.h"

#include <cmath>

namespace akt {

namespace {

// A point is 1/72 inch and an inch 25.4 mm, so this is about 0.353 mm.
constexpr double kPointToMm = 25.4 / 72;
// Pieces of a path shorter than this (points) carry nothing visible.
constexpr double kMinPiece = 0.1;

// The tolerance holds for each axis by itself, so it spans a square and not a circle.
bool near(const QPointF &a, const QPointF &b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

// Liang–Barsky: the part of a→b inside r, borders included.
bool clip(const QPointF &a, const QPointF &b, const QRectF &r, double *t0, double *t1)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // Inside the region t * p <= q holds for all four borders. A negative p enters through a
    // border and raises lo, a positive one leaves and lowers hi. From x = 0 to 10 with the region
    // from 2 to 6, t runs from 0.2 to 0.6.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    double lo = 0, hi = 1;
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this border: it is wholly on one side, and a division by p
        // would fail.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            lo = std::max(lo, t);
        else
            hi = std::min(hi, t);
    }
    if (lo > hi)
        return false;
    *t0 = lo;
    *t1 = hi;
    return true;
}

// finish draws the whole polyline in the style of its first segment, so any difference has to
// start a new one.
bool sameStyle(const kol::Segment &a, const kol::Segment &b)
{
    return a.strokeColor == b.strokeColor && a.width == b.width && a.dashed == b.dashed
           && a.stroke == b.stroke && a.fill == b.fill && a.fillColor == b.fillColor;
}

double roundTwo(double v)
{
    return std::round(v * 100) / 100; // std::round: halves away from zero
}

// Gathers segments into the open polyline m_points, in page coordinates, and appends it to the
// sketch when it ends. The sketch and the cut flag are borrowed and must outlive the builder.
class Builder
{
public:
    Builder(const QRectF &region, double scale, Sketch *sketch, bool *cut)
        : m_region(region), m_scale(scale), m_sketch(sketch), m_cut(cut) {}

    bool full() const { return m_sketch->shapes.size() >= kMaxSketchShapes; }

    void add(const kol::Segment &s)
    {
        if (near(s.a, s.b, 1e-6))
            return;
        double t0 = 0, t1 = 1;
        if (!clip(s.a, s.b, m_region, &t0, &t1))
            return;
        const QPointF d = s.b - s.a;
        const QPointF p0 = s.a + t0 * d;
        const QPointF p1 = s.a + t1 * d;
        // A segment joins only if it belongs to the same path, was not clipped at its start, looks
        // the same and begins where the last one ended, tail included.
        const bool continues = !m_points.isEmpty() && s.path == m_start.path && t0 == 0 && sameStyle(s, m_start)
                               && near(m_hasTail ? m_tail : m_points.last(), p0, 0.01);
        // A piece under kMinPiece adds no point of its own, but the path
        // stays joined through it; a run of them adds a point once it has
        // moved kMinPiece away.
        if (s.length() < kMinPiece) {
            if (continues && t1 == 1) {
                // Measured from the last point and not from the previous tail, so tiny steps add
                // up: with steps of 0.06 along an axis the first is kept as a tail and the second,
                // at 0.12, becomes a point.
                m_hasTail = near(m_points.last(), p1, kMinPiece);
                if (m_hasTail)
                    m_tail = p1;
                else
                    m_points.append(p1);
            }
            return;
        }
        // Only a touch of the border is left after clipping.
        if (near(p0, p1, 0.02))
            return;
        if (continues) {
            m_hasTail = false;
            m_points.append(p1);
        } else {
            // Must come before m_start changes, because finish takes the style from it.
            finish();
            m_start = s;
            m_points = {p0, p1};
        }
        // The path leaves the region here; ending the polyline keeps a later re-entry from being
        // joined straight across.
        if (t1 < 1)
            finish();
    }

    void finish()
    {
        // The tail becomes a real point first, so that the test for closure sees the true end of
        // the path.
        if (m_hasTail && !m_points.isEmpty())
            m_points.append(m_tail);
        m_hasTail = false;
        if (m_points.size() < 2) {
            m_points.clear();
            return;
        }
        bool closed = false;
        // A triangle arrives as A, B, C, A: the repeated point goes and the flag closes the shape.
        // Three points A, B, A are only a line drawn there and back.
        if (m_points.size() >= 4 && near(m_points.first(), m_points.last(), 0.05)) {
            m_points.removeLast();
            closed = true;
        }
        // Checked only for a polyline that would have been drawn, so the flag means a real loss.
        if (full()) {
            if (m_cut)
                *m_cut = true;
            m_points.clear();
            return;
        }
        SketchShape shape;
        for (const QPointF &p : std::as_const(m_points))
            shape.points.append(map(p));
        shape.kind = shape.points.size() == 2 ? SketchShape::Line : SketchShape::Polyline;
        shape.closed = shape.kind == SketchShape::Polyline && closed;
        shape.dashed = m_start.dashed;
        // Stroke widths are scaled to millimetres, and a zero width still gets 0.13. A path that
        // is only filled is outlined thinly in its fill colour.
        if (m_start.stroke) {
            shape.stroke = colourText(m_start.strokeColor);
            shape.weight = std::clamp(m_start.width * m_scale, 0.13, 5.0);
        } else {
            shape.stroke = colourText(m_start.fillColor);
            shape.weight = 0.1;
        }
        // An open polyline, such as one cut by the region's border, gets no fill.
        if (m_start.fill && shape.closed)
            shape.fill = colourText(m_start.fillColor);
        m_sketch->shapes.append(shape);
        m_points.clear();
    }

    // Moves the region's top left corner to the origin and scales points to millimetres.
    QPointF map(const QPointF &p) const { return (p - m_region.topLeft()) * m_scale; }

private:
    QRectF m_region;
    double m_scale;
    Sketch *m_sketch;
    bool *m_cut;
    QList<QPointF> m_points;
    // First segment of the open polyline, kept for its path and style.
    kol::Segment m_start;
    // The end of the tiny pieces after the polyline's last point.
    QPointF m_tail;
    bool m_hasTail = false;
};

bool inside(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

} // namespace

QString colourText(quint32 rgb)
{
    // The mask drops anything above the 24 colour bits; 255 gives "#0000FF".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

Sketch sketchFromPdf(const QList<kol::Segment> &segments, const QList<kol::Word> &words,
                     const QRectF &region, const QSizeF &pageSize)
{
    // A region without area stands for the whole page.
    const QRectF r = region.width() > 0 && region.height() > 0
                         ? region
                         : QRectF(0, 0, pageSize.width(), pageSize.height());
    const double longer = std::max(r.width(), r.height()) * kPointToMm;
    // Limits the longer side to 2000 mm: a side of 3000 mm is drawn at two thirds of its size.
    const double s = longer <= 2000 ? kPointToMm : (2000 / longer) * kPointToMm;
    Sketch sketch;
    sketch.width = std::max(r.width() * s, 10.0);
    sketch.height = std::max(r.height() * s, 10.0);
    bool cut = false;

    Builder lines(r, s, &sketch, &cut);
    for (const kol::Segment &segment : segments)
        lines.add(segment);
    lines.finish();

    for (const kol::Word &w : words) {
        const QString text = w.text.trimmed();
        const QPointF centre = w.box.center();
        // The centre decides, so a word on the border is kept or dropped whole, unlike a line.
        if (text.isEmpty() || !inside(r, centre))
            continue;
        if (lines.full()) {
            cut = true;
            break;
        }
        // fmod keeps the sign: -90 stays -90 and becomes 270 below.
        double m = std::fmod(w.angle, 360.0);
        if (m < 0)
            m += 360;
        const double rad = m * M_PI / 180;
        const double c = std::cos(rad), sn = std::sin(rad);
        const double bw = w.box.width(), bh = w.box.height();
        double D = 0, E = 0;
        // The upright box of a turned word has width D|c| + E|sn| and height D|sn| + E|c|; solved
        // for D, the length along the text, and E, its height. At 90° det is -1, so D is the box
        // height and E its width.
        const double det = c * c - sn * sn;
        // Near 45° det approaches zero and small errors in the box would grow, so the sizes are
        // estimated from its sides instead.
        if (std::abs(det) > 0.3) {
            D = (bw * std::abs(c) - bh * std::abs(sn)) / det;
            E = (bh * std::abs(c) - bw * std::abs(sn)) / det;
        } else {
            D = std::max(bw, bh);
            E = std::min(bw, bh) * 0.5;
        }
        // A box that does not fit the angle can yield a zero or negative size.
        if (D <= 0 || E <= 0) {
            D = std::max(bw, bh);
            E = std::max(std::min(bw, bh), 0.5);
        }
        // Goes back half the length along the text and 0.28 of its height across it. At 0° this is
        // centre.x - D/2, centre.y + 0.28E; at 90° it is centre.x + 0.28E, centre.y + D/2.
        const QPointF anchor(centre.x() - c * D / 2 + sn * 0.28 * E, centre.y() + sn * D / 2 + c * 0.28 * E);
        // The stated font size counts only when it is positive and below three text heights;
        // otherwise the size comes from the height.
        double J = w.fontSize > 0 && w.fontSize < 3 * E ? w.fontSize : E / 1.15;
        const qsizetype n = text.size();
        // Takes 0.55 of the size as a character's width and shrinks text over 10% too long: 10
        // characters at 12 need 66, so with D = 50 the size becomes about 9.1.
        if (n >= 2 && J * 0.55 * n > D * 1.1)
            J = D / (0.55 * n);
        SketchShape shape;
        shape.kind = SketchShape::Text;
        shape.points = {lines.map(anchor)};
        shape.text = text;
        shape.size = std::clamp(J * s / 1.4, 1.0, 50.0);
        shape.angle = roundTwo(m);
        shape.weight = 0.25;
        sketch.shapes.append(shape);
    }
    sketch.simplified = cut;
    return sketch;
}

} // namespace akt
