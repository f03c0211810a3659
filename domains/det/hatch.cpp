/*
 * Fills a closed outline with a named pattern. paintHatch drives the work: hatchBounds measures
 * the outline, hatchScale coarsens the pattern if it would be too dense, and buildPattern collects
 * open lines and small closed marks in two separate paths, which are then painted under a clip.
 * The generators cover the bounding box and often run past it, so they depend on that clip to trim
 * them. Grid loops start at a multiple of their spacing, found with floor, and not at the edge of
 * the box.
 */
#include "domains/det/hatch.h"

#include <QHash>
#include <QPainter>

#include <array>
#include <cmath>
#include <functional>

namespace det {

namespace {

using CellPainter = std::function<void(double x, double y, long long row, long long col)>;

// Typical cell size of each pattern in units of its scale; limits density.
const QHash<QString, double> &densityTable()
{
    // A name missing here counts as 2 in hatchScale. The value need not equal the step used in
    // buildPattern: Sand is listed at 1 though its grid steps by 2, and with five marks in each
    // cell it is coarsened sooner.
    static const QHash<QString, double> table = {
        {QStringLiteral("Concrete"), 2.6}, {QStringLiteral("Insulation"), 3},
        {QStringLiteral("Wool"), 3},       {QStringLiteral("Foam"), 1.6},
        {QStringLiteral("Wood"), 1.6},     {QStringLiteral("Earth"), 6},
        {QStringLiteral("Brick"), 4},      {QStringLiteral("Gravel"), 4},
        {QStringLiteral("Sand"), 1},       {QStringLiteral("Clay"), 2.5},
        {QStringLiteral("Rock"), 5},       {QStringLiteral("Stone"), 3},
        {QStringLiteral("Aerated"), 5},    {QStringLiteral("Hollow"), 4},
        {QStringLiteral("Glass"), 8},      {QStringLiteral("Metal"), 0.9},
        {QStringLiteral("WoodEnd"), 9},    {QStringLiteral("Plywood"), 1.2},
        {QStringLiteral("Osb"), 3},        {QStringLiteral("Tile"), 3},
        {QStringLiteral("Asphalt"), 1.2},  {QStringLiteral("Water"), 3},
        {QStringLiteral("Membrane"), 2},   {QStringLiteral("Rubber"), 1.2},
    };
    return table;
}

// Compared with 0 and not 1, because the remainder of a negative odd number is -1 and rows above
// the sheet's origin have negative indices.
bool odd(long long v) { return (v % 2) != 0; }
long long roundIndex(double v) { return std::llround(v); } // half away from zero

// Rising lines hold x + y = c and the others x - y = c, with c advancing by a. So a is the spacing
// along an axis, and the distance across the lines is a / √2. For a = 2 on a box from 0 to 10 both
// ways, the rising family runs c = 0, 2, … 20. The offset shifts the whole family, which lets a
// second call double the lines.
void diagonalLines(QPainterPath &path, const Bounds &b, bool rising, double a, double offset)
{
    if (rising) {
        for (double c = std::floor((b.left + b.top) / a) * a + offset; c <= b.right + b.bottom; c += a) {
            path.moveTo(c - b.top, b.top);
            path.lineTo(c - b.bottom, b.bottom);
        }
    } else {
        // x - y is smallest at the bottom left corner and largest at the top right one, hence the
        // limits.
        for (double c = std::floor((b.left - b.bottom) / a) * a + offset; c <= b.right - b.top; c += a) {
            path.moveTo(c + b.top, b.top);
            path.lineTo(c + b.bottom, b.bottom);
        }
    }
}

void horizontalLines(QPainterPath &path, const Bounds &b, double a)
{
    // With top = 7 and a = 3 the first line is at 6, just outside the box. A neighbouring box gets
    // lines from the same series, whatever its own edge is.
    for (double y = std::floor(b.top / a) * a; y <= b.bottom; y += a) {
        path.moveTo(b.left, y);
        path.lineTo(b.right, y);
    }
}

void verticalLines(QPainterPath &path, const Bounds &b, double a)
{
    for (double x = std::floor(b.left / a) * a; x <= b.right; x += a) {
        path.moveTo(x, b.top);
        path.lineTo(x, b.bottom);
    }
}

// Hands over the top left corner of each cell with its row and column counted from the sheet's
// origin. The indices depend on position alone, so patterns that alternate by row or column keep
// their phase from one outline to the next. Rounding recovers the whole index even when repeated
// addition has drifted a little.
void forEachCell(const Bounds &b, double a, const CellPainter &paint)
{
    for (double y = std::floor(b.top / a) * a; y <= b.bottom; y += a) {
        for (double x = std::floor(b.left / a) * a; x <= b.right; x += a)
            paint(x, y, roundIndex(y / a), roundIndex(x / a));
    }
}

// Each half wave is one cubic hump, up and down in turn. A cubic with both control points at
// height h peaks at 0.75 h, so controls at 1.33 × amp give a hump of about amp. Staggered rows
// shift by half a wave when their index is odd. The rows go one spacing below the box, to catch
// humps that rise back into it.
void wavyLines(QPainterPath &path, const Bounds &b, bool staggered, double rowSpacing, double amp,
               double wave)
{
    for (double e = std::floor(b.top / rowSpacing) * rowSpacing; e <= b.bottom + rowSpacing;
         e += rowSpacing) {
        // Starts at a whole wave and not at a half, since each row begins with an upward hump; a
        // half-wave start would flip the pattern between outlines.
        double x = std::floor(b.left / wave) * wave;
        if (staggered && odd(roundIndex(e / rowSpacing)))
            x -= wave / 2;
        path.moveTo(x, e);
        bool up = true;
        while (x <= b.right + wave) {
            const double h = up ? e - 1.33 * amp : e + 1.33 * amp;
            path.cubicTo(x + 0.1875 * wave, h, x + 0.3125 * wave, h, x + wave / 2, e);
            x += wave / 2;
            up = !up;
        }
    }
}

void dashRows(QPainterPath &path, const Bounds &b, double a, double dash, double gap)
{
    const double p = dash + gap;
    for (double e = std::floor(b.top / a) * a; e <= b.bottom; e += a) {
        // Begins a full period early, so odd rows still cover the left edge after moving right by
        // half a period. For Clay at s = 1 the period is 3 + 1.6 = 4.6 and the shift 2.3.
        double x = p * std::floor(b.left / p) - p;
        if (odd(roundIndex(e / a)))
            x += p / 2;
        for (; x <= b.right; x += p) {
            path.moveTo(x, e);
            path.lineTo(x + dash, e);
        }
    }
}

// A square standing on its corner, with h the distance from centre to corner. buildPattern passes
// h as a plain number, not multiplied by the scale, so marks keep their size on paper while a
// coarser pattern spreads them out.
void diamond(QPainterPath &path, double cx, double cy, double h)
{
    path.moveTo(cx - h, cy);
    path.lineTo(cx, cy - h);
    path.lineTo(cx + h, cy);
    path.lineTo(cx, cy + h);
    path.closeSubpath();
}

void stroke(QPainterPath &path, double x1, double y1, double x2, double y2)
{
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
}

} // namespace

Bounds hatchBounds(const QPainterPath &outline)
{
    // Starts inside out, so an outline without elements leaves left > right, which paintHatch
    // tests for.
    Bounds b{1e300, 1e300, -1e300, -1e300};
    auto add = [&b](QPointF p) {
        b.left = std::min(b.left, p.x());
        b.right = std::max(b.right, p.x());
        b.top = std::min(b.top, p.y());
        b.bottom = std::max(b.bottom, p.y());
    };
    QPointF prev;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        // Qt stores a cubic as three elements: the first control point here, then the second one
        // and the end point. The bounds check keeps the two look-ahead reads within the path.
        if (e.type == QPainterPath::CurveToElement && i + 2 < outline.elementCount()) {
            const QPointF c1 = outline.elementAt(i), c2 = outline.elementAt(i + 1),
                          end = outline.elementAt(i + 2);
            // Evaluates the curve at 12 even steps from prev, which was already added; k = 12
            // gives the end point itself.
            for (int k = 1; k <= 12; ++k) {
                const double t = k / 12.0, s = 1 - t;
                add(s * s * s * prev + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * end);
            }
            prev = end;
            // Together with the loop's own increment this passes all three elements, so the
            // control points are not added as if they were corners.
            i += 2;
            continue;
        }
        add(QPointF(e));
        prev = QPointF(e);
    }
    return b;
}

