/*
 * Finds gaps in the walls of a plan from its line segments. Short straight wall lines are taken as
 * jambs, and two that face each other across a free gap, or one that faces a long wall line and
 * has a door swing beside it, make an opening with two faces, an axis, a width and a depth. The
 * constructor picks the wall segments that later steps search; jambs and filled paths must then be
 * collected before pairing, and pairing must precede building. Virtual jambs are appended to the
 * same list as the found ones, with m_realJambs marking where they begin.
 */
#include "domains/kol/openings.h"

#include "domains/kol/vec.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <cmath>
#include <map>

namespace kol {

namespace {

using vec::cross;
using vec::dot;
using vec::norm;

constexpr double kSine5 = 0.08715574274765817;   // two lines are parallel within 5°
constexpr double kPieceGap = 0.3;                // pt between pieces of one line
constexpr double kBoxGrow = 0.5;                 // pt around a line's box
constexpr double kTiny = 1e-6;
constexpr int kFilledWallPlan = 12;              // dark fills from which walls are fills only

// Scale-dependent limits in pt.
struct OpeningLimits
{
    double minJamb, maxJamb, minWidth, maxPair, maxSingle;
};

OpeningLimits openingLimits(double mpp)
{
    // Real sizes in metres are turned into pt. At 0.02 m per pt a jamb is 2.5 to 30 pt long, an
    // opening at least 22.5 pt wide, and the gap below 150 pt between two jambs or 80 pt from a
    // jamb to a wall line.
    if (mpp > 0)
        return {0.05 / mpp, 0.6 / mpp, 0.45 / mpp, 3 / mpp, 1.6 / mpp};
    // Without a scale the limits are fixed, and come close to those of a plan at 1:50.
    return {2, 35, 22, 170, 90};
}

QRectF grownBox(const Segment &s)
{
    // A horizontal or vertical segment has a box without height or width, which QRectF::intersects
    // never reports as meeting anything; the growth gives it an area.
    return QRectF(s.a, s.b).normalized().adjusted(-kBoxGrow, -kBoxGrow, kBoxGrow, kBoxGrow);
}

QPointF unit(const QPointF &d)
{
    const double n = norm(d);
    return n > 0 ? d / n : QPointF();
}

// Whether the segments p→q and a→b cross well inside both.
bool crossesInside(const QPointF &p, const QPointF &q, const QPointF &a, const QPointF &b)
{
    const QPointF d1 = q - p, d2 = b - a;
    const double den = cross(d1, d2);
    // Parallel segments, including ones on the same line, count as not crossing, and the division
    // below is avoided.
    if (std::abs(den) < 1e-9)
        return false;
    const double t = cross(a - p, d2) / den;
    const double s = cross(a - p, d1) / den;
    // The 2 % margin at each end keeps mere touching from counting. A sight line starting at a
    // jamb's centre is thus not blocked by that jamb.
    return t > 0.02 && t < 0.98 && s > 0.02 && s < 0.98;
}

// One straight line of the plan with the parameter intervals of its pieces.
struct WallLine
{
    // dir has length 1 and the pieces are distances in pt along it from origin, so they may be
    // negative.
    QPointF origin;
    QPointF dir;
    QList<QPair<double, double>> pieces;
};

class OpeningFinder
{
public:
    OpeningFinder(const QList<Segment> &segments, const QRectF &region, double minWidth,
                  double mpp)
        : m_segs(segments), m_region(region), m_lim(openingLimits(mpp))
    {
        // The window reaches beyond the region by the widest gap, so walls and fills just outside
        // it still take part for openings near its edge.
        m_window = region.adjusted(-m_lim.maxPair, -m_lim.maxPair, m_lim.maxPair, m_lim.maxPair);
        pickCandidates(minWidth);
    }

