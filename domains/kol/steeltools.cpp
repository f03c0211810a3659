/*
 * Lets the steel markups of one order be added, edited, deleted and copied, and sets the book's
 * scope notes and the counts of its marks. Each run loads the stored book with its version,
 * changes that copy in memory and hands both back to the store, so a refusal on the way leaves the
 * stored text as it was. Adding and editing share one reader that lays the given JSON fields over
 * an item, and one property table for their schemas. Adding, editing and copying then check the
 * whole book, save it, and answer with freshly computed quantities and hints about lines that miss
 * the drawing.
 */
#include "domains/kol/steeltools.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "domains/kol/arhbook.h"
#include "domains/kol/documents.h"
#include "domains/kol/drawingcache.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/itemgeometry.h"
#include "domains/kol/num.h"
#include "domains/kol/regionstore.h"
#include "domains/kol/steelbook.h"
#include "domains/kol/steelquantities.h"
#include "domains/kol/steelreport.h"
#include "domains/kol/steelschedule.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodtools.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

// Fixes the argument order for the property table below, where each row is a type and a
// description.
QJsonObject described(const char *type, const char *description)
{
    return JsonSchema::typed(type, description);
}

// Limits a string property to a closed list. The callers fill the list from the same tables and
// key functions that readSteelItem looks values up in, so what the schema offers and what the
// reader accepts stay together.
QJsonObject enumerated(const QStringList &values, const char *description)
{
    QJsonObject o = JsonSchema::typed("string", description);
    o.insert(QStringLiteral("enum"), QJsonArray::fromStringList(values));
    return o;
}

// Serves the titles, which are built from raw input. A missing key or a value that is not an array
// converts to an empty array and counts as 0.
int entryCount(const QJsonObject &input, const char *key)
{
    return int(input.value(QLatin1String(key)).toArray().size());
}

// The text starts with its own line break, so it can be appended straight to a finished result.
// With no warnings it is empty and adds nothing.
QString warningsTail(const QStringList &warnings)
{
    return warnings.isEmpty()
               ? QString()
               : QStringLiteral("\nВНИМАНИЕ:\n- ") + warnings.join(QStringLiteral("\n- "));
}

// Tells an absent key from an empty value, which is what makes partial edits work. With {"mark":
// ""} the mark is cleared, with {} the output keeps what it held. A value that is not a string
// reads as empty and clears the field too.
bool readTrimmed(const QJsonObject &object, const char *key, QString *out)
{
    const QString k = QLatin1String(key);
    if (!object.contains(k))
        return false;
    *out = object.value(k).toString().trimmed();
    return true;
}

// A coordinate to 0.01 pt, halves away from zero.
double hundredths(double v)
{
    return std::round(v * 100) / 100;
}

// Works in place on each vertex: (12.346, -3.127) becomes (12.35, -3.13).
void roundPolygon(QPolygonF &polygon)
{
    for (QPointF &p : polygon)
        p = QPointF(hundredths(p.x()), hundredths(p.y()));
}

// The stored book, or the refusal when its text holds lines the reader
// skipped: writing the parsed book back would delete them.
bool loadForWriting(const ToolContext &context, kol::SteelBook *book, int *version,
                    ToolResult *refusal)
{
    // The loader reports each line it could not read as a message, so an empty list is the
    // condition for writing. The version is filled by the same call and has to go back to
    // saveSteelBook together with this book.
    QStringList messages;
    *book = kol::loadSteel(context.store, context.orderId, version, &messages);
    if (messages.isEmpty())
        return true;
    *refusal = ToolResult::error(
        QStringLiteral("Нищо не е записано: текстът на металните конструкции има редове, които "
                       "програмата не разбира, и записът би ги изтрил:\n- ")
        + messages.join(QStringLiteral("\n- ")));
    return false;
}

// An entry that is not a whole number becomes 0 and stays in the list, so it meets the same lookup
// by number as the others instead of being dropped silently.
QList<int> readNos(const QJsonObject &input)
{
    QList<int> nos;
    for (const QJsonValue &v : input.value(QStringLiteral("nos")).toArray())
        nos << v.toInt(0);
    return nos;
}

} // namespace

