/*
 * Turns a clicked point into the polygon of the closed area around it. detectRegion drives the
 * steps over one shared Raster: regionGrid sizes it, drawLine blocks the cells near boundary
 * lines, floodFill spreads from the seed, pushBack regrows the area into the blocked band, and
 * traceOutline walks its edge. The order is fixed, as each step reads the flags left by the one
 * before. The outline is then simplified in cells, converted to page points, optionally snapped to
 * the same lines and rounded. Any step that cannot go on ends the run with a failure text.
 */
#include "domains/kol/region.h"

#include "domains/kol/geometry.h"
#include "domains/kol/log.h"
#include "domains/kol/snap.h"

#include <QPoint>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kol {

namespace {

// Bits that share one byte. Blocked is set before the fill and the fill enters only unblocked
// cells, so no cell is both Blocked and Visited; Mask is later added on top of either.
enum Flag : quint8 { Blocked = 1, Visited = 2, Mask = 4 };

// The byte grid of one click: one byte per cell with the flags above.
struct Raster
{
    explicit Raster(const RegionGrid &grid)
        : cols(grid.cols), rows(grid.rows), cells(size_t(grid.cols) * size_t(grid.rows), 0)
    {
    }
    int cols;
    int rows;
    std::vector<quint8> cells;

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < cols && y < rows; }
    quint8 &at(int x, int y) { return cells[size_t(y) * size_t(cols) + size_t(x)]; }
    bool is(int x, int y, quint8 flag) const
    {
        return cells[size_t(y) * size_t(cols) + size_t(x)] & flag;
    }
    // Marks the cells of the rectangle x0…x1 × y0…y1 (inclusive) that lie in the grid.
    void block(int x0, int y0, int x1, int y1)
    {
        // Clamping lets callers pass squares that overhang the grid. A rectangle wholly outside
        // ends with its low bound above its high bound, so the loops do not run.
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, cols - 1);
        y1 = std::min(y1, rows - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                at(x, y) |= Blocked;
    }
};

RegionResult failure(const QString &message)
{
    RegionResult r;
    r.error = message;
    return r;
}

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool isBoundary(const Segment &s, const RegionOptions &o, const QRectF &window)
{
    if (o.skipDashed && s.dashed)
        return false;
    // A minWidth of 0 turns this test off. Otherwise a thinner line is dropped unless it is a dark
    // fill and keepDarkFills is set.
    if (o.minWidth > 0 && s.width < o.minWidth && !(o.keepDarkFills && s.darkFill()))
        return false;
    if (!finitePoint(s.a) || !finitePoint(s.b))
        return false;
    // A horizontal or vertical line gives a rectangle without height or width, which
    // QRectF::intersects never reports as hit; growing it by 1 pt on each side keeps such lines.
    return QRectF(s.a, s.b).normalized().adjusted(-1, -1, 1, 1).intersects(window);
}

// A barrier line passes every filter of a boundary.
Segment barrierSegment(const QPointF &a, const QPointF &b, double minWidth)
{
    Segment s;
    s.a = a;
    s.b = b;
    s.width = std::max(minWidth, 1.0);
    s.dashed = false;
    s.stroke = true;
    s.fill = false;
    s.strokeColor = 0x000000;
    s.fillColor = 0xFFFFFF;
    s.curve = false;
    s.path = -1;
    return s;
}

// The page's lines and the barriers that bound regions within the window.
QList<Segment> boundaryLines(const QList<Segment> &segments, const RegionOptions &o,
                             const QRectF &window)
{
    QList<Segment> kept;
    for (const Segment &s : segments)
        if (isBoundary(s, o, window))
            kept.append(s);
    for (const QPolygonF &barrier : o.barriers) {
        // Barriers are open polylines: n points give n - 1 lines, and the side from last to first
        // is drawn only when the caller repeats the first point.
        for (qsizetype i = 0; i + 1 < barrier.size(); ++i) {
            const Segment s = barrierSegment(barrier[i], barrier[i + 1], o.minWidth);
            // Width and dash style cannot reject a barrier line, so this drops only those with
            // non-finite ends or outside the window.
            if (isBoundary(s, o, window))
                kept.append(s);
        }
    }
    return kept;
}

