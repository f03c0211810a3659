/*
 * Finds the members of a timber drawing as pairs of parallel lines one section width apart, and
 * tells which parts of them no markup of the book covers. findMembers turns segments into
 * candidate axes: it pairs lines, joins the pieces of one member and drops inner lines.
 * markCovered then lays the book's markups along each axis and keeps the gaps. The tool at the end
 * converts centimetres to page points through the sheet's scale, calls the two in that order and
 * reports the gaps as text and, on request, as a picture. The geometry works in page points;
 * metres and centimetres appear at the edges.
 */
#include "domains/kol/findmembers.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "domains/kol/arhbook.h"
#include "domains/kol/drawingcache.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/num.h"
#include "domains/kol/overlay.h"
#include "domains/kol/picture.h"
#include "domains/kol/regionstore.h"
#include "domains/kol/regiontools.h"
#include "domains/kol/woodseries.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kAngleTol = 0.6;   // degrees: lines this close count as parallel
// Serves twice: as the largest difference in offset at which two stretches count as one member,
// and as slack when a narrow member is tested for lying inside a wider one.
constexpr double kOffsetTol = 0.3;  // pt
constexpr double kLeastOverlap = 1.5; // pt of common extent for a pair

// A segment described by its direction (ux, uy), its signed distance n from the origin across that
// direction, and its extent lo to hi along it. The segment from (0, 10) to (100, 10) has direction
// (1, 0), n 10, lo 0 and hi 100. Parallel lines can then be compared by n, and their common part
// by lo and hi.
struct LineRec
{
    double angle = 0;
    double ux = 0;
    double uy = 0;
    double n = 0;
    double lo = 0;
    double hi = 0;
};

// The centre line of a matched pair in the same terms as LineRec: n lies midway between the two
// lines and lo to hi is the part they share. `width` is the asked width that was matched, not the
// measured distance.
struct Stretch
{
    double angle = 0;
    double ux = 0;
    double uy = 0;
    double n = 0;
    double width = 0;
    double lo = 0;
    double hi = 0;
};

// A merge sort that stays in bounds whatever the comparator answers: the
// stretch order compares with tolerances and is not a strict weak order.
template<typename T, typename Less>
void mergeSort(std::vector<T> &v, Less less)
{
    // Runs of 1, 2, 4 and so on are merged in pairs. With five items the last pass has width 4 and
    // merges items 0 to 3 with item 4. Each pass fills the whole buffer, runs without a partner
    // included, which is what makes the swap at its end valid.
    std::vector<T> buffer(v.size());
    for (size_t width = 1; width < v.size(); width *= 2) {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
            const size_t mid = std::min(lo + width, v.size());
            const size_t hi = std::min(lo + 2 * width, v.size());
            size_t a = lo;
            size_t b = mid;
            size_t out = lo;
            // The right item goes first only when it is strictly less, so equal items keep their
            // order.
            while (a < mid && b < hi)
                buffer[out++] = less(v[b], v[a]) ? v[b++] : v[a++];
            while (a < mid)
                buffer[out++] = v[a++];
            while (b < hi)
                buffer[out++] = v[b++];
        }
        v.swap(buffer);
    }
}

// Rounds down and not towards zero: with a cell of 10, the value 3 falls in cell 0 and -3 in cell
// -1. Truncation would put both in cell 0 and make that cell twice as wide. Offsets are often
// negative; a vertical line at x = 20 has n = -20.
long long cellOf(double value, double cell)
{
    return static_cast<long long>(std::floor(value / cell));
}

// Indices grouped by offset cells, each cell's list ascending.
QHash<long long, std::vector<int>> offsetCells(const std::vector<double> &offsets, double cell)
{
    QHash<long long, std::vector<int>> cells;
    for (size_t k = 0; k < offsets.size(); ++k)
        cells[cellOf(offsets[k], cell)].push_back(int(k));
    return cells;
}