namespace kol {

// The key depends on the order alone. The tools below all return it from writesDocument, so
// whatever their input they name the same document.
QString steelDocumentKey(const ToolContext &context)
{
    return context.orderId + QStringLiteral("/kolm");
}

// Shared by the schemas of adding and editing; they differ only in which fields they require. A
// property added here also needs its branch in readSteelItem, because a key that is not read there
// has no effect on the item.
QJsonObject steelItemProperties()
{
    // Groups come from the table that readSteelItem searches, so a new row there is offered here
    // without further change.
    QStringList groups;
    for (const SteelGroup &g : steelGroups())
        groups << g.key;
    QStringList methods;
    // Unlike groups and materials, the methods are listed by hand. A new SteelMethod value must be
    // added to this list before the schema offers it.
    for (SteelMethod m :
         {SteelMethod::Member, SteelMethod::Series, SteelMethod::Plate, SteelMethod::Count})
        methods << steelMethodKey(m);
    QStringList materials;
    for (const SteelMaterial &m : steelMaterials())
        materials << m.key;
    QJsonObject holes = JsonSchema::arrayOf(pointsSchema(QStringLiteral(
        "Отвор вътре в полето или листа")));
    QJsonObject holeRegions = JsonSchema::arrayOf(JsonSchema::typed("string"));
    holeRegions.insert(QStringLiteral("description"), QStringLiteral("Отворите — от detect_region"));
    return QJsonObject{
        {QStringLiteral("group"), enumerated(groups, "Разделът (какво влиза — в описанието)")},
        {QStringLiteral("type"),
         described("string", "Видът — предметът в Zamrik: „Колона“, „Греда“, „Столици“, "
                             "„Връзка“, „Планка“, „Ребро“, „Анкерни болтове“, „Болтове“")},
        {QStringLiteral("level"),
         described("string", "Нивото, еднакво изписано: „+0,00 ÷ +6,00“, „покрив“, „площадка "
                             "+3,20“")},
        {QStringLiteral("element"),
         described("string", "Мястото: „ос 2/А“, „рамка по ос 3“, „поле 1–2“")},
        {QStringLiteral("sheet"),
         described("string", "Калибриран лист на металните конструкции (М1…)")},
        {QStringLiteral("method"),
         enumerated(methods, "member — профил: линия/полилиния по ОСТА (всяка отсечка е парче); "
                             "series — през стъпка: полето, първата страна е опората, стъпката в "
                             "m; plate — лист: контурът на планката/ребрата/фасонката с „PL t“; "
                             "count — брой: точка на всеки болт/гайка/шайба/анкер")},
        {QStringLiteral("profile"),
         described("string", "Надписът от чертежа, както е: „HEA 200“, „IPE 300“, „□100.100.5“, "
                             "„Ø89x4“, „L50x5“, „С 200/2“, „PL 20“, „-100x10“, „M16x60 8.8“, "
                             "„анкер M20x500“ (провери го със steel_profiles)")},
        {QStringLiteral("grade"),
         described("string", "Класът: „S235“, „S355“, „S350GD“; болтове — „8.8“, „10.9“. Празно "
                             "— от надписа (ако е там)")},
        {QStringLiteral("mark"),
         described("string", "Марката на сборния елемент от чертежа („К1“, „Г1“, „Р2“) — частите "
                             "ѝ се чертаят веднъж, броят ѝ — set_steel_marks")},
        {QStringLiteral("material"),
         enumerated(materials, "Материалът (плътността); по подразбиране стомана")},
        {QStringLiteral("label_length_mm"),
         described("number", "member, прав елемент: надписаната дължина в mm (L=6000 → 6000) — "
                             "количеството е по нея; линията остава мястото: върви по оста на "
                             "начертания елемент на листа, а не в полето")},
        {QStringLiteral("not_drawn"),
         described("boolean", "Елементът не е начертан на нито един прикачен лист (само в "
                              "таблицата): основанието е в note, а програмата го показва "
                              "отделно. Не важи за начертаните елементи")},
        {QStringLiteral("step"),
         described("number", "series: стъпката ос до ос в МЕТРИ (1200 mm → 1.2)")},
        {QStringLiteral("direction"),
         enumerated({QStringLiteral("across"), QStringLiteral("along")},
                    "series: across — перпендикулярно на опората (по подразбиране); along — "
                    "успоредно на нея (столиците по дължината на ската)")},
        {QStringLiteral("slope"),
         described("string", "Наклон: „10°“, „10%“ — елемент, начертан в план, а лежи под наклон "
                             "(ригел на рамка, столици по ската)")},
        {QStringLiteral("points"),
         pointsSchema(QStringLiteral("pt: member — полилинията по оста; series — полето, ПЪРВИТЕ "
                                     "ДВЕ точки са опората; plate — контурът; count — точка на "
                                     "всеки брой"))},
        {QStringLiteral("region_id"),
         described("string", "От detect_region: series/plate — контурът (за series задай и "
                             "support)")},
        {QStringLiteral("support"),
         pointsSchema(QStringLiteral("series: две точки по опората [[x, y], [x, y]] — страната на "
                                     "полето най-близо до тях става първа"))},
        {QStringLiteral("holes"), holes},
        {QStringLiteral("hole_region_ids"), holeRegions},
        {QStringLiteral("snap"),
         described("boolean", "Прилепване на точките към краищата на линиите (по подразбиране "
                              "да; при count — не)")},
        {QStringLiteral("note"),
         described("string", "Откъде са числата на чертежа: „HEA 200 — план на колоните, детайл "
                             "3“, „L=6000 — надпис до елемента“")},
    };
}

// Gathers the sheets of the three other books of the order. They serve only to word an error:
// readSteelItem uses them to tell a sheet of another part from one that does not exist. Callers
// load them once per run, not once per item.
QList<Sheet> otherPartSheets(const ToolContext &context)
{
    QList<Sheet> sheets = loadBook(context.store, context.orderId).sheets;
    sheets << loadArh(context.store, context.orderId).sheets;
    sheets << loadWood(context.store, context.orderId).sheets;
    return sheets;
}

// Lays the fields present in the object over *item and leaves the rest alone, so the same code
// fills a new item and edits a stored one. Order matters: sheet and method are read before the
// geometry that depends on them, and the note before not_drawn. On false *item may be half
// changed, so callers pass a scratch item and discard it.
bool readSteelItem(const QJsonObject &object, const ToolContext &context, const SteelBook &book,
                   const QList<Sheet> &otherSheets, SteelItem *item, bool geometryRequired,
                   QString *error)
{
    if (object.contains(QStringLiteral("group"))) {
        const QString text = object.value(QStringLiteral("group")).toString();
        const SteelGroup *group = steelGroup(text);
        if (!group) {
            *error = QStringLiteral("непознат раздел „%1“").arg(text);
            return false;
        }
        // Keeps the key from the table row, not the caller's text.
        item->group = group->key;
    }
    readTrimmed(object, "type", &item->kind);
    readTrimmed(object, "level", &item->level);
    readTrimmed(object, "element", &item->element);
    readTrimmed(object, "note", &item->note);
    // Runs after the note has been read, so the reason may come in the same object or, on an edit,
    // from the stored note. Without any note the flag is refused. The flag travels inside the note
    // text, and steelPlacementWarnings skips items that steelNotDrawn recognises.
    if (object.value(QStringLiteral("not_drawn")).toBool(false)) {
        if (item->note.trimmed().isEmpty()) {
            *error = QStringLiteral("not_drawn иска note — откъде е елементът (таблицата, листът) "
                                    "и защо не е начертан");
            return false;
        }
        item->note = steelNotDrawnNote(item->note);
    }
    // The profile is stored as written on the drawing and is not looked up here. Recognition
    // happens in computeSteel, which is why steelItemLine can show a different, resolved
    // designation.
    readTrimmed(object, "profile", &item->profile);
    readTrimmed(object, "grade", &item->grade);
    readTrimmed(object, "mark", &item->mark);
    QString sheetText;
    if (readTrimmed(object, "sheet", &sheetText)) {
        // The sheet's own id is stored in place of the caller's spelling, because later code
        // compares item.sheet with sheet.id directly.
        if (const Sheet *sheet = book.sheet(sheetText)) {
            item->sheet = sheet->id;
        } else {
            // Only chooses the wording. Either way the item is refused, but a sheet calibrated for
            // another part needs a new calibration under this part, not a corrected name.
            const bool other = std::any_of(
                otherSheets.cbegin(), otherSheets.cend(),
                [&sheetText](const Sheet &s) { return sameSheetId(s.id, sheetText); });
            *error = other ? QStringLiteral("„%1“ е лист на друга част — калибрирай страницата с "
                                            "calibrate_sheet и part „metal“ (листове М1…)")
                                 .arg(sheetText)
                           : QStringLiteral("няма лист „%1“ (calibrate_sheet с part „metal“)")
                                 .arg(sheetText);
            return false;
        }
    }
    // Has to precede the geometry block: the method decides whether snapping is on by default,
    // whether a region is accepted and whether a support may be given.
    if (object.contains(QStringLiteral("method"))) {
        const QString text = object.value(QStringLiteral("method")).toString();
        if (!findSteelMethod(text, &item->method)) {
            *error = QStringLiteral("непознат начин „%1“").arg(text);
            return false;
        }
    }
    if (object.contains(QStringLiteral("material"))) {
        const QString text = object.value(QStringLiteral("material")).toString();
        const auto &table = steelMaterials();
        const auto row = std::find_if(table.cbegin(), table.cend(),
                                      [&text](const SteelMaterial &m) { return m.key == text; });
        if (row == table.cend()) {
            *error = QStringLiteral("непознат материал „%1“").arg(text);
            return false;
        }
        // The item takes over just the density, not the material key, so a later change to the
        // table's density does not reach items already read.
        item->density = row->density;
    }
    if (object.contains(QStringLiteral("step"))) {
        // A value that is not a number reads as 0. The test below refuses only what lies strictly
        // between 0 and 0.001: 0.0004 is turned away, 1.2 is kept.
        const double step = object.value(QStringLiteral("step")).toDouble(0);
        // The book keeps the step to 0,001 m; a smaller one would read back as 0.
        if (step > 0 && step < 0.001) {
            *error = QStringLiteral("step — стъпката е в метри, поне 0,001 (1200 mm → 1,2)");
            return false;
        }
        item->step = step;
    }
    if (object.contains(QStringLiteral("direction"))) {
        const QString text = object.value(QStringLiteral("direction")).toString();
        if (!findSeriesDir(text, &item->direction)) {
            *error = QStringLiteral("непозната посока „%1“ (across, along)").arg(text);
            return false;
        }
    }
    if (object.contains(QStringLiteral("label_length_mm"))) {
        // Input is in millimetres, the item keeps metres. Values strictly between 0 and 1 are
        // refused, since 0.4 mm would be lost in whole millimetres.
        const double mm = object.value(QStringLiteral("label_length_mm")).toDouble(0);
        // The book keeps the length in whole millimetres.
        if (mm > 0 && mm < 1) {
            *error = QStringLiteral("label_length_mm — дължината е в mm, поне 1 (L=6000 → 6000)");
            return false;
        }
        // 6000 is stored as 6. Zero, a negative number or a value that is not a number gives 0,
        // which stands for no labelled length, so an edit can clear it by sending 0.
        item->labelLength = mm > 0 ? mm / 1000 : 0;
    }
    QString slopeText;
    if (readTrimmed(object, "slope", &slopeText)) {
        Slope slope;
        // A slope that parses is stored in the normal form of Slope::text(), so different
        // spellings of one slope end up alike. A text that does not parse is kept as given and is
        // not refused at this point.
        item->slope = parseSlope(slopeText, &slope) ? slope.text() : slopeText;
    }

    const bool hasRegion = object.contains(QStringLiteral("region_id"));
    const bool hasSupport = object.contains(QStringLiteral("support"));
    // Geometry is touched only when one of these four keys is present, so an edit that changes
    // just the profile keeps its points and openings. A snap key alone does not cause a new
    // reading.
    if (hasRegion || object.contains(QStringLiteral("points"))
        || object.contains(QStringLiteral("holes"))
        || object.contains(QStringLiteral("hole_region_ids"))) {
        // The input is const, so the default for snap goes into a copy.
        QJsonObject geometry = object;
        if (item->method == SteelMethod::Count) {
            // Counted points mark single bolts or anchors, and pulling them to nearby line ends
            // would move them off their places. An explicit snap from the caller still wins.
            if (!geometry.contains(QStringLiteral("snap")))
                geometry.insert(QStringLiteral("snap"), false);
            // A region yields an outline, while this method needs one point per piece. The corners
            // of an outline say nothing about how many pieces there are.
            if (hasRegion) {
                *error = QStringLiteral("count иска points — точка на всеки брой");
                return false;
            }
        }
        // An axis polyline and a set of loose points are not closed outlines like a field or a
        // plate, and this flag passes that difference on to the geometry reader.
        const bool line = item->method == SteelMethod::Member || item->method == SteelMethod::Count;
        bool given = false;
        if (!readItemGeometry(geometry, context, book.sheets, item->sheet, &item->points,
                              &item->openings, &given, error, line))
            return false;
        // In a series the first side of the field is the support from which the spacing runs. With
        // hand-given points the caller sets that side by their order, but an outline taken from a
        // region carries no such choice, so the support must be named.
        if (item->method == SteelMethod::Series && hasRegion && !hasSupport) {
            *error = QStringLiteral("полето от region_id иска support — двете точки на опората, "
                                    "за да е тя първата страна");
            return false;
        }
    }
    if (hasSupport) {
        // Turning an axis polyline or a set of points would change its
        // pieces; only a field or a plate has a side to turn to.
        if (item->method == SteelMethod::Member || item->method == SteelMethod::Count) {
            *error = QStringLiteral("support — само за series и plate (полето или листа)");
            return false;
        }
        // Comes after the geometry block, so the support turns the outline just read. When an edit
        // sends a support alone, it turns the stored outline instead.
        QPolygonF support;
        if (!parsePoints(object.value(QStringLiteral("support")), &support)) {
            *error = QStringLiteral("support — две точки [[x, y], [x, y]]");
            return false;
        }
        if (!alignToSupport(item->points, support, error))
            return false;
    }
    // Adding asks for geometry and editing does not, since an edit may leave it out. The test
    // looks at the resulting points and not at the keys, so it also catches keys that were present
    // but gave no points.
    if (geometryRequired && item->points.isEmpty()) {
        *error = QStringLiteral("липсва геометрия (points или region_id)");
        return false;
    }
    // Rounding comes last, after any snapping and turning, so what is kept is the final outline.
    // Doing it earlier would let those steps bring back finer coordinates.
    roundPolygon(item->points);
    for (QPolygonF &opening : item->openings)
        roundPolygon(opening);
    return true;
}

// Builds the one-line summary of an item for the tool results. The quantity is computed on the
// spot from the book passed in, so callers must pass the book that already holds the change.
QString steelItemLine(const SteelItem &item, const SteelBook &book)
{
    const SteelResult result = computeSteel(book, item);
    // The place is optional and is left out when empty. Level and sheet are put in
    // unconditionally.
    QStringList where;
    if (!item.element.isEmpty())
        where << item.element;
    where << item.level << item.sheet;
    // Shows the catalogue designation when the profile was recognised, so the reader sees what the
    // quantity is based on. An unknown profile appears as it was typed.
    QString profile = result.resolution.kind != steel::ResolvedKind::Unknown
                          ? result.resolution.designation
                          : item.profile;
    // Takes the grade from the result and not from the item, so a grade that computeSteel settled
    // on is the one shown.
    if (!result.grade.isEmpty())
        profile += QLatin1Char(' ') + result.grade;
    const QString mark = item.mark.trimmed();
    if (!mark.isEmpty())
        profile += QStringLiteral(", марка %1").arg(mark);
    if (item.method == SteelMethod::Series)
        profile += QStringLiteral(", през %1 m %2").arg(num(item.step, 3),
                                                        seriesDirName(item.direction));
    // Turns metres back to millimetres for display: 6 is printed as L=6000 mm. A value of 0 means
    // there is no label and prints nothing.
    if (item.labelLength > 0)
        profile += QStringLiteral(", L=%1 mm").arg(num(item.labelLength * 1000, 0));
    // All six values go in through one arg call, which replaces the placeholders in a single pass.
    // Chained calls could take a %1 inside the drawing text for a placeholder. That overload
    // accepts strings only, hence QString::number.
    return QStringLiteral("№ %1 %2 (%3; %4; %5): %6")
        .arg(QString::number(item.no), item.kind, where.join(QStringLiteral(", ")),
             steelMethodName(item.method), profile, steelQuantityText(result));
}

// Compares items with the lines actually drawn on their sheets and words hints for those that miss
// them. An empty nos means every item in the book. The tools call it after the save, so its
// findings are advice and never undo or stop a write.
QStringList steelPlacementWarnings(const ToolContext &context, const SteelBook &book,
                                   const QList<int> &nos)
{
    QStringList warnings;
    bool offLines = false;
    // Going sheet by sheet means the page is resolved and its segments are fetched once for all
    // items on it. Sheets with no matching items are skipped before that work starts.
    for (const Sheet &sheet : book.sheets) {
        QList<const SteelItem *> items;
        // Pointers are enough here because the book is const and its item list does not change
        // while they are in use. Items marked as not drawn are left out, since no line on a sheet
        // could match them.
        for (const SteelItem &item : book.items)
            if (item.sheet == sheet.id && !steelNotDrawn(item)
                && (nos.isEmpty() || nos.contains(item.no)))
                items << &item;
        if (items.isEmpty())
            continue;
        DrawingPage page;
        QString error;
        // A sheet whose page cannot be resolved is passed over and the error text is dropped,
        // because this check only advises and the items are already saved.
        if (!resolveDrawingPage(QJsonObject{{QStringLiteral("sheet"), sheet.id}}, context,
                                book.sheets, &page, &error))
            continue;
        QList<Segment> segments = cachedSegments(page.path, page.page);
        // Strokes shorter than 1.0 are removed before both tests below, so a page made up of tiny
        // strokes does not pass for a vector drawing, and they do not count towards coverage.
        segments.removeIf([](const Segment &s) { return s.length() < 1.0; });
        // With 19 or fewer segments left the page is treated as a scan. Coverage would then report
        // nearly everything as misplaced, so one warning for the sheet replaces the check. At 20
        // the check runs.
        if (segments.size() <= 19) {
            warnings << QStringLiteral("Лист %1 няма векторна геометрия (сканиран е) — мястото на "
                                       "маркировките не е проверено; сверявай го с view_drawing.")
                            .arg(sheet.id);
            continue;
        }
        // Collects the items whose coverage is strictly below 0.4: 0.39 is reported and 0.4
        // passes.
        QStringList off;
        for (const SteelItem *item : items)
            if (steelCoverage(*item, sheet.mpp, segments) < 0.4)
                off << QStringLiteral("№ %1").arg(item->no);
        if (off.isEmpty())
            continue;
        // Remembered across sheets so that the longer advice is added once at the end, however
        // many sheets have misplaced items. Warnings about scans alone do not bring it up.
        offLines = true;
        warnings << QStringLiteral("Лист %1: %2 — %3 върху начертан елемент.")
                        .arg(sheet.id, off.join(QStringLiteral(", ")),
                             off.size() == 1 ? QStringLiteral("не лежи")
                                             : QStringLiteral("не лежат"));
    }
    if (offLines)
        warnings << QStringLiteral(
            "Линията върви по оста на елемента на чертежа (в общия изглед или в детайла на "
            "позицията), а не в полето или върху легендата — премести ги с edit_steel_items. "
            "Елемент само в таблица — not_drawn с основание в note.");
    return warnings;
}

// Joins the errors of single entries with those of the whole book, entries first, so the caller
// can correct them all in one further call.
ToolResult nothingWrittenResult(const QStringList &errors, const Issues &issues)
{
    return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ")
                             + (errors + issues.errors).join(QStringLiteral("\n- ")));
}

} // namespace kol