// Cuts the parameter range of a + t·d (t in 0…1) to the rectangle.
bool clipToRect(const QPointF &a, const QPointF &d, const QRectF &r, double *t0, double *t1)
{
    double lo = 0, hi = 1;
    // One edge of the rectangle as the condition p·t <= q. A negative p means the line enters
    // there and raises lo, a positive p means it leaves and lowers hi; with p of 0 the line runs
    // parallel and counts only on the inner side. Once lo passes hi nothing is left.
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0)
            lo = std::max(lo, t);
        else
            hi = std::min(hi, t);
        return lo <= hi;
    };
    if (!edge(-d.x(), a.x() - r.left()) || !edge(d.x(), r.right() - a.x())
        || !edge(-d.y(), a.y() - r.top()) || !edge(d.y(), r.bottom() - a.y()))
        return false;
    *t0 = lo;
    *t1 = hi;
    return true;
}

// Draws the line a–b (grid positions) thickened by g cells: samples at most
// half a cell apart, each marking the square of side 2g + 1 around its cell.
// Consecutive cells differ by at most one step, so after the first square
// only the new row and column are marked. Parts beyond the reach of the grid
// are cut off first.
void drawLine(Raster &raster, const QPointF &a, const QPointF &b, int g)
{
    const QPointF d = b - a;
    // The margin exceeds g, so a line just outside the grid still blocks the border cells its
    // thickness reaches. Clipping also bounds the number of samples for very long lines.
    const QRectF reach(-g - 2, -g - 2, raster.cols + 2 * g + 4, raster.rows + 2 * g + 4);
    double t0 = 0, t1 = 1;
    if (!clipToRect(a, d, reach, &t0, &t1))
        return;
    const QPointF p = a + d * t0;
    const QPointF e = (a + d * t1) - p;
    // Two samples per cell of length. The minimum of 1 avoids a division by zero below, so a line
    // of no length still marks one square.
    const qint64 n = std::max<qint64>(1, qint64(std::ceil(2 * std::hypot(e.x(), e.y()))));
    long px = 0, py = 0;
    for (qint64 i = 0; i <= n; ++i) {
        const QPointF c = p + e * (double(i) / double(n));
        const long cx = std::lround(c.x());
        const long cy = std::lround(c.y());
        if (i == 0)
            raster.block(int(cx - g), int(cy - g), int(cx + g), int(cy + g));
        // With g = 3 and a step from column 10 to 11, only column 14 is new. A diagonal step marks
        // both the leading column and the leading row, which together complete the new square.
        if (i > 0 && cx != px)
            raster.block(int(cx + (cx - px) * g), int(cy - g), int(cx + (cx - px) * g), int(cy + g));
        if (i > 0 && cy != py)
            raster.block(int(cx - g), int(cy + (cy - py) * g), int(cx + g), int(cy + (cy - py) * g));
        px = cx;
        py = cy;
    }
}

// The seed cell, or the nearest free cell of the first ring around it that
// has one (never on the grid's border); -1 when none lies within `rings`.
qint64 findSeed(const Raster &r, int col, int row, int rings)
{
    if (!r.is(col, row, Blocked))
        return qint64(row) * r.cols + col;
    for (int j = 1; j <= rings; ++j) {
        qint64 best = -1;
        int bestD = 0;
        for (int k = -j; k <= j; ++k) {
            for (int l = -j; l <= j; ++l) {
                const int y = row + k, x = col + l;
                if (std::max(std::abs(k), std::abs(l)) != j || y < 1 || y > r.rows - 2 || x < 1
                    || x > r.cols - 2 || r.is(x, y, Blocked))
                    continue;
                // Within a ring the smallest squared distance wins, and the first one found on a
                // tie. Rings are not compared with each other: a free cell at offset (3, 3),
                // distance 18, is taken before one at (4, 0), distance 16.
                if (best < 0 || k * k + l * l < bestD) {
                    best = qint64(y) * r.cols + x;
                    bestD = k * k + l * l;
                }
            }
        }
        if (best >= 0)
            return best;
    }
    return -1;
}

struct Fill
{
    qint64 cells = 0;
    bool leaked = false;
};

