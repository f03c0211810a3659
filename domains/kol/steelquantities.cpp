// The quantity of one steel markup by its method and the resolution of its
// label, the quantity text, the mass of one piece of a mark, and the share of
// a drawn markup that lies on the page's own lines.
#include "domains/kol/steelquantities.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/geometry.h"
#include "domains/kol/num.h"
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/labeltext.h"
#include "domains/kol/steel/resolve.h"
#include "domains/kol/woodseries.h"

#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace kol {

namespace {

// In kg/m³. Catalogue masses are scaled by the item's density over this value: 10 kg/m at 8000
// becomes about 10.19 kg/m.
constexpr double kSteelReferenceDensity = 7850;
constexpr double kSteelShortest = 0.000001; // m: shorter pieces are dropped

using steel::ResolvedKind;

double steelSlopeOf(const SteelItem &item)
{
    // A blank slope and one that does not parse both leave lengths and areas unscaled.
    if (item.slope.trimmed().isEmpty())
        return 1;
    Slope s;
    return parseSlope(item.slope, &s) ? s.factor() : 1;
}

void steelAddPiece(SteelResult &r, double metres)
{
    // The limit is tested on the unrounded length; the stored piece has two decimals.
    if (metres > kSteelShortest)
        r.pieceLengths << steel::roundEven(metres, 2);
}

// Members and series: the pieces, their mass and surface.
void steelComputeLinear(const SteelItem &item, double mpp, SteelResult &r)
{
    if (r.resolution.kind != ResolvedKind::Profile) {
        r.error = QStringLiteral("„%1“ не е профил за линия").arg(r.resolution.designation);
        return;
    }
    // Tested before the written length is looked at, so even a member with its own length needs a
    // calibrated sheet.
    if (mpp <= 0) {
        r.error = QStringLiteral("листът не е калибриран");
        return;
    }
    if (item.method == SteelMethod::Series) {
        const WoodItem wood = item.asWood();
        // Counted before laying: a wrong step or calibration would lay
        // millions of members.
        const int positions = seriesPositions(wood, mpp);
        if (positions > kSteelSeriesCap) {
            r.error = QStringLiteral("%1 елемента — над %2 (грешна стъпка или калибрация)")
                          .arg(positions)
                          .arg(kSteelSeriesCap);
            return;
        }
        for (const SeriesMember &m : seriesMembers(wood, mpp))
            steelAddPiece(r, m.length);
    } else if (item.labelLength > 0) {
        // A written length replaces the drawn one: it makes a single piece, and neither slope nor
        // scale is applied to it.
        steelAddPiece(r, item.labelLength);
    } else {
        const double f = steelSlopeOf(item);
        // Each segment is a piece of its own, so three points give two pieces. A segment of 100
        // units at 0.02 m per unit and factor 1 is 2 m.
        for (qsizetype i = 1; i < item.points.size(); ++i)
            steelAddPiece(r, f * mpp * QLineF(item.points.at(i - 1), item.points.at(i)).length());
    }
    // Summed from the rounded pieces, so the total agrees with the listed lengths.
    for (const double piece : std::as_const(r.pieceLengths))
        r.length += piece;
    r.unitMass = r.resolution.G * r.density / kSteelReferenceDensity;
    r.mass = r.unitMass * r.length;
    // A negative AL means there is no surface figure, and the surface is then 0.
    r.surface = r.resolution.AL >= 0 ? r.length * r.resolution.AL : 0;
}

void steelComputePlate(const SteelItem &item, double mpp, SteelResult &r)
{
    if (r.resolution.kind != ResolvedKind::Plate) {
        r.error = QStringLiteral("листът иска надпис с дебелина („PL 10“)");
        return;
    }
    if (mpp <= 0) {
        r.error = QStringLiteral("листът не е калибриран");
        return;
    }
    // The scale enters twice for an area and once for the perimeter; the slope stretches only the
    // area. The floor at 0 covers openings larger than the outline.
    r.area = std::max(0.0, steelSlopeOf(item) * mpp * mpp * areaWithHoles(item.points, item.openings));
    r.perimeter = mpp * perimeterWithHoles(item.points, item.openings);
    // Thickness in mm times kg/m³ over 1000 gives kg/m²: 10 mm at 7850 is 78.5.
    r.unitMass = r.resolution.t * r.density / 1000;
    r.unit = QStringLiteral("kg/m²");
    r.mass = r.unitMass * r.area;
    // Both faces count; the edges do not.
    r.surface = 2 * r.area;
}

void steelComputeCount(const SteelItem &item, SteelResult &r)
{
    if (r.resolution.kind != ResolvedKind::Piece && r.resolution.kind != ResolvedKind::Rod) {
        r.error = QStringLiteral("броят иска болт, гайка, шайба или анкер („M16x60“)");
        return;
    }
    // Each point is one piece. No scale is involved, so counts also work on a sheet without
    // calibration.
    r.count = item.points.size();
    r.unitMass = r.resolution.pieceMass * r.density / kSteelReferenceDensity;
    r.unit = QStringLiteral("kg/бр");
    r.mass = r.unitMass * double(r.count);
}

// --- coverage ---------------------------------------------------------------

struct SteelSample
{
    QPointF at;
    QLineF direction; // null: no direction test for this sample
    bool directed = false;
};

double steelDistanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = 0;
    if (len2 > 0)
        t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2, 0.0, 1.0);
    const QPointF nearest = a + t * d;
    return QLineF(p, nearest).length();
}