// add_steel_items

QString AddSteelItemsTool::name() const
{
    return QStringLiteral("add_steel_items");
}

QString AddSteelItemsTool::description() const
{
    // The group keys, names and explanations are taken from the table, so the description follows
    // it when a group is added or reworded.
    QStringList groups;
    for (const kol::SteelGroup &g : kol::steelGroups())
        groups << QStringLiteral("%1 (%2): %3").arg(g.key, g.name, g.help);
    return QStringLiteral(
               "Метални конструкции: записва маркировки с материал „Стомана“ — всяка е от един "
               "раздел, вид (предметът), ниво, начин и ПРОФИЛ — надписът от чертежа, както е "
               "(„HEA 200“, „НЕА 200“ с кирилица, „□100.100.5“, „тръба 100/100/4“, „Ø89x4“, "
               "„L50x5“, „С 200/2“, „PL 20“, „-100x10“, „M16x60 8.8“, „анкер M20x500“); "
               "програмата го разпознава по вградения каталог (по стандартите) (масата на "
               "метър, повърхността) и смята теглото. Начините: member — профил: полилиния по "
               "ОСТА, всяка отсечка е парче (закръглено до cm), slope — ако е начертан в план, а "
               "лежи под наклон; надписана дължина (L=6000 в спецификацията или до елемента) — "
               "label_length_mm, количеството е по нея; series — през стъпка (столици, фасадни "
               "ригели): полето, ПЪРВАТА страна е опората (при region_id — support), step в "
               "метри, direction; plate — лист (планки, ребра, фасонки от детайлите): контурът с "
               "профил „PL t“; count — брой: точка на всеки болт, гайка, шайба, анкер. Сборни "
               "марки: частите на марка (колона К1 = профил + планки + анкери), начертани "
               "ВЕДНЪЖ, носят mark, а броят на марката се записва с set_steel_marks с основание "
               "(осите на плана). ВСЕКИ видим елемент без марка е отделна маркировка. grade — "
               "класът (S235, S355; болтове 8.8). Разделите (key):\n- ")
           + groups.join(QStringLiteral("\n- "))
           + QStringLiteral("\nЛистовете са на металните конструкции (М1…: calibrate_sheet с part "
                            "„metal“). Точките са в pt (drawing_lines, drawing_text, "
                            "detect_region). Профилите, класовете и дължините — само от чертежа. "
                            "Без добавки за заварки и отпадък — те са в сметката. ПИПСМР не се "
                            "ползва.");
}

