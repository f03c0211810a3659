/*
 * Connects the model's tool calls to the architecture book of the current order. The reading tool
 * loads the book, checks it and returns the report, with the download actions when there are no
 * errors. The two writing tools share one path: load the book with its version, read the entries
 * through readArhItem into the loaded copy, check the whole copy, then save it. A failure before
 * the save leaves the stored book as it was. Both build their schema from arhItemProperties, so a
 * property added there also has to be read in readArhItem or in the geometry reader it calls.
 */
#include "domains/kol/arhtools.h"

#include "agent/tools/jsonschema.h"
#include "domains/kol/arhbook.h"
#include "domains/kol/arhquantities.h"
#include "domains/kol/arhreport.h"
#include "domains/kol/documents.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/itemgeometry.h"
#include "domains/kol/regionstore.h"

#include <QJsonArray>
#include <QSet>
#include <QVariantList>

#include <algorithm>
#include <initializer_list>

QString CheckArchitectureTool::name() const
{
    return QStringLiteral("check_architecture");
}

QString CheckArchitectureTool::description() const
{
    return QStringLiteral("Отчетът на архитектурата: по раздели и видове — бруто, отвори и нето (по "
                          "нива), обем и обрамчване, дограмата в бр. и m², грешките и "
                          "предупрежденията, листовете без маркировки. Когато няма грешки — бутонът "
                          "„Запази в Zamrik…“ (.zmq за „%1“; файла го пише програмата).")
        .arg(kol::quantitiesModuleName());
}

QJsonObject CheckArchitectureTool::schema() const
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), QJsonObject()},
                       {QStringLiteral("additionalProperties"), false}};
}

QString CheckArchitectureTool::icon() const
{
    return kol::familyIcon(name());
}

QString CheckArchitectureTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

// An order without markups gets an error, not an empty report. The check is made once here and its
// issues serve the report, the buttons and the summary alike.
ToolResult CheckArchitectureTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const kol::ArhBook book = kol::loadArh(context.store, context.orderId);
    if (book.items.isEmpty())
        return ToolResult::error(QStringLiteral("Още няма маркировки на архитектурата."));
    const kol::Issues issues = kol::check(book);
    ToolResult r;
    r.text = kol::arhReport(book, issues);
    r.text += kol::unusedSheetsLine(book.sheets, book.items);
    // Errors alone hold back the buttons; a book with warnings can still be exported. The
    // instruction to the model and the ui actions are set together, so the model speaks of the
    // button just when it is shown.
    if (issues.errors.isEmpty()) {
        r.text += QStringLiteral("\nКажи на потребителя, че може да изтегли количествата с бутона "
                                 "под този инструмент — „Запази в Zamrik…“ (.zmq за „%1“: "
                                 "чертежите с маркировките, по страница за всеки раздел; отворите "
                                 "са отделен предмет „<вид> — отвори“). Ти не записваш файлове.")
                      .arg(kol::quantitiesModuleName());
        r.ui = QVariantMap{{QStringLiteral("actions"),
                            QVariantList{QStringLiteral("open-kola"), QStringLiteral("save-zmq-arh")}}};
    }
    // arhTotals returns a row for each total, and several rows can share a group, so the set
    // counts distinct groups. Three rows in two groups give "2 раздела".
    QSet<QString> groups;
    for (const kol::ArhTotal &t : kol::arhTotals(book))
        groups.insert(t.group);
    r.detail = QStringLiteral("%1 маркировки · %2 раздела%3")
                   .arg(QString::number(book.items.size()), QString::number(groups.size()),
                        issues.errors.isEmpty()
                            ? QString()
                            : QStringLiteral(" · грешки %1").arg(issues.errors.size()));
    // The short list shows at most eight errors; the text for the model and the count in the
    // detail cover all of them.
    r.lines = issues.errors.mid(0, 8);
    return r;
}

// add_arch_items and edit_arch_items

