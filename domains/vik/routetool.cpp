// write_vik_route: one route transcribed from its longitudinal profile,
// written whole. A route of the same name is replaced; its sheet parts whose
// ends are still points of the profile and the places of points that keep
// their names survive.
#include "agent/tools/jsonschema.h"
#include "domains/vik/compute.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/routecheck.h"
#include "domains/vik/sheetaccess.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/toolhelpers.h"
#include "domains/vik/tools.h"

#include <QJsonArray>

namespace {

// Joins the items into one dashed list under the heading. The first dash comes from the template
// and the others from the separator, so an empty list would still print a heading with a bare
// dash; callers test the list first. The text opens with a line break, and callers add one more to
// leave a blank line above the block.
QString routeBlock(const QString &heading, const QStringList &items)
{
    return QStringLiteral("\n%1\n- %2").arg(heading, items.join(QStringLiteral("\n- ")));
}

// A number given and not null; its value, 0 when not a number.
bool givenNumber(const QJsonObject &o, const char *key, double *value)
{
    // A missing key reads as undefined, which is a different state from an explicit null. Both
    // mean "not given" here, and in both cases *value keeps what the caller had in it.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return false;
    *value = v.toDouble(0);
    return true;
}

// The arriving value and, when givenNumber, the leaving one. False when only the
// leaving key is there (even as null).
bool readLevelPair(const QJsonObject &o, const char *key, vik::Pair *pair)
{
    // The leaving side has the same key with a suffix: "invert" is paired with "invert_out",
    // "depth" with "depth_out".
    const QString outKey = QLatin1String(key) + QStringLiteral("_out");
    double value = 0;
    if (!givenNumber(o, key, &value)) {
        *pair = vik::Pair {};
        // Without an arriving value the pair is reset, and the mere presence of the leaving key
        // makes the input invalid. Having neither key is fine and leaves the pair not given.
        return !o.contains(outKey);
    }
    pair->given = true;
    pair->value = value;
    // The leaving side starts equal to the arriving one, so readers of the pair need no special
    // case for a point without a drop. With invert 101.20 alone both sides are 101.20; with
    // invert_out 101.00 added, value stays 101.20 and out becomes 101.00.
    pair->out = value;
    const QJsonValue out = o.value(outKey);
    if (!out.isUndefined() && !out.isNull())
        pair->out = out.toDouble(0);
    return true;
}

// Lists each network as "id — name" from vik::nets(), the same table that fills the enum in
// schema(), so the explanation and the accepted ids cannot drift apart.
QString netDescription()
{
    QStringList entries;
    for (const vik::NetInfo &n : vik::nets())
        entries << QStringLiteral("%1 — %2").arg(n.id, n.name);
    return QStringLiteral("Мрежата: ") + entries.join(QStringLiteral("; "));
}

// Takes one route from JSON to the stored book and answers with its computed spans. run() reads
// the input into a Route, merges it with a stored route of the same name, checks the result inside
// the changed book, saves, and only then computes the figures for the reply. The book it changes
// is a local object, so each refusal before saveVikBook leaves the stored one as it was.
class WriteVikRouteTool final : public VikTool
{
public:
    QString name() const override { return QStringLiteral("write_vik_route"); }
    QString icon() const override { return QStringLiteral("timeline"); }

    // Built from the raw input before any validation, so it shows the name and the number of
    // points as they were sent.
    QString title(const QJsonObject &input) const override
    {
        return QStringLiteral("Трасе „%1“ — %2 точки")
            .arg(input.value(QStringLiteral("name")).toString(),
                 QString::number(vik::arraySize(input, "points")));
    }

