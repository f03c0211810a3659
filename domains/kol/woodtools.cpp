/*
 * Gives the agent three tools that write an order's timber document: one adds markups, one changes
 * them by number, one replaces the scope notes. Each run loads the book together with its version,
 * edits that copy in memory and hands both to saveWoodBook, so returning early leaves the stored
 * document as it was. Adding and changing share woodItemProperties for the schema and readWoodItem
 * for parsing, and both pass the whole book through kol::check before saving. The replies are
 * built after a successful save, with quantities computed afresh from the book and the scale of
 * each item's sheet.
 */
#include "domains/kol/woodtools.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "domains/kol/arhbook.h"
#include "domains/kol/documents.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/itemgeometry.h"
#include "domains/kol/num.h"
#include "domains/kol/regionstore.h"
#include "domains/kol/vec.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodquantities.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QJsonObject described(const char *type, const char *description)
{
    return JsonSchema::typed(type, description);
}

// A string property limited to the given values. The model sees the same keys that the reader
// later looks up, so the list has to come from the keys themselves and not from display names.
QJsonObject enumerated(const QStringList &values, const char *description)
{
    QJsonObject o = JsonSchema::typed("string", description);
    o.insert(QStringLiteral("enum"), QJsonArray::fromStringList(values));
    return o;
}

// Gives 0 when the key is absent or does not hold an array, so a title can be made from input that
// run has not checked yet.
int entryCount(const QJsonObject &input, const char *key)
{
    return int(input.value(QLatin1String(key)).toArray().size());
}

QString warningsTail(const QStringList &warnings)
{
    return warnings.isEmpty()
               ? QString()
               : QStringLiteral("\nВНИМАНИЕ:\n- ") + warnings.join(QStringLiteral("\n- "));
}

// Returns whether the key is present, not whether it holds text. An absent key leaves *out as it
// was, which is what lets an edit keep a field; a present but blank string clears it, and a value
// that is not a string reads as empty.
bool readTrimmed(const QJsonObject &object, const char *key, QString *out)
{
    const QString k = QLatin1String(key);
    if (!object.contains(k))
        return false;
    *out = object.value(k).toString().trimmed();
    return true;
}

// The sheets of the order's structural, architecture and steel books.
QList<kol::Sheet> otherBookSheets(const ToolContext &context)
{
    // These sheets serve only to choose the error text in readWoodItem when a sheet is not in the
    // timber book. The runs load them once before their loop, since each call reads three books
    // from the store.
    QList<kol::Sheet> sheets = kol::loadBook(context.store, context.orderId).sheets;
    sheets << kol::loadArh(context.store, context.orderId).sheets;
    sheets << kol::loadSteel(context.store, context.orderId).sheets;
    return sheets;
}

// Distance from p to the segment a–b.
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double len2 = kol::vec::dot(d, d);
    // t is the place of the projection of p along the segment, 0 at a and 1 at b. A segment
    // without length would divide by zero, so it takes t = 0 and the result is the distance to a.
    double t = len2 > 0 ? kol::vec::dot(p - a, d) / len2 : 0;
    // Clamping keeps the nearest point on the segment and off its extension. For a = (0, 0), b =
    // (10, 0) and p = (13, 4), t is 130 / 100 = 1.3, becomes 1, and the distance is 5 to b instead
    // of 4 to the line.
    t = std::clamp(t, 0.0, 1.0);
    return kol::vec::norm(p - (a + d * t));
}

} // namespace