namespace {

QJsonObject described(const char *type, const char *description)
{
    return JsonSchema::typed(type, description);
}

// A string property limited to the given values. The enum tells the model what to send, and
// readArhItem still looks up groups and methods itself and reports unknown ones.
QJsonObject enumerated(const QStringList &values, const char *description)
{
    QJsonObject o = JsonSchema::typed("string", description);
    o.insert(QStringLiteral("enum"), QJsonArray::fromStringList(values));
    return o;
}

// A missing key or a value that is not an array counts as 0, so a title can be made from
// incomplete input.
int entryCount(const QJsonObject &input, const char *key)
{
    return int(input.value(QLatin1String(key)).toArray().size());
}

// Empty without warnings, so callers append the result unconditionally. The text starts with its
// own line break.
QString warningsTail(const QStringList &warnings)
{
    return warnings.isEmpty()
               ? QString()
               : QStringLiteral("\nВНИМАНИЕ:\n- ") + warnings.join(QStringLiteral("\n- "));
}

// Looks at presence, not at the value: a key sent with null or an empty array counts as given.
bool hasAnyKey(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    return std::any_of(keys.begin(), keys.end(), [&object](const char *key) {
        return object.contains(QLatin1String(key));
    });
}

} // namespace

namespace kol {

// Both writing tools return this key from writesDocument, so additions and edits for one order
// name the same document.
QString arhDocumentKey(const ToolContext &context)
{
    return context.orderId + QStringLiteral("/kola");
}

// Adding and editing share these properties. None is marked as required here, because an edit may
// send a single field; the add tool names its required ones in its own schema.
QJsonObject arhItemProperties()
{
    // The allowed groups come from the same table that arhGroup searches when an item is read, so
    // a new group reaches the schema without a change here.
    QStringList groups;
    for (const ArhGroup &g : arhGroups())
        groups << g.key;
    QStringList methods;
    // This list is written out by hand: a method missing from it is not offered to the model, even
    // if findMethod knows it.
    for (ArhMethod m : {ArhMethod::Area, ArhMethod::Wall, ArhMethod::Opening, ArhMethod::Line,
                        ArhMethod::Count})
        methods << methodKey(m);
    QJsonObject hole = pointsSchema(QStringLiteral("Изрязан отвор (area)"));
    return QJsonObject{
        {QStringLiteral("group"),
         enumerated(groups, "Разделът (кои начини са разрешени — в описанието)")},
        {QStringLiteral("type"),
         described("string", "Видът — позицията/предметът в Zamrik: „Зидария 25 см“, „Вътрешна "
                             "мазилка по стени“, „Ламиниран паркет“, „Топлоизолация XPS 10 см по "
                             "покрив“")},
        {QStringLiteral("level"),
         described("string", "Нивото, еднакво изписано: „1 етаж“, „покрив“, „фасади“")},
        {QStringLiteral("element"),
         described("string", "Помещение, ос, фасада или тип: „Спалня 11,15 m²“, „ос А“, „Фасада "
                             "ЮИ“, „① 290/150“")},
        {QStringLiteral("sheet"), described("string", "Калибриран лист на архитектурата (А1…)")},
        {QStringLiteral("method"),
         enumerated(methods, "area — площ (m²); wall — линия с височина (m² = дължина × "
                             "височина); opening — отвор: линия с височина, приспада се от "
                             "стените от същия вид и ниво; line — линия (m); count — брой")},
        {QStringLiteral("height"),
         described("number", "m: wall/opening — височината; area — дебелината (дава обем и "
                             "обрамчване = периметър × дебелина, напр. топлоизолацията на плосък "
                             "покрив); count — височината на един брой")},
        {QStringLiteral("thickness"),
         described("number", "m: дебелината на стената (wall) — за m³ в отчета")},
        {QStringLiteral("width"), described("number", "m: count — ширината на един брой (дограма: m²)")},
        {QStringLiteral("slope"),
         described("string", "Наклон (area, line): „30°“, „5%“, „5:100“ — скатни покриви")},
        {QStringLiteral("points"),
         pointsSchema(QStringLiteral("pt: area — контурът; wall/opening/line — полилинията "
                                     "(обиколка — последната точка = първата или closed); count "
                                     "— по една точка на всеки брой"))},
        {QStringLiteral("region_id"),
         described("string", "От detect_region: area — контурът; wall/line — обиколката на "
                             "помещението (затворена)")},
        {QStringLiteral("closed"), described("boolean", "wall/line с points: затваря обиколката")},
        {QStringLiteral("holes"), JsonSchema::arrayOf(hole)},
        {QStringLiteral("hole_region_ids"),
         [] {
             QJsonObject o = JsonSchema::arrayOf(JsonSchema::typed("string"));
             o.insert(QStringLiteral("description"),
                      QStringLiteral("Изрязаните отвори (area) — от detect_region"));
             return o;
         }()},
        {QStringLiteral("snap"),
         described("boolean", "Прилепване на точките към краищата на линиите (по подразбиране "
                              "да; не при count)")},
        {QStringLiteral("note"),
         described("string", "Откъде са числата: „h = 2,80 − 0,15 (разрез А-А)“, „надпис "
                             "90/220“")},
    };
}

// An absent key leaves *out alone, which is how an edit keeps the old value. A key with an empty
// string is different: it clears the field.
bool readTrimmedString(const QJsonObject &object, const QString &key, QString *out)
{
    if (!object.contains(key))
        return false;
    *out = object.value(key).toString().trimmed();
    return true;
}

// Serves both new items and edits. Each property is applied only if its key is present, so a fresh
// item keeps its defaults and an edited copy keeps its former values. On failure *item may already
// hold some of the new values, so the caller must pass an object it can throw away. The sheet and
// method come before the geometry because the geometry is read according to them.
bool readArhItem(const QJsonObject &object, const ToolContext &context, const ArhBook &book,
                 const QList<Sheet> &structuralSheets, ArhItem *item, bool geometryRequired,
                 QString *error)
{
    if (object.contains(QStringLiteral("group"))) {
        const QString text = object.value(QStringLiteral("group")).toString();
        const ArhGroup *group = arhGroup(text);
        if (!group) {
            *error = QStringLiteral("непознат раздел „%1“").arg(text);
            return false;
        }
        // The key is taken from the group table, so the item holds the table's own spelling.
        item->group = group->key;
    }
    readTrimmedString(object, QStringLiteral("type"), &item->kind);
    readTrimmedString(object, QStringLiteral("level"), &item->level);
    readTrimmedString(object, QStringLiteral("element"), &item->element);
    readTrimmedString(object, QStringLiteral("note"), &item->note);
    QString sheetText;
    if (readTrimmedString(object, QStringLiteral("sheet"), &sheetText)) {
        // The id of the sheet found is stored, not the text sent, so items refer to a sheet in one
        // spelling.
        if (const Sheet *sheet = book.sheet(sheetText)) {
            item->sheet = sheet->id;
        } else {
            // A sheet id from the structural book is a likely mix-up, so it gets a message telling
            // the model how to calibrate the page for architecture. The call fails in both cases;
            // the lookup only picks the wording.
            const bool structural = std::any_of(
                structuralSheets.cbegin(), structuralSheets.cend(),
                [&sheetText](const Sheet &s) { return sameSheetId(s.id, sheetText); });
            *error = structural
                         ? QStringLiteral("„%1“ е лист на конструкциите — за архитектурата "
                                          "калибрирай страницата с calibrate_sheet и part "
                                          "„arhitektura“ (листове А1…)")
                               .arg(sheetText)
                         : QStringLiteral("няма лист „%1“ (calibrate_sheet с part „arhitektura“)")
                               .arg(sheetText);
            return false;
        }
    }
    // In an edit without this key the item's existing method stays in force and decides below how
    // new points are read.
    if (object.contains(QStringLiteral("method"))) {
        const QString text = object.value(QStringLiteral("method")).toString();
        if (!findMethod(text, &item->method)) {
            *error = QStringLiteral("непознат начин „%1“").arg(text);
            return false;
        }
    }
    // For the three sizes a value that is not a number becomes 0, while an absent key keeps what
    // the item had.
    if (object.contains(QStringLiteral("height")))
        item->height = object.value(QStringLiteral("height")).toDouble(0);
    if (object.contains(QStringLiteral("thickness")))
        item->thickness = object.value(QStringLiteral("thickness")).toDouble(0);
    if (object.contains(QStringLiteral("width")))
        item->width = object.value(QStringLiteral("width")).toDouble(0);
    // A slope that can be parsed is stored in the form Slope::text() gives, so different spellings
    // of it can end up the same. Other text is kept as sent, trimmed, and does not stop the
    // reading.
    QString slopeText;
    if (readTrimmedString(object, QStringLiteral("slope"), &slopeText)) {
        Slope slope;
        item->slope = parseSlope(slopeText, &slope) ? slope.text() : slopeText;
    }

    const QString missing = QStringLiteral("липсва геометрия (points или region_id)");
    const QString countPoints = QStringLiteral("брой — points: по една точка [x, y] на всеки брой");
    // Without any of these four keys the geometry stays as it is. That is enough for an edit,
    // whereas a new item has no points yet and is refused. Sending "closed" or "snap" alone does
    // not count as geometry, so it changes nothing.
    if (!hasAnyKey(object, {"points", "region_id", "holes", "hole_region_ids"})) {
        if (geometryRequired && item->points.isEmpty()) {
            // A counted item is told what its points are.
            *error = item->method == ArhMethod::Count ? countPoints : missing;
            return false;
        }
        return true;
    }
    if (item->method == ArhMethod::Count) {
        // Counted pieces are single points as sent: no page, no snapping.
        const QJsonValue points = object.value(QStringLiteral("points"));
        QPolygonF read;
        // The size is tested before parsing, so an oversized list is turned away without being
        // converted.
        if (points.toArray().size() > kMaxOutlinePoints) {
            *error = QStringLiteral("твърде много точки (най-много %1).").arg(kMaxOutlinePoints);
            return false;
        }
        // An empty list is refused even in an edit, so a counted item cannot lose its points this
        // way. On failure the old points remain, because the new ones are read into a separate
        // polygon.
        if (!parsePoints(points, &read) || read.isEmpty()) {
            *error = countPoints;
            return false;
        }
        item->points = read;
        return true;
    }
    // Count has returned above, so this is true for wall, opening and line, whose points form a
    // path; an area's points form a closed outline.
    const bool polyline = item->method != ArhMethod::Area;
    bool given = false;
    // Item->sheet may have been set a few lines earlier, so new points sent along with a new sheet
    // are read against the new one.
    if (!readItemGeometry(object, context, book.sheets, item->sheet, &item->points, &item->holes,
                          &given, error, polyline))
        return false;
    // The keys can be present and still bring no outline, for example when an entry sends only
    // holes. A new item is refused then; an edit may pass.
    if (geometryRequired && item->points.isEmpty()) {
        *error = missing;
        return false;
    }
    return true;
}

// The quantity is computed anew from the item's points and the scale of its sheet, so the line
// shows what the book now yields. The element is optional and is left out when empty, which avoids
// a stray comma before the level.
QString arhItemLine(const ArhItem &item, const ArhBook &book)
{
    QStringList where;
    if (!item.element.isEmpty())
        where << item.element;
    where << item.level << item.sheet;
    return QStringLiteral("№ %1 %2 (%3, %4): %5")
        .arg(QString::number(item.no), item.subject(), where.join(QStringLiteral(", ")),
             methodName(item.method), quantityText(item, compute(item, book.mpp(item.sheet))));
}

// Entry errors come first, then the errors of the book check, in one list, so the model can
// correct both kinds in its next call.
ToolResult arhFailResult(const QStringList &errors, const Issues &issues)
{
    return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ")
                             + (errors + issues.errors).join(QStringLiteral("\n- ")));
}

} // namespace kol

