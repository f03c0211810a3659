/*
 * Checks one route for slips in the entered data and returns the findings as errors and warnings,
 * without changing the book or the route. checkRoute first looks at the route as a whole, then
 * gathers medians of its levels, and then walks the points once, comparing each with its
 * predecessor, with those medians and with the next point. Data about the pipe, trench and slope
 * of a point describes the span that leaves it, so the last point skips those checks. The length
 * on the label and the page inventory are compared at the end.
 */
#include "domains/vik/routecheck.h"

#include "domains/vik/names.h"
#include "domains/vik/numbers.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace vik {

namespace {

// The depth is known at a span's end when the point has a terrain level and
// a bottom, invert or depth, or no terrain level but a depth.
bool hasEndDepth(const Point &p)
{
    // A terrain level alone is not enough: without a second figure there is nothing to subtract
    // from it.
    if (p.hasTerrain)
        return p.bottom.given || p.invert.given || p.depth.given;
    return p.depth.given;
}

// The depth at a span's start (leaving side) or end (arriving side), to the
// millimetre as the computation takes it: terrain − bottom, else terrain −
// (invert − bedding), else the depth as written.
double spanEndDepth(const Point &p, bool leaving, const Trench &trench)
{
    // A point can hold two levels, one for each side: value is where the pipe arrives and out is
    // where it leaves. A span therefore reads out at its start and value at its end.
    const auto side = [leaving](const Pair &pair) { return leaving ? pair.out : pair.value; };
    // The written depth is the fallback and is replaced when levels are there. With terrain
    // 412.00, no bottom, invert 410.50 and bedding 0.10 the result is 412.00 − 410.40 = 1.60. Call
    // it after hasEndDepth, since a point without figures would just give back its unfilled depth.
    double d = side(p.depth);
    if (p.hasTerrain && p.bottom.given)
        d = p.terrain - side(p.bottom);
    else if (p.hasTerrain && p.invert.given)
        d = p.terrain - (side(p.invert) - trench.bedding);
    return std::round(d * 1000) / 1000;
}

// Takes the list by value because it sorts it, so the caller's order is kept. An even count gives
// the mean of the two middle values: 1, 3, 4, 10 gives 3.5. An empty list gives 0, which callers
// must not mistake for a measured value.
double medianOf(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// The points whose levels the earthworks need: a span whose depth comes from
// the profile depths of an earlier point does not need its ends.
QList<bool> neededPoints(const QList<Point> &points)
{
    QList<bool> needed(points.size(), false);
    // Remembers, from span to span, that an earlier point brought a list of depths which still
    // covers the spans after it, until a span with known depths at both ends takes over.
    bool byProfileDepths = false;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        // The order of the branches matters, as a list of depths wins over end levels. Take four
        // points where the first has a list, the second has nothing and the last two have depths:
        // span 1 sets the flag, span 2 is covered by it, span 3 marks its ends. The result is
        // false, false, true, true.
        if (!points.at(i).depths.isEmpty()) {
            byProfileDepths = true;
        } else if (hasEndDepth(points.at(i)) && hasEndDepth(points.at(i + 1))) {
            needed[i] = needed[i + 1] = true;
            byProfileDepths = false;
        } else if (!byProfileDepths) {
            needed[i] = needed[i + 1] = true;
        }
    }
    return needed;
}

} // namespace