// The indices from `first` to `last` (inclusive) of the cells around the
// offset, ascending: the three ascending runs merged.
void near(const QHash<long long, std::vector<int>> &cells, double offset, double cell, int first,
          int last, std::vector<int> *out)
{
    // Three cells are enough as long as the cell is no smaller than the distance searched for.
    // They may also yield offsets nearly two cells away, so the caller must still check the real
    // distance.
    out->clear();
    if (first > last)
        return;
    using It = std::vector<int>::const_iterator;
    It at[3];
    It end[3];
    const long long c = cellOf(offset, cell);
    for (int k = 0; k < 3; ++k) {
        const auto found = cells.constFind(c - 1 + k);
        if (found == cells.constEnd()) {
            // A missing cell gets two equal iterators, which the merge below reads as a run
            // already used up.
            at[k] = end[k] = It();
            continue;
        }
        const std::vector<int> &list = found.value();
        at[k] = std::lower_bound(list.begin(), list.end(), first);
        end[k] = std::upper_bound(at[k], list.end(), last);
    }
    // Takes the smallest head of the three runs each time. An index lies in one cell only, so
    // nothing comes out twice, and the ascending order keeps the result independent of the order
    // inside the hash.
    for (;;) {
        int pick = -1;
        for (int k = 0; k < 3; ++k) {
            if (at[k] != end[k] && (pick < 0 || *at[k] < *at[pick]))
                pick = k;
        }
        if (pick < 0)
            return;
        out->push_back(*at[pick]++);
    }
}

// The members grouped by offset cell and, within a cell, ordered by angle.
struct MemberIndex
{
    struct Entry
    {
        long long cell;
        double angle;
        int index;
    };
    std::vector<Entry> entries;
    double cell = 1;

    MemberIndex(const std::vector<Stretch> &members, double cellSize)
        : cell(cellSize)
    {
        entries.reserve(members.size());
        for (size_t k = 0; k < members.size(); ++k)
            entries.push_back({cellOf(members[k].n, cell), members[k].angle, int(k)});
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.cell != b.cell ? a.cell < b.cell : a.angle < b.angle;
        });
    }

    // Calls f with every member whose offset lies in the cells around the
    // offset and whose angle lies within tol of the angle; f returns true to
    // stop.
    template<typename F>
    bool any(double offset, double angle, double tol, F f) const
    {
        // The entries are sorted by cell and then by angle, so in each of the three cells a binary
        // search finds the first angle inside the window and the walk ends at the first one past
        // it. As with near(), the offset itself is checked only by cell; f must do the exact test.
        const long long c = cellOf(offset, cell);
        for (long long k = c - 1; k <= c + 1; ++k) {
            auto it = std::lower_bound(entries.begin(), entries.end(), std::pair(k, angle - tol),
                                       [](const Entry &e, const std::pair<long long, double> &key) {
                                           return e.cell != key.first ? e.cell < key.first
                                                                      : e.angle < key.second;
                                       });
            for (; it != entries.end() && it->cell == k && it->angle <= angle + tol; ++it) {
                if (f(it->index))
                    return true;
            }
        }
        return false;
    }
};

// The inverse of the projection in findMembers: t along the direction plus n across it. For the
// vertical line with direction (0, 1) and n = -20, t = 0 gives back the point (20, 0).
QPointF pointAt(const Stretch &s, double t)
{
    return QPointF(s.ux * t - s.uy * s.n, s.uy * t + s.ux * s.n);
}

// A markup as a straight line with half the breadth of the band it covers, in points.
struct DrawnLine
{
    QLineF line;
    double tolerance = 0;
};

} // namespace