namespace kol {

// The one place where the key is built. All three tools return it from writesDocument, so a change
// here moves them together.
QString woodDocumentKey(const ToolContext &context)
{
    return context.orderId + QStringLiteral("/kold");
}

// The properties of one markup, used for whole items when adding and for the "set" object when
// editing. Nothing is marked required here, because the two schemas differ in that. The keys must
// match those readWoodItem looks up: a property added only here would be offered to the model and
// then ignored.
QJsonObject woodItemProperties()
{
    QStringList groups;
    for (const WoodGroup &g : woodGroups())
        groups << g.key;
    QStringList methods;
    // The groups come from their table, but the methods are listed by hand, so a new WoodMethod
    // has to be added here before the model can choose it.
    for (WoodMethod m : {WoodMethod::Member, WoodMethod::Series, WoodMethod::Board})
        methods << woodMethodKey(m);
    QJsonObject count = described("integer", "member: брой еднакви на ЕДНО място или неначертани "
                                             "(не за видими поотделно — тях чертай поотделно); над "
                                             "1 иска count_basis и count_note");
    count.insert(QStringLiteral("minimum"), 1);
    QJsonObject holeRegions = JsonSchema::arrayOf(JsonSchema::typed("string"));
    holeRegions.insert(QStringLiteral("description"), QStringLiteral("Отворите — от detect_region"));
    return QJsonObject{
        {QStringLiteral("group"), enumerated(groups, "Разделът (какво влиза — в описанието)")},
        {QStringLiteral("type"),
         described("string", "Видът — предметът в Zamrik, със сечението: „Ребра 8/14“, "
                             "„Мауерлат 14/14“, „Летви 3/5“, „Дъсчена обшивка 2,5 см“")},
        {QStringLiteral("level"),
         described("string", "Нивото, еднакво изписано: „покрив“, „таван“, „навес“")},
        {QStringLiteral("element"),
         described("string", "Скат, ос, ферма, поле: „скат 1“, „ос А“, „ферма Ф1“")},
        {QStringLiteral("sheet"),
         described("string", "Калибриран лист на дървените конструкции (Д1…)")},
        {QStringLiteral("method"),
         enumerated(methods, "member — греда: линия/полилиния със сечение (всяка отсечка е "
                             "парче; m³ = дължина × b × h); series — през стъпка: полето, "
                             "първата страна е опората, елементите се режат по контура; board — "
                             "обшивка: площ с дебелина")},
        {QStringLiteral("section"),
         described("string", "Сечението в cm от чертежа: member/series — „b/h“ (8/14, 14/14, "
                             "3/5); board — дебелината („2,5“)")},
        {QStringLiteral("step"),
         described("number", "series: стъпката ос до ос в МЕТРИ (60 cm → 0.6)")},
        {QStringLiteral("direction"),
         enumerated({QStringLiteral("across"), QStringLiteral("along")},
                    "series: across — перпендикулярно на опората (ребра, греди; по "
                    "подразбиране); along — успоредно на нея (летви)")},
        {QStringLiteral("label_length_cm"),
         described("number", "member, права греда: надписаната дължина в cm (L=470 → 470) — "
                             "количеството е по нея; линията остава мястото на гредата")},
        {QStringLiteral("count"), count},
        {QStringLiteral("count_basis"),
         enumerated({QStringLiteral("same_place"), QStringLiteral("not_drawn")},
                    "same_place — сдвоени/строени на едно място (надпис 2x5/15, колона от 3 "
                    "дъски по детайл); not_drawn — не са начертани поотделно (ферми, видени "
                    "веднъж в разреза; надпис „10 бр.“)")},
        {QStringLiteral("count_note"),
         described("string", "Откъде е броят: „надпис 2x5/15“, „детайл D.5 — 3 дъски“, „10 "
                             "ферми по плана Д1“")},
        {QStringLiteral("slope"),
         described("string", "Наклон: „35°“, „60%“, „60:100“ — ребро/обшивка/летви в план по "
                             "ската (удължава по наклона)")},
        {QStringLiteral("points"),
         pointsSchema(QStringLiteral("pt: member — полилинията (по оста на гредата); series — "
                                     "полето, ПЪРВИТЕ ДВЕ точки са опората (стрехата/стената); "
                                     "board — контурът"))},
        {QStringLiteral("region_id"),
         described("string", "От detect_region: series/board — контурът (за series задай и "
                             "support); member — затворена полилиния (напр. мауерлат по "
                             "обиколката)")},
        {QStringLiteral("support"),
         pointsSchema(QStringLiteral("series: две точки по опората [[x, y], [x, y]] — страната на "
                                     "полето най-близо до тях става първа"))},
        {QStringLiteral("holes"),
         JsonSchema::arrayOf(pointsSchema(
             QStringLiteral("Отвор вътре в полето/обшивката (комин, капандура)")))},
        {QStringLiteral("hole_region_ids"), holeRegions},
        {QStringLiteral("snap"),
         described("boolean", "Прилепване на точките към краищата на линиите (по подразбиране "
                              "да)")},
        {QStringLiteral("note"),
         described("string", "Откъде са числата: „ребра 8/14 през 60 см — план покривна "
                             "конструкция“, „наклон 35° — разрез 1-1“")},
    };
}

// Fills *item from the keys present in object and leaves the other fields alone, so a default item
// gives a new markup and a copy of a stored one gives an edit. It stops at the first error, sets
// *error and returns false; by then *item may already be partly changed, so callers pass a scratch
// item and drop it on failure. Sheet and method are read before the geometry, which depends on
// both.
bool readWoodItem(const QJsonObject &object, const ToolContext &context, const WoodBook &book,
                  const QList<Sheet> &otherSheets, WoodItem *item, bool geometryRequired,
                  QString *error)
{
    if (object.contains(QStringLiteral("group"))) {
        const QString text = object.value(QStringLiteral("group")).toString();
        const WoodGroup *group = woodGroup(text);
        if (!group) {
            *error = QStringLiteral("непознат раздел „%1“").arg(text);
            return false;
        }
        // Keeps the key from the group table and not the caller's text, so items of one group
        // carry one spelling.
        item->group = group->key;
    }
    readTrimmed(object, "type", &item->kind);
    readTrimmed(object, "level", &item->level);
    readTrimmed(object, "element", &item->element);
    readTrimmed(object, "note", &item->note);
    QString sheetText;
    if (readTrimmed(object, "sheet", &sheetText)) {
        // Only a sheet of the timber book is accepted, and its own id is stored instead of the
        // typed text. The later search in the other books never makes a sheet valid; it only tells
        // a sheet of another part from one that does not exist.
        if (const Sheet *sheet = book.sheet(sheetText)) {
            item->sheet = sheet->id;
        } else {
            const bool other = std::any_of(
                otherSheets.cbegin(), otherSheets.cend(),
                [&sheetText](const Sheet &s) { return sameSheetId(s.id, sheetText); });
            *error = other ? QStringLiteral("„%1“ е лист на друга част — калибрирай страницата с "
                                            "calibrate_sheet и part „darvo“ (листове Д1…)")
                                 .arg(sheetText)
                           : QStringLiteral("няма лист „%1“ (calibrate_sheet с part „darvo“)")
                                 .arg(sheetText);
            return false;
        }
    }
    if (object.contains(QStringLiteral("method"))) {
        const QString text = object.value(QStringLiteral("method")).toString();
        if (!findWoodMethod(text, &item->method)) {
            *error = QStringLiteral("непознат начин „%1“").arg(text);
            return false;
        }
    }
    if (object.contains(QStringLiteral("section"))) {
        const QString text = object.value(QStringLiteral("section")).toString();
        // Parsed into locals, so that b and h of the item change together and only after the whole
        // text has been read.
        double b = 0;
        double h = 0;
        if (!parseSection(text, &b, &h)) {
            *error = QStringLiteral("сечението „%1“ не се чете — в cm: „8/14“ (b/h), обшивка — "
                                    "„2,5“")
                         .arg(text);
            return false;
        }
        item->b = b;
        item->h = h;
    }
    if (object.contains(QStringLiteral("step")))
        item->step = object.value(QStringLiteral("step")).toDouble(0);
    if (object.contains(QStringLiteral("direction"))) {
        const QString text = object.value(QStringLiteral("direction")).toString();
        if (!findSeriesDir(text, &item->direction)) {
            *error = QStringLiteral("непозната посока „%1“ (across, along)").arg(text);
            return false;
        }
    }
    if (object.contains(QStringLiteral("count")))
        item->count = object.value(QStringLiteral("count")).toInt(1);
    if (object.contains(QStringLiteral("count_basis"))) {
        const QString text = object.value(QStringLiteral("count_basis")).toString();
        if (!findCountBasis(text, &item->countBasis)) {
            *error = QStringLiteral("непознато основание „%1“ (same_place, not_drawn)").arg(text);
            return false;
        }
    }
    readTrimmed(object, "count_note", &item->countNote);
    // Runs after count, basis and note have all been read, because any of them may come from the
    // stored item. If a markup has count 3 with same_place and an edit sends only count 1, the old
    // basis and note are dropped here too and cannot outlive the count they explained.
    if (item->count <= 1) {
        item->countBasis = CountBasis::None;
        item->countNote.clear();
    }
    if (object.contains(QStringLiteral("label_length_cm"))) {
        const double cm = object.value(QStringLiteral("label_length_cm")).toDouble(0);
        // Written in centimetres, kept in metres: 470 becomes 4.70. Zero, a negative number or a
        // value that is not a number stores 0, so an edit can take the written length off a member
        // by sending 0.
        item->labelLength = cm > 0 ? cm / 100 : 0;
    }
    QString slopeText;
    if (readTrimmed(object, "slope", &slopeText)) {
        Slope slope;
        // A slope that reads is stored in the uniform form of Slope::text(). One that does not
        // read is no error at this point: the text is kept as written, so it is not lost and can
        // still be seen in the item.
        item->slope = parseSlope(slopeText, &slope) ? slope.text() : slopeText;
    }

    const bool hasRegion = object.contains(QStringLiteral("region_id"));
    const bool hasSupport = object.contains(QStringLiteral("support"));
    // Geometry is read again only when one of these four keys is given. An edit of the note or the
    // step therefore keeps the stored points and openings, and snap alone changes nothing, since
    // it only matters while points are being read.
    if (hasRegion || object.contains(QStringLiteral("points"))
        || object.contains(QStringLiteral("holes"))
        || object.contains(QStringLiteral("hole_region_ids"))) {
        bool given = false;
        if (!readItemGeometry(object, context, book.sheets, item->sheet, &item->points,
                              &item->openings, &given, error, item->method == WoodMethod::Member))
            return false;
        // The first side of a series field is its support and sets the direction of the members,
        // while a detected contour does not say which side that is. With typed points the caller
        // shows it by their order, and a board needs no such side, so support is demanded only for
        // this pair.
        if (item->method == WoodMethod::Series && hasRegion && !hasSupport) {
            *error = QStringLiteral("полето от region_id иска support — двете точки на опората "
                                    "(стрехата/стената), за да е тя първата страна");
            return false;
        }
    }
    if (hasSupport) {
        // Turning a member's polyline would close it into a ring and change
        // its pieces; only a field or a boarding has a side to turn to.
        if (item->method == WoodMethod::Member) {
            *error = QStringLiteral("support — само за series и board (полето или обшивката)");
            return false;
        }
        QPolygonF support;
        if (!parsePoints(object.value(QStringLiteral("support")), &support)) {
            *error = QStringLiteral("support — две точки [[x, y], [x, y]]");
            return false;
        }
        // Works on item->points whichever way they got there. An edit that sends only support
        // turns the stored outline to a new first side, and one that sends points as well turns
        // the points just read.
        if (!alignToSupport(item->points, support, error))
            return false;
    }
    // Adding passes true, so a new markup cannot be left without points. Editing passes false,
    // because the copy already brings its stored geometry.
    if (geometryRequired && item->points.isEmpty()) {
        *error = QStringLiteral("липсва геометрия (points или region_id)");
        return false;
    }
    return true;
}

// Turns the list of corners so that the side lying best along the support becomes the first one.
// Only the starting corner changes; the shape and the order round the outline stay. It fails only
// when support is not two different points, and an outline of fewer than three points is left
// untouched and counts as success.
bool alignToSupport(QPolygonF &outline, const QPolygonF &support, QString *error)
{
    // The length test also protects the division by sLength in the loop below.
    if (support.size() != 2 || vec::norm(support.at(1) - support.at(0)) <= 0) {
        *error = QStringLiteral("support — две различни точки по опората");
        return false;
    }
    const qsizetype n = outline.size();
    if (n < 3)
        return true;
    const QPointF s = support.at(1) - support.at(0);
    const double sLength = vec::norm(s);
    const QPointF mid = (support.at(0) + support.at(1)) / 2;
    qsizetype best = -1;
    double bestScore = std::numeric_limits<double>::infinity();
    for (qsizetype k = 0; k < n; ++k) {
        const QPointF a = outline.at(k);
        // The index wraps round, so the side from the last corner back to the first competes as
        // well.
        const QPointF b = outline.at((k + 1) % n);
        const QPointF e = b - a;
        const double eLength = vec::norm(e);
        // Skips sides with no real length, such as the one made when the last point repeats the
        // first. They have no direction, and dividing by eLength would spoil the score.
        if (eLength <= 1e-9)
            continue;
        // The absolute cosine of the angle between side and support: 1 when parallel, 0 when
        // perpendicular. The sign is dropped, so the two support points may be given in either
        // order.
        const double alignment = std::abs(vec::dot(e, s)) / (eLength * sLength);
        const double d = distanceToSegment(mid, a, b);
        const double c = vec::norm(mid - (a + b) / 2);
        // Lowest score wins. For a field 100 by 50 with the support drawn on its lower long side,
        // that side scores 0, the opposite one 50 + 0.1 × 50 = 55, and a short side about 200 + 50
        // + 5.6 = 255.6. The direction term grows with the support's length, so the drawing's
        // units do not shift the balance. The small last term decides between sides in one line,
        // preferring the one whose middle is nearer.
        const double score = 2 * sLength * (1 - alignment) + d + 0.1 * c;
        // The strict comparison keeps the earlier side when two score the same.
        if (score < bestScore) {
            bestScore = score;
            best = k;
        }
    }
    // 0 means the right side is already first, and -1 that no side could be scored; in both cases
    // the outline stays as it is.
    if (best <= 0)
        return true;
    QPolygonF turned;
    turned.reserve(n);
    // With four corners and best = 2 the new order is 2, 3, 0, 1, so the side from corner 2 to
    // corner 3 comes first.
    for (qsizetype i = 0; i < n; ++i)
        turned << outline.at((best + i) % n);
    outline = turned;
    return true;
}

// One line of a reply for one markup. The book is needed only for the scale of the item's sheet;
// the quantity is computed here from the item as it stands, so callers must pass it after their
// changes are in.
QString woodItemLine(const WoodItem &item, const WoodBook &book)
{
    QStringList where;
    if (!item.element.isEmpty())
        where << item.element;
    where << item.level << item.sheet;
    QString details;
    const QString section = item.sectionText();
    if (!section.isEmpty())
        details += item.method == WoodMethod::Board ? QStringLiteral(", δ %1 cm").arg(section)
                                                    : QStringLiteral(", %1 cm").arg(section);
    if (item.method == WoodMethod::Series)
        details += QStringLiteral(", през %1 m %2").arg(num(item.step, 3), seriesDirName(item.direction));
    if (item.count > 1 && item.countBasis != CountBasis::None)
        details += QStringLiteral(", %1 бр. %2 (%3)")
                       .arg(QString::number(item.count), countBasisName(item.countBasis),
                            item.countNote);
    // All texts go into a single arg call, which fills the places in one pass. With chained calls,
    // a "%1" typed inside a type or an element name would be taken for a place of its own.
    return QStringLiteral("№ %1 %2 (%3; %4%5): %6")
        .arg(QString::number(item.no), item.kind, where.join(QStringLiteral(", ")),
             woodMethodName(item.method), details,
             quantityText(item, compute(item, book.mpp(item.sheet))));
}

// Joins the reading errors of single entries with the errors of the whole-book check. The text
// says that nothing was saved, so it may be returned only before saveWoodBook is called.
ToolResult woodFailResult(const QStringList &errors, const Issues &issues)
{
    return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ")
                             + (errors + issues.errors).join(QStringLiteral("\n- ")));
}

} // namespace kol