QString AddArhItemsTool::name() const
{
    return QStringLiteral("add_arch_items");
}

// The list of groups with their allowed methods is generated from arhGroups(), so the text follows
// the table. The explanations of the methods are fixed text and need a manual update when a method
// changes.
QString AddArhItemsTool::description() const
{
    QStringList groups;
    for (const kol::ArhGroup &g : kol::arhGroups()) {
        QStringList methods;
        for (kol::ArhMethod m : g.methods)
            methods << kol::methodKey(m);
        groups << QStringLiteral("%1 (%2; %3): %4")
                      .arg(g.key, g.name, methods.join(QStringLiteral(", ")), g.help);
    }
    return QStringLiteral(
               "Количествени сметки част Архитектура: записва маркировки — всяка е от един "
               "раздел, вид, ниво и начин; програмата смята и пази № за промени. Начините: area "
               "— площ (контур от region_id/points, изрязани отвори с holes/hole_region_ids, по "
               "избор височина = дебелина за обем и обрамчване, наклон); wall — линия с "
               "височина (m²); opening — отвор: линия през отвора с неговата височина, "
               "приспада се от стените от същия раздел, вид и ниво (в Zamrik е отделен предмет "
               "„<вид> — отвори“); line — линия (m); count — брой (точка на всеки брой; width × "
               "height на един брой дават m²). Разделите (key; начини): \n- ")
           + groups.join(QStringLiteral("\n- "))
           + QStringLiteral("\nЛистовете са на архитектурата (А1…: calibrate_sheet с part "
                            "„arhitektura“). Точките са в pt (drawing_lines, drawing_text, "
                            "detect_region). ПИПСМР не се ползва.");
}