namespace kol {

QList<MemberCandidate> findMembers(const QList<Segment> &segments, const QRectF &region,
                                   const QList<double> &widths, double minLength,
                                   double minWidth)
{
    // Without a positive width there is nothing to match, so the answer is empty.
    double maxW = 0;
    for (double w : widths)
        maxW = std::max(maxW, w);
    if (maxW <= 0)
        return {};
    // The lines of a member stand off its axis, so a member centred in the region can have one of
    // them outside; the margin of one width keeps that line in the search.
    const QRectF search = region.adjusted(-maxW, -maxW, maxW, maxW);

    std::vector<LineRec> lines;
    for (const Segment &s : segments) {
        // Solid straight lines at least minWidth thick are kept. The 1e-9 lets through a line
        // whose width equals the limit up to rounding.
        if ((!s.stroke && !s.fill) || s.dashed || s.curve || s.width + 1e-9 < minWidth)
            continue;
        const double len = s.length();
        // A line shorter than the least overlap could never form a pair, and this also keeps the
        // divisions by len below away from zero.
        if (len < kLeastOverlap)
            continue;
        // A horizontal or vertical segment has a box without height or width, and
        // QRectF::intersects answers false for such a box; the 0.01 gives it some area.
        const QRectF box = QRectF(s.a, s.b).normalized().adjusted(-0.01, -0.01, 0.01, 0.01);
        if (!box.intersects(search))
            continue;
        LineRec r;
        r.ux = (s.b.x() - s.a.x()) / len;
        r.uy = (s.b.y() - s.a.y()) / len;
        r.angle = std::atan2(r.uy, r.ux) * 180 / M_PI;
        // A line drawn either way must get the same angle, so directions are turned into the range
        // from -0.5 to 179.5 degrees. The limit lies beside the horizontal and not on it: lines at
        // 0.2 and 179.8 degrees become 0.2 and -0.2 and stay neighbours in the sort, where a limit
        // at 0 would put them at opposite ends.
        if (r.angle < -0.5 || r.angle >= 179.5) {
            r.ux = -r.ux;
            r.uy = -r.uy;
            r.angle = std::atan2(r.uy, r.ux) * 180 / M_PI;
            if (r.angle >= 179.5)
                r.angle -= 180;
        }
        r.n = r.ux * s.a.y() - r.uy * s.a.x();
        const double t1 = r.ux * s.a.x() + r.uy * s.a.y();
        const double t2 = r.ux * s.b.x() + r.uy * s.b.y();
        r.lo = std::min(t1, t2);
        r.hi = std::max(t1, t2);
        lines.push_back(r);
    }
    // Sorting by angle first is what allows the binary search over `angles` below.
    std::sort(lines.begin(), lines.end(), [](const LineRec &a, const LineRec &b) {
        return a.angle != b.angle ? a.angle < b.angle : a.n < b.n;
    });

    // Every later line within the angle window whose offset lies within the
    // widest section, in sorted order: the cells of the offsets and a binary
    // search of the angle window keep hatching from being compared pair by
    // pair.
    const double window = 1.15 * maxW + 0.3;
    std::vector<double> offsets;
    std::vector<double> angles;
    offsets.reserve(lines.size());
    angles.reserve(lines.size());
    for (const LineRec &r : lines) {
        offsets.push_back(r.n);
        angles.push_back(r.angle);
    }
    const auto cells = offsetCells(offsets, window);
    std::vector<Stretch> stretches;
    std::vector<int> later;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineRec &li = lines[i];
        // The last line whose angle is at most kAngleTol above this one. Looking only at later
        // lines meets each pair once. When there is none, last equals i, which is below the first
        // index asked for, and near() returns an empty list.
        const int last = int(std::upper_bound(angles.begin() + long(i) + 1, angles.end(),
                                              li.angle + kAngleTol)
                             - angles.begin())
                         - 1;
        near(cells, li.n, window, int(i) + 1, last, &later);
        for (int j : later) {
            const LineRec &lj = lines[size_t(j)];
            // The cells can hand over lines nearly two windows away. The window is wide enough for
            // the tolerance below: a width of 20 accepts distances up to 22 and the window is
            // 23.3.
            const double d = std::abs(lj.n - li.n);
            if (d > window)
                continue;
            // A width fits within a tenth of itself, but at least 0.2 pt: 20 accepts 18 to 22, and
            // 1 accepts 0.8 to 1.2. When several widths fit, the last one in the list is taken, so
            // the order of `widths` can matter.
            double w = -1;
            for (double candidate : widths) {
                if (std::abs(d - candidate) <= std::max(0.1 * candidate, 0.2))
                    w = candidate;
            }
            if (w <= 0)
                continue;
            // The pair counts only where both lines run side by side. Extents 0 to 100 and 20 to
            // 130 share 20 to 100; offsets 10 and 15 then give a centre line at 12.5.
            const double lo = std::max(li.lo, lj.lo);
            const double hi = std::min(li.hi, lj.hi);
            if (hi - lo < kLeastOverlap)
                continue;
            stretches.push_back({li.angle, li.ux, li.uy, (li.n + lj.n) / 2, w, lo, hi});
        }
    }
    // Brings the stretches of one member next to each other, ordered by their start, because the
    // joining below compares each stretch with the last member only.
    mergeSort(stretches, [](const Stretch &a, const Stretch &b) {
        if (std::abs(a.angle - b.angle) > kAngleTol)
            return a.angle < b.angle;
        if (std::abs(a.n - b.n) > kOffsetTol)
            return a.n < b.n;
        if (a.width != b.width)
            return a.width < b.width;
        return a.lo < b.lo;
    });