QJsonObject AddSteelItemsTool::schema() const
{
    // The six required fields do not include geometry, because it may come either as points or as
    // a region. readSteelItem enforces that one of them yields points.
    const QJsonObject item = JsonSchema::objectSchema(
        kol::steelItemProperties(),
        {QStringLiteral("group"), QStringLiteral("type"), QStringLiteral("level"),
         QStringLiteral("sheet"), QStringLiteral("method"), QStringLiteral("profile")});
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("items"), JsonSchema::arrayOf(item, 1)}},
        {QStringLiteral("items")});
}

// Ignores the input because the target document follows from the order alone; the other tools here
// do the same.
QString AddSteelItemsTool::writesDocument(const QJsonObject &input,
                                          const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::steelDocumentKey(context);
}

QString AddSteelItemsTool::icon() const
{
    return kol::familyIcon(name());
}

QString AddSteelItemsTool::title(const QJsonObject &input) const
{
    const QJsonArray items = input.value(QStringLiteral("items")).toArray();
    // One item is named by its type and profile, any other number by the count. This is raw input
    // that has not been checked yet, so missing fields simply come out empty.
    if (items.size() == 1) {
        const QJsonObject item = items.first().toObject();
        return QStringLiteral("Очертава „%1“ %2")
            .arg(item.value(QStringLiteral("type")).toString(),
                 item.value(QStringLiteral("profile")).toString());
    }
    return QStringLiteral("Очертава %1 стоманени елемента").arg(items.size());
}