    // Instructions for the caller of the tool. The argument names quoted in the text are the keys
    // that schema() declares and run() reads, so renaming one means changing it in all three
    // places.
    QString description() const override
    {
        return QStringLiteral(
            "Трасе по надлъжен профил. Замества цялото трасе със същото име — подавай всички "
            "точки. ДВА начина на препис. ПЪЛЕН — за гравитачната канализация и късите профили: "
            "по една точка за всяка колона на таблицата под профила, в нейния ред, с котите. "
            "ЛЕК — за дългите профили на напорните водопроводи: точки само в началото, в края, "
            "при всяко съоръжение (хидрант, въздушник, спирателен кран, изпразнител, шахта), при "
            "всяка смяна на диаметъра, етапа или траншеята и където трасето минава на друг лист "
            "на ситуацията; вместо котите depths носи ВСИЧКИ дълбочини на изкопа, написани в "
            "профила от тази точка до следващата записана, с двата края — програмата взема "
            "средната им стойност за участъците до следващата точка със свои depths. Точките: "
            "name — името („РШд 1“, „ПХ78“, „V9“); structure — съоръжението в точката с вида му "
            "(„РШ Ø1000“, „Пожарен хидрант“, „Автоматичен въздушник“, „СК DN80 с охранителна "
            "гарнитура“), един вид — еднакво написан във всички трасета; без него при обикновена "
            "чупка или смяна; station — „общо“ (километражът на възела), partial — „частично“, "
            "както е написано; terrain, invert, bottom, depth — както са написани; където в "
            "точката има две стойности (пад в шахтата), invert, bottom, depth са пристигащата "
            "страна, а invert_out, bottom_out, depth_out — тръгващата; pipe — тръбата ДО "
            "СЛЕДВАЩАТА точка с означението от профила („DN/ID400 PE SN10“, „Ø90 PE100 PN10“), "
            "точка без pipe продължава с предишната тръба; slope — наклонът до следващата "
            "точка; stage — на трасето, а на точка — от нея нататък (стрелките под профила). "
            "Програмата сверява преписа със себе си: частичните с общите, дълбочината с котите, "
            "пада с наклона, дължината с надписа (label_length_m, „L=209.0m“ от заглавието); "
            "връща сметнатите участъци и предупрежденията — провери всяко на чертежа, преди да "
            "продължиш. Ред с две трасета в една таблица се записва като две трасета. shared: "
            "участъкът до следващата точка е в изкопа на друго трасе (общ изкоп по типовия "
            "напречен профил) — тръбата се брои, земните работи — не. След записа посочи "
            "трасето върху ситуацията с place_vik_route; при замяна листовете, осите и местата "
            "на точките със същите имена се пазят.");
    }