    std::vector<Stretch> members;
    for (const Stretch &s : stretches) {
        if (!members.empty()) {
            Stretch &m = members.back();
            // Comparing the widths with == is sound because both were copied from the same list. A
            // gap of up to 1.25 widths plus 0.6 pt is bridged: at width 8 that is 10.6 pt, so an
            // interruption about as wide as the member itself does not split it.
            if (std::abs(s.angle - m.angle) <= kAngleTol && std::abs(s.n - m.n) <= kOffsetTol
                && s.width == m.width && s.lo <= m.hi + 1.25 * s.width + 0.6) {
                // The larger end is kept, because a stretch lying within the member must not
                // shorten it. The angle and offset stay those of the first stretch.
                m.hi = std::max(m.hi, s.hi);
                continue;
            }
        }
        members.push_back(s);
    }

    // A narrower member lying within a wider one along most of its length is
    // its inner line: the member is reported once, at its full width.
    const MemberIndex index(members, maxW / 2 + kOffsetTol);
    QList<MemberCandidate> out;
    for (size_t i = 0; i < members.size(); ++i) {
        const Stretch &mi = members[i];
        const double length = mi.hi - mi.lo;
        // The wider member must reach past both edges of this one, within kOffsetTol, and run
        // along at least 80% of its length. Width 4 lying 1 pt off the centre of width 6 is
        // inside, as 2 + 1 <= 3.3; at 1.5 pt off it is not. This bounds the offset difference to
        // maxW / 2 + kOffsetTol, the cell size of the index.
        const bool inside = index.any(mi.n, mi.angle, kAngleTol, [&](int j) {
            const Stretch &mj = members[size_t(j)];
            if (size_t(j) == i || mj.width <= mi.width)
                return false;
            if (mi.width / 2 + std::abs(mi.n - mj.n) > mj.width / 2 + kOffsetTol)
                return false;
            return std::min(mi.hi, mj.hi) - std::max(mi.lo, mj.lo) >= 0.8 * length;
        });
        // The length is tested after the joining, so a member drawn in short pieces still counts
        // with its full length.
        if (inside || length < minLength)
            continue;
        const QLineF axis(pointAt(mi, mi.lo), pointAt(mi, mi.hi));
        // The middle of the axis decides. A member reaching out of the region is reported whole
        // when its middle is inside, and left out otherwise.
        const QPointF mid = axis.center();
        if (mid.x() < region.left() || mid.x() > region.right() || mid.y() < region.top()
            || mid.y() > region.bottom())
            continue;
        MemberCandidate c;
        c.axis = axis;
        c.width = mi.width;
        out << c;
    }
    return out;
}

