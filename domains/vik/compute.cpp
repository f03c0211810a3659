/*
 * Turns a book into a Result of spans, structures, rows and messages. Trenches and sheets are
 * checked first; then each route is checked, compared with its placement on the plan, cut into
 * spans between neighbouring points and searched for structures, which are merged by name across
 * routes. After the last route the structures get their depth class, and the phases for stubs,
 * items, scope and rows follow, with completeness at the end. Work carries the keys and names that
 * later steps need. Problems become messages and do not stop the computation.
 */
#include "domains/vik/compute.h"

#include "domains/kol/books.h"
#include "domains/kol/plainbook.h"
#include "domains/vik/log.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/phases.h"
#include "domains/vik/plangeometry.h"
#include "domains/vik/routecheck.h"

#include <QHash>

#include <cmath>
#include <optional>

namespace vik {

namespace {

// The key under which trenches, routes and structures count as the same: "РШ  1" and " рш 1" share
// one key.
QString foldKey(const QString &text)
{
    return text.simplified().toLower();
}

double round3(double x)
{
    return std::round(x * 1000.0) / 1000.0;
}

// A stage of nothing but spaces counts as not given, so the fallback to the route's stage still
// applies.
bool hasStage(const QString &stage)
{
    return !stage.trimmed().isEmpty();
}

// One stage anywhere, on a route, point, stub or item place, makes the whole book staged. From
// then on stageLabel notes each owner that has none.
bool bookStaged(const Book &book)
{
    for (const Route &route : book.routes) {
        if (hasStage(route.stage))
            return true;
        for (const Point &p : route.points)
            if (hasStage(p.stage))
                return true;
    }
    for (const Stub &stub : book.stubs)
        if (hasStage(stub.stage))
            return true;
    for (const Item &item : book.items)
        for (const ItemPlace &place : item.places)
            if (hasStage(place.stage))
                return true;
    return false;
}

// Errors are for data the computation cannot do without or that contradicts itself; unlikely
// values only give warnings. The keys are left in work.trenchKeys.
void checkTrenches(const Book &book, Result &result, Work &work)
{
    for (const Trench &t : book.trenches) {
        const QString label = QStringLiteral("Траншея %1").arg(t.id);
        const QString key = foldKey(t.id);
        if (t.id.trimmed().isEmpty())
            result.errors << QStringLiteral("Траншея без означение.");
        else if (work.trenchKeys.contains(key))
            result.errors << QStringLiteral("%1 се повтаря.").arg(label);
        // A blank id also goes in, but two blank ids are reported as missing and not as repeated,
        // because that test comes first.
        work.trenchKeys.insert(key);
        if (t.name.trimmed().isEmpty())
            result.errors << QStringLiteral("%1: няма описание (влиза в наименованията на сметката).")
                                 .arg(label);
        // A trench may give its width in three ways, and one of them is enough: a single width,
        // widths by diameter, or widthPlus, for which a negative value means not given.
        if (t.width <= 0 && t.widths.isEmpty() && t.widthPlus < 0)
            result.errors << QStringLiteral("%1: няма ширина.").arg(label);
        for (auto it = t.widths.cbegin(); it != t.widths.cend(); ++it)
            if (it.value() > 6.0)
                result.warnings << QStringLiteral("%1: ширина %2 m за Ø%3 — в метри ли е?")
                                       .arg(label, num(it.value(), 2))
                                       .arg(it.key());
        if (t.width > 6.0)
            result.warnings << QStringLiteral("%1: ширина %2 m — в метри ли е?")
                                   .arg(label, num(t.width, 2));
        // The bedding is held in metres and shown in centimetres, so 0.6 is reported as 60 cm.
        if (t.bedding > 0.5)
            result.warnings << QStringLiteral("%1: подложка %2 cm — провери.")
                                   .arg(label, num(t.bedding * 100, 2));
        if (t.manualPct < 0 || t.manualPct > 100)
            result.errors << QStringLiteral("%1: ръчният изкоп е от 0 до 100 %.").arg(label);
        if (t.file.trimmed().isEmpty() && !t.assumed)
            result.warnings << QStringLiteral("%1: не е посочен листът с типовия напречен профил.")
                                   .arg(label);
    }
}

void checkSheets(const Book &book, Result &result)
{
    kol::Issues issues;
    kol::checkSheets(book.sheets, [](const QString &) { return true; }, issues);
    // Warnings about sheets are raised to errors here, so they too keep the cross-check in
    // completeness from running.
    result.errors << issues.errors << issues.warnings;
}

// Despite its name, km is on the same scale as Point::station, whose differences computeSpans uses
// as lengths in metres. A difference of 0.01 passes and 0.02 does not; the 1e-9 keeps binary
// rounding from rejecting exactly 0.011.
bool nearStation(const Route &route, double km)
{
    for (const Point &p : route.points)
        if (std::abs(p.station - km) <= 0.011 + 1e-9)
            return true;
    return false;
}

// Looks for three kinds of gap: parts that do not begin and end at points, points without a place
// on the sheet of their part, and spans that no part covers. A route with no sheet at all gets one
// message and returns, since the other checks would only repeat it.
void checkPlacement(const Book &book, const Route &route, const QString &label, Result &result)
{
    const auto withSheet = [](const Part &part) { return !part.sheet.trimmed().isEmpty(); };
    if (std::none_of(route.parts.cbegin(), route.parts.cend(), withSheet)) {
        result.unfinished << QStringLiteral(
                                 "%1 още не е посочено върху ситуацията — place_vik_route "
                                 "(листът и оста му).")
                                 .arg(label);
        return;
    }
    QStringList unplaced;
    for (const Part &part : route.parts) {
        if (!withSheet(part))
            continue;
        if (!book.sheet(part.sheet)) {
            result.errors << QStringLiteral("%1: няма лист „%2“ (set_vik_sheet).").arg(label, part.sheet);
            continue;
        }
        // A part marked whole has no limits of its own to compare with the points.
        if (!part.whole && !(nearStation(route, part.fromKm) && nearStation(route, part.toKm)))
            result.unfinished << QStringLiteral(
                                     "%1: частта върху лист %2 (км %3 – %4) не започва и не "
                                     "свършва в точка на профила — посочи я пак с place_vik_route.")
                                     .arg(label, part.sheet, fixed(part.fromKm, 2),
                                          fixed(part.toKm, 2));
        // A point where two parts meet has to be placed on both sheets, but its name is listed
        // once.
        for (const Point &p : route.points)
            if (Route::covers(part, p.station) && !p.placeOn(part.sheet) && !unplaced.contains(p.name))
                unplaced << p.name;
    }
    if (!unplaced.isEmpty())
        result.unfinished << QStringLiteral("%1: без място върху ситуацията %2 %3 — place_vik_route.")
                                 .arg(label,
                                      unplaced.size() == 1 ? QStringLiteral("е точка")
                                                           : QStringLiteral("са точките"),
                                      unplaced.join(QStringLiteral(", ")));
    if (route.points.size() < 2)
        return;
    QStringList runs;
    int runStart = -1;
    const int spans = int(route.points.size()) - 1;
    // The loop goes one step past the last span, where covered stays true and so closes a run that
    // reaches the end. With points at 0, 50, 120 and 200 and a part from 0 to 50, the run opens at
    // index 1 and closes at index 3, giving 50 to 200.
    for (int i = 0; i <= spans; ++i) {
        bool covered = true;
        if (i < spans) {
            const double a = route.points.at(i).station;
            const double b = route.points.at(i + 1).station;
            // Both ends must lie in the same part. Two parts that meet in the middle of a span do
            // not cover it.
            covered = std::any_of(route.parts.cbegin(), route.parts.cend(), [&](const Part &part) {
                return withSheet(part) && Route::covers(part, a) && Route::covers(part, b);
            });
        }
        if (!covered && runStart < 0)
            runStart = i;
        if (covered && runStart >= 0) {
            runs << QStringLiteral("км %1 – %2")
                        .arg(fixed(route.points.at(runStart).station, 2),
                             fixed(route.points.at(i).station, 2));
            runStart = -1;
        }
    }
    if (!runs.isEmpty())
        result.unfinished << QStringLiteral(
                                 "%1: %2 още не е върху ситуацията — place_vik_route със sheet, "
                                 "from_km и to_km за тази част.")
                                 .arg(label, runs.join(QStringLiteral(", ")));
}

// The excavation depth at one end of a span, from the side of the pairs
// that belongs to it; none when it cannot be told.
std::optional<double> endDepth(const Point &p, bool leaving, const Trench *trench)
{
    // A pair can hold two levels at one point: value belongs to the span that arrives and out to
    // the one that leaves.
    const auto side = [leaving](const Pair &pair) { return leaving ? pair.out : pair.value; };
    std::optional<double> d;
    // The trench bottom is preferred, then the invert lowered by the bedding, then a depth given
    // directly. Terrain 100.00, invert 98.50 and bedding 0.10 give 100.00 − 98.40 = 1.60. Without
    // a terrain level only the given depth can be used.
    if (p.hasTerrain) {
        if (p.bottom.given)
            d = p.terrain - side(p.bottom);
        else if (p.invert.given)
            d = p.terrain - (side(p.invert) - (trench ? trench->bedding : 0.0));
        else if (p.depth.given)
            d = side(p.depth);
    } else if (p.depth.given) {
        d = side(p.depth);
    }
    if (d)
        d = round3(*d);
    return d;
}

// Makes one span for each pair of neighbouring points, with pipe, trench, stage and depth list
// taken from the point where it starts. A span is added even when its depth is unknown, so its
// length is not lost.
void computeSpans(const Book &book, const Route &route, const QString &label, Result &result,
                  Work &work)
{
    if (route.points.size() < 2)
        return;
    // A depth list stays in force for the following spans until another list replaces it or a span
    // has both its end depths; −1 means none is in force. Depths 1.2, 1.5 and 1.8 give a mean of
    // 1.5 and a maximum of 1.8.
    double carriedMean = -1;
    double carriedMax = 0;
    int carriedCount = 0;
    for (int i = 0; i + 1 < route.points.size(); ++i) {
        const int j = i + 1;
        const Point &a = route.points.at(i);
        const Point &b = route.points.at(j);
        Span span;
        span.route = route.name;
        span.key = QStringLiteral("У|%1|%2").arg(route.name.simplified(), QString::number(j));
        span.label = QStringLiteral("%1 → %2").arg(a.name, b.name);
        span.net = route.net;
        // The plan line needs a part, its sheet and a place on that sheet for both points;
        // otherwise it stays empty and the comparison of lengths below is skipped.
        if (const Part *part = route.partOf(i)) {
            if (const kol::Sheet *sheet = book.sheet(part->sheet)) {
                const PointPlace *pa = a.placeOn(sheet->id);
                const PointPlace *pb = b.placeOn(sheet->id);
                if (pa && pb) {
                    span.sheet = sheet->id;
                    span.planLine = sectionLine(part->axis, pa->pos, pb->pos);
                    span.planLength = kol::plainPolylineLength(span.planLine) * sheet->mpp;
                }
            }
        }
        span.pipe = normalizePipe(a.pipe);
        span.dn = pipeDn(a.pipe);
        // Stations that run backwards give a length of 0 and not a negative one.
        span.length = std::max(b.station - a.station, 0.0);
        span.trench = a.trench.trimmed().isEmpty() ? route.trench.trimmed() : a.trench.trimmed();
        span.shared = a.shared;
        span.stage = stageLabel(result, work, hasStage(a.stage) ? a.stage : route.stage, label);
        const Trench *trench = book.trench(span.trench);
        const std::optional<double> start = endDepth(a, true, trench);
        const std::optional<double> end = endDepth(b, false, trench);
        const bool listed = !a.depths.isEmpty();
        if (listed) {
            carriedMax = 0;
            double sum = 0;
            for (double d : a.depths) {
                carriedMax = std::max(carriedMax, d);
                sum += d;
            }
            carriedCount = int(a.depths.size());
            carriedMean = round3(sum / carriedCount);
        }
        // A list at the starting point outweighs the end depths, while a carried one only steps in
        // when either end is unknown.
        if (carriedMean > 0 && (listed || !start || !end)) {
            span.depthStart = span.depthEnd = span.depthMean = carriedMean;
            span.depthMax = carriedMax;
            span.depthBasis = QStringLiteral("средна от %1 дълбочини на изкопа по профила")
                                  .arg(carriedCount);
            spanEarthworks(span, trench);
        } else if (start && end) {
            // spanEarthworks reads depthMean, so the depths have to be set before it is called.
            span.depthStart = *start;
            span.depthEnd = *end;
            span.depthMean = 0.5 * (*start + *end);
            span.depthMax = std::max(*start, *end);
            spanEarthworks(span, trench);
            if (!listed)
                carriedMean = -1;
        } else {
            span.note = QStringLiteral("липсват коти");
        }
        // The plan may differ by 5 percent or 1.5 m, whichever is more: 1.5 m for a span of 20 m,
        // 5 m for one of 100 m.
        if (!span.planLine.isEmpty() && span.length > 0
            && std::abs(span.planLength - span.length) > std::max(0.05 * span.length, 1.5))
            result.warnings << QStringLiteral(
                                   "%1, %2: по ситуацията %3 m, по профила %4 m — провери местата "
                                   "на двете точки (place_vik_route) и мащаба на лист %5.")
                                   .arg(label, span.label, num(span.planLength, 2),
                                        num(span.length, 2), span.sheet);
        result.spans << span;
    }
}

// A structure while the routes are read.
struct Collected
{
    Structure s;
    // False until a route gives both terrain and invert; until then the zero depth in s means
    // unknown.
    bool levelsKnown = false;
    bool byDepth = true;
};

// The index stores positions in the list, which hold because entries are only appended.
struct Structures
{
    QList<Collected> list;
    QHash<QString, int> index; // key-equal name → entry
};

// Gathers the structures of one route and merges them with those already met under the same name.
// The first route fixes name, kind, net and stage; later ones can add a position, deeper levels
// and their own name to the routes.
void collectStructures(const Book &book, const Route &route, const QString &label,
                       Result &result, Work &work, Structures &all)
{
    const int n = int(route.points.size());
    for (int k = 0; k < n; ++k) {
        const Point &p = route.points.at(k);
        if (p.structure.trimmed().isEmpty())
            continue;
        work.structureNames << p.name;
        const bool levels = p.hasTerrain && p.invert.given;
        // Of the two invert levels the lower one sets the depth: terrain 100.00 with 98.50 and
        // 98.20 gives 1.80.
        const double invert = levels ? std::min(p.invert.value, p.invert.out) : 0.0;
        const double d = levels ? p.terrain - invert : 0.0;
        // The last point starts no span, so it takes the stage of the point before it, as the span
        // that ends there does. A route with a single point uses its own.
        const QString ownStage = (n > 1 && k == n - 1) ? route.points.at(k - 1).stage : p.stage;
        const QString stage = stageLabel(result, work, hasStage(ownStage) ? ownStage : route.stage,
                                         label);
        // The first place whose sheet exists in the book is used; places on unknown sheets are
        // skipped.
        const PointPlace *place = nullptr;
        const kol::Sheet *placeSheet = nullptr;
        for (const PointPlace &pp : p.places) {
            if (const kol::Sheet *sheet = book.sheet(pp.sheet)) {
                place = &pp;
                placeSheet = sheet;
                break;
            }
        }
        const QString key = foldKey(p.name);
        const auto found = all.index.constFind(key);
        if (found != all.index.cend()) {
            Collected &c = all.list[*found];
            Structure &s = c.s;
            s.routes << route.name;
            if (place) {
                if (s.placed) {
                    // Distances make sense only within one sheet, so the point is compared on the
                    // sheet where the structure already stands. mpp turns the drawing distance
                    // into metres, and up to 3 m is accepted.
                    if (const PointPlace *here = p.placeOn(s.sheet)) {
                        const double distance = std::hypot(here->pos.x() - s.position.x(),
                                                           here->pos.y() - s.position.y())
                                                * book.mpp(s.sheet);
                        if (distance > 3.0)
                            result.warnings << QStringLiteral(
                                                   "%1 е на две места върху лист %2: в трасе „%3“ "
                                                   "и в трасе „%4“ са на %5 m едно от друго — една "
                                                   "шахта е, провери.")
                                                   .arg(s.name, s.sheet, s.routes.first(),
                                                        route.name, num(distance, 2));
                    }
                } else {
                    s.placed = true;
                    s.sheet = placeSheet->id;
                    s.position = place->pos;
                }
            }
            if (foldKey(s.kind) != foldKey(p.structure))
                result.warnings << QStringLiteral(
                                       "%1 е „%2“ в трасе „%3“ и „%4“ в трасе „%5“ — една шахта е; "
                                       "остави един вид.")
                                       .arg(s.name, s.kind, s.routes.first(),
                                            p.structure.simplified(), route.name);
            if (levels) {
                if (c.levelsKnown && std::abs(s.terrain - p.terrain) > 0.025)
                    result.warnings << QStringLiteral(
                                           "%1: кота терен %2 в трасе „%3“ и %4 в трасе „%5“ — "
                                           "една и съща точка, провери.")
                                           .arg(s.name, fixed(s.terrain, 2), s.routes.first(),
                                                fixed(p.terrain, 2), route.name);
                // The deepest reading wins, and terrain, invert and depth are replaced together so
                // that they stay consistent.
                if (!c.levelsKnown || d > s.depth) {
                    s.terrain = p.terrain;
                    s.invert = invert;
                    s.depth = d;
                    c.levelsKnown = true;
                }
            }
            // One point with byDepth off is enough to leave the whole structure without a depth
            // class.
            if (!p.byDepth)
                c.byDepth = false;
            continue;
        }
        Collected c;
        c.s.name = p.name.simplified();
        c.s.kind = p.structure.simplified();
        c.s.net = route.net;
        c.s.routes = {route.name};
        c.s.terrain = p.terrain;
        c.s.invert = invert;
        c.s.depth = d;
        c.s.stage = stage;
        c.s.key = QStringLiteral("Ш|%1").arg(c.s.name);
        if (place) {
            c.s.placed = true;
            c.s.sheet = placeSheet->id;
            c.s.position = place->pos;
        }
        c.levelsKnown = levels;
        c.byDepth = p.byDepth;
        // The entry is not yet in the list, so the current size is the position it is about to
        // get.
        all.index.insert(key, int(all.list.size()));
        all.list << c;
    }
}

// Must wait until all routes are read, because a later route can still deepen a structure or
// switch byDepth off.
void passStructures(Structures &all, Result &result)
{
    for (Collected &c : all.list) {
        Structure &s = c.s;
        s.depthClass = 0;
        if (c.byDepth) {
            if (!c.levelsKnown) {
                result.warnings << QStringLiteral(
                                       "%1 (%2): няма кота терен и кота дъно — дълбочината не е "
                                       "известна.")
                                       .arg(s.name, s.kind);
            } else {
                if (s.depth < 0.3 || s.depth > 10)
                    result.warnings << QStringLiteral("%1 (%2): дълбочина %3 m — провери котите.")
                                           .arg(s.name, s.kind, num(s.depth, 2));
                // Rounds up to the next half metre: 1.51 gives ceil(3.02) = 4 and so 2.0, while
                // 1.50 stays 1.5. Taking off 1e-9 keeps rounding noise just above a boundary from
                // lifting the class. A depth of zero or less gives class 0.
                s.depthClass = s.depth > 0 ? 0.5 * std::ceil(2 * (s.depth - 1e-9)) : 0.0;
            }
        }
        result.structures << s;
    }
}

} // namespace

// Returns the first row with an equal key, or null. The pointer leads into rows and is valid only
// until that list changes.
const Row *Result::row(const QString &key) const
{
    for (const Row &r : rows)
        if (keyEqual(r.key, key))
            return &r;
    return nullptr;
}

// Gives an empty label throughout an unstaged book, so compute has to set result.staged before the
// first call. In a staged book a missing stage becomes noStage(), and its owner is entered once in
// work.noStage for the warning in completeness.
QString stageLabel(const Result &result, Work &work, const QString &stage, const QString &owner)
{
    if (!result.staged)
        return {};
    const QString normal = normalizeStage(stage);
    if (!normal.isEmpty())
        return normal;
    if (!owner.isEmpty() && !work.noStage.contains(owner))
        work.noStage << owner;
    return noStage();
}

// Fills in the quantities of a span whose depthMean, length, dn and trench name are already set.
// Each early return leaves its reason in the note and does not set computed.
void spanEarthworks(Span &span, const Trench *trench)
{
    if (span.shared) {
        span.note = QStringLiteral("общ изкоп с друго трасе");
        return;
    }
    if (!trench) {
        span.note = span.trench.isEmpty()
                        ? QStringLiteral("няма траншея")
                        : QStringLiteral("непозната траншея „%1“").arg(span.trench);
        return;
    }
    double b = 0;
    if (!trench->widthFor(span.dn, &b)) {
        span.note = QStringLiteral("траншеята %1 няма ширина за Ø%2").arg(trench->id, QString::number(span.dn));
        return;
    }
    span.width = b;
    // The depth is reduced by the trench's topCut and never falls below 0, so a shallow span gives
    // zero volumes and not negative ones.
    const double h = std::max(span.depthMean - trench->topCut, 0.0);
    span.depthCut = h;
    const double d = span.dn / 1000.0;
    const double l = span.length;
    // Pipe volume from the diameter in metres: dn 200 over 50 m gives 0.2² · π / 4 · 50, about
    // 1.57.
    span.pipeVolume = d * (d * M_PI) * 0.25 * l;
    span.excavation = round2(l * (b * h));
    const double t = std::min(h, trench->bedding);
    span.bedding = round2(l * (b * t));
    // A negative sandOver means no sand. With width 0.9, length 50, h 1.5, bedding 0.1, dn 200 and
    // sandOver 0.3, the layer is min(1.4, 0.5) = 0.5 high, so the sand is 22.5 less the pipe's
    // 1.57, about 20.93.
    if (trench->sandOver >= 0)
        span.sand = round2(std::max(b * std::min(h - t, d + trench->sandOver) * l - span.pipeVolume,
                                    0.0));
    // Backfill is what the excavation leaves after the other volumes: with the same numbers 67.5 −
    // 4.5 − 20.93 − 1.57, about 40.5.
    span.backfill = round2(
        std::max(span.excavation - span.bedding - span.sand - span.pipeVolume, 0.0));
    // The threshold is compared with the full mean depth, but the area counts both walls over the
    // reduced depth: 50 · 2 · 1.5 = 150.
    if (trench->shoring != Shoring::None && span.depthMean > trench->shoringFrom) {
        span.shored = true;
        span.shoring = round2(l * 2 * h);
    }
    span.computed = true;
}

// Adds to the part of the same stage or appends a new one, so parts keep the order in which stages
// first appear. Stages are compared exactly, so callers must pass them in one spelling.
void addStagePart(StageParts &parts, const QString &stage, double quantity)
{
    for (StagePart &part : parts) {
        if (part.first == stage) {
            part.second += quantity;
            return;
        }
    }
    parts.append({stage, quantity});
}

// Collects positions into one set per item, sheet, stage and component. componentKey must be the
// nameKey of component.name, or no existing set is found. The factor is not compared, so a set
// keeps that of its first mark.
void addMark(Result &result, int itemNo, const ItemTerm &component, const QString &componentKey,
             const QString &sheet, const QString &stage, const QPointF &position)
{
    for (MarkSet &set : result.marks) {
        if (set.itemNo == itemNo && keyEqual(set.sheet, sheet) && set.stage == stage
            && nameKey(set.component) == componentKey) {
            set.positions << position;
            return;
        }
    }
    MarkSet set;
    set.itemNo = itemNo;
    set.sheet = sheet;
    set.stage = stage;
    set.factor = component.factor;
    set.component = component.name.simplified();
    set.positions << position;
    result.marks << set;
}

// Only the value goes through queryLiteral; the column name is put between the brackets as it is.
QString condition(const QString &column, const QString &value)
{
    return QStringLiteral("[%1] = %2").arg(column, queryLiteral(value));
}

// Writes at most six decimals without trailing zeros and with a decimal comma: 2.5 goes from
// "2.500000" to "2,5", and 3 loses its point as well. Zeros are cut only while a point is present,
// so 100 stays whole.
QString factorText(double value)
{
    QString text = QString::number(value, 'f', 6);
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// Stages must be settled before the routes are read, and all routes read before passStructures.
Result compute(const Book &book)
{
    Result result;
    Work work;
    result.staged = bookStaged(book);
    result.derived = std::any_of(book.items.cbegin(), book.items.cend(),
                                 [](const Item &item) { return !item.qtyOf.isEmpty(); });
    checkTrenches(book, result, work);
    checkSheets(book, result);
    Structures structures;
    for (const Route &route : book.routes) {
        const QString label = QStringLiteral("Трасе „%1“").arg(route.name);
        const QString key = foldKey(route.name);
        // A repeated route is reported but still computed.
        if (work.routeKeys.contains(key))
            result.errors << QStringLiteral("Трасе „%1“ се повтаря.").arg(route.name);
        work.routeKeys.insert(key);
        const RouteCheck check = checkRoute(book, route);
        result.errors << check.errors;
        result.warnings << check.warnings;
        checkPlacement(book, route, label, result);
        computeSpans(book, route, label, result, work);
        collectStructures(book, route, label, result, work, structures);
    }
    passStructures(structures, result);
    computeStubs(book, result, work);
    checkItems(book, result, work);
    checkScope(book, result);
    earthworksRows(book, result);
    networkRows(book, result, work);
    // Comes last because it numbers the finished rows and judges the errors and unfinished work of
    // all the steps before it.
    completeness(book, result, work);
    qCDebug(lcVik) << "computed" << result.spans.size() << "spans," << result.rows.size()
                   << "rows," << result.errors.size() << "errors";
    return result;
}

} // namespace vik