// Errors and warnings are collected rather than stopping at the first one, so a single call
// reports as much as it can. The one early return is for a route with fewer than two points.
RouteCheck checkRoute(const Book &book, const Route &route)
{
    RouteCheck out;
    QStringList &errors = out.errors;
    QStringList &warnings = out.warnings;
    const QString label = QStringLiteral("Трасе „%1“").arg(route.name);
    const QList<Point> &points = route.points;
    const qsizetype n = points.size();

    if (route.name.trimmed().isEmpty())
        errors << QStringLiteral("Трасе без име.");
    // The code below relies on this return: it steps back from the end of the list, takes the
    // first and last point and looks at neighbours, which needs at least one span.
    if (n < 2) {
        errors << QStringLiteral("%1: нужни са поне 2 точки.").arg(label);
        return out;
    }
    if (route.file.trimmed().isEmpty())
        warnings << QStringLiteral("%1: не е посочен листът с профила.").arg(label);
    if (route.trench.trimmed().isEmpty()) {
        // The last point is excluded because no span leaves it, so its missing trench means
        // nothing. Shared spans do not count either. One uncovered span is enough for the warning,
        // which is given once for the route.
        const bool bare = std::any_of(points.cbegin(), points.cend() - 1,
            [](const Point &p) { return p.trench.trimmed().isEmpty() && !p.shared; });
        if (bare)
            warnings
                << QStringLiteral("%1: няма траншея — земните работи не се смятат.").arg(label);
    }

    const QList<bool> needed = neededPoints(points);
    QList<double> terrains;
    QList<double> gaps; // invert − bottom
    for (const Point &p : points) {
        if (p.hasTerrain)
            terrains << p.terrain;
        if (p.invert.given && p.bottom.given) {
            gaps << p.invert.value - p.bottom.value;
            // The leaving side adds a second gap only if one of its levels differs from the
            // arriving side; otherwise an ordinary point would weigh twice in the median.
            if (p.invert.out != p.invert.value || p.bottom.out != p.bottom.value)
                gaps << p.invert.out - p.bottom.out;
        }
    }
    // Medians are used as the yardstick because one mistyped level barely moves them, while it
    // would pull an average towards itself.
    const double terrainMedian = medianOf(terrains);
    const double gapMedian = medianOf(gaps);

    // Folded names of the points before the current one, so that a repeated
    // name is found without comparing every earlier point.
    QSet<QString> earlierNames;
    earlierNames.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const Point &p = points.at(i);
        // Folding spaces and letter case makes "K  1" and "k 1" the same name, so they are
        // reported as a repetition.
        const QString folded = p.name.simplified().toLower();
        const QString at = p.name.isEmpty()
            ? QStringLiteral("%1, точка %2").arg(label, QString::number(i + 1))
            : QStringLiteral("%1, %2").arg(label, p.name);

        if (p.name.trimmed().isEmpty()) {
            errors << QStringLiteral("%1: точка %2 е без име.").arg(label, QString::number(i + 1));
        } else {
            if (earlierNames.contains(folded))
                errors << QStringLiteral("%1: името се повтаря в трасето.").arg(at);
        }
        earlierNames.insert(folded);

        if (i > 0) {
            const Point &prev = points.at(i - 1);
            const double d = p.station - prev.station;
            // Equal stations are refused as well, since they would make a span of zero length. The
            // partial distance is compared only after this test passes, because a wrong order
            // would make that comparison meaningless.
            if (d <= 0) {
                // Stations are running totals, so the message shows both of them. For the partial
                // distance the tolerance is 0.06: with stations 100.00 and 125.34 a partial of
                // 25.30 passes, while 25.50 is reported.
                errors << QStringLiteral("%1: разстоянието „общо“ %2 не е след предишното %3.")
                              .arg(at, fixed(p.station, 2), fixed(prev.station, 2));
            } else if (p.hasPartial && std::fabs(p.partial - d) > 0.06) {
                warnings << QStringLiteral("%1: частичното разстояние %2 не е разликата на общите "
                                           "(%3 − %4 = %5) — провери преписаното.")
                                .arg(at, num(p.partial, 2), fixed(p.station, 2),
                                    fixed(prev.station, 2), num(d, 2));
            }
        }

        if (p.hasTerrain) {
            // Needs at least three terrain levels, because with two the median lies midway and
            // cannot tell which one is wrong. For 412.10, 413.00 and 513.40 the median is 413.00,
            // and the last level is 100.40 away, so it is reported.
            if (terrains.size() >= 3 && std::fabs(p.terrain - terrainMedian) > 25)
                warnings << QStringLiteral(
                    "%1: кота терен %2 е далеч от останалите (около %3) — провери цифрите.")
                                .arg(at, fixed(p.terrain, 2), fixed(terrainMedian, 2));
        } else if (!p.depth.given && needed.at(i)) {
            warnings << QStringLiteral(
                "%1: няма кота терен — съседните участъци са без земни работи.")
                            .arg(at);
        }

        for (const double v : p.depths)
            if (!(v > 0) || v > 10)
                warnings << QStringLiteral(
                    "%1: дълбочина %2 m в списъка по профила — провери преписаното.")
                                .arg(at, num(v, 2));

        // Both sides are tested, and a pipe level equal to the terrain is reported too.
        if (p.hasTerrain && p.invert.given
            && (p.terrain <= p.invert.value || p.terrain <= p.invert.out))
            warnings << QStringLiteral("%1: кота дъно тръба %2 не е под терена %3.")
                            .arg(at, pairText(p.invert, 2), fixed(p.terrain, 2));

        // The three gaps may come from fewer than three points, since a point with different sides
        // adds two. Below that number the median says too little about the route.
        if (p.invert.given && p.bottom.given && gaps.size() >= 3) {
            const auto gapOff = [&](double invert, double bottom) {
                return std::fabs(invert - bottom - gapMedian) > 0.035;
            };
            double invert = 0, bottom = 0;
            bool off = true;
            // The arriving side is tried first and the leaving side only if it fits, so a point
            // gets at most one such warning, showing the pair that failed. With a median gap of
            // 0.10, levels 410.50 and 410.35 give 0.15, which is 0.05 off and above the 0.035
            // allowed.
            if (gapOff(p.invert.value, p.bottom.value)) {
                invert = p.invert.value;
                bottom = p.bottom.value;
            } else if (gapOff(p.invert.out, p.bottom.out)) {
                invert = p.invert.out;
                bottom = p.bottom.out;
            } else {
                off = false;
            }
            if (off)
                warnings << QStringLiteral(
                    "%1: кота дъно тръба %2 и кота изкоп %3 се разминават с %4 m, "
                    "а в трасето — с %5 m: грешка в преписаното или в чертежа "
                    "(ако е в чертежа — поправи я и я опиши в бележката на точката).")
                                .arg(at, fixed(invert, 2), fixed(bottom, 2),
                                    num(invert - bottom, 2), num(gapMedian, 2));
        }

        if (p.hasTerrain && p.bottom.given && p.depth.given) {
            const auto depthOff = [&](double bottom, double depth) {
                return std::fabs(p.terrain - bottom - depth) > 0.015;
            };
            double bottom = 0, depth = 0;
            bool off = true;
            // The same scheme as for the gaps, with one terrain level for both sides. Terrain
            // 412.00 and bottom 410.20 give 1.80: a written depth of 1.81 is within the 0.015
            // allowed, 1.85 is not.
            if (depthOff(p.bottom.value, p.depth.value)) {
                bottom = p.bottom.value;
                depth = p.depth.value;
            } else if (depthOff(p.bottom.out, p.depth.out)) {
                bottom = p.bottom.out;
                depth = p.depth.out;
            } else {
                off = false;
            }
            if (off)
                warnings << QStringLiteral(
                    "%1: дълбочината по таблицата %2 не е кота терен − кота изкоп "
                    "(%3 − %4 = %5) — провери преписаното; ако така е и на чертежа, "
                    "сметнато е по котите — запиши го в бележката на точката.")
                                .arg(at, fixed(depth, 2), fixed(p.terrain, 2), fixed(bottom, 2),
                                    fixed(p.terrain - bottom, 2));
        }

        // From here on the checks concern the span to the next point, which the last point does
        // not have.
        if (i + 1 >= n)
            continue;
        const Point &next = points.at(i + 1);

        // A result of 0 means that no diameter was found in the pipe text. That is a warning,
        // while an empty pipe is an error, and in both cases the width check below is skipped if
        // dn is 0.
        const int dn = pipeDn(p.pipe);
        if (p.pipe.trimmed().isEmpty())
            errors << QStringLiteral("%1: няма тръба до следващата точка.").arg(at);
        else if (dn == 0)
            warnings << QStringLiteral(
                "%1: от „%2“ не личи диаметър (Ø90, DN/ID400…) — без него няма "
                "ширина на изкопа.")
                            .arg(at, p.pipe);

        // A trench named at the point overrides that of the route. When both are blank the id is
        // empty and no error is raised here, as the warning for the whole route covers that case.
        const QString trenchId
            = p.trench.trimmed().isEmpty() ? route.trench.trimmed() : p.trench.trimmed();
        const Trench *trench = book.trench(trenchId);
        if (!trench && !trenchId.isEmpty()) {
            errors << QStringLiteral("%1: няма траншея „%2“ (set_vik_trenches).").arg(at, trenchId);
        } else if (trench && !p.shared && dn > 0) {
            double width = 0;
            // Both a failed lookup and a width that is not positive count as having no width for
            // this diameter.
            if (!trench->widthFor(dn, &width) || !(width > 0))
                errors << QStringLiteral("%1: траншеята %2 няма ширина за Ø%3 (ширините ѝ: %4).")
                              .arg(at, trench->id, QString::number(dn), trench->widthText());
        }

        // The fall runs from the leaving level of this point to the arriving level of the next, so
        // a drop inside a manhole is not counted in the span. A length of zero or less is passed
        // over, having its own error at the next point.
        if (p.hasSlope && p.invert.given && next.invert.given) {
            const double length = next.station - p.station;
            if (length > 0) {
                const double fall = p.invert.out - next.invert.value;
                const double expected = length * std::fabs(p.slope);
                // Absolute values are compared, so the direction of the fall is not judged. The
                // tolerance grows with length: for 50 m it is 0.03 + 0.03 = 0.06. A slope of 0.01
                // then expects 0.50 m, and levels 410.00 and 409.30 give 0.70, which is reported.
                if (std::fabs(std::fabs(fall) - expected) > length * 0.0006 + 0.03)
                    warnings << QStringLiteral(
                        "%1 → %2: падът по котите %3 m не отговаря на наклона "
                        "%4 × %5 m = %6 m — провери котите и наклона.")
                                    .arg(at, next.name, num(fall, 3), num(p.slope, 4),
                                        num(length, 2), num(expected, 3));
            }
        }

        if (trench && !p.shared && hasEndDepth(p) && hasEndDepth(next)) {
            const double mean
                = (spanEndDepth(p, true, *trench) + spanEndDepth(next, false, *trench)) * 0.5;
            // Equality counts too, since nothing is left to dig then: end depths of 0.50 and 0.30
            // average 0.40, and a top cut of 0.40 uses that up.
            if (trench->topCut >= mean)
                warnings << QStringLiteral(
                    "%1 → %2: средната дълбочина %3 m не надвишава приспадането "
                    "отгоре %4 m — изкопът е 0.")
                                .arg(at, next.name, num(mean, 2), num(trench->topCut, 2));
        }
    }

    // A label length of 0 or less is treated as not given. Otherwise it may differ by up to 0.5 m
    // from the distance between the first and last stations.
    if (route.labelLength > 0) {
        const double along = points.last().station - points.first().station;
        if (std::fabs(route.labelLength - along) > 0.5)
            warnings << QStringLiteral(
                "%1: дължината по надписа %2 m не е колкото по точките (%3 m) — "
                "липсва точка или е сбъркано разстояние.")
                            .arg(label, num(route.labelLength, 2), num(along, 2));
    }

    if (const PageEntry *entry = book.pageOf(route.file, route.page)) {
        // An inventory page that names no routes cannot contradict this one, so the name check is
        // skipped. Names are compared through routeKey on both sides, not letter by letter.
        if (!entry->routes.isEmpty()) {
            const QString key = routeKey(route.name);
            const bool listed = std::any_of(entry->routes.cbegin(), entry->routes.cend(),
                [&key](const QString &name) { return routeKey(name) == key; });
            if (!listed) {
                QStringList names;
                for (const QString &name : entry->routes)
                    names << QStringLiteral("„%1“").arg(name);
                warnings << QStringLiteral(
                    "%1: по описа на страниците на стр. %2 са %3 — това име не е сред "
                    "тях. Провери името в заглавието на профила: трасе под грешно име "
                    "се маха (delete_vik_routes) и се записва под вярното; ако описът "
                    "е грешен — поправи го със set_vik_pages.")
                                .arg(label, QString::number(entry->page),
                                    names.join(QStringLiteral(", ")));
            }
        }
        // Independent of the name check, so one route can get both warnings. A page whose kind is
        // None makes no claim about its content and is not reported.
        if (entry->kind != PageKind::None && entry->kind != PageKind::Profile)
            warnings << QStringLiteral(
                "%1: преписано е от стр. %2, която в описа на страниците е „%3“, а не "
                "надлъжен профил — поправи описа (set_vik_pages) или листа на трасето.")
                            .arg(label, QString::number(entry->page), pageKindName(entry->kind));
    }
    return out;
}

} // namespace vik