void markCovered(QList<MemberCandidate> *candidates, const WoodBook &book, const QString &sheetId,
                 double minGap)
{
    // A sheet without a scale cannot turn the section sizes into points; the candidates are then
    // left as they came.
    const Sheet *sheet = book.sheet(sheetId);
    if (!candidates || !sheet || sheet->mpp <= 0)
        return;
    const double mpp = sheet->mpp;
    QList<DrawnLine> drawn;
    for (const WoodItem &item : book.items) {
        if (!sameSheetId(item.sheet, sheetId))
            continue;
        // Metres divided by metres per point gives points, with 3 cm as the least breadth. At mpp
        // 0.005 that least is 6 pt, which makes a tolerance of 3.6.
        const double b = std::max(item.b, 0.03) / mpp;
        if (item.method == WoodMethod::Series) {
            for (const SeriesMember &m : seriesMembers(item, mpp))
                drawn << DrawnLine{m.line, b / 2 + 0.6};
        } else if (item.method == WoodMethod::Member) {
            // Several pieces counted at the same place share one drawn line, so the band grows
            // with their number: three pieces of 6 pt reach 9.6 pt to each side where one reaches
            // 3.6.
            const double e = item.countBasis == CountBasis::SamePlace && item.count > 1
                                 ? item.count
                                 : 1;
            // Each edge of the polyline becomes a line of its own, so a bent markup can cover
            // members in several directions.
            for (qsizetype k = 1; k < item.points.size(); ++k)
                drawn << DrawnLine{QLineF(item.points.at(k - 1), item.points.at(k)),
                                   e * b / 2 + 0.6};
        }
    }
    for (MemberCandidate &c : *candidates) {
        c.uncovered.clear();
        const double length = c.axis.length();
        if (length <= 0)
            continue;
        const QPointF origin = c.axis.p1();
        const QPointF d = (c.axis.p2() - origin) / length;
        const QPointF mid = c.axis.center();
        QList<std::pair<double, double>> intervals;
        for (const DrawnLine &l : drawn) {
            const double ll = l.line.length();
            if (ll <= 0)
                continue;
            const QPointF r = (l.line.p2() - l.line.p1()) / ll;
            // The dot product of two unit vectors is the cosine of the angle between them, and
            // this limit is the cosine of 3 degrees. The absolute value makes the direction of
            // drawing irrelevant.
            if (std::abs(d.x() * r.x() + d.y() * r.y()) < 0.9986295347545738)
                continue;
            const QPointF m = mid - l.line.p1();
            // The cross product gives the distance from the middle of the axis to the markup's
            // line taken as endless; how far the markup really reaches is settled by the interval
            // below.
            if (std::abs(r.x() * m.y() - r.y() * m.x()) > l.tolerance + c.width / 2)
                continue;
            const QPointF e1 = l.line.p1() - origin;
            const QPointF e2 = l.line.p2() - origin;
            const double s1 = e1.x() * d.x() + e1.y() * d.y();
            const double s2 = e2.x() * d.x() + e2.y() * d.y();
            // The ends of the markup are projected on the axis and cut to it. One that lies wholly
            // beyond an end gives to <= from and is dropped.
            const double from = std::max(std::min(s1, s2), 0.0);
            const double to = std::min(std::max(s1, s2), length);
            if (to > from)
                intervals.append({from, to});
        }
        // The sweep needs the intervals by their start, with `reach` as the furthest point covered
        // so far. For a length of 100, a minGap of 10 and intervals 0 to 40 and 55 to 95, the gap
        // 40 to 55 is kept and the last 5 pt are too short to count.
        std::sort(intervals.begin(), intervals.end());
        double reach = 0;
        QList<std::pair<double, double>> gaps;
        for (const auto &[from, to] : intervals) {
            if (from > reach + 2.5 && from - reach >= minGap)
                gaps.append({reach, from});
            reach = std::max(reach, to);
        }
        if (length - reach >= minGap)
            gaps.append({reach, length});
        for (const auto &[s0, s1] : gaps)
            c.uncovered << QLineF(origin + s0 * d, origin + s1 * d);
        // Covered means that no gap of at least minGap is left, so short bare pieces do not count
        // against the member.
        c.covered = c.uncovered.isEmpty();
    }
}

} // namespace kol

// find_timber_members