// 4-neighbourhood fill with an explicit stack; cells on the grid's border
// are counted but not expanded, and mark the fill as leaking.
Fill floodFill(Raster &r, qint64 seed)
{
    Fill fill;
    std::vector<qint64> stack;
    stack.reserve(4096);
    // Cells are marked when pushed, not when popped, so each enters the stack at most once and is
    // counted once.
    r.cells[size_t(seed)] |= Visited;
    stack.push_back(seed);
    while (!stack.empty()) {
        const qint64 i = stack.back();
        stack.pop_back();
        ++fill.cells;
        const qint64 x = i % r.cols, y = i / r.cols;
        // Not expanding border cells also keeps the four neighbour indexes below within the grid
        // and stops i - 1 and i + 1 from wrapping into another row, so they need no bounds test.
        if (x == 0 || y == 0 || x == r.cols - 1 || y == r.rows - 1) {
            fill.leaked = true;
            continue;
        }
        for (const qint64 next : {i - 1, i + 1, i - r.cols, i + r.cols}) {
            quint8 &cell = r.cells[size_t(next)];
            if (!(cell & (Blocked | Visited))) {
                cell |= Visited;
                stack.push_back(next);
            }
        }
    }
    return fill;
}

bool onFillEdge(const Raster &r, int x, int y)
{
    static constexpr int Dx[4] = {-1, 1, 0, 0};
    static constexpr int Dy[4] = {0, 0, -1, 1};
    for (int k = 0; k < 4; ++k) {
        const int nx = x + Dx[k], ny = y + Dy[k];
        // Neighbours beyond the grid do not count as an edge.
        if (r.inside(nx, ny) && !r.is(nx, ny, Visited))
            return true;
    }
    return false;
}

// The region mask: the filled cells and, around the fill's edge, the
// blocked cells within g, which moves the edge back to the lines' centres.
void pushBack(Raster &r, int g)
{
    for (int y = 0; y < r.rows; ++y) {
        for (int x = 0; x < r.cols; ++x) {
            if (!r.is(x, y, Visited))
                continue;
            r.at(x, y) |= Mask;
            // Inner cells have no blocked neighbour to win back, so the costly square is scanned
            // only along the edge. The tests read Visited and Blocked while the loop writes Mask,
            // so one pass in place is enough.
            if (!onFillEdge(r, x, y))
                continue;
            // With g = 3, a vertical line at column 10 blocks columns 7 to 13. A fill from the
            // left ends at column 6 and regains 7 to 9, up to the line's centre.
            for (int yy = std::max(y - g, 0); yy <= std::min(y + g, r.rows - 1); ++yy)
                for (int xx = std::max(x - g, 0); xx <= std::min(x + g, r.cols - 1); ++xx)
                    if (r.is(xx, yy, Blocked))
                        r.at(xx, yy) |= Mask;
        }
    }
}

// Moore-neighbourhood tracing of the mask's outer edge from its first cell
// in row-major order; directions 0 west, 1 north-west … 7 south-west.
QList<QPoint> traceOutline(const Raster &r)
{
    static constexpr int Dx[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    static constexpr int Dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    const auto first = std::find_if(r.cells.cbegin(), r.cells.cend(),
                                     [](quint8 c) { return c & Mask; });
    if (first == r.cells.cend())
        return {};
    const qint64 startIndex = first - r.cells.cbegin();
    const QPoint start(int(startIndex % r.cols), int(startIndex / r.cols));
    // An upper bound on the outline's length, so that the loop ends whatever the shape.
    const qint64 cap = 4 * qint64(r.cols) * r.rows;
    QList<QPoint> outline;
    QPoint cur = start;
    int search = 0, firstMove = -1;
    while (true) {
        int move = -1;
        for (int k = 0; k < 8 && move < 0; ++k) {
            const int d = (search + k) % 8;
            if (r.inside(cur.x() + Dx[d], cur.y() + Dy[d]) && r.is(cur.x() + Dx[d], cur.y() + Dy[d], Mask))
                move = d;
        }
        if (move < 0) {
            outline.append(cur);
            break;
        }
        // Reaching the start is not enough: where the shape is one cell wide there, the walk
        // passes it more than once. It ends only when about to repeat its first move, so the start
        // is not appended again.
        if (cur == start && move == firstMove)
            break;
        if (firstMove < 0)
            firstMove = move;
        outline.append(cur);
        cur += QPoint(Dx[move], Dy[move]);
        // The search resumes clockwise just after the neighbour known to be outside. After a move
        // east (4) or south-east (5) that is the cell to the north, so both continue at 3,
        // north-east.
        search = (move + (move % 2 == 0 ? 7 : 6)) % 8;
        if (outline.size() > cap)
            break;
    }
    return outline;
}

// The traced cells split at the point farthest from the first, each half
// simplified on its own, in grid units.
QPolygonF simplifyOutline(const QList<QPoint> &cells)
{
    QPolygonF points;
    points.reserve(cells.size());
    for (const QPoint &c : cells)
        points.append(QPointF(c));
    if (points.size() < 4)
        return points;
    // A closed outline has no natural ends for simplifyPolyline, which always keeps the two it is
    // given. The first cell and the one farthest from it serve as these fixed ends.
    qsizetype far = 0;
    double farD = -1;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF d = points[i] - points[0];
        const double dd = d.x() * d.x() + d.y() * d.y();
        if (dd > farD) {
            farD = dd;
            far = i;
        }
    }
    const QPolygonF one = simplifyPolyline(points.mid(0, far + 1));
    const QPolygonF two = simplifyPolyline(points.mid(far) << points[0]);
    // The second half begins with the far point and ends with the first point, both already in the
    // first half, so its two ends are dropped.
    return one + two.mid(1, two.size() - 2);
}