QJsonObject AddArhItemsTool::schema() const
{
    // These five properties are required for a new item. Geometry is not among them, since it may
    // arrive as points or as a region; readArhItem insists on it instead.
    const QJsonObject item = JsonSchema::objectSchema(
        kol::arhItemProperties(), {QStringLiteral("group"), QStringLiteral("type"),
                                   QStringLiteral("level"), QStringLiteral("sheet"),
                                   QStringLiteral("method")});
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("items"), JsonSchema::arrayOf(item, 1)}},
        {QStringLiteral("items")});
}

QString AddArhItemsTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::arhDocumentKey(context);
}

QString AddArhItemsTool::icon() const
{
    return kol::familyIcon(name());
}

// A single item is named by its type; any other number of items is shown as a count.
QString AddArhItemsTool::title(const QJsonObject &input) const
{
    const QJsonArray items = input.value(QStringLiteral("items")).toArray();
    if (items.size() == 1)
        return QStringLiteral("Очертава „%1“")
            .arg(items.first().toObject().value(QStringLiteral("type")).toString());
    return QStringLiteral("Очертава %1 маркировки").arg(items.size());
}

// All entries are read even after one fails, so the model gets every entry error at once. The book
// is saved only if no entry failed and the check of the whole book found no errors.
ToolResult AddArhItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray items = input.value(QStringLiteral("items")).toArray();
    if (items.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    // loadArh fills in the version of the book it read, and the same number goes to saveArhBook.
    // Keep the two paired: the save must name the version these changes were built on.
    int version = 0;
    kol::ArhBook book = kol::loadArh(context.store, context.orderId, &version);
    // The structural book is loaded just for its sheet ids, which help word the error about a
    // wrong sheet.
    const QList<kol::Sheet> structural = kol::loadBook(context.store, context.orderId).sheets;
    int next = book.nextNo();
    QStringList errors;
    QList<int> added;
    for (qsizetype k = 0; k < items.size(); ++k) {
        const QJsonObject object = items.at(k).toObject();
        kol::ArhItem item;
        QString error;
        if (!kol::readArhItem(object, context, book, structural, &item, true, &error)) {
            errors << QStringLiteral("%1 (%2): %3")
                          .arg(QString::number(k + 1),
                               object.value(QStringLiteral("type")).toString(), error);
            continue;
        }
        // Numbers go only to entries that were read successfully. If the next number is 8 and the
        // second of three entries fails, the first and third take 8 and 9, but then nothing is
        // saved, so those numbers are not used up.
        item.no = next++;
        added << item.no;
        book.items << item;
    }
    // The check covers the whole book, not only the new items, so an error in an older item also
    // stops the save. It runs even when entries failed, so that problems among the accepted ones
    // appear in the same answer.
    const kol::Issues issues = kol::check(book);
    if (!errors.isEmpty() || !issues.errors.isEmpty())
        return kol::arhFailResult(errors, issues);
    ToolResult saved = saveArhBook(context, book, version,
                                   QStringLiteral("+%1 маркировки").arg(added.size()));
    if (saved.isError)
        return saved;
    QStringList lines;
    // Items are found again by number rather than by position, and the lines come out in the order
    // of the input.
    for (int no : added)
        lines << kol::arhItemLine(book.items.at(book.indexOf(no)), book);
    ToolResult r;
    r.text = QStringLiteral("Записани %1:\n- %2")
                 .arg(QString::number(added.size()), lines.join(QStringLiteral("\n- ")))
             + warningsTail(issues.warnings);
    r.detail = QStringLiteral("+%1 · общо %2").arg(added.size()).arg(book.items.size());
    // The short list stops at twelve lines, while the text for the model has them all.
    r.lines = lines.mid(0, 12);
    return r;
}