    QList<Opening> run()
    {
        findJambs();
        collectFilledPaths();
        pairJambs();
        return sorted(buildOpenings());
    }

private:
    void pickCandidates(double minWidth);
    void findJambs();
    void collectFilledPaths();
    void pairJambs();
    int partnerOf(int i) const;
    void tryVirtualJamb(int i);
    bool swingConfirms(const QLineF &jamb, const QLineF &virtualJamb, double width) const;
    QList<Opening> buildOpenings() const;
    static QList<Opening> sorted(QList<Opening> openings);
    static void keepDistinct(QList<Opening> &kept, const Opening &n);
    bool blocked(const QPointF &p, const QPointF &q, int except) const;
    bool insideDarkFill(const QPointF &p) const;
    bool faceAlreadyDrawn(const QLineF &face) const;

    // Held by reference: the caller's list must outlive the finder, and the stored indices refer
    // to it.
    const QList<Segment> &m_segs;
    QRectF m_region;
    OpeningLimits m_lim;
    QRectF m_window;
    QList<int> m_candidates;
    QList<QLineF> m_jambs;                 // found jambs, then virtual ones
    qsizetype m_realJambs = 0;
    QList<int> m_partner;                  // per found jamb, -1 when none
    QList<QPair<int, int>> m_singles;      // found jamb, virtual jamb
    // The order of the map matters: insideDarkFill walks it backwards to meet the highest path
    // number first.
    std::map<int, QList<int>> m_fills;     // path → its filled segments
};

void OpeningFinder::pickCandidates(double minWidth)
{
    // Dark-filled segments are counted, not paths, and only by their start point. From 12 on, the
    // walls are taken to be drawn as fills and stroked lines are no longer candidates.
    int darkFills = 0;
    for (const Segment &s : m_segs) {
        if (s.darkFill() && m_window.contains(s.a))
            ++darkFills;
    }
    const bool fillsOnly = darkFills >= kFilledWallPlan;
    // This is a stroke width, unrelated to the narrowest opening in m_lim. The floor keeps lines
    // of zero width out even when the caller passes 0.
    const double width = std::max(minWidth, 0.01);
    for (int i = 0; i < m_segs.size(); ++i) {
        const Segment &s = m_segs.at(i);
        if (s.dashed)
            continue;
        const bool wall = s.darkFill() || (!fillsOnly && s.stroke && s.width >= width);
        if (wall && grownBox(s).intersects(m_window))
            m_candidates << i;
    }
}

// Groups the candidates into straight lines and takes every merged run of
// jamb length near the region as a jamb.
void OpeningFinder::findJambs()
{
    QHash<QPair<qint64, qint64>, int> index;
    QList<WallLine> lines;
    for (const int i : std::as_const(m_candidates)) {
        const Segment &s = m_segs.at(i);
        const double len = s.length();
        if (len < kTiny)
            continue;
        // Direction is made independent of how the piece was drawn: it points towards larger x, or
        // towards larger y when vertical. Otherwise two halves of one line drawn in opposite
        // senses would get different keys.
        QPointF d = (s.b - s.a) / len;
        if (d.x() < -1e-9 || (d.y() < 0 && std::abs(d.x()) <= 1e-9))
            d = -d;
        // The key is the angle in steps of 1/300 rad and the signed distance of the line from the
        // origin in steps of 0.25 pt. A piece from (10, 20) to (50, 20) has angle 0 and distance
        // 20, so its key is (0, 80).
        const QPair<qint64, qint64> key(std::llround(std::atan2(d.y(), d.x()) * 300),
                                        std::llround((d.x() * s.a.y() - d.y() * s.a.x()) * 4));
        auto it = index.constFind(key);
        if (it == index.cend()) {
            it = index.insert(key, int(lines.size()));
            lines << WallLine{s.a, d, {}};
        }
        WallLine &line = lines[*it];
        // Measured along the direction of the line's first piece, so that all pieces share one
        // scale.
        const double ta = dot(s.a - line.origin, line.dir), tb = dot(s.b - line.origin, line.dir);
        line.pieces << qMakePair(std::min(ta, tb), std::max(ta, tb));
    }
    const double g = m_lim.maxJamb;
    const QRectF near = m_region.adjusted(-g, -g, g, g);
    for (WallLine &line : lines) {
        // Merging in a single pass needs the pieces ordered by their start.
        std::sort(line.pieces.begin(), line.pieces.end());
        for (qsizetype k = 0; k < line.pieces.size();) {
            const double s = line.pieces[k].first;
            double e = line.pieces[k].second;
            // Pieces 0–4, 4.2–9 and 12–15 give the runs 0–9 and 12–15, as gaps up to 0.3 pt are
            // closed. The end takes the larger value because a piece may lie wholly inside the run
            // so far.
            for (++k; k < line.pieces.size() && line.pieces[k].first <= e + kPieceGap; ++k)
                e = std::max(e, line.pieces[k].second);
            const QLineF jamb(line.origin + s * line.dir, line.origin + e * line.dir);
            // Length is judged on the merged run, so a short piece of a long wall is not mistaken
            // for a jamb.
            if (e - s >= m_lim.minJamb && e - s <= m_lim.maxJamb && near.contains(jamb.center()))
                m_jambs << jamb;
        }
    }
    // Must be set before any virtual jamb is appended; the search for partners stops at this
    // count.
    m_realJambs = m_jambs.size();
}

void OpeningFinder::collectFilledPaths()
{
    std::map<int, QList<int>> all;
    std::map<int, bool> near;
    for (int i = 0; i < m_segs.size(); ++i) {
        const Segment &s = m_segs.at(i);
        if (!s.fill)
            continue;
        all[s.path] << i;
        if (grownBox(s).intersects(m_window))
            near[s.path] = true;
    }
    // A path with one segment near the window is kept whole, since the inside test below needs its
    // complete outline.
    for (auto &[path, list] : all) {
        if (near.count(path))
            m_fills.emplace(path, std::move(list));
    }
}

bool OpeningFinder::insideDarkFill(const QPointF &p) const
{
    // The last painted path that holds the point decides.
    for (auto it = m_fills.rbegin(); it != m_fills.rend(); ++it) {
        // Even-odd test with a ray towards larger x. The half-open comparison counts a shared
        // vertex once and skips horizontal edges, which would divide by zero.
        bool inside = false;
        for (const int i : it->second) {
            const QPointF a = m_segs.at(i).a, b = m_segs.at(i).b;
            if ((p.y() < a.y()) != (p.y() < b.y())
                && p.x() < a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y()))
                inside = !inside;
        }
        // A light fill painted over a dark wall therefore makes the spot open again.
        if (inside)
            return m_segs.at(it->second.first()).darkFill();
    }
    return false;
}

// The index in "except" is the wall line that the sight line is aimed at; -1 excludes nothing.
bool OpeningFinder::blocked(const QPointF &p, const QPointF &q, int except) const
{
    for (const int i : m_candidates) {
        if (i != except && crossesInside(p, q, m_segs.at(i).a, m_segs.at(i).b))
            return true;
    }
    return false;
}

// The narrowest jamb facing jamb i across an acceptable gap; -1 when none.
int OpeningFinder::partnerOf(int i) const
{
    const QLineF &ji = m_jambs.at(i);
    const QPointF mi = ji.center(), di = ji.p2() - ji.p1();
    const double li = norm(di);
    const QPointF ui = di / li;
    // Starting from the upper limit lets one comparison both bound the width and keep the
    // narrowest.
    double best = m_lim.maxPair;
    int partner = -1;
    for (int j = 0; j < m_realJambs; ++j) {
        if (j == i)
            continue;
        const QLineF &jj = m_jambs.at(j);
        const QPointF mj = jj.center(), dj = jj.p2() - jj.p1();
        const double lj = norm(dj);
        // The cross product over both lengths is the sine of the angle. The shorter jamb needs at
        // least 80 % of the longer: 8 pt passes beside 10 pt, 7.9 pt does not.
        if (std::abs(cross(di, dj)) / (li * lj) > kSine5 || std::min(li, lj) < 0.8 * std::max(li, lj))
            continue;
        const QPointF delta = mj - mi;
        // The centres may be shifted along the jamb by 15 % of the longer one, but by at least 1.5
        // pt: 3 pt for a jamb of 20 pt.
        if (std::abs(dot(ui, delta)) > std::max(0.15 * std::max(li, lj), 1.5))
            continue;
        const double w = std::abs(cross(ui, delta));
        // The width tests come first, which spares the scan of all candidates for a gap that
        // cannot win. A midpoint in dark fill means solid wall between the two lines.
        if (w < m_lim.minWidth || w >= best || blocked(mi, mj, -1)
            || insideDarkFill((mi + mj) / 2))
            continue;
        best = w;
        partner = j;
    }
    return partner;
}

void OpeningFinder::pairJambs()
{
    // The choice is one-sided: i may name j while j names a narrower neighbour. buildOpenings
    // later keeps mutual choices only, and a jamb that named any partner gets no virtual one.
    m_partner.fill(-1, m_realJambs);
    for (int i = 0; i < m_realJambs; ++i)
        m_partner[i] = partnerOf(i);
    for (int i = 0; i < m_realJambs; ++i) {
        if (m_partner.at(i) < 0)
            tryVirtualJamb(i);
    }
}

// A jamb without a partner facing a longer wall line: the jamb moved onto
// that line, kept when a door swing confirms it.
void OpeningFinder::tryVirtualJamb(int i)
{
    const QLineF ji = m_jambs.at(i);
    const QPointF mi = ji.center(), di = ji.p2() - ji.p1();
    const double len = norm(di);
    const QPointF u = di / len, n(-u.y(), u.x());
    double best = m_lim.maxSingle;
    bool found = false;
    double offset = 0;
    for (const int c : std::as_const(m_candidates)) {
        const QPointF a = m_segs.at(c).a, b = m_segs.at(c).b;
        const double lc = norm(b - a);
        // The length test also drops segments of zero length before the division.
        if (lc < 0.8 * len || std::abs(cross(u, b - a)) / lc > kSine5)
            continue;
        const double pa = dot(u, a - mi), pb = dot(u, b - mi);
        // The line must reach past both ends of the jamb, with 0.3 pt of tolerance: for a jamb of
        // 10 pt it has to cover -4.7 to 4.7 around the centre.
        if (std::min(pa, pb) > kPieceGap - len / 2 || std::max(pa, pb) < len / 2 - kPieceGap)
            continue;
        // The sign tells on which side of the jamb the line lies and is needed for the move. The
        // jamb's own line comes out near 0 and falls below the least width.
        const double e = dot(n, a - mi);
        if (std::abs(e) < m_lim.minWidth || std::abs(e) >= best || blocked(mi, mi + e * n, c)
            || insideDarkFill(mi + e * n / 2))
            continue;
        best = std::abs(e);
        offset = e;
        found = true;
    }
    if (!found)
        return;
    const QLineF moved = ji.translated(offset * n);
    if (!swingConfirms(ji, moved, best))
        return;
    // Appended first, because the pair stores its index, which is then the last one.
    m_jambs << moved;
    m_singles << qMakePair(i, int(m_jambs.size() - 1));
}

// Whether three or more unfilled curve pieces lie at about the width from
// one of the four ends: a door swing drawn at that corner.
bool OpeningFinder::swingConfirms(const QLineF &jamb, const QLineF &virtualJamb,
                                  double width) const
{
    // A door leaf as wide as the opening, turning about a corner, draws its arc at that distance
    // from the corner. For a width of 40 pt the middles of the curve pieces must lie 32 to 48 pt
    // away, and each corner counts its own three.
    for (const QPointF &end : {jamb.p1(), jamb.p2(), virtualJamb.p1(), virtualJamb.p2()}) {
        int count = 0;
        for (const Segment &s : m_segs) {
            if (s.curve && !s.fill
                && std::abs(norm((s.a + s.b) / 2 - end) - width) <= 0.2 * width && ++count >= 3)
                return true;
        }
    }
    return false;
}

// A wall line that already runs along a face shows that the wall goes on there and the gap is no
// opening.
bool OpeningFinder::faceAlreadyDrawn(const QLineF &face) const
{
    const double c = face.length();
    if (c < kTiny)
        return false;
    const QPointF f = (face.p2() - face.p1()) / c;
    double covered = 0;
    for (const int i : m_candidates) {
        const QPointF a = m_segs.at(i).a, b = m_segs.at(i).b;
        const double ls = norm(b - a);
        // Stricter than for jambs: the sine may reach 0.02, about 1.1°, and the line must lie
        // within 0.6 pt of the face.
        if (ls < kTiny || std::abs(cross(f, b - a)) / ls > 0.02
            || std::abs(cross(f, a - face.p1())) > 0.6)
            continue;
        const double ta = dot(f, a - face.p1()), tb = dot(f, b - face.p1());
        // Clamping to the face leaves out what lies beyond its ends; a piece wholly outside adds
        // zero.
        const double lo = std::clamp(std::min(ta, tb), 0.0, c);
        const double hi = std::clamp(std::max(ta, tb), 0.0, c);
        covered += hi - lo;
    }
    // A face of 50 pt counts as drawn once more than 15 pt of it is covered.
    return covered > 0.3 * c;
}

QList<Opening> OpeningFinder::buildOpenings() const
{
    QList<QPair<int, int>> pairs;
    for (int i = 0; i < m_realJambs; ++i) {
        const int j = m_partner.at(i);
        // Both must have chosen each other, and j > i takes such a pair once.
        if (j > i && m_partner.at(j) == i)
            pairs << qMakePair(i, j);
    }
    pairs << m_singles;
    QList<Opening> kept;
    for (const auto &[i, j] : std::as_const(pairs)) {
        const QLineF a = m_jambs.at(i);
        QLineF b = m_jambs.at(j);
        // Both jambs must run the same way; otherwise the faces would join opposite ends and cross
        // in the middle of the opening.
        if (dot(b.p2() - b.p1(), unit(a.p2() - a.p1())) < 0)
            b = QLineF(b.p2(), b.p1());
        Opening o;
        o.face1 = QLineF(a.p1(), b.p1());
        o.face2 = QLineF(a.p2(), b.p2());
        o.axis = QLineF(a.center(), b.center());
        o.width = o.axis.length();
        // The jambs span the wall's thickness, so their mean length is the depth.
        o.depth = (a.length() + b.length()) / 2;
        o.center = o.axis.center();
        // Jambs may lie outside the region, but the centre of the opening must be inside.
        if (!m_region.contains(o.center) || faceAlreadyDrawn(o.face1) || faceAlreadyDrawn(o.face2))
            continue;
        keepDistinct(kept, o);
    }
    return kept;
}

// Two detections of one opening keep the one in the thicker wall.
void OpeningFinder::keepDistinct(QList<Opening> &kept, const Opening &n)
{
    const QPointF un = (n.axis.p2() - n.axis.p1()) / std::max(n.width, 1e-9);
    for (Opening &e : kept) {
        const QPointF ue = (e.axis.p2() - e.axis.p1()) / std::max(e.width, 1e-9);
        const QPointF delta = n.center - e.center;
        const double wider = std::max(e.width, n.width);
        // Two detections are one opening when their axes are parallel and their centres and widths
        // nearly agree. Widths of 40 and 44 pt differ by 4, under the limit of 6.6, and their
        // centres must then be less than 11 pt apart along the axis.
        if (std::abs(cross(ue, un)) < kSine5 && std::abs(dot(ue, delta)) < 0.25 * wider
            && std::abs(cross(ue, delta)) < (e.depth + n.depth) / 2 + 2
            && std::abs(e.width - n.width) < 0.15 * wider) {
            // Replaced in place; with equal depth the earlier one stays.
            if (n.depth > e.depth)
                e = n;
            return;
        }
    }
    kept << n;
}

QList<Opening> OpeningFinder::sorted(QList<Opening> openings)
{
    std::stable_sort(openings.begin(), openings.end(), [](const Opening &a, const Opening &b) {
        const double dy = a.center.y() - b.center.y();
        return std::abs(dy) > 1 ? dy < 0 : a.center.x() < b.center.x();
    });
    return openings;
}

} // namespace

// minWidth is the least stroke width of a wall line in pt. An mpp of 0 or less selects the fixed
// limits in pt.
QList<Opening> findOpenings(const QList<Segment> &segments, const QRectF &region, double minWidth,
                            double mpp)
{
    if (segments.isEmpty())
        return {};
    return OpeningFinder(segments, region, minWidth, mpp).run();
}

} // namespace kol