// add_timber_items

QString AddWoodItemsTool::name() const
{
    return QStringLiteral("add_timber_items");
}

QString AddWoodItemsTool::description() const
{
    // The groups are written out from the same table that feeds the schema's enum, so the
    // description and the accepted keys stay in step.
    QStringList groups;
    for (const kol::WoodGroup &g : kol::woodGroups())
        groups << QStringLiteral("%1 (%2): %3").arg(g.key, g.name, g.help);
    return QStringLiteral(
               "Дървени конструкции: записва маркировки с материал „Дърво“ — всяка е от един "
               "раздел, вид (предметът, със сечението), ниво и начин; програмата смята и пази № "
               "за промени. Начините: member — греда: полилиния по оста със сечение b/h в cm, "
               "всяка отсечка е парче (обем = дължина × b × h), slope — ако е начертана в план, "
               "а лежи под наклон (ребро, ръбно ребро); ако гредата е надписана с дължина "
               "(L=470) — label_length_cm: количеството е по надписа, линията е само мястото "
               "(програмата предупреждава при разминаване); ВСЕКИ видим елемент е отделна "
               "маркировка — count над 1 само за сдвоени/строени на едно място (2x5/15, колона "
               "от дъски по детайл — count_basis same_place) или за неначертани поотделно "
               "(ферми, видени веднъж в разреза — not_drawn), винаги с count_note откъде е "
               "броят; series — през стъпка: полето (контур от points/region_id; ПЪРВАТА страна "
               "е опората — стрехата или стената; при region_id задай support), step в метри ос "
               "до ос, direction across (ребра, греди — перпендикулярно на опората) или along "
               "(летви — успоредно), сечение b/h; елементите се режат по контура и отворите "
               "(holes — комини); с наклон ребрата са по-дълги, а летвите по-нагъсто в план; "
               "board — обшивка: площ с дебелина в section (2,5), наклон, отвори. Разделите "
               "(key): \n- ")
           + groups.join(QStringLiteral("\n- "))
           + QStringLiteral("\nЛистовете са на дървените конструкции (Д1…: calibrate_sheet с part "
                            "„darvo“). Точките са в pt (drawing_lines, drawing_text, "
                            "detect_region). Сеченията и стъпките — само от чертежа. ПИПСМР не се "
                            "ползва.");
}