// All or nothing: a single refused item or a single error in the book keeps the whole call from
// being saved. Bad items do not end the loop, so one answer lists all of them.
ToolResult AddSteelItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray items = input.value(QStringLiteral("items")).toArray();
    // Tested before anything is loaded, so an oversized call costs no reading of the books.
    if (items.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::SteelBook book;
    ToolResult refusal;
    if (!loadForWriting(context, &book, &version, &refusal))
        return refusal;
    const QList<kol::Sheet> others = kol::otherPartSheets(context);
    // Taken once and then counted up locally. If the next number is 8, three accepted items become
    // 8, 9 and 10.
    int next = book.nextNo();
    QStringList errors;
    QList<int> added;
    for (qsizetype k = 0; k < items.size(); ++k) {
        const QJsonObject object = items.at(k).toObject();
        // A fresh item for each entry, so no field leaks from one entry to the next and omitted
        // keys keep the defaults of SteelItem.
        kol::SteelItem item;
        QString error;
        if (!kol::readSteelItem(object, context, book, others, &item, true, &error)) {
            // These entries have no number yet, so the message points to them by position, counted
            // from 1, with the type and profile as given.
            errors << QStringLiteral("%1 (%2 %3): %4")
                          .arg(QString::number(k + 1),
                               object.value(QStringLiteral("type")).toString(),
                               object.value(QStringLiteral("profile")).toString(), error);
            continue;
        }
        item.no = next++;
        added << item.no;
        book.items << item;
    }
    // The whole book is checked, not just the new items, so an error reported for an older item
    // stops this save as well.
    const kol::Issues issues = kol::check(book);
    if (!errors.isEmpty() || !issues.errors.isEmpty())
        return kol::nothingWrittenResult(errors, issues);
    ToolResult saved = saveSteelBook(context, book, version,
                                     QStringLiteral("+") + bgnum::counted(added.size(), QStringLiteral("маркировка"), QStringLiteral("маркировки")));
    // The error from the store is passed on unchanged, and no summary is built for items that were
    // not saved.
    if (saved.isError)
        return saved;
    QStringList lines;
    // Items are found again by number, and their quantities are computed with the full book.
    for (int no : added)
        lines << kol::steelItemLine(book.items.at(book.indexOf(no)), book);
    ToolResult r;
    r.text = QStringLiteral("Записани %1:\n- %2")
                 .arg(QString::number(added.size()), lines.join(QStringLiteral("\n- ")))
             + warningsTail(issues.warnings + kol::steelPlacementWarnings(context, book, added));
    r.detail = QStringLiteral("+%1 · общо %2").arg(added.size()).arg(book.items.size());
    // Only the first twelve lines go here, while the text above carries them all.
    r.lines = lines.mid(0, 12);
    return r;
}

// edit_steel_items

QString EditSteelItemsTool::name() const
{
    return QStringLiteral("edit_steel_items");
}

QString EditSteelItemsTool::description() const
{
    return QStringLiteral("Променя маркировки на металните конструкции (по №): всяко поле от "
                          "add_steel_items, вкл. профила, класа, марката и геометрията (points, "
                          "region_id, support, holes). Програмата смята наново.");
}

QJsonObject EditSteelItemsTool::schema() const
{
    // The same properties as for adding but with none required, so a change sends only the fields
    // it alters.
    const QJsonObject change = JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("no"), JsonSchema::typed("integer")},
                    {QStringLiteral("set"), JsonSchema::objectSchema(kol::steelItemProperties())}},
        {QStringLiteral("no"), QStringLiteral("set")});
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("changes"), JsonSchema::arrayOf(change, 1)}},
        {QStringLiteral("changes")});
}

QString EditSteelItemsTool::writesDocument(const QJsonObject &input,
                                           const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::steelDocumentKey(context);
}

QString EditSteelItemsTool::icon() const
{
    return kol::familyIcon(name());
}

QString EditSteelItemsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Променя %1 стоманени елемента").arg(entryCount(input, "changes"));
}