double hatchScale(const QString &name, const Bounds &b, double scale)
{
    double s = scale > 0 ? scale : 1;
    const double n = densityTable().value(name, 2);
    const double area = (b.right - b.left) * (b.bottom - b.top);
    // The number of cells falls with the square of the scale, hence the square root below. Metal
    // at scale 1 on 600 × 400 gives 240000 / 0.81, about 296300 cells; the scale grows by √24.7 to
    // about 4.97, which brings the count back to 12000.
    const double cells = area / ((s * n) * (s * n));
    if (cells > 12000)
        s *= std::sqrt(cells / 12000);
    return s;
}

// Adds to two paths: lines for strokes, marks for filled shapes. Positions are multiples of s
// measured from the cell corner, with y growing downwards. Names are matched exactly, including
// case, and an unknown one adds nothing, so paintHatch returns without painting.
void buildPattern(const QString &name, const Bounds &b, double s, QPainterPath &lines,
                  QPainterPath &marks)
{
    auto is = [&name](const char *n) { return name == QLatin1String(n); };
    if (is("Diagonal")) {
        diagonalLines(lines, b, true, 2 * s, 0);
    } else if (is("BackDiagonal")) {
        diagonalLines(lines, b, false, 2 * s, 0);
    } else if (is("Cross")) {
        diagonalLines(lines, b, true, 2 * s, 0);
        diagonalLines(lines, b, false, 2 * s, 0);
    } else if (is("Horizontal")) {
        horizontalLines(lines, b, 2 * s);
    } else if (is("Vertical")) {
        verticalLines(lines, b, 2 * s);
    } else if (is("Dots")) {
        // Odd rows move their dot from 0.5 s to 1.5 s in a cell 2 s wide, which sets the rows half
        // a step apart.
        forEachCell(b, 2 * s, [&](double x, double y, long long row, long long) {
            diamond(marks, x + (odd(row) ? 1.5 : 0.5) * s, y + 1 * s, 0.2125);
        });
    } else if (is("Concrete")) {
        diagonalLines(lines, b, true, 2.6 * s, 0);
        // Uses the same 2.6 s step as the diagonals, so the marks keep a fixed place between them;
        // the height alternates by column.
        forEachCell(b, 2.6 * s, [&](double x, double y, long long, long long col) {
            diamond(marks, x + 0.7 * s, y + (odd(col) ? 1.9 : 0.75) * s, 0.1875);
        });
    } else if (is("Insulation")) {
        diagonalLines(lines, b, true, 3 * s, 0);
        diagonalLines(lines, b, false, 3 * s, 0);
    } else if (is("Wool")) {
        wavyLines(lines, b, false, 3 * s, 1.1 * s, 3 * s);
    } else if (is("Screed")) {
        forEachCell(b, 2 * s, [&](double x, double y, long long, long long) {
            diamond(marks, x + 0.5 * s, y + 0.5 * s, 0.1625);
            diamond(marks, x + 1.5 * s, y + 1.4 * s, 0.125);
            diamond(marks, x + 1.2 * s, y + 0.3 * s, 0.0875);
        });
    } else if (is("Foam")) {
        forEachCell(b, 1.6 * s, [&](double x, double y, long long, long long) {
            ellipsePath(lines, QPointF(x + 0.8 * s, y + 0.8 * s), 0.45 * s, 0.45 * s);
        });
    } else if (is("Wood")) {
        wavyLines(lines, b, true, 1.6 * s, 0.35 * s, 14 * s);
    } else if (is("Earth")) {
        forEachCell(b, 6 * s, [&](double x, double y, long long row, long long col) {
            // The parity of row + column makes a checkerboard: a cell's three strokes slope
            // against those of the cells beside, above and below it. They span 1.2 s to 5 s of the
            // 6 s cell, so the groups stay apart.
            const bool flip = odd(row + col);
            for (double d : {0.0, 0.9, 1.8}) {
                const double ya = flip ? 1.6 : 3.6, yb = flip ? 3.6 : 1.6;
                stroke(lines, x + (1.2 + d) * s, y + ya * s, x + (3.2 + d) * s, y + yb * s);
            }
        });
    } else if (is("Brick")) {
        diagonalLines(lines, b, true, 4 * s, 0);
        // The same family again, shifted by 0.75 s, which gives pairs of lines with gaps of 0.75 s
        // and 3.25 s along the axis.
        diagonalLines(lines, b, true, 4 * s, 0.75 * s);
    } else if (is("Sand")) {
        forEachCell(b, 2 * s, [&](double x, double y, long long row, long long) {
            const double dx = odd(row) ? 0.5 * s : 0;
            diamond(marks, x + dx + 0.3 * s, y + 0.4 * s, 0.0875);
            diamond(marks, x + dx + 1.2 * s, y + 0.2 * s, 0.1125);
            diamond(marks, x + dx + 0.8 * s, y + 1.1 * s, 0.0875);
            diamond(marks, x + dx + 1.7 * s, y + 1.5 * s, 0.1125);
            diamond(marks, x + dx + 0.2 * s, y + 1.6 * s, 0.075);
        });
    } else if (is("Clay")) {
        dashRows(lines, b, 1.6 * s, 3 * s, 1.6 * s);
    } else if (is("Rock")) {
        diagonalLines(lines, b, true, 5 * s, 0);
        diagonalLines(lines, b, false, 10 * s, 0);
    } else if (is("Stone")) {
        // Courses are 3 s high and their joints repeat every 16 s. Joints at 0, 4.5, 7.5 and 13
        // make stones 4.5, 3, 5.5 and 3 s long.
        const double course = 3 * s, period = 16 * s;
        for (double y = std::floor(b.top / course) * course; y <= b.bottom; y += course) {
            stroke(lines, b.left, y, b.right, y);
            long long m = roundIndex(y / course) % 3;
            // The remainder keeps the sign of the row, so row -1 gives -1 and is lifted to 2; the
            // cycle of three courses then runs on unbroken above the origin.
            if (m < 0)
                m += 3;
            // The courses shift by 0, 5.3 s and 10.6 s in turn. The loop below starts one period
            // early because this shift moves the joints to the right.
            const double o = 5.3 * s * double(m);
            for (double X = std::floor(b.left / period) * period - period; X <= b.right; X += period) {
                for (double j : {0.0, 4.5, 7.5, 13.0})
                    stroke(lines, X + o + j * s, y, X + o + j * s, y + course);
            }
        }
    } else if (is("Aerated")) {
        diagonalLines(lines, b, true, 5 * s, 0);
        forEachCell(b, 2.5 * s, [&](double x, double y, long long row, long long) {
            diamond(marks, x + (odd(row) ? 1.8 : 0.6) * s, y + 1.2 * s, 0.1375);
        });
    } else if (is("Hollow")) {
        diagonalLines(lines, b, true, 4 * s, 0);
        horizontalLines(lines, b, 4 * s);
    } else if (is("Glass")) {
        // Three parallel strokes in a cell 8 s wide; odd rows move by half a cell.
        forEachCell(b, 8 * s, [&](double x, double y, long long row, long long) {
            const double dx = odd(row) ? 4 * s : 0;
            stroke(lines, x + dx + 1 * s, y + 4.4 * s, x + dx + 3.4 * s, y + 2 * s);
            stroke(lines, x + dx + 1.9 * s, y + 4.4 * s, x + dx + 4.3 * s, y + 2 * s);
            stroke(lines, x + dx + 2.8 * s, y + 4.4 * s, x + dx + 5.2 * s, y + 2 * s);
        });
    } else if (is("Metal")) {
        diagonalLines(lines, b, true, 0.9 * s, 0);
    } else if (is("WoodEnd")) {
        forEachCell(b, 9 * s, [&](double x, double y, long long row, long long) {
            const QPointF c(x + (odd(row) ? 4.5 * s : 0), y);
            // The outermost ring is 12.8 s wide while centres in a row are 9 s apart, so
            // neighbouring rings cross. The height is 0.84375 of the width.
            for (double r : {1.6, 3.2, 4.8, 6.4})
                ellipsePath(lines, c, r * s, r * 0.84375 * s);
        });
    } else if (is("Plywood")) {
        horizontalLines(lines, b, 1.2 * s);
    } else if (is("Osb")) {
        // Chip directions in radians. The index comes from the row and column, so the chips look
        // scattered yet come out the same on each repaint; a random choice would change the sheet
        // every time.
        static constexpr std::array<double, 7> angles = {0, 0.9, 2.2, 0.4, 1.5, 2.7, 1.1};
        forEachCell(b, 1.5 * s, [&](double x, double y, long long row, long long col) {
            // Row 1, column 1 gives 8 % 7 = 1 and the angle 0.9. Row -1, column 0 gives -3, which
            // the correction turns into 4 and the angle 1.5; without it the array index would be
            // negative.
            long long i = (3 * row + 5 * col) % 7;
            if (i < 0)
                i += 7;
            const double a = angles[size_t(i)];
            const double cx = x + 0.75 * s, cy = y + 0.75 * s, r = 0.55 * s;
            stroke(lines, cx - r * std::cos(a), cy - r * std::sin(a), cx + r * std::cos(a),
                   cy + r * std::sin(a));
        });
    } else if (is("Tile")) {
        horizontalLines(lines, b, 3 * s);
        verticalLines(lines, b, 3 * s);
    } else if (is("Asphalt")) {
        forEachCell(b, 1.2 * s, [&](double x, double y, long long row, long long) {
            diamond(marks, x + (odd(row) ? 0.9 : 0.3) * s, y + 0.6 * s, 0.15);
        });
    } else if (is("Water")) {
        dashRows(lines, b, 2 * s, 5 * s, 2 * s);
    } else if (is("Membrane")) {
        const double row = 2.4 * s;
        for (double y = std::floor(b.top / row) * row; y <= b.bottom + row; y += row) {
            // Starts at a multiple of 2 s, a full zigzag of one step up and one down, so the phase
            // doesn't depend on the box.
            double x = std::floor(b.left / (2 * s)) * 2 * s;
            lines.moveTo(x, y);
            bool up = true;
            for (; x <= b.right + 2 * s; x += s) {
                lines.lineTo(x, up ? y - 0.7 * s : y + 0.7 * s);
                up = !up;
            }
        }
    } else if (is("Rubber")) {
        diagonalLines(lines, b, true, 1.2 * s, 0);
        diagonalLines(lines, b, false, 1.2 * s, 0);
    } else if (is("Gravel")) {
        forEachCell(b, 4 * s, [&](double x, double y, long long row, long long) {
            const double dx = odd(row) ? 1.6 * s : 0;
            ellipsePath(lines, QPointF(x + dx + 1.2 * s, y + 1.3 * s), 0.9 * s, 0.75 * s);
            ellipsePath(lines, QPointF(x + dx + 3.1 * s, y + 2.9 * s), 0.55 * s, 0.5 * s);
            diamond(marks, x + dx + 2.9 * s, y + 0.9 * s, 0.175);
        });
    }
}