QPolygonF toPage(const QPolygonF &grid, const RegionGrid &g)
{
    QPolygonF page;
    page.reserve(grid.size());
    // The half cell moves from the cell's corner to its centre: at 4 cells per pt, column 10
    // becomes 2.625 pt from the window's left side.
    for (const QPointF &c : grid)
        page.append(g.window.topLeft() + QPointF((c.x() + 0.5) / g.scale, (c.y() + 0.5) / g.scale));
    return page;
}

double round2(double v)
{
    return std::round(v * 100) / 100;
}

const QString &notClosedMessage()
{
    static const QString m = QStringLiteral(
        "Контурът не е затворен (изтича извън зоната на търсене) — увеличете gap_close или подайте точките.");
    return m;
}

} // namespace

RegionGrid regionGrid(const QSizeF &pageSize, const QPointF &point, double maxExtent)
{
    const double m = maxExtent > 0 ? maxExtent : 0;
    const double left = std::max(0.0, point.x() - m);
    const double top = std::max(0.0, point.y() - m);
    const double right = std::max(left, std::min(pageSize.width(), point.x() + m));
    const double bottom = std::max(top, std::min(pageSize.height(), point.y() + m));
    RegionGrid g;
    g.window = QRectF(QPointF(left, top), QPointF(right, bottom));
    const double longer = std::max(g.window.width(), g.window.height());
    // A window 2400 pt long gets 1.25 cells per pt; one of 600 pt would allow 5 but is held at 4,
    // giving 2400 cells.
    g.scale = longer > 0 ? std::min(3000 / longer, 4.0) : 4.0;
    g.cols = std::max(int(std::ceil(g.window.width() * g.scale)), 8);
    g.rows = std::max(int(std::ceil(g.window.height() * g.scale)), 8);
    return g;
}