// All or nothing like adding: one unknown number or one refused change means that none of them is
// stored.
ToolResult EditSteelItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray changes = input.value(QStringLiteral("changes")).toArray();
    if (changes.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::SteelBook book;
    ToolResult refusal;
    if (!loadForWriting(context, &book, &version, &refusal))
        return refusal;
    const QList<kol::Sheet> others = kol::otherPartSheets(context);
    QStringList errors;
    QList<int> changed;
    for (const QJsonValue &value : changes) {
        const QJsonObject change = value.toObject();
        // A missing or fractional number reads as 0 and goes through the same lookup as the
        // others.
        const int no = change.value(QStringLiteral("no")).toInt(0);
        const int at = book.indexOf(no);
        if (at < 0) {
            errors << QStringLiteral("Няма маркировка № %1.").arg(no);
            continue;
        }
        // The change is tried on a copy, so a reading that fails halfway leaves the item in the
        // book whole. When a number occurs twice in the call, the second change starts from the
        // result of the first.
        kol::SteelItem copy = book.items.at(at);
        QString error;
        // Geometry is not required here, because the copy already holds the stored points. The
        // reader never sets the number, so the item keeps its identity.
        if (!kol::readSteelItem(change.value(QStringLiteral("set")).toObject(), context, book,
                                others, &copy, false, &error)) {
            errors << QStringLiteral("№ %1: %2").arg(QString::number(no), error);
            continue;
        }
        // Put back at the same index, so the order of items in the book does not change.
        book.items[at] = copy;
        changed << no;
    }
    // Runs once after all changes, so changes that are only consistent together can be made in one
    // call.
    const kol::Issues issues = kol::check(book);
    if (!errors.isEmpty() || !issues.errors.isEmpty())
        return kol::nothingWrittenResult(errors, issues);
    ToolResult saved = saveSteelBook(context, book, version,
                                     QStringLiteral("промени: %1").arg(changed.size()));
    if (saved.isError)
        return saved;
    QStringList lines;
    for (int no : changed)
        lines << kol::steelItemLine(book.items.at(book.indexOf(no)), book);
    ToolResult r;
    r.text = QStringLiteral("Променени %1:\n- %2")
                 .arg(QString::number(changed.size()), lines.join(QStringLiteral("\n- ")))
             + warningsTail(issues.warnings + kol::steelPlacementWarnings(context, book, changed));
    r.detail = QStringLiteral("%1 променени").arg(changed.size());
    return r;
}

// delete_steel_items

QString DeleteSteelItemsTool::name() const
{
    return QStringLiteral("delete_steel_items");
}

QString DeleteSteelItemsTool::description() const
{
    return QStringLiteral("Маха маркировки на металните конструкции (по №).");
}

QJsonObject DeleteSteelItemsTool::schema() const
{
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("nos"), JsonSchema::arrayOf(JsonSchema::typed("integer"), 1)}},
        {QStringLiteral("nos")});
}

QString DeleteSteelItemsTool::writesDocument(const QJsonObject &input,
                                             const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::steelDocumentKey(context);
}

QString DeleteSteelItemsTool::icon() const
{
    return kol::familyIcon(name());
}

QString DeleteSteelItemsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Маха %1 стоманени елемента").arg(entryCount(input, "nos"));
}

ToolResult DeleteSteelItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    int version = 0;
    kol::SteelBook book;
    ToolResult refusal;
    if (!loadForWriting(context, &book, &version, &refusal))
        return refusal;
    QStringList errors;
    QStringList removed;
    // A number given twice is refused: for [4, 4] with one item numbered 4, the first removes it,
    // the second finds nothing, and the call ends without saving.
    for (int no : readNos(input)) {
        // The index is looked up afresh for each number, because removeAt shifts the items behind
        // the removed one.
        const int at = book.indexOf(no);
        if (at < 0) {
            errors << QStringLiteral("Няма маркировка № %1.").arg(no);
            continue;
        }
        book.items.removeAt(at);
        removed << QStringLiteral("№ %1").arg(no);
    }
    // The removals so far exist only in the loaded copy, so returning here discards them. Unlike
    // adding and editing, there is no kol::check of the remaining book before the save.
    if (!errors.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е махнато:\n- ")
                                 + errors.join(QStringLiteral("\n- ")));
    ToolResult saved = saveSteelBook(context, book, version,
                                     QStringLiteral("махнати: %1").arg(removed.size()));
    if (saved.isError)
        return saved;
    ToolResult r;
    r.text = QStringLiteral("Махнати: %1. %2 %3.")
                 .arg(removed.join(QStringLiteral(", ")), bgnum::noun(book.items.size(), QStringLiteral("Остава"), QStringLiteral("Остават")),
                      bgnum::counted(book.items.size(), QStringLiteral("маркировка"), QStringLiteral("маркировки")));
    r.detail = QStringLiteral("\u2212%1").arg(removed.size());
    return r;
}

// copy_steel_items

QString CopySteelItemsTool::name() const
{
    return QStringLiteral("copy_steel_items");
}

QString CopySteelItemsTool::description() const
{
    return QStringLiteral(
        "Копира маркировки на металните конструкции (по №) — за еднакви рамки, полета или "
        "етажи, които са НАЧЕРТАНИ поотделно: на друг лист (М…) и/или ниво, със същите "
        "координати или отместени с dx, dy (pt); mark — друга марка на копията. Еднаквите "
        "сборни елементи, начертани веднъж, НЕ се копират — броят им е в set_steel_marks. "
        "ПРОВЕРИ с view_drawing; различията поправи с edit_steel_items/delete_steel_items.");
}

QJsonObject CopySteelItemsTool::schema() const
{
    // The fields other than the numbers are optional and apply to all copies of the call alike.
    // Copies that need different places or marks take separate calls.
    return JsonSchema::objectSchema(
        QJsonObject{
            {QStringLiteral("nos"), JsonSchema::arrayOf(JsonSchema::typed("integer"), 1)},
            {QStringLiteral("sheet"),
             JsonSchema::typed("string", "Листът на копията (М…); без него — същият")},
            {QStringLiteral("level"),
             JsonSchema::typed("string", "Нивото на копията (без него — същото)")},
            {QStringLiteral("element"),
             JsonSchema::typed("string", "Мястото на копията („рамка по ос 4“)")},
            {QStringLiteral("mark"),
             JsonSchema::typed("string", "Марката на копията (без нея — същата)")},
            {QStringLiteral("dx"), JsonSchema::typed("number")},
            {QStringLiteral("dy"), JsonSchema::typed("number")},
        },
        {QStringLiteral("nos")});
}

QString CopySteelItemsTool::writesDocument(const QJsonObject &input,
                                           const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::steelDocumentKey(context);
}

QString CopySteelItemsTool::icon() const
{
    return kol::familyIcon(name());
}

QString CopySteelItemsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Копира %1 стоманени елемента").arg(entryCount(input, "nos"));
}