// The half height of the profile in metres, from the largest size-like number
// of its designation; 4 cm when it has none.
double steelHalfHeight(const SteelItem &item)
{
    const steel::Resolved r = steel::resolve(item.profile.trimmed(), steel::Catalog::builtIn());
    double largest = -1;
    for (const double n : steel::numbers(steel::normalize(r.designation))) {
        // Sizes are in mm; the range keeps out small numbers such as thicknesses.
        if (n >= 20 && n <= 2000)
            largest = std::max(largest, n);
    }
    // Dividing by 2000 halves the size and converts mm to metres: 200 gives 0.1 m.
    return largest > 0 ? largest / 2000 : 0.04;
}

} // namespace

// Sets what holds for every method first, then hands over to the helper for the item's method.
// Failure is reported through the error text, which callers must check, since the numbers are then
// all zero.
SteelResult computeSteel(const SteelBook &book, const SteelItem &item)
{
    SteelResult r;
    r.resolution = steel::resolve(item.profile.trimmed(), steel::Catalog::builtIn());
    // A grade written on the item takes precedence over the one read from the label.
    r.grade = item.grade.trimmed().isEmpty() ? r.resolution.grade : item.grade.trimmed();
    r.density = item.density > 0 ? item.density : kSteelReferenceDensity;
    r.markCount = book.markCount(item.mark);
    if (r.resolution.kind == ResolvedKind::Unknown) {
        r.error = r.resolution.note.isEmpty() ? QStringLiteral("непознат профил") : r.resolution.note;
        return r;
    }
    const double mpp = book.mpp(item.sheet);
    switch (item.method) {
    case SteelMethod::Member:
    case SteelMethod::Series:
        steelComputeLinear(item, mpp, r);
        break;
    case SteelMethod::Plate:
        steelComputePlate(item, mpp, r);
        break;
    case SteelMethod::Count:
        steelComputeCount(item, r);
        break;
    }
    if (!r.error.isEmpty()) {
        // No quantity: nothing of it counts anywhere.
        r.pieceLengths.clear();
        // Grade, density, mark count and resolution survive an error; only the quantities are
        // cleared, so sums over results need no error test.
        r.length = r.area = r.unitMass = r.mass = r.surface = r.perimeter = 0;
        r.count = 0;
    }
    return r;
}

double SteelBook::markWeight(const QString &name) const
{
    const QString wanted = name.trimmed().toUpper();
    double sum = 0;
    for (const SteelItem &item : items) {
        // Counted items are left out of the weight, and items with an error add 0. A blank name
        // matches the items without a mark. Each call computes every matching item again.
        if (item.method != SteelMethod::Count && item.mark.trimmed().toUpper() == wanted)
            sum += computeSteel(*this, item).mass;
    }
    return sum;
}

QString steelQuantityText(const SteelResult &result)
{
    if (!result.error.isEmpty())
        return QStringLiteral("— (%1)").arg(result.error);
    QString text;
    switch (result.resolution.kind) {
    case ResolvedKind::Plate:
        text = QStringLiteral("%1 m²").arg(num(result.area, 3));
        break;
    case ResolvedKind::Profile:
        // The number of pieces is shown only from two upwards.
        text = result.pieceLengths.size() < 2
            ? QStringLiteral("%1 m").arg(num(result.length, 2))
            : QStringLiteral("%1 парч. · %2 m").arg(result.pieceLengths.size()).arg(num(result.length, 2));
        break;
    default:
        text = QStringLiteral("%1 бр.").arg(result.count);
        break;
    }
    text += QStringLiteral(" · %1 kg").arg(num(result.mass, 2));
    // The leading quantity is for one mark; the total follows only when there are several: 50 kg
    // with 3 marks adds "× 3 = 150 kg".
    if (result.markCount > 1)
        text += QStringLiteral(" × %1 = %2 kg")
                    .arg(result.markCount)
                    .arg(num(result.mass * result.markCount, 2));
    // Unlike the leading quantity, this surface is already multiplied by the number of marks.
    if (result.surface > 0)
        text += QStringLiteral(" · %1 m²").arg(num(result.surface * result.markCount, 2));
    return text;
}

bool steelNotDrawn(const SteelItem &item)
{
    return item.note.trimmed().startsWith(QStringLiteral("не е начертан"), Qt::CaseInsensitive);
}

