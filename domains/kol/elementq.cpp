/*
 * Computes the quantities of a drawn element and finds surfaces that cover each other. compute
 * scales the outline's area and perimeter to metres and multiplies them by the height.
 * overlappingSurfaces groups surfaces by key, discards pairs whose bounds do not meet and hands
 * the rest to overlapArea, which cuts polygons with the Clipper library on integer coordinates.
 * Overlaps stay in squared drawing units, because no scale is applied to them.
 */
#include "domains/kol/elementq.h"

#include "domains/kol/geometry.h"
#include "domains/kol/log.h"

#include <QHash>
#include <QRectF>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>

namespace kol {

namespace {

// Coordinates are scaled to integers for the clipper: a millionth of a point
// while that keeps them within its fast 62-bit range, coarser for outlines
// far from the origin.
constexpr double kFinestScale = 1e6;
// Coordinate differences then reach at most 2e9 and their products 4e18, which still fits a signed
// 64-bit integer.
constexpr double kLargestScaled = 1e9;

// All paths of one calculation must use the same scale, or their integer coordinates could not be
// compared.
ClipperLib::Path clipPath(const QPolygonF &polygon, double scale)
{
    ClipperLib::Path path;
    path.reserve(size_t(polygon.size()));
    for (const QPointF &p : polygon)
        path.emplace_back(ClipperLib::cInt(std::llround(p.x() * scale)),
                          ClipperLib::cInt(std::llround(p.y() * scale)));
    return path;
}

// The largest coordinate of all the polygons; -1 when one is not finite.
double largestCoordinate(std::initializer_list<const QPolygonF *> polygons,
                         std::initializer_list<const QList<QPolygonF> *> lists)
{
    // Starting at 1 keeps the later division away from zero when all points lie at the origin. It
    // does not coarsen anything, since the finest scale holds up to a coordinate of 1000.
    double largest = 1;
    auto take = [&largest](const QPolygonF &polygon) {
        for (const QPointF &p : polygon) {
            // Rounding NaN or infinity to an integer has no defined result, so such outlines are
            // rejected before clipPath sees them.
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return false;
            largest = std::max({largest, std::fabs(p.x()), std::fabs(p.y())});
        }
        return true;
    };
    for (const QPolygonF *p : polygons) {
        if (!take(*p))
            return -1;
    }
    for (const QList<QPolygonF> *list : lists) {
        for (const QPolygonF &p : *list) {
            if (!take(p))
                return -1;
        }
    }
    return largest;
}

ClipperLib::Paths clip(ClipperLib::ClipType type, const ClipperLib::Paths &subject,
                       ClipperLib::PolyFillType subjectFill, const ClipperLib::Path &other)
{
    ClipperLib::Clipper clipper;
    ClipperLib::Paths out;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPath(other, ClipperLib::ptClip, true);
    // A failed operation gives an empty result, which the caller reads as nothing in common.
    if (!clipper.Execute(type, out, subjectFill, ClipperLib::pftEvenOdd))
        out.clear();
    return out;
}

} // namespace

ElementQ compute(const Element &element, double mpp)
{
    const KindInfo *info = kindInfo(element.kind);
    // Written as a negation so that a NaN scale is refused along with zero and negative ones. The
    // result is then a default ElementQ.
    if (!info || !(mpp > 0))
        return {};
    const QList<QPolygonF> holes = info->hasHoles ? element.holes : QList<QPolygonF>();
    ElementQ q;
    // Area takes the scale twice and perimeter once. With 10000 pt², 400 pt and mpp 0.05 they
    // become 25 and 20; a height of 3 then gives volume 75 and formwork 60.
    q.area = areaWithHoles(element.outline, holes) * mpp * mpp;
    q.perimeter = perimeterWithHoles(element.outline, holes) * mpp;
    const double h = element.height < 0 ? 0 : element.height;
    q.volume = q.area * h;
    q.formwork = q.perimeter * h;
    return q;
}

double overlapArea(const QPolygonF &a, const QList<QPolygonF> &holesA, const QPolygonF &b,
                   const QList<QPolygonF> &holesB)
{
    if (a.size() < 3 || b.size() < 3)
        return 0;
    // A cheap test that spares the clipper for outlines lying apart.
    if (!a.boundingRect().intersects(b.boundingRect()))
        return 0;
    const double largest = largestCoordinate({&a, &b}, {&holesA, &holesB});
    if (largest < 0)
        return 0;
    // Up to a largest coordinate of 1000 the scale stays at 1e6; at 5000 it drops to 2e5.
    const double scale = std::min(kFinestScale, kLargestScaled / largest);
    try {
        ClipperLib::Paths common = clip(ClipperLib::ctIntersection, {clipPath(a, scale)},
                                        ClipperLib::pftEvenOdd, clipPath(b, scale));
        // One opening after another, so that overlapping openings are cut once.
        for (const QList<QPolygonF> *holes : {&holesA, &holesB}) {
            // The common part is passed on from hole to hole. It is read with the non-zero rule
            // because clipper output marks outer contours and holes by opposite directions, while
            // raw outlines use even-odd.
            for (const QPolygonF &hole : *holes) {
                if (common.empty())
                    return 0;
                if (hole.size() >= 3)
                    common = clip(ClipperLib::ctDifference, common, ClipperLib::pftNonZero,
                                  clipPath(hole, scale));
            }
        }
        double area = 0;
        // Area is signed: holes left inside the common part count as negative, so the sum is the
        // net area. Dividing by the scale squared restores drawing units, so 2e14 at scale 1e6 is
        // 200.
        for (const ClipperLib::Path &p : common)
            area += ClipperLib::Area(p);
        return std::max(area, 0.0) / (scale * scale);
    } catch (const std::exception &e) {
        qCWarning(lcKol, "overlap of two outlines not computed: %s", e.what());
        return 0;
    }
}

QList<SurfaceOverlap> overlappingSurfaces(const QList<SurfaceRef> &surfaces)
{
    // Made once per surface: the pair loop compares a group number and bounds.
    struct Entry
    {
        int group = -1;
        QRectF bounds;
        double area = 0;
    };
    const qsizetype n = surfaces.size();
    QList<Entry> entries(n);
    QHash<QString, int> groups;
    for (qsizetype i = 0; i < n; ++i) {
        const SurfaceRef &s = surfaces.at(i);
        // Skipped surfaces keep group -1 and never reach the pair test, so the outline pointers
        // used there are not null.
        if (s.key.isEmpty() || !s.outline || s.outline->size() < 3)
            continue;
        // A known key is stored again with its own number and a new one gets the current size, so
        // keys A, B, A become groups 0, 1, 0.
        entries[i].group = int(groups.insert(s.key, groups.value(s.key, int(groups.size()))).value());
        entries[i].bounds = s.outline->boundingRect();
        entries[i].area = polygonArea(*s.outline);
    }
    static const QList<QPolygonF> none;
    QList<SurfaceOverlap> out;
    for (qsizetype i = 0; i < n; ++i) {
        const Entry &a = entries.at(i);
        if (a.group < 0)
            continue;
        // Starting after i reports each pair once, with the smaller index first; both indexes
        // refer to the input list.
        for (qsizetype j = i + 1; j < n; ++j) {
            const Entry &b = entries.at(j);
            if (b.group != a.group || !a.bounds.intersects(b.bounds))
                continue;
            const SurfaceRef &sa = surfaces.at(i);
            const SurfaceRef &sb = surfaces.at(j);
            const double area = overlapArea(*sa.outline, sa.holes ? *sa.holes : none, *sb.outline,
                                            sb.holes ? *sb.holes : none);
            // Slivers along shared edges are ignored: the overlap must exceed 1 square unit and a
            // thousandth of the smaller outline. For areas 5000 and 200000 the limit is 5, for 400
            // and 900 it is 1.
            if (area > std::max(1.0, 0.001 * std::min(a.area, b.area)))
                out.append({i, j, area});
        }
    }
    return out;
}

} // namespace kol