ToolResult CopySteelItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QList<int> nos = readNos(input);
    if (nos.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::SteelBook book;
    ToolResult refusal;
    if (!loadForWriting(context, &book, &version, &refusal))
        return refusal;
    // Stays empty when no sheet is given, and each copy then keeps the sheet of its original. A
    // sheet that is not in this book ends the call before any copy is made.
    QString target;
    if (input.contains(QStringLiteral("sheet"))) {
        const QString text = input.value(QStringLiteral("sheet")).toString();
        const kol::Sheet *sheet = book.sheet(text.trimmed());
        if (!sheet)
            return ToolResult::error(
                QStringLiteral("Няма лист „%1“ на металните конструкции.").arg(text));
        target = sheet->id;
    }
    // A missing offset is 0, so copies on another sheet or level keep the coordinates of the
    // originals. The offset is in pt, and nothing is rescaled to the target sheet.
    const QPointF shift(input.value(QStringLiteral("dx")).toDouble(0),
                        input.value(QStringLiteral("dy")).toDouble(0));
    int next = book.nextNo();
    QStringList errors;
    QList<int> copies;
    // A number listed twice gives two copies, both taken from the same original, since copies are
    // appended under new numbers and the originals stay untouched.
    for (int no : nos) {
        const int at = book.indexOf(no);
        if (at < 0) {
            errors << QStringLiteral("Няма маркировка № %1.").arg(no);
            continue;
        }
        // Must be a value and not a reference: appending to the list below may move its storage.
        kol::SteelItem copy = book.items.at(at);
        copy.no = next++;
        // These three replace the original's value only when their key is present. An empty mark
        // therefore takes the mark off the copies, while leaving it out keeps the original's.
        readTrimmed(input, "level", &copy.level);
        readTrimmed(input, "element", &copy.element);
        readTrimmed(input, "mark", &copy.mark);
        if (!target.isEmpty())
            copy.sheet = target;
        copy.points.translate(shift);
        // Openings have to move by the same offset as the outline, otherwise they would no longer
        // lie in the same place within it.
        for (QPolygonF &opening : copy.openings)
            opening.translate(shift);
        book.items << copy;
        copies << copy.no;
    }
    // The copies are checked together with the rest of the book, so an error anywhere in it keeps
    // all of them from being stored.
    const kol::Issues issues = kol::check(book);
    if (!errors.isEmpty() || !issues.errors.isEmpty())
        return kol::nothingWrittenResult(errors, issues);
    ToolResult saved = saveSteelBook(context, book, version,
                                     QStringLiteral("копия: %1").arg(copies.size()));
    if (saved.isError)
        return saved;
    QStringList lines;
    for (int no : copies)
        lines << kol::steelItemLine(book.items.at(book.indexOf(no)), book);
    ToolResult r;
    r.text = QStringLiteral("Копирани %1 (провери ги с view_drawing):\n- %2")
                 .arg(QString::number(copies.size()), lines.join(QStringLiteral("\n- ")))
             + warningsTail(kol::steelPlacementWarnings(context, book, copies));
    r.detail = QStringLiteral("+%1").arg(copies.size());
    r.lines = lines.mid(0, 12);
    return r;
}

// set_steel_scope

QString SetSteelScopeTool::name() const
{
    return QStringLiteral("set_steel_scope");
}

QString SetSteelScopeTool::description() const
{
    return QStringLiteral(
        "Обхватът на количествата на металните конструкции (заменя предишния): set — "
        "комплектът чертежи (от щампата: „лист 3/12“ → „прикачени листове 1–4 от 12“); missing "
        "— какво се вижда, но не може да се мери без липсващ чертеж (детайлите на възлите, "
        "спецификацията на стоманата, план на покривните връзки); excluded — видимото от друг "
        "материал или част, което не се мери тук (стоманобетон, дървени елементи, обшивките — "
        "ламарина и сандвич панели — в част Архитектура); assumptions — допусканията за "
        "потвърждение (класът, броят на марките, планките по аналогия); requirements — "
        "изискванията от забележките на чертежите, които носят работа или материал "
        "(огнезащита, поцинковане, системата на боята, дробоструене), с реда им в сметката "
        "(row) или причина защо нямат (no_row); ако няма такива — запиши и това, с no_row. "
        "Показва се в изгледа, в отчета и като забележки под сметката в Excel. Попълни го в "
        "началото и го допълвай.");
}

QJsonObject SetSteelScopeTool::schema() const
{
    // Missing, excluded and assumptions share one plain list of texts. Requirements need objects,
    // because each carries a row code or a reason for having none.
    const QJsonObject texts = JsonSchema::arrayOf(JsonSchema::typed("string"));
    const QJsonObject requirement = JsonSchema::objectSchema(
        QJsonObject{
            {QStringLiteral("text"),
             JsonSchema::typed("string", "Изискването и откъде е: „огнезащита на всички "
                                         "елементи — заб. 11, лист 5Б“")},
            {QStringLiteral("row"),
             JsonSchema::typed("string", "Кодът на реда в сметката: „5.1“. Докато сметката я "
                                         "няма — празно")},
            {QStringLiteral("no_row"),
             JsonSchema::typed("string", "Защо няма ред: „не носи количество“, „на тези листове "
                                         "няма такива забележки“")},
        },
        {QStringLiteral("text")});
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("set"),
                     JsonSchema::typed("string", "Комплектът и кои листове са прикачени")},
                    {QStringLiteral("missing"), texts},
                    {QStringLiteral("excluded"), texts},
                    {QStringLiteral("assumptions"), texts},
                    {QStringLiteral("requirements"), JsonSchema::arrayOf(requirement)}},
        {QStringLiteral("set")});
}

QString SetSteelScopeTool::writesDocument(const QJsonObject &input,
                                          const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::steelDocumentKey(context);
}

QString SetSteelScopeTool::icon() const
{
    return kol::familyIcon(name());
}

QString SetSteelScopeTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