QString steelNotDrawnNote(const QString &note)
{
    // A note that already has the prefix comes back merely trimmed, so repeated calls do not stack
    // it.
    const QString t = note.trimmed();
    if (t.startsWith(QStringLiteral("не е начертан"), Qt::CaseInsensitive))
        return t;
    return QStringLiteral("не е начертан: ") + t;
}

// Returns a share from 0 to 1: points are sampled along the markup, and each counts when some page
// segment passes close enough and, for long members, runs in roughly the same direction.
double steelCoverage(const SteelItem &item, double mpp, const QList<Segment> &segments)
{
    if (item.points.isEmpty())
        return 0;
    // A series is all or nothing: one segment with its midpoint inside the outline gives 1.
    if (item.method == SteelMethod::Series) {
        for (const Segment &s : segments) {
            if (polygonContains(item.points, (s.a + s.b) / 2))
                return 1;
        }
        return 0;
    }
    QPolygonF line = item.points;
    // Repeats the first point so that the closing edge is sampled too.
    if (item.method == SteelMethod::Plate)
        line << line.first();
    double tolerance = item.method == SteelMethod::Count ? 8 : 3;
    double length = 0;
    for (qsizetype i = 1; i < line.size(); ++i)
        length += QLineF(line.at(i - 1), line.at(i)).length();
    bool directionTest = false;
    if (item.method == SteelMethod::Member && mpp > 0) {
        const double half = steelHalfHeight(item);
        // A member may be marked along its axis while its edges are drawn half a height away. With
        // a half height of 0.1 m at 0.02 m per unit, the tolerance grows from 3 to 8.
        tolerance += half / mpp;
        // The wider tolerance also reaches crossing lines, so direction is checked once the member
        // is longer than three profile heights, 0.6 m in the same example.
        directionTest = length * mpp > 6 * half;
    }

    QList<SteelSample> samples;
    if (item.method == SteelMethod::Count) {
        for (const QPointF &p : item.points)
            samples << SteelSample{p, QLineF(), false};
    } else if (line.size() >= 2) {
        // About one interval per 8 units, between 5 and 60: a length of 200 gives 25 intervals and
        // 26 samples, both ends included.
        int n = int(length * 0.125);
        n = std::clamp(n, 5, 60);
        for (int i = 0; i <= n; ++i) {
            const double at = length * i / n;
            double before = 0;
            qsizetype seg = line.size() - 1;
            for (qsizetype k = 1; k < line.size(); ++k) {
                const double segLength = QLineF(line.at(k - 1), line.at(k)).length();
                // The last segment takes whatever is left, so rounding in the running sum cannot
                // leave the final sample without a segment.
                if (before + segLength >= at || k == line.size() - 1) {
                    seg = k;
                    break;
                }
                before += segLength;
            }
            const QLineF s(line.at(seg - 1), line.at(seg));
            // Capped at 1 for the same rounding, and 0 for a segment without length.
            const double f = s.length() > 0 ? std::min((at - before) / s.length(), 1.0) : 0;
            samples << SteelSample{s.pointAt(f), s, true};
        }
    } else {
        samples << SteelSample{line.first(), QLineF(), false};
    }

    // Widened by the tolerance, so this cheap box test drops no segment that the exact distance
    // test would accept.
    const QRectF box = line.boundingRect().adjusted(-tolerance, -tolerance, tolerance, tolerance);
    QList<const Segment *> candidates;
    for (const Segment &s : segments) {
        const QRectF sb = QRectF(s.a, s.b).normalized();
        // Boundaries count: a horizontal or vertical line has an empty box.
        if (sb.left() <= box.right() && sb.right() >= box.left() && sb.top() <= box.bottom()
            && sb.bottom() >= box.top())
            candidates << &s;
    }
    if (samples.isEmpty() || candidates.isEmpty())
        return 0;

    int covered = 0;
    for (const SteelSample &sample : std::as_const(samples)) {
        for (const Segment *c : std::as_const(candidates)) {
            const QLineF cl(c->a, c->b);
            // A segment without length has no direction and would make the sine below divide by
            // zero.
            if (!(cl.length() > 0))
                continue;
            if (steelDistanceToSegment(sample.at, c->a, c->b) > tolerance)
                continue;
            if (directionTest && sample.directed && sample.direction.length() > 0) {
                const QPointF u = sample.direction.p2() - sample.direction.p1();
                const QPointF v = cl.p2() - cl.p1();
                // Cross product over both lengths. The absolute value makes opposite directions
                // equal, and 0.2 allows about 11.5 degrees.
                const double sine = std::abs(u.x() * v.y() - u.y() * v.x())
                    / (sample.direction.length() * cl.length());
                if (sine > 0.2)
                    continue;
            }
            ++covered;
            // One hit is enough; counting further segments for the same sample could push the
            // share above 1.
            break;
        }
    }
    return double(covered) / double(samples.size());
}

} // namespace kol