    // Describes the input as two nested objects, the route and its points, both closed to unknown
    // keys. A key that run() starts to read must therefore be declared here too.
    QJsonObject schema() const override
    {
        QJsonArray netIds;
        for (const vik::NetInfo &n : vik::nets())
            netIds << n.id;
        // An ordinary text field narrowed by hand: the enum holds the ids of vik::nets() and the
        // description explains them.
        QJsonObject net = vik::textField();
        net.insert(QStringLiteral("description"), netDescription());
        net.insert(QStringLiteral("enum"), netIds);
        // An array of plain numbers. run() checks the element type again and refuses the whole
        // route on an element that is not a number.
        QJsonObject depths = JsonSchema::typed(
            "array", "Лек препис: всички дълбочини на изкопа от профила от тази точка до "
                     "следващата записана (с двата края), m");
        depths.insert(QStringLiteral("items"), JsonSchema::typed("number"));
        // Only name and station are required of a point. The other fields may be left out because
        // run() gives their absence a meaning: a flag stays false, a default applies, or the pipe
        // and stage of the previous point continue.
        const QJsonObject point {
            {QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject {
                 {QStringLiteral("name"),
                  vik::textField("Името на точката от реда „№ на точките“ / „Номер възел“")},
                 {QStringLiteral("structure"),
                  vik::textField("Съоръжението в точката с вида му; празно — няма")},
                 {QStringLiteral("by_depth"),
                  vik::booleanField("Съоръжението се брои по дълбочина („… с дълбочина до 3,00 "
                                    "m“) — за шахтите; false — само по брой (хидрант, кран). По "
                                    "подразбиране: да за канализацията, не за водопровода")},
                 {QStringLiteral("station"),
                  vik::numberField("Разстояние „общо“ (километраж на възела), m")},
                 {QStringLiteral("partial"),
                  vik::numberField("Разстояние „частично“ до предишната точка, както е написано")},
                 {QStringLiteral("terrain"), vik::numberField("Кота терен (нивелета)")},
                 {QStringLiteral("invert"), vik::numberField("Кота дъно тръба (пристигащата страна)")},
                 {QStringLiteral("invert_out"),
                  vik::numberField("Кота дъно тръба на тръгващата страна, ако е различна")},
                 {QStringLiteral("bottom"), vik::numberField("Кота изкоп (пристигащата страна)")},
                 {QStringLiteral("bottom_out"),
                  vik::numberField("Кота изкоп на тръгващата страна, ако е различна")},
                 {QStringLiteral("depth"),
                  vik::numberField("Дълбочина на изкопа, както е написана (пристигащата страна)")},
                 {QStringLiteral("depth_out"),
                  vik::numberField("Дълбочина на изкопа на тръгващата страна, ако е различна")},
                 {QStringLiteral("depths"), depths},
                 {QStringLiteral("pipe"),
                  vik::textField("Тръбата до следващата точка, с означението от профила; без нея "
                                 "— като на предишната точка")},
                 {QStringLiteral("slope"),
                  vik::numberField("Наклонът до следващата точка, m/m (0,005)")},
                 {QStringLiteral("trench"),
                  vik::textField("Траншеята до следващата точка, ако е различна от тази на "
                                 "трасето")},
                 {QStringLiteral("stage"),
                  vik::textField("Етапът от тази точка нататък, когато се сменя („Етап 2“)")},
                 {QStringLiteral("shared"),
                  vik::booleanField("Участъкът до следващата точка е в изкопа на друго трасе")},
                 {QStringLiteral("note"),
                  vik::textField("Бележка — напр. поправена явна грешка в чертежа")},
             }},
            {QStringLiteral("required"), QJsonArray {QStringLiteral("name"), QStringLiteral("station")}},
            {QStringLiteral("additionalProperties"), false},
        };
        // Two points are the least that enclose a stretch; pipe, slope and depths all describe the
        // way from one point to the next.
        QJsonObject points = JsonSchema::typed("array");
        points.insert(QStringLiteral("items"), point);
        points.insert(QStringLiteral("minItems"), 2);
        return QJsonObject {
            {QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject {
                 {QStringLiteral("name"),
                  vik::textField("Името на трасето от заглавието на профила: „Клон 1“, „ПП "
                                 "водопровод“")},
                 {QStringLiteral("net"), net},
                 {QStringLiteral("file"), vik::textField("Листът с профила (името на прикачения PDF)")},
                 {QStringLiteral("page"), vik::integerField(1, "Страница (по подразбиране 1)")},
                 {QStringLiteral("trench"), vik::textField("Траншеята на трасето (Т1…)")},
                 {QStringLiteral("stage"),
                  vik::textField("Етапът на трасето, когато проектът е по етапи („Етап 2“)")},
                 {QStringLiteral("label_length_m"),
                  vik::numberField("Дължината от заглавието на профила („с L=209.0m“)")},
                 {QStringLiteral("note"), vik::textField("Бележка")},
                 {QStringLiteral("points"), points},
             }},
            {QStringLiteral("required"),
             QJsonArray {QStringLiteral("name"), QStringLiteral("net"), QStringLiteral("file"),
                         QStringLiteral("points")}},
            {QStringLiteral("additionalProperties"), false},
        };
    }