// Replaces the whole scope: a list left out of the call ends up empty, and nothing is merged with
// the stored notes. To add one note the caller must send the others again.
ToolResult SetSteelScopeTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    int version = 0;
    kol::SteelBook book;
    ToolResult refusal;
    if (!loadForWriting(context, &book, &version, &refusal))
        return refusal;
    // The only mandatory part; text made of blanks alone counts as missing.
    const QString set = input.value(QStringLiteral("set")).toString().trimmed();
    if (set.isEmpty())
        return ToolResult::error(QStringLiteral("set — кои листове от комплекта са прикачени (от "
                                                "щампата: „лист N/M“)."));
    // The drawing set goes in first, so it heads the list, and it counts towards the limit and the
    // note totals below.
    QList<kol::ScopeEntry> scope{{kol::ScopeKind::Set, set}};
    // Pairs each input key with the kind it is stored under. Note that excluded is stored as
    // Outside. The order of the rows is the order of the notes in the book.
    const std::pair<const char *, kol::ScopeKind> lists[] = {
        {"missing", kol::ScopeKind::Missing},
        {"excluded", kol::ScopeKind::Outside},
        {"assumptions", kol::ScopeKind::Assumption}};
    for (const auto &[key, kind] : lists) {
        const QJsonArray texts = input.value(QLatin1String(key)).toArray();
        // The limit covers the scope as a whole and not each list. Entries already accepted are
        // added to the raw size of the next list, blanks included.
        if (scope.size() + texts.size() > kol::kMaxCallEntries)
            return ToolResult::error(kol::tooManyEntriesMessage());
        for (const QJsonValue &v : texts) {
            const QString text = v.toString().trimmed();
            // Blank texts are dropped without an error.
            if (!text.isEmpty())
                scope << kol::ScopeEntry{kind, text};
        }
    }
    const QJsonArray requirements = input.value(QStringLiteral("requirements")).toArray();
    if (scope.size() + requirements.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    for (const QJsonValue &v : requirements) {
        const QJsonObject o = v.toObject();
        // Fields are passed in by position: text, row, reason for no row.
        const kol::SteelRequirement requirement{o.value(QStringLiteral("text")).toString(),
                                                o.value(QStringLiteral("row")).toString(),
                                                o.value(QStringLiteral("no_row")).toString()};
        // A requirement without text is skipped even when it has a row code or a reason, since
        // there would be nothing for them to refer to.
        if (requirement.text.trimmed().isEmpty())
            continue;
        // A scope entry holds one kind and one text, so the three fields are folded into a single
        // string here.
        scope << kol::ScopeEntry{kol::ScopeKind::Requirement,
                                 kol::steelRequirementText(requirement)};
    }
    // Assigned only once all lists have been read, so an early return leaves the loaded scope
    // whole. A set with two missing texts and one requirement makes 4 notes.
    book.scope = scope;
    ToolResult saved = saveSteelBook(context, book, version,
                                     QStringLiteral("обхват: %1 бележки").arg(scope.size()));
    if (saved.isError)
        return saved;
    // The answer is built from the book and not from the input, so the caller sees the notes as
    // the book presents them.
    const QStringList lines = kol::steelScopeLines(book);
    ToolResult r;
    r.text = QStringLiteral("Обхватът е записан:\n- ") + lines.join(QStringLiteral("\n- "));
    r.detail = QStringLiteral("%1 бележки").arg(scope.size());
    r.lines = lines;
    return r;
}

// set_steel_marks

QString SetSteelMarksTool::name() const
{
    return QStringLiteral("set_steel_marks");
}

QString SetSteelMarksTool::description() const
{
    return QStringLiteral(
        "Броят на сборните марки (заменя предишния списък): за всяка марка, чиито части са "
        "начертани ВЕДНЪЖ (колона К1 с базата и анкерите, рамка Р1, ферма Ф1) — колко са в "
        "конструкцията, с основанието на броя: осите на плана („колоните по оси 2–7 × А и Б“), "
        "надпис „6 бр.“, спецификацията на проектанта. Теглото и повърхността на марката се "
        "умножават по броя. Марка без запис е 1 брой. Ако еднаквите елементи са начертани "
        "поотделно — НЕ им давай брой. designer_kg — теглото на бройка по спецификацията на "
        "проектанта: само за сверка след мерене; отчетът показва разликата, а над 5 % "
        "предупреждава (без крепежа).");
}

QJsonObject SetSteelMarksTool::schema() const
{
    // The minimum is inserted by hand, which makes the schema ask for at least one piece.
    QJsonObject count = JsonSchema::typed("integer");
    count.insert(QStringLiteral("minimum"), 1);
    // The basis is needed only for counts above 1, so it cannot stand in the required list and its
    // description states the condition instead.
    const QJsonObject mark = JsonSchema::objectSchema(
        QJsonObject{
            {QStringLiteral("name"), JsonSchema::typed("string", "Марката от чертежа: „К1“")},
            {QStringLiteral("count"), count},
            {QStringLiteral("basis"),
             JsonSchema::typed("string", "Откъде е броят — задължително при count над 1")},
            {QStringLiteral("designer_kg"),
             JsonSchema::typed("number", "kg за бройка в спецификацията на проектанта — за "
                                         "сверка")},
        },
        {QStringLiteral("name"), QStringLiteral("count")});
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("marks"), JsonSchema::arrayOf(mark)}},
        {QStringLiteral("marks")});
}

QString SetSteelMarksTool::writesDocument(const QJsonObject &input,
                                          const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::steelDocumentKey(context);
}

QString SetSteelMarksTool::icon() const
{
    return kol::familyIcon(name());
}

QString SetSteelMarksTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Броят на ") + bgnum::counted(entryCount(input, "marks"), QStringLiteral("марка"), QStringLiteral("марки"));
}

// Replaces the list of marks as a whole: a mark left out of the call loses its entry, and an empty
// array removes them all.
ToolResult SetSteelMarksTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray marks = input.value(QStringLiteral("marks")).toArray();
    if (marks.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::SteelBook book;
    ToolResult refusal;
    if (!loadForWriting(context, &book, &version, &refusal))
        return refusal;
    QList<kol::SteelMark> list;
    for (const QJsonValue &v : marks) {
        const QJsonObject o = v.toObject();
        // Built by position, so the values must follow the field order of SteelMark. A missing or
        // fractional count becomes 1, and a missing designer weight becomes 0.
        list << kol::SteelMark{o.value(QStringLiteral("name")).toString().trimmed(),
                               o.value(QStringLiteral("count")).toInt(1),
                               o.value(QStringLiteral("basis")).toString().trimmed(),
                               o.value(QStringLiteral("designer_kg")).toDouble(0)};
    }
    book.marks = list;
    const kol::Issues issues = kol::check(book);
    QStringList markErrors;
    // Only errors about marks stop this call, so counts can be stored while some item still has an
    // error. The filter relies on the wording of kol::check: a mark error must begin with this
    // word. Messages that begin with "Маркировка" do not match, as their fifth letter differs.
    for (const QString &e : issues.errors)
        if (e.startsWith(QStringLiteral("Марка")))
            markErrors << e;
    if (!markErrors.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ")
                                 + markErrors.join(QStringLiteral("\n- ")));
    ToolResult saved =
        saveSteelBook(context, book, version, QStringLiteral("марки: %1").arg(list.size()));
    if (saved.isError)
        return saved;
    QStringList lines;
    // The schedule is rebuilt from the book that now holds the new counts. The loop refers
    // directly to a member of the returned object, which keeps that temporary alive until the loop
    // ends; going through a function that returns a reference would not.
    for (const kol::SteelScheduleRow &row : kol::steelSchedule(book).rows)
        if (row.section == kol::SteelSection::ByMark && row.total)
            lines << row.label + QStringLiteral(" = %1 kg").arg(kol::num(row.weight, 2));
    ToolResult r;
    // Lists the total row of each mark in the schedule, so the number of lines may differ from the
    // number of marks sent. The detail below counts the entries that were stored.
    r.text = QStringLiteral("Марките са записани:\n- ") + lines.join(QStringLiteral("\n- "))
             + warningsTail(issues.warnings);
    r.detail = bgnum::counted(list.size(), QStringLiteral("марка"), QStringLiteral("марки"));
    r.lines = lines.mid(0, 12);
    return r;
}