QJsonObject AddWoodItemsTool::schema() const
{
    // Geometry is not among the required fields because it may come as points or as region_id.
    // readWoodItem asks for one of them instead, through geometryRequired.
    const QJsonObject item = JsonSchema::objectSchema(
        kol::woodItemProperties(),
        {QStringLiteral("group"), QStringLiteral("type"), QStringLiteral("level"),
         QStringLiteral("sheet"), QStringLiteral("method"), QStringLiteral("section")});
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("items"), JsonSchema::arrayOf(item, 1)}},
        {QStringLiteral("items")});
}

QString AddWoodItemsTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::woodDocumentKey(context);
}

QString AddWoodItemsTool::icon() const
{
    return kol::familyIcon(name());
}

QString AddWoodItemsTool::title(const QJsonObject &input) const
{
    const QJsonArray items = input.value(QStringLiteral("items")).toArray();
    if (items.size() == 1)
        return QStringLiteral("Очертава „%1“")
            .arg(items.first().toObject().value(QStringLiteral("type")).toString());
    return QStringLiteral("Очертава %1 дървени елемента").arg(items.size());
}

// All or nothing: every entry is tried, so the caller gets all the reading errors at once, but a
// single error means that none of the markups is saved.
ToolResult AddWoodItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray items = input.value(QStringLiteral("items")).toArray();
    if (items.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::WoodBook book = kol::loadWood(context.store, context.orderId, &version);
    const QList<kol::Sheet> others = otherBookSheets(context);
    // Taken once and then counted up here, only for entries that were read. Starting at 8, three
    // good entries get 8, 9 and 10.
    int next = book.nextNo();
    QStringList errors;
    QList<int> added;
    for (qsizetype k = 0; k < items.size(); ++k) {
        const QJsonObject object = items.at(k).toObject();
        kol::WoodItem item;
        QString error;
        if (!kol::readWoodItem(object, context, book, others, &item, true, &error)) {
            // A failed entry has no number yet, so it is named by its place in the call, counted
            // from 1, and by its type.
            errors << QStringLiteral("%1 (%2): %3")
                          .arg(QString::number(k + 1),
                               object.value(QStringLiteral("type")).toString(), error);
            continue;
        }
        item.no = next++;
        added << item.no;
        book.items << item;
    }
    // The check gets the whole book with the new markups already in it, so an error it reports for
    // an older markup stops the save as well. Its warnings do not stop it; they are added to the
    // end of the reply.
    const kol::Issues issues = kol::check(book);
    if (!errors.isEmpty() || !issues.errors.isEmpty())
        return kol::woodFailResult(errors, issues);
    ToolResult saved = saveWoodBook(context, book, version,
                                    QStringLiteral("+") + bgnum::counted(added.size(), QStringLiteral("маркировка"), QStringLiteral("маркировки")));
    if (saved.isError)
        return saved;
    QStringList lines;
    for (int no : added)
        lines << kol::woodItemLine(book.items.at(book.indexOf(no)), book);
    ToolResult r;
    r.text = QStringLiteral("Записани %1:\n- %2")
                 .arg(QString::number(added.size()), lines.join(QStringLiteral("\n- ")))
             + warningsTail(issues.warnings);
    r.detail = QStringLiteral("+%1 · общо %2").arg(added.size()).arg(book.items.size());
    // The text above carries every added markup, while this short list stops at the first 12.
    r.lines = lines.mid(0, 12);
    return r;
}