void paintHatch(PaintContext &ctx, const QPainterPath &outline, const QString &name,
                const QString &color, double scale)
{
    if (name.isEmpty() || name == QLatin1String("None") || outline.isEmpty())
        return;
    const Bounds b = hatchBounds(outline);
    // Rejects the inside-out bounds of an empty path and outlines with practically no width or
    // height, where there is no area to fill.
    if (b.left > b.right || b.top > b.bottom || b.right - b.left < 1e-6 || b.bottom - b.top < 1e-6)
        return;
    QPainterPath lines, marks;
    buildPattern(name, b, hatchScale(name, b, scale), lines, marks);
    if (lines.isEmpty() && marks.isEmpty())
        return;
    QPainter &p = ctx.painter;
    p.save();
    // The clip is a copy because the outline is const and its fill rule has to change. With the
    // odd-even rule a loop inside another becomes a hole without hatching.
    QPainterPath clip = outline;
    clip.setFillRule(Qt::OddEvenFill);
    // Intersecting keeps a clip already set on the painter, and the restore below brings that one
    // back.
    p.setClipPath(clip, Qt::IntersectClip);
    strokeAndFill(ctx, lines, color, kSolid, QString(), 0.13);
    strokeAndFill(ctx, marks, QString(), kSolid, color, 0);
    p.restore();
}

} // namespace det