    // The order of the steps matters: carry-over along the points comes before the last point is
    // cleared, the merge before the check, the check before the save. Moving the save up would
    // store routes that the check refuses.
    ToolResult run(const QJsonObject &input, const ToolContext &context) override
    {
        vik::Book book;
        // Filled together with the book on opening and handed back unchanged with it to
        // saveVikBook; the two belong together.
        int version = 0;
        ToolResult refusal;
        if (!vik::openForWriting(context, false, &book, &version, &refusal))
            return refusal;

        vik::Route route;
        // simplified() trims the ends and folds inner whitespace, so "Клон  1 " becomes "Клон 1".
        // A name of spaces only ends up empty and is refused below.
        route.name = input.value(QStringLiteral("name")).toString().simplified();
        if (route.name.isEmpty())
            return ToolResult::error(QStringLiteral("name — името на трасето от заглавието на профила."));
        const QString netText = input.value(QStringLiteral("net")).toString();
        if (!vik::findNet(netText, &route.net))
            return ToolResult::error(QStringLiteral("Непозната мрежа „%1“.").arg(netText));
        QString error;
        // Fills the sheet and the page of the route, or explains in error why it could not; that
        // text goes to the caller as it is.
        if (!vik::readSource(input, context, &route.file, &route.page, &error))
            return ToolResult::error(error);
        route.trench = input.value(QStringLiteral("trench")).toString().simplified();
        route.stage = vik::normalizeStage(input.value(QStringLiteral("stage")).toString());
        // A missing, null, non-numeric or negative length all end as 0, so the route never carries
        // a negative title length.
        const double label = input.value(QStringLiteral("label_length_m")).toDouble(0);
        route.labelLength = label > 0 ? label : 0;
        route.note = input.value(QStringLiteral("note")).toString().simplified();
        // Structures are counted by depth by default in every network whose title is not the water
        // supply one, where hydrants and valves go by number alone. The test compares the title
        // text, so renaming that title in the network table would change this default.
        const bool byDepthDefault =
            vik::netInfo(route.net).title != QStringLiteral("Водопровод");

        // The pipe and stage in force while walking along the profile. They live outside the loop
        // because a point that names neither continues with those of the point before it.
        QString pipe;
        QString stage;
        for (const QJsonValue &element : input.value(QStringLiteral("points")).toArray()) {
            const QJsonObject o = element.toObject();
            vik::Point p;
            p.name = o.value(QStringLiteral("name")).toString().simplified();
            p.structure = o.value(QStringLiteral("structure")).toString().simplified();
            // Unlike pipe and stage, the trench is not carried from point to point: an empty one
            // stays empty on the point, and the trench of the route is kept separately.
            p.trench = o.value(QStringLiteral("trench")).toString().simplified();
            p.note = o.value(QStringLiteral("note")).toString().simplified();
            // The presence of the key decides, not its value: an explicit false overrides the
            // default of the network, and a null counts as given and reads as false.
            p.byDepth = o.contains(QStringLiteral("by_depth"))
                ? o.value(QStringLiteral("by_depth")).toBool()
                : byDepthDefault;
            p.station = o.value(QStringLiteral("station")).toDouble(0);
            // The flags keep a written 0 apart from a missing number. A partial distance of 0 sets
            // hasPartial; a point without the key leaves it false.
            p.hasPartial = givenNumber(o, "partial", &p.partial);
            p.hasTerrain = givenNumber(o, "terrain", &p.terrain);
            p.hasSlope = givenNumber(o, "slope", &p.slope);
            // The three pairs follow one rule: a leaving value needs its arriving one. A point
            // with only depth_out is refused by name, because it would leave the arriving side
            // unknown.
            if (!readLevelPair(o, "invert", &p.invert) || !readLevelPair(o, "bottom", &p.bottom)
                || !readLevelPair(o, "depth", &p.depth))
                return ToolResult::error(QStringLiteral("%1: стойност „…_out“ (тръгващата страна) се "
                                                        "дава заедно със стойността за пристигащата.")
                                             .arg(p.name));
            for (const QJsonValue &d : o.value(QStringLiteral("depths")).toArray()) {
                if (!d.isDouble())
                    return ToolResult::error(QStringLiteral("%1: depths — числата от реда "
                                                            "„Дълбочина на изкопа“ ([1.75, 1.61, "
                                                            "1.68]).")
                                                 .arg(p.name));
                p.depths << d.toDouble();
            }
            // Normalized before the empty test, so the value carried on is already in its
            // normalized form. Pipes given as A, nothing, B on three points become A, A, B; points
            // ahead of the first named pipe keep an empty one.
            p.pipe = vik::normalizePipe(o.value(QStringLiteral("pipe")).toString());
            if (p.pipe.isEmpty())
                p.pipe = pipe;
            pipe = p.pipe;
            p.stage = vik::normalizeStage(o.value(QStringLiteral("stage")).toString());
            // Same carry-over as for the pipe. Until a point names a stage the field stays empty;
            // the stage of the route is not copied into the points here.
            if (p.stage.isEmpty())
                p.stage = stage;
            stage = p.stage;
            p.shared = o.value(QStringLiteral("shared")).toBool(false);
            route.points << p;
        }
        // The last point leads nowhere: no pipe, stage or depths to a next one.
        if (!route.points.isEmpty()) {
            // Has to come after the loop: the carry-over has given the last point the pipe and
            // stage of its predecessor even when the input named none for it.
            vik::Point &last = route.points.last();
            last.pipe.clear();
            last.stage.clear();
            last.depths.clear();
        }

        // Receives the description of each sheet part that the merge loses, for the message at the
        // end that asks for it to be drawn again.
        QStringList dropped;
        bool replaced = false;
        // The route as it stands in the book after this call. It equals the input for a new route
        // and becomes the merged copy for a replaced one; the check and the closing hint both use
        // it.
        vik::Route written = route;
        // Walks by reference, so a replaced route keeps its position in the book.
        for (vik::Route &old : book.routes) {
            if (!vik::sameName(old.name, route.name))
                continue;
            // Starts from the new transcription and takes over only the parts and the places.
            // Anything else the old route held and the new input omits, such as a note or a stage,
            // is gone after the replacement.
            vik::Route next = route;
            next.parts = old.parts;
            for (vik::Point &p : next.points) {
                for (const vik::Point &o : old.points) {
                    // Places follow the name of the point, not its index, so inserting a point in
                    // the middle does not shift them. A renamed point finds no match and starts
                    // without places.
                    if (vik::sameName(o.name, p.name))
                        p.places = o.places;
                }
            }
            // Parts are judged against next, which already holds the new points: one that ended at
            // a point no longer in the profile is removed and goes into dropped.
            next.parts.removeIf(
                [&](const vik::Part &part) { return vik::dropStalePart(next, &dropped, part); });
            // Tidied once points, places and parts are merged, and before the copies are made, so
            // the book and written hold the same route.
            next.tidy();
            old = next;
            if (!replaced)
                written = next;
            replaced = true;
        }
        if (!replaced)
            book.routes.append(route);

        // The route is already in the book at this moment, but only in the local one. Errors end
        // the call with nothing stored, while warnings let the route through and are listed in the
        // reply.
        const vik::RouteCheck check = vik::checkRoute(book, written);
        if (!check.errors.isEmpty())
            return ToolResult::error(QStringLiteral("Трасето не е записано:\n- ")
                                     + check.errors.join(QStringLiteral("\n- ")));

        // From here on the change is permanent; what follows only builds the reply.
        ToolResult saveResult = saveVikBook(
            context, book, version,
            QStringLiteral("трасе „%1“: %2 точки")
                .arg(route.name, QString::number(route.points.size())));
        if (saveResult.isError)
            return saveResult;

        // Computes the whole book, since spans come out for all routes together; the loop below
        // keeps those of this route.
        const vik::Result result = vik::compute(book);
        QStringList sections;
        double length = 0;
        double excavation = 0;
        for (const vik::Span &s : result.spans) {
            if (!vik::keyEqual(s.route, route.name))
                continue;
            QString line;
            if (s.computed) {
                // When a basis for the depth is named, the mean is shown with it in brackets;
                // otherwise the depths at the two ends of the span are shown.
                const QString depth = !s.depthBasis.isEmpty()
                    ? QStringLiteral("%1 (%2)").arg(vik::num(s.depthMean, 3), s.depthBasis)
                    : QStringLiteral("%1 / %2").arg(vik::num(s.depthStart, 2), vik::num(s.depthEnd, 2));
                // A single arg() call with all the values replaces the markers in one pass, so a
                // percent sign inside a label or a pipe text is not taken for a marker. The last
                // marker is empty when the trench is not shored.
                line = QStringLiteral("%1 · %2 · L %3 m · дълбочина %4 → за изкопа %5 m · B %6 m · "
                                      "изкоп %7 m³%8")
                           .arg(s.label, s.pipe, vik::num(s.length, 2), depth, vik::num(s.depthCut, 3),
                                vik::num(s.width, 3), vik::num(s.excavation, 2),
                                s.shored ? QStringLiteral(" · укрепване %1 m²").arg(vik::num(s.shoring, 2))
                                         : QString());
            } else {
                line = QStringLiteral("%1 · %2 · L %3 m · без земни работи (%4)")
                           .arg(s.label, s.pipe, vik::num(s.length, 2), s.note);
            }
            if (!s.stage.isEmpty())
                line += QStringLiteral(" · ") + s.stage;
            sections << line;
            // Spans without earthworks count towards the length as well: a computed span of 30 m
            // and one of 20 m in the trench of another route give 50 m in total.
            length += s.length;
            excavation += s.excavation;
        }
        const QString totals = QStringLiteral("общо %1 m, изкоп %2 m³")
                                   .arg(vik::num(length, 2), vik::num(excavation, 2));
        QStringList structures;
        for (const vik::Structure &s : result.structures) {
            // A structure knows the routes that pass through it, so one shared by several routes
            // is listed in the reply for each of them. Its depth is shown only when above 0.
            if (s.routes.contains(route.name))
                structures << QStringLiteral("%1 %2%3").arg(
                    s.name, s.kind,
                    s.depth > 0 ? QStringLiteral(" H %1").arg(vik::num(s.depth, 2)) : QString());
        }

        QString text = QStringLiteral("Трасе „%1“ (%2) е %3: %4 точки, %5.")
                           .arg(route.name, vik::netInfo(route.net).name,
                                replaced ? QStringLiteral("заменено") : QStringLiteral("записано"),
                                QString::number(route.points.size()), totals);
        text += QStringLiteral("\nУчастъци:\n- ") + sections.join(QStringLiteral("\n- "));
        if (!structures.isEmpty())
            text += QStringLiteral("\nСъоръжения в точките: ") + structures.join(QStringLiteral("; "));
        if (!check.notes.isEmpty())
            text += QStringLiteral("\n") + routeBlock(QStringLiteral("НЕЗАВЪРШЕНО:"), check.notes);
        if (!check.warnings.isEmpty())
            text += QStringLiteral("\n")
                + routeBlock(QStringLiteral("Предупреждения — провери всяко на чертежа:"), check.warnings);
        if (check.errors.isEmpty() && check.warnings.isEmpty())
            text += QStringLiteral("\n\nПреписаното се сверява със себе си: частичните с общите, "
                                   "дълбочините с котите, падовете с наклоните.");
        // Told to the caller because the drawn parts were removed during the merge and have to be
        // placed again by hand.
        if (!dropped.isEmpty())
            text += QStringLiteral("\n\nОтпаднаха частите върху %1 — границите им вече не са точки на "
                                   "профила; посочи ги пак с place_vik_route.")
                        .arg(dropped.join(QStringLiteral("; ")));
        // Only a replaced route can have parts here, taken over from the old one, since the input
        // carries none. A new route goes to the other branch, which points to the next step.
        if (!written.parts.isEmpty()) {
            // Picks the messages about this route by the way they begin, so it depends on the
            // wording used in result.unfinished. The closing quote belongs to the prefix: without
            // it „Клон 1“ would also match the messages about „Клон 10“.
            const QString prefix = QStringLiteral("Трасе „%1“").arg(route.name);
            QStringList left;
            for (const QString &u : result.unfinished) {
                if (u.startsWith(prefix))
                    left << u;
            }
            if (!left.isEmpty())
                text += QStringLiteral("\n") + routeBlock(QStringLiteral("Върху ситуацията остава:"), left);
        } else {
            text += QStringLiteral("\n\nСледва: посочи трасето върху ситуацията с place_vik_route "
                                   "(листът — %1).")
                        .arg(vik::sheetList(book));
        }

        ToolResult r;
        r.text = text;
        r.lines = sections;
        // The short form repeats the totals from the text, followed by the number of warnings if
        // there are some.
        r.detail = totals;
        if (!check.warnings.isEmpty())
            r.detail += QStringLiteral(" · %1 предупреждения").arg(check.warnings.size());
        return r;
    }
};

} // namespace

namespace vik {

// The class is local to this source file, so other code creates the tool through this function. It
// returns a plain new object that nothing here deletes.
Tool *newWriteVikRouteTool()
{
    return new WriteVikRouteTool;
}

} // namespace vik