// edit_timber_items

QString EditWoodItemsTool::name() const
{
    return QStringLiteral("edit_timber_items");
}

QString EditWoodItemsTool::description() const
{
    return QStringLiteral("Променя маркировки на дървените конструкции (по №): всяко поле от "
                          "add_timber_items, вкл. геометрията (points, region_id, support, "
                          "holes). Програмата смята наново.");
}

QJsonObject EditWoodItemsTool::schema() const
{
    // The same properties as for adding, but with none required inside "set", so a change needs to
    // name only the fields it alters.
    const QJsonObject change = JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("no"), JsonSchema::typed("integer")},
                    {QStringLiteral("set"), JsonSchema::objectSchema(kol::woodItemProperties())}},
        {QStringLiteral("no"), QStringLiteral("set")});
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("changes"), JsonSchema::arrayOf(change, 1)}},
        {QStringLiteral("changes")});
}

QString EditWoodItemsTool::writesDocument(const QJsonObject &input,
                                          const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::woodDocumentKey(context);
}

QString EditWoodItemsTool::icon() const
{
    return kol::familyIcon(name());
}

QString EditWoodItemsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Променя %1 дървени елемента").arg(entryCount(input, "changes"));
}

// Like adding, this saves every change or none. Numbers are never reassigned, so a markup keeps
// its number and its place in the list through any edit.
ToolResult EditWoodItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray changes = input.value(QStringLiteral("changes")).toArray();
    if (changes.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::WoodBook book = kol::loadWood(context.store, context.orderId, &version);
    const QList<kol::Sheet> others = otherBookSheets(context);
    QStringList errors;
    QList<int> changed;
    for (const QJsonValue &value : changes) {
        const QJsonObject change = value.toObject();
        // A missing number reads as 0 and goes through the same search as any other; whatever is
        // not found is reported and the remaining changes are still read.
        const int no = change.value(QStringLiteral("no")).toInt(0);
        const int at = book.indexOf(no);
        if (at < 0) {
            errors << QStringLiteral("Няма маркировка № %1.").arg(no);
            continue;
        }
        // readWoodItem may fail after it has set some fields, so it works on a copy and the book
        // takes the result only on success.
        kol::WoodItem copy = book.items.at(at);
        QString error;
        if (!kol::readWoodItem(change.value(QStringLiteral("set")).toObject(), context, book,
                               others, &copy, false, &error)) {
            errors << QStringLiteral("№ %1: %2").arg(QString::number(no), error);
            continue;
        }
        // Written back at once, so if one number comes twice in a call, the second change starts
        // from the result of the first and wins where both set the same field.
        book.items[at] = copy;
        changed << no;
    }
    const kol::Issues issues = kol::check(book);
    if (!errors.isEmpty() || !issues.errors.isEmpty())
        return kol::woodFailResult(errors, issues);
    ToolResult saved = saveWoodBook(context, book, version,
                                    QStringLiteral("промени: %1").arg(changed.size()));
    if (saved.isError)
        return saved;
    QStringList lines;
    for (int no : changed)
        lines << kol::woodItemLine(book.items.at(book.indexOf(no)), book);
    ToolResult r;
    r.text = QStringLiteral("Променени %1:\n- %2")
                 .arg(QString::number(changed.size()), lines.join(QStringLiteral("\n- ")))
             + warningsTail(issues.warnings);
    r.detail = QStringLiteral("%1 променени").arg(changed.size());
    return r;
}