namespace {

// Limits the lines of the text answer, not the search or the counts given in it.
constexpr int kListedStretches = 80;
constexpr int kPicturePx = 1400;
constexpr double kMaxWidthCm = 100;
constexpr int kMaxWidths = 50;

// The region of the sheet's markups with a margin, cut to the page; the
// whole page when the sheet has none. Markups all on one line still get a
// band around them.
QRectF markupRegion(const kol::WoodBook &book, const QString &sheetId, const QRectF &pageRect)
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const kol::WoodItem &item : book.items) {
        if (item.sheet != sheetId)
            continue;
        for (const QPointF &p : item.points) {
            if (!any) {
                x0 = x1 = p.x();
                y0 = y1 = p.y();
                any = true;
            }
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
    }
    const double w = x1 - x0;
    const double h = y1 - y0;
    // Without markups, or with all of them on one point, there is no extent to build a region
    // from.
    if (!any || (w == 0 && h == 0))
        return pageRect;
    // The margin is a tenth of each side. Markups from x 100 to 300, all at y 50, have no height,
    // so both margins become at least 20 pt and the region is 80 to 320 by 30 to 70.
    double dx = 0.1 * w;
    double dy = 0.1 * h;
    if (w == 0 || h == 0) {
        dx = std::max(dx, 20.0);
        dy = std::max(dy, 20.0);
    }
    return QRectF(x0 - dx, y0 - dy, w + 2 * dx, h + 2 * dy).intersected(pageRect);
}

// Rounds to whole millimetres and returns centimetres: 0.0504 gives 5. Sizes that differ by less
// become equal numbers, which the duplicate check on the default widths relies on.
double roundedCm(double metres)
{
    return std::round(metres * 1000) / 10;
}

} // namespace

QString FindWoodMembersTool::name() const
{
    return QStringLiteral("find_timber_members");
}

QString FindWoodMembersTool::description() const
{
    return QStringLiteral(
        "Пълнотата на лист: намира елементите на чертежа — двойки успоредни дебели линии на "
        "разстояние колкото ширината на сечението (стойки, ригели, диагонали, греди; по "
        "подразбиране ширините b и h на записаните на листа и 5 cm) — и кои НЕ са покрити от "
        "маркировка на дървото. Връща непокритите с оста им (points за add_timber_items), "
        "ширината и дължината. Пусни го след маркирането на всеки лист: всеки непокрит елемент "
        "се маркира (поотделно) или се обяснява (друг материал, рамка, не е дървен — в "
        "set_timber_scope). Двойка линии може да е и процеп между два съседни елемента или "
        "рамка — провери на картинката. show — картинка: непокритите в червено.");
}

// Only the sheet is required. The limits on the widths and the least length are checked again in
// run(), so a call that ignores the schema gets an error text.
QJsonObject FindWoodMembersTool::schema() const
{
    QJsonObject width = JsonSchema::typed("number");
    width.insert(QStringLiteral("minimum"), 1);
    width.insert(QStringLiteral("maximum"), kMaxWidthCm);
    QJsonObject widths = JsonSchema::typed(
        "array", "Ширините на елементите в изгледа, cm (по подразбиране — от сеченията на листа и 5)");
    widths.insert(QStringLiteral("items"), width);
    widths.insert(QStringLiteral("maxItems"), kMaxWidths);
    QJsonObject minLength = JsonSchema::typed("number", "Най-късият елемент, cm (по подразбиране 25)");
    minLength.insert(QStringLiteral("minimum"), 1);
    QJsonObject properties = kol::addRegionProperties(QJsonObject{
        {QStringLiteral("sheet"),
         JsonSchema::typed("string", "Листът на дървените конструкции (Д1…)")}});
    properties.insert(QStringLiteral("widths_cm"), widths);
    properties.insert(QStringLiteral("min_length_cm"), minLength);
    properties.insert(QStringLiteral("min_width"),
                      JsonSchema::typed("number", "Само линиите поне толкова дебели (pt); по "
                                                  "подразбиране като detect_region"));
    properties.insert(QStringLiteral("show"), JsonSchema::typed("boolean"));
    return JsonSchema::objectSchema(properties, {QStringLiteral("sheet")});
}

QString FindWoodMembersTool::icon() const
{
    return kol::familyIcon(name());
}

QString FindWoodMembersTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Пълнотата на %1").arg(input.value(QStringLiteral("sheet")).toString());
}