QPolygonF simplifyPolyline(const QPolygonF &polyline)
{
    const qsizetype n = polyline.size();
    if (n <= 2)
        return polyline;
    // Kept points are flagged by index, so the output stays in the input's order however the
    // ranges are worked off. The explicit work list replaces recursion, whose depth could grow
    // with the outline.
    std::vector<bool> keep(size_t(n), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<qsizetype, qsizetype>> work{{0, n - 1}};
    while (!work.empty()) {
        const auto [s, e] = work.back();
        work.pop_back();
        if (e - s < 2)
            continue;
        const QPointF a = polyline[s];
        const QPointF d = polyline[e] - a;
        const double len = std::hypot(d.x(), d.y());
        qsizetype best = -1;
        double bestD = -1;
        for (qsizetype i = s + 1; i < e; ++i) {
            const QPointF v = polyline[i] - a;
            // When both ends of a range coincide there is no chord to measure from, so the
            // distance to that point is used.
            const double dist = len < 1e-12 ? std::hypot(v.x(), v.y())
                                            : std::fabs(d.x() * v.y() - d.y() * v.x()) / len;
            if (dist > bestD) {
                bestD = dist;
                best = i;
            }
        }
        // For (0,0), (5,1), (10,0) the middle point lies 1 off the chord and goes; at (5,2) it
        // would stay and split the range.
        if (bestD > 1.2) {
            keep[size_t(best)] = true;
            work.push_back({s, best});
            work.push_back({best, e});
        }
    }
    QPolygonF out;
    for (qsizetype i = 0; i < n; ++i)
        if (keep[size_t(i)])
            out.append(polyline[i]);
    return out;
}

RegionResult detectRegion(const QList<Segment> &segments, const QSizeF &pageSize,
                          const QPointF &point, const RegionOptions &options)
{
    // Written as a negated range test so that NaN coordinates are refused too.
    if (!(point.x() >= 0 && point.x() <= pageSize.width() && point.y() >= 0
          && point.y() <= pageSize.height()))
        return failure(QStringLiteral("Точката е извън страницата."));
    const RegionGrid grid = regionGrid(pageSize, point, options.maxExtent);
    const double gapClose = std::isfinite(options.gapClose) ? options.gapClose : 0;
    // The inner clamp comes before rounding so that a huge gapClose cannot overflow the int. At 4
    // cells per pt, a gapClose of 3 gives g = 12; the result is at least 1, so every line blocks
    // its neighbouring cells.
    const int g = std::clamp(int(std::lround(std::clamp(grid.scale * gapClose, -1.0, 1e6))), 1,
                             std::max(grid.cols, grid.rows));
    Raster raster(grid);
    const QList<Segment> kept = boundaryLines(segments, options, grid.window);
    const auto toGrid = [&](const QPointF &p) { return (p - grid.window.topLeft()) * grid.scale; };
    for (const Segment &s : kept)
        drawLine(raster, toGrid(s.a), toGrid(s.b), g);
    const QPointF seedAt = toGrid(point);
    // A point on the page's right or bottom edge can map to one cell past the last, hence the
    // clamp. The search for a free cell reaches about 6 pt.
    const qint64 seed = findSeed(raster, std::clamp(int(seedAt.x()), 0, grid.cols - 1),
                                 std::clamp(int(seedAt.y()), 0, grid.rows - 1),
                                 int(std::ceil(6 * grid.scale)));
    if (seed < 0)
        return failure(QStringLiteral("Точката е върху линия и наблизо няма празно място — "
                                      "посочете точка вътре в контура."));
    const Fill fill = floodFill(raster, seed);
    qCDebug(lcKol) << "region grid" << grid.cols << "x" << grid.rows << "lines" << kept.size()
                   << "filled" << fill.cells << "leaked" << fill.leaked;
    // The window's border is no boundary: an area that reaches it fails here, even at the page's
    // edge or when a closed contour is merely larger than the window.
    if (fill.leaked)
        return failure(notClosedMessage());
    // Counted before pushBack, so only the space left between the thickened lines matters; at 4
    // cells per pt, 16 cells are 1 pt².
    if (fill.cells < 16)
        return failure(QStringLiteral("Областта е твърде малка."));
    pushBack(raster, g);
    // Only the outer edge is traced, so islands inside the area are not cut out of the polygon or
    // its area.
    const QList<QPoint> outline = traceOutline(raster);
    QPolygonF polygon;
    if (outline.size() > 2)
        polygon = removeDegenerateVertices(toPage(simplifyOutline(outline), grid));
    if (polygon.size() <= 2)
        return failure(QStringLiteral("Контурът не може да се извлече."));
    RegionResult result;
    // Snapping uses the lines that blocked the grid, barriers included. The tolerance adds two
    // cells to gapClose to cover the grid's coarseness.
    if (options.snapSides)
        polygon = snapPolygonToSegments(polygon, kept, gapClose + 2 / grid.scale, &result.snappedSides);
    // Rounding comes before the area is computed, so the reported area belongs to exactly the
    // polygon returned.
    for (QPointF &p : polygon)
        p = QPointF(round2(p.x()), round2(p.y()));
    result.ok = true;
    result.polygon = polygon;
    result.area = polygonArea(polygon);
    return result;
}

} // namespace kol