// set_timber_scope

QString SetWoodScopeTool::name() const
{
    return QStringLiteral("set_timber_scope");
}

QString SetWoodScopeTool::description() const
{
    return QStringLiteral(
        "Обхватът на количествата на дървените конструкции (заменя предишния): set — комплектът "
        "чертежи (от щампата: „лист 17/20“ → „прикачени листове 7, 13 и 17 от 20“); missing — "
        "какво се вижда, но не може да се мери без липсващ чертеж (гредите на пода в разреза — "
        "план на етажа; стените по останалите оси); excluded — видимото от друг материал или "
        "част, което не се мери тук (метални греди „м.греда“, стоманобетон, покритие); "
        "assumptions — допусканията за потвърждение. Показва се в изгледа, в отчета и като "
        "забележки под сметката в Excel. Попълни го в началото (след list_drawings) и го "
        "допълвай.");
}

QJsonObject SetWoodScopeTool::schema() const
{
    const QJsonObject texts = JsonSchema::arrayOf(JsonSchema::typed("string"));
    // Only "set" is required. The stored scope is replaced as a whole, so leaving out one of the
    // three lists removes its earlier entries.
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("set"),
                     JsonSchema::typed("string", "Комплектът и кои листове са прикачени")},
                    {QStringLiteral("missing"), texts},
                    {QStringLiteral("excluded"), texts},
                    {QStringLiteral("assumptions"), texts}},
        {QStringLiteral("set")});
}