QString EditArhItemsTool::name() const
{
    return QStringLiteral("edit_arch_items");
}

QString EditArhItemsTool::description() const
{
    return QStringLiteral("Променя маркировки на архитектурата (по №): всяко поле от "
                          "add_arch_items, вкл. геометрията (points, region_id, holes). "
                          "Програмата смята наново.");
}

QJsonObject EditArhItemsTool::schema() const
{
    // "set" takes the properties of a new item with none required, so a change can carry only the
    // fields that differ.
    const QJsonObject change = JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("no"), JsonSchema::typed("integer")},
                    {QStringLiteral("set"), JsonSchema::objectSchema(kol::arhItemProperties())}},
        {QStringLiteral("no"), QStringLiteral("set")});
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("changes"), JsonSchema::arrayOf(change, 1)}},
        {QStringLiteral("changes")});
}

QString EditArhItemsTool::writesDocument(const QJsonObject &input,
                                         const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::arhDocumentKey(context);
}

QString EditArhItemsTool::icon() const
{
    return kol::familyIcon(name());
}

QString EditArhItemsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Променя %1 маркировки").arg(entryCount(input, "changes"));
}

// Follows the same all-or-nothing path as adding, but looks up existing items and lets them keep
// their geometry when none is sent.
ToolResult EditArhItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray changes = input.value(QStringLiteral("changes")).toArray();
    if (changes.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::ArhBook book = kol::loadArh(context.store, context.orderId, &version);
    const QList<kol::Sheet> structural = kol::loadBook(context.store, context.orderId).sheets;
    QStringList errors;
    QList<int> changed;
    for (const QJsonValue &value : changes) {
        const QJsonObject change = value.toObject();
        // A missing or non-integer number reads as 0 and goes through the same lookup as any
        // other.
        const int no = change.value(QStringLiteral("no")).toInt(0);
        const int at = book.indexOf(no);
        if (at < 0) {
            errors << QStringLiteral("Няма маркировка № %1.").arg(no);
            continue;
        }
        // The change is made on a copy because readArhItem can fail halfway. The book receives the
        // item only after the whole change was read.
        kol::ArhItem copy = book.items.at(at);
        QString error;
        if (!kol::readArhItem(change.value(QStringLiteral("set")).toObject(), context, book,
                              structural, &copy, false, &error)) {
            errors << QStringLiteral("№ %1: %2").arg(QString::number(no), error);
            continue;
        }
        // Written back at once, so a second change to the same number in this call builds on the
        // first. That number is then also listed twice in the answer.
        book.items[at] = copy;
        changed << no;
    }
    // Judging the book after all changes lets one call repair several items that are wrong only in
    // combination.
    const kol::Issues issues = kol::check(book);
    if (!errors.isEmpty() || !issues.errors.isEmpty())
        return kol::arhFailResult(errors, issues);
    ToolResult saved = saveArhBook(context, book, version,
                                   QStringLiteral("промени: %1").arg(changed.size()));
    if (saved.isError)
        return saved;
    QStringList lines;
    for (int no : changed)
        lines << kol::arhItemLine(book.items.at(book.indexOf(no)), book);
    ToolResult r;
    r.text = QStringLiteral("Променени %1:\n- %2")
                 .arg(QString::number(changed.size()), lines.join(QStringLiteral("\n- ")))
             + warningsTail(issues.warnings);
    r.detail = QStringLiteral("%1 променени").arg(changed.size());
    return r;
}