ToolResult FindWoodMembersTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const kol::OrderBooks books = kol::loadOrderBooks(context);
    const kol::WoodBook &book = books.wood;
    const QString asked = input.value(QStringLiteral("sheet")).toString();
    const kol::Sheet *sheet = book.sheet(asked);
    if (!sheet)
        return ToolResult::error(
            QStringLiteral("Няма лист „%1“ на дървените конструкции.").arg(asked));
    // The widths and lengths come in centimetres while the lines are in points, so nothing can be
    // searched without the scale.
    if (sheet->mpp <= 0)
        return ToolResult::error(QStringLiteral("Листът %1 не е калибриран.").arg(sheet->id));
    const double mpp = sheet->mpp;

    // The search window grows with the widest width and the shortest
    // length: the model's numbers are held to sensible bounds.
    const QJsonArray widthsIn = input.value(QStringLiteral("widths_cm")).toArray();
    if (widthsIn.size() > kMaxWidths)
        return ToolResult::error(QStringLiteral("widths_cm — най-много %1 ширини.").arg(kMaxWidths));
    for (const QJsonValue &v : widthsIn) {
        // Entries that are not numbers pass this check and are dropped further down, where they
        // read as 0.
        if (v.isDouble() && (v.toDouble() < 1 || v.toDouble() > kMaxWidthCm))
            return ToolResult::error(QStringLiteral("widths_cm — ширините са от 1 до %1 cm.")
                                         .arg(kol::num(kMaxWidthCm, 0)));
    }
    const double minLengthCm = input.value(QStringLiteral("min_length_cm")).toDouble(25);
    if (minLengthCm < 1)
        return ToolResult::error(QStringLiteral("min_length_cm — поне 1 cm."));

    kol::DrawingPage page;
    QString error;
    if (!kol::resolveDrawingPage(QJsonObject{{QStringLiteral("sheet"), sheet->id}}, context,
                                 books.sheets, &page, &error))
        return ToolResult::error(error);
    const QList<kol::Segment> segments = kol::cachedSegments(page.path, page.page);
    const QRectF pageRect(QPointF(0, 0), page.box.size);
    QRectF region;
    // Either x or width in the input means that a region was asked for, and readRegion then judges
    // the whole of it. A failure is recognised by a non-empty error text, so the text is cleared
    // first.
    if (input.contains(QStringLiteral("x")) || input.contains(QStringLiteral("width"))) {
        error.clear();
        region = kol::readRegion(input, page, false, &error);
        if (!error.isEmpty())
            return ToolResult::error(error);
    } else {
        region = markupRegion(book, sheet->id, pageRect);
    }

    QList<double> widthsCm;
    for (const QJsonValue &v : widthsIn) {
        const double cm = v.toDouble(0);
        if (cm > 0)
            widthsCm << cm;
    }
    // Used also when none of the given entries was a number. An item of 0.05 by 0.15 m adds just
    // 15, because 5 is already in the list. Boards are passed over.
    if (widthsCm.isEmpty()) {
        widthsCm << 5;
        for (const kol::WoodItem &item : book.items) {
            if (item.sheet != sheet->id || item.method == kol::WoodMethod::Board)
                continue;
            for (double side : {item.b, item.h}) {
                const double cm = roundedCm(side);
                if (side > 0 && !widthsCm.contains(cm))
                    widthsCm << cm;
            }
        }
    }
    QList<double> widths;
    QStringList widthTexts;
    for (double cm : widthsCm) {
        // Centimetres to metres to points: at mpp 0.01, 5 cm is 5 pt.
        widths << cm / 100 / mpp;
        widthTexts << kol::num(cm, 1);
    }
    const double minLength = minLengthCm / 100 / mpp;
    const double minWidth = input.contains(QStringLiteral("min_width"))
                                ? input.value(QStringLiteral("min_width")).toDouble(0)
                                : kol::defaultMinWidth(segments);

    QList<kol::MemberCandidate> candidates =
        kol::findMembers(segments, region, widths, minLength, minWidth);
    // The least length also serves as the least gap, so no uncovered stretch shorter than a
    // reportable member is listed.
    kol::markCovered(&candidates, book, sheet->id, minLength);

    double total = 0;
    int covered = 0;
    // Holds stretches and not members: one member with two gaps gives two entries, so the covered
    // and open counts need not add up to the number of candidates.
    QList<kol::MemberCandidate> open;
    for (const kol::MemberCandidate &c : candidates) {
        total += c.axis.length() * mpp;
        if (c.covered)
            ++covered;
        for (const QLineF &stretch : c.uncovered) {
            kol::MemberCandidate entry;
            entry.axis = stretch;
            entry.width = c.width;
            open << entry;
        }
    }
    double openLength = 0;
    for (const kol::MemberCandidate &e : open)
        openLength += e.axis.length() * mpp;
    // The longest come first, so the cut at kListedStretches drops the shortest; equal lengths
    // keep the order of the search.
    std::stable_sort(open.begin(), open.end(),
                     [](const kol::MemberCandidate &a, const kol::MemberCandidate &b) {
                         return a.axis.length() > b.axis.length();
                     });

    ToolResult r;
    // The first arg call fills %1 to %9 and the second %10 to %12. Both take strings only, hence
    // QString::number for the counts.
    r.text = QStringLiteral("%1, участък x %2…%3, y %4…%5; ширини %6 cm; линии ≥ %7 pt: %8 "
                            "(%9 m), изцяло покрити %10; НЕПОКРИТИ участъци %11 (%12 m)")
                 .arg(kol::drawingPageLabel(page), kol::num(region.left(), 1),
                      kol::num(region.right(), 1), kol::num(region.top(), 1),
                      kol::num(region.bottom(), 1), widthTexts.join(QStringLiteral(", ")),
                      kol::num(minWidth, 2), bgnum::counted(candidates.size(), QStringLiteral("елемент"), QStringLiteral("елемента")),
                      kol::num(total, 1))
                 .arg(QString::number(covered), QString::number(open.size()),
                      kol::num(openLength, 1));
    if (!open.isEmpty()) {
        QStringList lines;
        for (qsizetype k = 0; k < open.size() && k < kListedStretches; ++k) {
            const kol::MemberCandidate &e = open.at(k);
            lines << QStringLiteral("%1 cm, %2 m: %3")
                         .arg(kol::num(e.width * mpp * 100, 1), kol::num(e.axis.length() * mpp, 2),
                              QString::fromUtf8(QJsonDocument(kol::lineJson(e.axis))
                                                    .toJson(QJsonDocument::Compact)));
        }
        r.text += QStringLiteral("\nНепокритите (ширина, дължина, ос — най-дългите първо):\n")
                  + lines.join(QLatin1Char('\n'));
        if (open.size() > lines.size())
            r.text += QStringLiteral("\n… още %1").arg(open.size() - lines.size());
        r.text += QStringLiteral("\nВсеки е или дървен елемент за маркиране (поотделно), или нещо "
                                 "друго (рамка, друг материал) — погледни с view_drawing и го "
                                 "опиши в обхвата.");
    }
    if (input.value(QStringLiteral("show")).toBool(false)) {
        // The existing markups go into the list first and the uncovered stretches after them, in
        // red.
        QList<kol::OverlayShape> shapes = kol::sheetOverlay(books, page);
        for (const kol::MemberCandidate &e : open)
            shapes << kol::OverlayShape{QString(), QPolygonF({e.axis.p1(), e.axis.p2()}), {},
                                        QColor(220, 0, 0), false};
        // Fits the longer side into kPicturePx but enlarges at most 8 times: a region 700 pt wide
        // gets scale 2, while one of 100 pt stops at 8 and gives 800 px.
        const double scale =
            std::min(kPicturePx / std::max(region.width(), region.height()), 8.0);
        const QImage image = page.doc->render(page.page - 1, region, scale, kPicturePx);
        // When the page cannot be rendered, the text answer goes out without a picture and without
        // an error.
        if (!image.isNull())
            r.images << kol::imagePng(kol::annotate(image, region, shapes, true));
    }
    r.detail = QStringLiteral("%1 · непокрити участъци %2")
                   .arg(bgnum::counted(candidates.size(), QStringLiteral("елемент"), QStringLiteral("елемента")))
                   .arg(open.size());
    return r;
}
