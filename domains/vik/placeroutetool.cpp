// place_vik_route: lays a profiled route, or one part of it, on a calibrated
// plan sheet along the axis the model reads from the rulers, moves the
// points onto the nodes of the line drawn there, and answers with the places,
// the plan lengths against the profile and a picture.
#include "agent/tools/jsonschema.h"
#include "domains/vik/numbers.h"
#include "domains/vik/plangeometry.h"
#include "domains/vik/planline.h"
#include "domains/vik/planpicture.h"
#include "domains/vik/sheetaccess.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/tools.h"

#include <QHash>
#include <QJsonArray>
#include <QLineF>

#include <cmath>

namespace {

// Just over a centimetre, because the refusal lists chainages with two decimals: a station of
// 12.346 is shown as 12.35, and that value typed back still has to find its point.
constexpr double kSameKm = 0.011; // m of chainage
// A snap shorter than this doesn't count as a move. The same distance serves as the search radius
// when a point is tested for already lying on a node.
constexpr double kOnNode = 0.01; // pt

// run() goes through numbered steps: steps 1 to 9 only read and refuse, 10 and 11 snap and place,
// 12 swaps the parts, and then the book is saved and computed. The edits are made in a local book
// and reach storage through saveVikBook, so a new check belongs before step 11.
class PlaceVikRouteTool : public VikTool
{
public:
    QString name() const override { return QStringLiteral("place_vik_route"); }
    QString description() const override
    {
        // The model works from this text, so the defaults and the rules for parts, explicit places
        // and repeated calls given here have to change together with run().
        return QStringLiteral(
            "Нанася трасе с профил ВЪРХУ СИТУАЦИЯТА: участъците му стават линии, а шахтите — "
            "броени места на чертежа. route — името на трасето; sheet — калибрираният лист "
            "(В1…); axis — оста на трасето в pt от линийките на view_drawing: началото (първата "
            "точка на профила), ВСЯКА чупка и краят (последната точка), в посоката на профила. "
            "Трасе на НЯКОЛКО листа се подава на части — по едно извикване за лист с from_km и "
            "to_km, километража на двете точки от профила, между които е частта на този лист "
            "(оста е от първата до втората); точката на границата е записана в профила и има "
            "място и на двата листа. Програмата нарежда точките на профила по оста по "
            "километража им и ги прилепва към възлите на линията на трасето на чертежа (чупки, "
            "разклонения, шахти), сравнява дължината на всеки участък по ситуацията с тази по "
            "профила и връща картинка — ПРОВЕРИ на нея, че всяко име е на мястото си. points — "
            "изрично място за точки, които са паднали другаде ([{name, x, y}]); с изрични места "
            "за всички точки оста не е нужна. snap: false — без прилепване. Картинката е "
            "завъртяна като листа (rotate на set_vik_sheet); rotate тук я сменя само за нея. "
            "Повторно извикване за същата част я замества.");
    }
    QJsonObject schema() const override
    {
        using namespace vik;
        const QJsonObject pair = JsonSchema::arrayOf(JsonSchema::typed("number"), 2);
        // maxItems is added by hand, so a vertex with a third number breaks the schema.
        QJsonObject pairItems = pair;
        pairItems.insert(QStringLiteral("maxItems"), 2);
        QJsonObject axis = JsonSchema::arrayOf(pairItems);
        axis.insert(QStringLiteral("description"),
                    QStringLiteral("Оста: началото, чупките и краят [[x, y], …] в pt, в посоката на профила"));
        QJsonObject points = JsonSchema::arrayOf(JsonSchema::objectSchema(
            {{QStringLiteral("name"), textField("Името на точката от профила")},
             {QStringLiteral("x"), numberField("pt")},
             {QStringLiteral("y"), numberField("pt")}},
            {QStringLiteral("name"), QStringLiteral("x"), QStringLiteral("y")}));
        points.insert(QStringLiteral("description"), QStringLiteral("Изрични места на точки"));
        QJsonObject rotate = JsonSchema::typed(
            "integer", "Завъртане на върнатата картинка по часовниковата стрелка");
        rotate.insert(QStringLiteral("enum"), QJsonArray{0, 90, 180, 270});
        // Only route and sheet are required. Either axis or points can be enough, depending on how
        // many points the part has, which the schema doesn't express, so step 9 of run() decides
        // it.
        return JsonSchema::objectSchema(
            {{QStringLiteral("route"), textField("Името на трасето")},
             {QStringLiteral("sheet"), textField("Листът на ситуацията (В1…)")},
             {QStringLiteral("from_km"),
              numberField("Част от трасето: километражът на точката от профила, в която започва на този лист")},
             {QStringLiteral("to_km"),
              numberField("Част от трасето: километражът на точката от профила, в която свършва на този лист")},
             {QStringLiteral("axis"), axis},
             {QStringLiteral("points"), points},
             {QStringLiteral("snap"), booleanField("Прилепване към възлите на линията (по подразбиране да)")},
             {QStringLiteral("rotate"), rotate}},
            {QStringLiteral("route"), QStringLiteral("sheet")});
    }
    QString icon() const override { return QStringLiteral("polyline"); }
    QString title(const QJsonObject &input) const override
    {
        return QStringLiteral("Трасе „%1“ върху ситуацията")
            .arg(input.value(QStringLiteral("route")).toString());
    }
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// `one` is the finished text for a count of 1, while `many` must hold a %1 for the number: 1 gives
// "1 е", 3 gives "3 са".
QString nodeCount(int count, const char *one, const char *many)
{
    return count == 1 ? QString::fromUtf8(one) : QString::fromUtf8(many).arg(count);
}

// A coordinate as the refusal says it: an absurd or infinite one is named by
// its bound, never as "inf" or digit by digit.
QString shown(double v)
{
    constexpr double kShown = 1e6;
    if (std::isfinite(v) && std::fabs(v) <= kShown)
        return vik::num(v, 1);
    // The sign picks the word. The minus is part of the prefix because num() is handed the
    // positive bound.
    return (v > 0 ? QStringLiteral("над ") : QStringLiteral("под −")) + vik::num(kShown, 0);
}

// Only builds the message; the caller has already tested the point against the sheet. The
// coordinates go through shown() since they come straight from the input and can have any size.
QString outside(const QPointF &p, const vik::OpenedSheet &sheet)
{
    return QStringLiteral("Точка (%1) е извън листа (%2 × %3 pt) — координатите са в pt от "
                          "линийките на view_drawing.")
        .arg(shown(p.x()) + QStringLiteral("; ") + shown(p.y()), vik::num(sheet.width(), 0),
             vik::num(sheet.height(), 0));
}

// "- " before each entry, after an empty line and the heading.
void appendBlock(QStringList &lines, const QString &heading, const QStringList &entries)
{
    // Without entries the heading is left out too, so callers can pass their lists unchecked.
    if (entries.isEmpty())
        return;
    lines << QString() << heading << QStringLiteral("- ") + entries.join(QStringLiteral("\n- "));
}

ToolResult PlaceVikRouteTool::run(const QJsonObject &input, const ToolContext &context)
{
    vik::Book book;
    int version = 0;
    ToolResult refusal;
    // On failure the refusal is already filled in and is returned as it is. The version read here
    // is handed back with the book when it is saved.
    if (!vik::openForWriting(context, false, &book, &version, &refusal))
        return refusal;

    // 1–3: the route, its points and the sheet.
    const QString routeText = input.value(QStringLiteral("route")).toString();
    // Points into book.routes, so every edit through route and points changes the local book. The
    // list of routes must not grow or shrink while these are in use.
    vik::Route *route = book.route(routeText);
    if (!route) {
        QStringList names;
        for (const vik::Route &r : std::as_const(book.routes))
            names << r.name;
        return ToolResult::error(
            QStringLiteral("Няма трасе „%1“ (трасетата: %2). Първо го запиши с write_vik_route.")
                .arg(routeText, names.isEmpty() ? QStringLiteral("няма") : names.join(QStringLiteral(", "))));
    }
    // From here on the stored name is used instead of the typed one; the filters on spans,
    // unfinished entries and warnings below compare with it.
    const QString routeName = route->name;
    QList<vik::Point> &points = route->points;
    // One point makes no stretch, and first() and last() below need a list that isn't empty.
    if (points.size() < 2)
        return ToolResult::error(
            QStringLiteral("Трасе „%1“ няма точки — запиши го с write_vik_route.").arg(routeName));
    vik::OpenedSheet sheet;
    QString error;
    if (!vik::openSheet(context, book, input.value(QStringLiteral("sheet")).toString(), &sheet, &error))
        return ToolResult::error(error);
    const QString sheetId = sheet.sheet.id;

    // 4: the part's range, matched to two points of the profile.
    const double first = points.first().station;
    const double last = points.last().station;
    double from = first, to = last;
    bool whole = true;
    const bool hasFrom = input.contains(QStringLiteral("from_km"));
    const bool hasTo = input.contains(QStringLiteral("to_km"));
    if (hasFrom || hasTo) {
        // A bound that is left out falls back to the end of the route, so to_km alone means the
        // part from the start up to that point.
        const double fromIn = hasFrom ? input.value(QStringLiteral("from_km")).toDouble() : first;
        const double toIn = hasTo ? input.value(QStringLiteral("to_km")).toDouble() : last;
        bool fromMatched = false, toMatched = false;
        for (const vik::Point &p : std::as_const(points)) {
            // The point's own station replaces the typed value, so 12.35 becomes 12.346 and later
            // comparisons work with profile values. The flag keeps the first match when two points
            // lie within the tolerance.
            if (!fromMatched && std::abs(p.station - fromIn) <= kSameKm) {
                from = p.station;
                fromMatched = true;
            }
            if (!toMatched && std::abs(p.station - toIn) <= kSameKm) {
                to = p.station;
                toMatched = true;
            }
        }
        // Both bounds may match the same point, or come in reverse order; to > from turns both
        // cases away, and it also keeps the division in step 11 away from zero.
        if (!fromMatched || !toMatched || !(to > from)) {
            QStringList list;
            for (const vik::Point &p : std::as_const(points))
                list << QStringLiteral("%1 — %2").arg(p.name, vik::num(p.station, 2));
            return ToolResult::error(
                QStringLiteral("from_km и to_km са километражът на две точки от профила на „%1“ "
                               "(първо по-малкият): %2. Ако трасето сменя листа между две точки — "
                               "добави точка на границата в профила (write_vik_route) и тогава го посочи.")
                    .arg(routeName, list.join(QStringLiteral("; "))));
        }
        // Bounds that reach both ends make the route whole even though they were given, and it is
        // then stored without a range.
        whole = from <= first + kSameKm && to >= last - kSameKm;
    }

    // 5: the points of the part.
    const auto inPart = [&](double km) { return km >= from - kSameKm && km <= to + kSameKm; };
    QList<int> part;
    for (int i = 0; i < points.size(); ++i) {
        if (inPart(points[i].station))
            part << i;
    }

    // 6: the axis.
    QPolygonF axis;
    // A missing axis is no error yet, since explicit places may stand in for it; one that is given
    // must parse and have at least two vertices.
    if (input.contains(QStringLiteral("axis"))
        && (!vik::parsePlanPoints(input.value(QStringLiteral("axis")), &axis) || axis.size() < 2))
        return ToolResult::error(
            QStringLiteral("axis — поне началото и краят на трасето [[x, y], [x, y]] в pt."));

    // 7: explicit places, by the point's name.
    QHash<QString, QPointF> explicitPlaces;
    for (const QJsonValue &v : input.value(QStringLiteral("points")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString given = o.value(QStringLiteral("name")).toString();
        // Case and extra spaces don't count in names. explicitOf builds its key in the same way,
        // and the two must stay alike or given places would be silently passed over.
        const QString key = given.simplified().toLower();
        bool named = false, inside = false;
        for (const vik::Point &p : std::as_const(points)) {
            if (p.name.simplified().toLower() == key) {
                named = true;
                // Several points may share a name. It is accepted if one of them lies in the part,
                // which is why the loop doesn't stop at the first match.
                inside = inside || inPart(p.station);
            }
        }
        if (!named) {
            QStringList names;
            for (const vik::Point &p : std::as_const(points))
                names << p.name;
            return ToolResult::error(QStringLiteral("В трасе „%1“ няма точка „%2“ (точките му: %3).")
                                         .arg(routeName, given, names.join(QStringLiteral(", "))));
        }
        if (!inside)
            return ToolResult::error(QStringLiteral("Точка „%1“ не е в частта км %2 – %3 на трасе „%4“.")
                                         .arg(given, vik::num(from, 2), vik::num(to, 2), routeName));
        // If a name is given twice, the last place wins.
        explicitPlaces.insert(key, QPointF(o.value(QStringLiteral("x")).toDouble(),
                                           o.value(QStringLiteral("y")).toDouble()));
    }

    // 8: everything given lies on the page.
    for (const QPointF &p : std::as_const(axis)) {
        // Tested before snapping, so the message quotes the coordinates as they were given.
        if (!sheet.contains(p))
            return ToolResult::error(outside(p, sheet));
    }
    for (const QPointF &p : std::as_const(explicitPlaces)) {
        if (!sheet.contains(p))
            return ToolResult::error(outside(p, sheet));
    }

    // 9: an axis, or a place for every point of the part.
    const auto explicitOf = [&](int i) -> const QPointF * {
        const auto it = explicitPlaces.constFind(points[i].name.simplified().toLower());
        return it == explicitPlaces.constEnd() ? nullptr : &*it;
    };
    int placedExplicitly = 0;
    for (int i : std::as_const(part))
        placedExplicitly += explicitOf(i) != nullptr;
    // With an axis any mix is allowed; without one, four places for five points are refused. The
    // steps below rely on this when they dereference explicitOf or walk the axis.
    if (axis.isEmpty() && placedExplicitly < part.size())
        return ToolResult::error(
            QStringLiteral("Подай axis (оста на трасето) или изрични места за всичките %1 точки.")
                .arg(part.size()));

    // 10: the drawn line and the axis on its nodes.
    const bool snap = input.value(QStringLiteral("snap")).toBool(true);
    const double radius = vik::snapRadius(sheet.sheet.mpp);
    kol::RouteNodes line;
    if (snap) {
        QPolygonF search = axis;
        // Without an axis, the explicit places joined in profile order show where to look for the
        // line.
        if (search.isEmpty()) {
            for (int i : std::as_const(part))
                search << *explicitOf(i);
        }
        // Sheet pages count from 1, the PDF's from 0.
        line = vik::findPlanLine(sheet.pdf->segments(sheet.sheet.page - 1, 3), search);
        if (line.found) {
            // The vertices move before the points are laid out, so chainage is spread along the
            // corrected axis, which is also the one stored with the part. A bend without a node
            // nearby is accepted, so the return value isn't used.
            for (QPointF &vertex : axis)
                kol::snapToNode(line.nodes, vertex, radius, &vertex);
        }
    }

    // 11: each point of the part along the axis or where it was given.
    const bool snapping = snap && line.found;
    int snapped = 0, withoutNode = 0;
    QStringList pointLines;
    for (int i : std::as_const(part)) {
        vik::Point &point = points[i];
        QPointF place;
        QString kind;
        // An explicit place wins over the chainage, but it is still snapped below unless snap is
        // off.
        if (const QPointF *given = explicitOf(i)) {
            place = *given;
            kind = QStringLiteral("посочена");
        } else {
            // The share of the part, not of the whole route: in a part from 100 to 160, a station
            // of 115 gives 0.25. If the ends coincide, the share is 0 instead of a division by
            // zero.
            const double t = to > from ? (point.station - from) / (to - from) : 0;
            place = vik::alongAxis(axis, t);
            kind = QStringLiteral("по километража");
        }
        QString note;
        if (snapping) {
            QPointF node;
            bool moved = false;
            if (kol::snapToNode(line.nodes, place, radius, &node)) {
                // Measured before place is overwritten. A point that was already on its node still
                // counts as snapped.
                moved = QLineF(node, place).length() > kOnNode;
                place = node;
                ++snapped;
            } else {
                ++withoutNode;
            }
            // The second test catches points that snapped by less than kOnNode, say 0.004 pt: they
            // didn't move, yet they are on a node. Only the yes or no matters, hence the null
            // target.
            note = moved || kol::snapToNode(line.nodes, place, kOnNode, nullptr)
                ? QStringLiteral(", на възел на линията")
                : QStringLiteral(", в права — без възел наблизо");
        }
        // The place is stored under the sheet's id, after snapping, and the line reported to the
        // model shows these final coordinates.
        point.setPlace(sheetId, place);
        pointLines << QStringLiteral("%1 — (%2) %3%4").arg(point.name, vik::pointText(place), kind, note);
    }

    // 12: the new part replaces the parts it overlaps, whatever their sheet.
    vik::Part newPart;
    newPart.sheet = sheetId;
    newPart.whole = whole;
    // A whole part gets no range here, so readers must look at whole before using fromKm and toKm.
    if (!whole) {
        newPart.fromKm = from;
        newPart.toKm = to;
    }
    newPart.axis = axis;
    QStringList removed;
    // Goes backwards so that removeAt doesn't shift entries still to be visited; prepend then puts
    // the messages back in the original order.
    for (qsizetype k = route->parts.size() - 1; k >= 0; --k) {
        const vik::Part &old = route->parts[k];
        // Parts that merely touch don't overlap: with an old 0–50 and a new 50–120, 50 is not
        // above 50.011, so the old part stays.
        const bool overlaps = whole || old.whole
            || (old.fromKm < to - kSameKm && old.toKm > from + kSameKm);
        if (!overlaps)
            continue;
        const double oldFrom = old.whole ? first : old.fromKm;
        const double oldTo = old.whole ? last : old.toKm;
        // A part of this sheet within the new one loses nothing.
        const bool covered = vik::keyEqual(old.sheet, sheetId) && oldFrom >= from - kSameKm
            && oldTo <= to + kSameKm;
        // An old 0–80 on this sheet goes entirely when 50–120 arrives, leaving 0–50 without a
        // part, so it is reported. A part on another sheet is reported even if the new range
        // covers it.
        if (!covered)
            removed.prepend(QStringLiteral("%1 (км %2 – %3)")
                                .arg(old.sheet, vik::num(oldFrom, 2), vik::num(oldTo, 2)));
        // old refers into this list, so its text has to be built before the removal.
        route->parts.removeAt(k);
    }
    route->parts << newPart;
    route->tidy();

    // 13–14: save and compute afresh.
    const ToolResult saved = saveVikBook(context, book, version,
        QStringLiteral("трасе „%1“ върху лист %2").arg(routeName, sheetId));
    if (saved.isError)
        return saved;
    // Computed after the new part is in the book, so the plan lengths, warnings and picture below
    // reflect this placement.
    const vik::Result result = vik::compute(book);
    const vik::Route &placed = *book.route(routeName);

    QStringList text;
    text << QStringLiteral("Трасе „%1“ (%2) е върху лист %3 „%4“%5.")
                .arg(routeName, vik::netInfo(placed.net).name, sheetId, sheet.sheet.drawing,
                     whole ? QString()
                           : QStringLiteral(" — частта км %1 – %2").arg(vik::num(from, 2), vik::num(to, 2)));
    if (!removed.isEmpty())
        text << QStringLiteral("Махнати са застъпващите се части: %1 — каквото от тях е извън "
                               "новата част, посочи пак с place_vik_route.")
                    .arg(removed.join(QStringLiteral("; ")));
    if (!snap)
        text << QStringLiteral("Без прилепване — местата са както са подадени.");
    else if (!line.found)
        text << QStringLiteral("По оста няма линия от чертежа, към която да се прилепят точките — "
                               "местата са по километража/както са подадени. Провери оста на картинката.");
    else
        text << QStringLiteral("Линията на трасето е намерена (дебелина %1 pt, %2 възела наоколо): "
                               "прилепени %3 от %4 точки%5.")
                    .arg(vik::num(line.width, 2), QString::number(line.nodes.size()),
                         QString::number(snapped), QString::number(part.size()),
                         withoutNode == 0
                             ? QString()
                             : QStringLiteral("; %1 без възел наблизо (шахта в права или съоръжение "
                                              "върху линията) — виж %2 на картинката")
                                   .arg(nodeCount(withoutNode, "1 е", "%1 са"),
                                        withoutNode == 1 ? QStringLiteral("я") : QStringLiteral("ги")));
    text << QStringLiteral("Точките:") << QStringLiteral("- ") + pointLines.join(QStringLiteral("\n- "));

    QStringList stretchLines;
    QRectF box;
    // Takes in every stretch of the route on this sheet that has a plan line, including those of
    // other parts laid there earlier.
    for (const vik::Span &span : result.spans) {
        if (span.planLine.size() < 2 || !vik::keyEqual(span.route, routeName)
            || !vik::keyEqual(span.sheet, sheetId))
            continue;
        const double diff = span.planLength - span.length;
        // The larger of 5 % and 1.5 m. A 100 m stretch may differ by 5 m, while one of 20 m is
        // flagged above 1.5 m, as 5 % would be only 1 m.
        const bool off = std::abs(diff) > std::max(0.05 * span.length, 1.5);
        stretchLines << QStringLiteral("%1: по ситуацията %2 m, по профила %3 m (%4%5)%6")
                            .arg(span.label, vik::num(span.planLength, 2), vik::num(span.length, 2),
                                 diff >= 0 ? QStringLiteral("+") : QString(), vik::num(diff, 2),
                                 off ? QStringLiteral(" — РАЗМИНАВАНЕ") : QString());
        const QRectF r = span.planLine.boundingRect();
        // Both sides are tested because a level or upright stretch has a box with one side of zero
        // and still counts.
        box = box.width() == 0 && box.height() == 0 ? r : box.united(r);
    }
    if (!stretchLines.isEmpty())
        text << QStringLiteral("Участъците:") << QStringLiteral("- ") + stretchLines.join(QStringLiteral("\n- "));

    // The quotes keep a short name from matching inside a longer one, as "К1" would in "К12".
    const QString quoted = QStringLiteral("„%1“").arg(routeName);
    QStringList unfinished, warnings;
    for (const QString &u : result.unfinished) {
        if (u.contains(quoted))
            unfinished << u;
    }
    for (const QString &w : result.warnings) {
        // The warnings are picked by their wording, so these phrases must follow the texts that
        // compute() produces.
        if ((w.contains(quoted) && w.contains(QStringLiteral("по ситуацията")))
            || (w.contains(QStringLiteral("на две места")) && w.contains(routeName)))
            warnings << w;
    }
    appendBlock(text, QStringLiteral("НЕЗАВЪРШЕНО:"), unfinished);
    appendBlock(text, QStringLiteral("Предупреждения — провери всяко на чертежа:"), warnings);
    text << QString()
         << QStringLiteral("На картинката: трасето е с дебела линия, точките — с имената си. Име, "
                           "което не е върху своята шахта — поправи с points (изрично място) или с "
                           "по-точна ос.");

    // A rotation from the input applies to this picture alone; the book is already saved and the
    // sheet keeps its own.
    const int rotation = input.contains(QStringLiteral("rotate"))
        ? input.value(QStringLiteral("rotate")).toInt()
        : sheet.sheet.rotation;
    // Leaves a margin of 70 around the stretches, so names at the ends have room. With no stretch
    // to show, an empty rectangle is passed.
    const QRectF crop = box.width() == 0 && box.height() == 0 ? QRectF() : box.adjusted(-70, -70, 70, 70);

    ToolResult out;
    out.text = text.join(u'\n');
    out.images << vik::pngBytes(vik::planPicture(book, result, sheet, rotation, routeName, 1500, crop));
    out.detail = QStringLiteral("%1 · %2 точки%3")
                     .arg(sheetId, QString::number(part.size()),
                          warnings.isEmpty() ? QString()
                                             : QStringLiteral(" · %1 предупреждения").arg(warnings.size()));
    out.lines = stretchLines;
    return out;
}

} // namespace

namespace vik {

// The class is local to this file, so it is created through here. No pointer is kept, which leaves
// the new object to the caller.
Tool *newPlaceVikRouteTool()
{
    return new PlaceVikRouteTool;
}

} // namespace vik