QString SetWoodScopeTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::woodDocumentKey(context);
}

QString SetWoodScopeTool::icon() const
{
    return kol::familyIcon(name());
}

QString SetWoodScopeTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

// Builds a new scope from the input alone and puts it in place of the old one; nothing is merged.
// The markups go back as they were loaded, and kol::check is not run because none of them has
// changed.
ToolResult SetWoodScopeTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    int version = 0;
    kol::WoodBook book = kol::loadWood(context.store, context.orderId, &version);
    const QString set = input.value(QStringLiteral("set")).toString().trimmed();
    if (set.isEmpty())
        return ToolResult::error(QStringLiteral("set — кои листове от комплекта са прикачени (от "
                                                "щампата: „лист N/M“)."));
    // The entry for the set of drawings always comes first, and a blank one has already been
    // refused above. The rest follow in the order of the table below, whatever their order in the
    // input.
    QList<kol::ScopeEntry> scope{{kol::ScopeKind::Set, set}};
    const std::pair<const char *, kol::ScopeKind> lists[] = {
        {"missing", kol::ScopeKind::Missing},
        {"excluded", kol::ScopeKind::Outside},
        {"assumptions", kol::ScopeKind::Assumption}};
    for (const auto &[key, kind] : lists) {
        const QJsonArray texts = input.value(QLatin1String(key)).toArray();
        // Tested before the list is added, against the total so far including the set entry. Blank
        // texts of this list count here, although the loop below skips them.
        if (scope.size() + texts.size() > kol::kMaxCallEntries)
            return ToolResult::error(kol::tooManyEntriesMessage());
        for (const QJsonValue &v : texts) {
            const QString text = v.toString().trimmed();
            if (!text.isEmpty())
                scope << kol::ScopeEntry{kind, text};
        }
    }
    book.scope = scope;
    ToolResult saved = saveWoodBook(context, book, version,
                                    QStringLiteral("обхват: %1 бележки").arg(scope.size()));
    if (saved.isError)
        return saved;
    const QStringList lines = kol::scopeLines(book.scope);
    ToolResult r;
    r.text = QStringLiteral("Обхватът е записан:\n- ") + lines.join(QStringLiteral("\n- "));
    r.detail = QStringLiteral("%1 бележки").arg(scope.size());
    r.lines = lines;
    return r;
}
