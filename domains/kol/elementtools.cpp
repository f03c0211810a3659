/*
 * Three tools change the list of elements in an order's structural book, and they share one
 * pattern. Each loads the book with its version, applies the entries of the call one by one to
 * that copy in memory, gathers the problems and saves only when there are none, so one bad entry
 * leaves the stored book as it was. Adding and editing take outlines through readItemGeometry and
 * pass the resulting book to kol::check; editing and deleting locate their target with
 * findElement. Answers about added and changed elements come from elementLine, which computes the
 * quantities afresh instead of reading stored ones.
 */
#include "domains/kol/elementtools.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "domains/kol/documents.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/elementq.h"
#include "domains/kol/itemgeometry.h"
#include "domains/kol/measuring.h"
#include "domains/kol/num.h"
#include "domains/kol/regionstore.h"

#include <QJsonArray>

#include <algorithm>

namespace {

using JsonSchema::arrayOf;
using JsonSchema::typed;

// An object of these properties and no others.
QJsonObject closedObject(const QJsonObject &properties, const QStringList &required)
{
    return JsonSchema::objectSchema(properties, required);
}

// The geometry properties that add_elements and edit_elements share.
void addGeometryProperties(QJsonObject &p, const QString &pointsDescription)
{
    // A region id and a list of points are two ways to give the same outline, and openings have
    // the same two ways. For that reason neither schema lists any of these properties as required.
    p.insert(QStringLiteral("region_id"), typed("string"));
    p.insert(QStringLiteral("points"), kol::pointsSchema(pointsDescription));
    p.insert(QStringLiteral("holes"), arrayOf(kol::pointsSchema(QStringLiteral("Отвор"))));
    p.insert(QStringLiteral("hole_region_ids"), arrayOf(typed("string")));
    p.insert(QStringLiteral("snap"), typed("boolean", "Прилепване на точките (по подразбиране да)"));
}

// Counts straight from the raw input, before any check, so a title may announce entries that run()
// later refuses. A missing key or a value that is not an array gives 0.
int entries(const QJsonObject &input, const char *key)
{
    return int(input.value(QLatin1String(key)).toArray().size());
}

// The leading space belongs to the text: callers place it right after the closing quote of the
// level, and for a kind without steps the sentence then closes up with no gap.
QString stepText(const kol::KindInfo &kind, int step)
{
    return kind.hasSteps ? QStringLiteral(" (стъпало %1)").arg(step) : QString();
}

// The first dash sits in the heading and join() puts the others between the entries, so the list
// must hold at least one problem; callers check that first.
QString nothingWritten(const QStringList &problems)
{
    return QStringLiteral("Нищо не е записано:\n- ") + problems.join(QStringLiteral("\n- "));
}

// Starts with its own line break and is empty when there are no warnings, so it can be appended to
// an answer without a test.
QString warningsText(const QStringList &warnings)
{
    return warnings.isEmpty()
               ? QString()
               : QStringLiteral("\nВНИМАНИЕ:\n- ") + warnings.join(QStringLiteral("\n- "));
}

} // namespace

namespace kol {

// Takes the book as well as the element because the scale belongs to the sheet, not to the
// element.
QString elementLine(const Element &element, const Book &book)
{
    const double mpp = book.mpp(element.sheet);
    // A column of 0,30 × 0,40 m with h = 2,8 m has area 0,12 m² and perimeter 1,4 m, hence volume
    // 0,336 m³ and edge area 1,4 × 2,8 = 3,92 m². On a sheet without calibration all of these come
    // out as 0.
    const ElementQ q = compute(element, mpp);
    const KindInfo *kind = kindInfo(element.kind);
    // All seven texts go into one arg() call, which replaces the markers in a single pass; with
    // chained calls, a name or level that itself contains a marker such as %4 would be filled in
    // by a later argument. The second literal numbers its markers from %1 again because its arg()
    // binds before the plus.
    return QStringLiteral("%1 %2%3 (%4, %5): %6, h = %7 m")
               .arg(kind ? kind->name : QString(), element.name,
                    element.step > 0 ? QStringLiteral(" стъпало %1").arg(element.step) : QString(),
                    element.level, element.sheet,
                    regionSizeText(element.outline, element.holes, mpp), num(element.height, 3))
           + QStringLiteral(" → площ %1 m², обем %2 m³, обрамчване %3 m²")
                 .arg(num(q.area, 3), num(q.volume, 3), num(q.formwork, 3));
}

QJsonObject elementKeyProperties()
{
    QJsonArray keys;
    // The allowed values are taken from the kinds table, so a kind added there appears in the
    // schemas of all three tools without a change here.
    for (const KindInfo &k : kinds())
        keys << k.key;
    // Offered for every kind, since one schema serves them all; no tool lists it as required, and
    // findElement ignores it for kinds without steps.
    QJsonObject step = typed("integer", "Стъпалото (само фундаменти)");
    step.insert(QStringLiteral("minimum"), 1);
    return QJsonObject{
        {QStringLiteral("kind"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                             {QStringLiteral("enum"), keys}}},
        {QStringLiteral("level"), typed("string", "Нивото, напр. „−0,05 ÷ +2,75“ или „фундаменти“")},
        {QStringLiteral("id"), typed("string", "Означението от чертежа: К1, Ш2, Г3, Ф1, П1…")},
        {QStringLiteral("step"), step}};
}

int findElement(const Book &book, const QJsonObject &item, QString *error)
{
    const QString kindText = item.value(QStringLiteral("kind")).toString();
    const KindInfo *kind = findKind(kindText);
    // An unknown kind is reported apart from a missing element, because without the kind's entry
    // it is not known whether the step matters.
    if (!kind) {
        *error = QStringLiteral("Непознат вид „%1“.").arg(kindText);
        return -1;
    }
    const QString level = item.value(QStringLiteral("level")).toString().trimmed();
    const QString name = item.value(QStringLiteral("id")).toString().trimmed();
    // An omitted step reads as 0, and for a kind with steps that matches only an element whose
    // step is 0. A footing outlined as steps 1 and 2 therefore has to be addressed with its step.
    const int step = item.value(QStringLiteral("step")).toInt(0);
    for (qsizetype i = 0; i < book.elements.size(); ++i) {
        const Element &e = book.elements.at(i);
        // Level and name are compared trimmed on both sides but otherwise character by character,
        // so „+2,75“ and „+2.75“ are different levels. For kinds without steps the step takes no
        // part in the match.
        if (e.kind == kind->kind && e.level.trimmed() == level && e.name.trimmed() == name
            && (!kind->hasSteps || e.step == step))
            return int(i);
    }
    *error = QStringLiteral("Няма %1 %2 на ниво „%3“%4.")
                 .arg(kind->name.toLower(), name, level, stepText(*kind, step));
    return -1;
}

} // namespace kol

// add_elements

QString AddElementsTool::name() const
{
    return QStringLiteral("add_elements");
}

QString AddElementsTool::description() const
{
    QStringList lines;
    // Built from the same table as the schema's enum, so the text that explains the kinds and the
    // values that are accepted stay in step.
    for (const kol::KindInfo &k : kol::kinds())
        lines << QStringLiteral("%1 (%2): %3").arg(k.key, k.name, k.help);
    return QStringLiteral("Очертава елементи на конструкцията. Всеки е площ в план с височина; "
                          "контурът — region_id от detect_region или points (pt; прилепват се "
                          "към краищата на линиите до 1,5 pt). Програмата дава само геометрията "
                          "— площ, периметър, обем (площ × височина) и обрамчване (периметър × "
                          "височина); кофражът и бетонът са на потребителя. Как се очертава "
                          "всеки вид:\n- ")
           + lines.join(QStringLiteral("\n- "))
           + QStringLiteral("\nОтворите (плочи, стени, фундаментна плоча, подложен бетон) — holes "
                            "(точки) или hole_region_ids. level — нивото (еднакво изписано за "
                            "всички елементи на нивото); id — означението от чертежа. "
                            "Застъпващи се елементи от един вид на един лист не се приемат. "
                            "Стълбища не се смятат.");
}

QJsonObject AddElementsTool::schema() const
{
    QJsonObject p = kol::elementKeyProperties();
    p.insert(QStringLiteral("sheet"), typed("string", "Калибриран лист (Л1…)"));
    p.insert(QStringLiteral("height"),
             typed("number", "Височина в метри: чиста височина на вертикалите, дебелина на "
                             "плочата, h − дебелината на плочата при гредата, височина на "
                             "стъпалото"));
    addGeometryProperties(p, QStringLiteral("Контурът [[x, y], …] в pt (вместо region_id)"));
    p.insert(QStringLiteral("note"),
             typed("string", "Откъде са размерите: „К1 25/60, кота горен ръб +2,75, плоча 20 cm“"));
    // The outline is missing from the required names because either region_id or points may supply
    // it; run() reports an entry that brings neither.
    const QJsonObject item = closedObject(
        p, {QStringLiteral("kind"), QStringLiteral("level"), QStringLiteral("id"),
            QStringLiteral("sheet"), QStringLiteral("height")});
    return closedObject(QJsonObject{{QStringLiteral("elements"), arrayOf(item, 1)}},
                        {QStringLiteral("elements")});
}

QString AddElementsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Очертава %1 елемента").arg(entries(input, "elements"));
}

ToolResult AddElementsTool::run(const QJsonObject &input, const ToolContext &context)
{
    // Comes first because the book is loaded from the store by the order's id.
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray items = input.value(QStringLiteral("elements")).toArray();
    // A call of exactly kMaxCallEntries entries still passes. The limit is tested before the book
    // is loaded, so an oversized call costs no reading.
    if (items.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    // The version is read together with the book and handed back with it on saving, so the two
    // must come from the same load.
    int version = 0;
    kol::Book book = kol::loadBook(context.store, context.orderId, &version);
    QStringList problems;
    QList<qsizetype> added;
    for (qsizetype j = 0; j < items.size(); ++j) {
        const QJsonObject item = items.at(j).toObject();
        // Numbered from 1 as the caller counts the entries, with the designation as it was typed,
        // so a problem can be traced even when the id is empty or repeated.
        const QString label =
            QStringLiteral("%1. %2").arg(j + 1).arg(item.value(QStringLiteral("id")).toString());
        const QString kindText = item.value(QStringLiteral("kind")).toString();
        const kol::KindInfo *kind = kol::findKind(kindText);
        if (!kind) {
            problems << QStringLiteral("%1: непознат вид „%2“.").arg(label, kindText);
            continue;
        }
        kol::Element e;
        e.kind = kind->kind;
        e.name = item.value(QStringLiteral("id")).toString().trimmed();
        e.level = item.value(QStringLiteral("level")).toString().trimmed();
        e.sheet = item.value(QStringLiteral("sheet")).toString().trimmed();
        // These three texts are tested before anything is looked up with them; the entry is
        // skipped but the loop goes on, so one answer can report the problems of several entries.
        if (kol::breaksCell(e.name) || kol::breaksCell(e.level) || kol::breaksCell(e.sheet)) {
            problems << label + QStringLiteral(": ") + kol::cellBreakMessage();
            continue;
        }
        e.height = item.value(QStringLiteral("height")).toDouble(0);
        e.step = item.value(QStringLiteral("step")).toInt(0);
        e.note = item.value(QStringLiteral("note")).toString().trimmed();
        // Replaces what was typed with the id of the sheet that was found. An unknown sheet keeps
        // the typed text and goes on to the geometry reader with it.
        if (const kol::Sheet *s = book.sheet(e.sheet))
            e.sheet = s->id;
        bool given = false;
        QString error;
        // Needs e.sheet settled beforehand, since the geometry is read for that sheet. The outline
        // starts empty here, unlike in edit_elements, where the current one is passed in.
        if (!kol::readItemGeometry(item, context, book.sheets, e.sheet, &e.outline, &e.holes,
                                   &given, &error, false)) {
            problems << label + QStringLiteral(": ") + error;
            continue;
        }
        // A successful read can still leave no outline, namely when the entry gave none, so this
        // is a separate problem from a failed read.
        if (e.outline.isEmpty()) {
            problems << label + QStringLiteral(": липсва контур (region_id или points).");
            continue;
        }
        const QString key = e.key();
        // Searches the book as it stands after the earlier entries of this call, so the second of
        // two equal entries is caught just like one already stored.
        const bool twice = std::any_of(book.elements.cbegin(), book.elements.cend(),
                                       [&key](const kol::Element &o) { return o.key() == key; });
        if (twice) {
            problems << QStringLiteral("%1: %2 %3 на ниво „%4“%5 вече е очертан(а) — промени го "
                                       "с edit_elements.")
                            .arg(label, kind->name, e.name, e.level, stepText(*kind, e.step));
            continue;
        }
        // Taken before the append, when the size equals the index the new element will get: with 5
        // elements in the book the next one is noted as 5.
        added << book.elements.size();
        book.elements << e;
    }
    // Looks at the whole book and not only at the additions, so an error it finds among the older
    // elements stops the call as well.
    const kol::Issues issues = kol::check(book);
    // Problems of single entries and errors of the book are reported together. The entries that
    // succeeded exist only in the local copy and disappear with it.
    if (!problems.isEmpty() || !issues.errors.isEmpty())
        return ToolResult::error(nothingWritten(problems + issues.errors));
    ToolResult saved = saveKolBook(context, book, version,
                                   QStringLiteral("+") + bgnum::counted(added.size(), QStringLiteral("елемент"), QStringLiteral("елемента")));
    if (saved.isError)
        return saved;
    QStringList lines;
    // Only after saving are the lines worked out, from the elements as they now stand in the book.
    for (qsizetype i : added)
        lines << kol::elementLine(book.elements.at(i), book);
    ToolResult r;
    r.text = QStringLiteral("%1 %2:\n- %3")
                 .arg(bgnum::noun(added.size(), QStringLiteral("Записан"), QStringLiteral("Записани")), bgnum::counted(added.size(), QStringLiteral("елемент"), QStringLiteral("елемента")), lines.join(QStringLiteral("\n- ")))
             + warningsText(issues.warnings);
    r.detail = QStringLiteral("+%1 · общо %2").arg(added.size()).arg(book.elements.size());
    // At most 12 lines go here; the text of the answer lists every added element.
    r.lines = lines.mid(0, 12);
    return r;
}

// edit_elements

QString EditElementsTool::name() const
{
    return QStringLiteral("edit_elements");
}

QString EditElementsTool::description() const
{
    return QStringLiteral("Променя очертани елементи (по kind, level, id и step): височина, ниво, "
                          "означение, бележка, лист, контур (region_id или points) и отвори. "
                          "Програмата смята наново.");
}

QJsonObject EditElementsTool::schema() const
{
    QJsonObject step = typed("integer");
    step.insert(QStringLiteral("minimum"), 1);
    // Inside this object level, id and step are the new values; the properties of the same names
    // beside it say which element is meant. The kind is absent, so an element of another kind has
    // to be deleted and added again.
    QJsonObject set{{QStringLiteral("height"), typed("number")},
                    {QStringLiteral("level"), typed("string")},
                    {QStringLiteral("id"), typed("string")},
                    {QStringLiteral("step"), step},
                    {QStringLiteral("sheet"), typed("string")},
                    {QStringLiteral("note"), typed("string")}};
    addGeometryProperties(set, QStringLiteral("Нов контур"));
    QJsonObject change = kol::elementKeyProperties();
    change.insert(QStringLiteral("set"), closedObject(set, {}));
    const QJsonObject item = closedObject(change, {QStringLiteral("kind"), QStringLiteral("level"),
                                                   QStringLiteral("id"), QStringLiteral("set")});
    return closedObject(QJsonObject{{QStringLiteral("changes"), arrayOf(item, 1)}},
                        {QStringLiteral("changes")});
}

QString EditElementsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Променя %1 елемента").arg(entries(input, "changes"));
}

ToolResult EditElementsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray changes = input.value(QStringLiteral("changes")).toArray();
    if (changes.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::Book book = kol::loadBook(context.store, context.orderId, &version);
    QStringList problems;
    // Plain indexes are enough because nothing is inserted or removed while the changes are
    // applied.
    QList<int> changed;
    for (const QJsonValue &value : changes) {
        const QJsonObject change = value.toObject();
        QString error;
        // Searches the book as already altered by the earlier changes. If the first change renames
        // К1 to К2, a later one in the same call has to ask for К2.
        const int i = kol::findElement(book, change, &error);
        if (i < 0) {
            problems << error;
            continue;
        }
        // A reference into the local book, so the assignments below take effect at once. When a
        // later step fails, the half-changed element is harmless only because nothing is then
        // saved.
        kol::Element &e = book.elements[i];
        const QJsonObject set = change.value(QStringLiteral("set")).toObject();
        const QString level = set.value(QStringLiteral("level")).toString();
        const QString id = set.value(QStringLiteral("id")).toString();
        const QString sheet = set.value(QStringLiteral("sheet")).toString();
        if (kol::breaksCell(level.trimmed()) || kol::breaksCell(id.trimmed())
            || kol::breaksCell(sheet.trimmed())) {
            problems << e.name + QStringLiteral(": ") + kol::cellBreakMessage();
            continue;
        }
        // Presence is tested rather than the value, so an absent field keeps what the element had,
        // while a height of 0 that was really given is written.
        if (set.contains(QStringLiteral("height")))
            e.height = set.value(QStringLiteral("height")).toDouble(0);
        if (set.contains(QStringLiteral("level")))
            e.level = level.trimmed();
        if (set.contains(QStringLiteral("id")))
            e.name = id.trimmed();
        if (set.contains(QStringLiteral("step")))
            e.step = set.value(QStringLiteral("step")).toInt(0);
        if (set.contains(QStringLiteral("note")))
            e.note = set.value(QStringLiteral("note")).toString().trimmed();
        // Has to come before the geometry is read, because region ids and points given in the same
        // change are read for the new sheet.
        if (set.contains(QStringLiteral("sheet"))) {
            const kol::Sheet *s = book.sheet(sheet);
            e.sheet = s ? s->id : sheet.trimmed();
        }
        // Starts from the current outline and openings, so a change that touches only the height
        // or the note passes them through; they go back into the element only after a successful
        // read.
        QPolygonF outline = e.outline;
        QList<QPolygonF> holes = e.holes;
        bool given = false;
        if (!kol::readItemGeometry(set, context, book.sheets, e.sheet, &outline, &holes, &given,
                                   &error, false)) {
            problems << QStringLiteral("%1: %2").arg(e.name, error);
            continue;
        }
        e.outline = outline;
        e.holes = holes;
        changed << i;
    }
    // Run once after all changes, so the book may pass through a state with errors between two of
    // them, as when two elements trade places.
    const kol::Issues issues = kol::check(book);
    if (!problems.isEmpty() || !issues.errors.isEmpty())
        return ToolResult::error(nothingWritten(problems + issues.errors));
    ToolResult saved = saveKolBook(context, book, version,
                                   QStringLiteral("промени: %1").arg(changed.size()));
    if (saved.isError)
        return saved;
    QStringList lines;
    for (int i : changed)
        lines << kol::elementLine(book.elements.at(i), book);
    ToolResult r;
    r.text = QStringLiteral("Променени %1:\n- %2")
                 .arg(QString::number(changed.size()), lines.join(QStringLiteral("\n- ")))
             + warningsText(issues.warnings);
    r.detail = QStringLiteral("%1 променени").arg(changed.size());
    return r;
}

// delete_elements

QString DeleteElementsTool::name() const
{
    return QStringLiteral("delete_elements");
}

QString DeleteElementsTool::description() const
{
    return QStringLiteral("Маха очертани елементи (по kind, level, id и step).");
}

QJsonObject DeleteElementsTool::schema() const
{
    const QJsonObject item =
        closedObject(kol::elementKeyProperties(),
                     {QStringLiteral("kind"), QStringLiteral("level"), QStringLiteral("id")});
    return closedObject(QJsonObject{{QStringLiteral("elements"), arrayOf(item, 1)}},
                        {QStringLiteral("elements")});
}

QString DeleteElementsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Маха %1 елемента").arg(entries(input, "elements"));
}

ToolResult DeleteElementsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    // Entries here hold only the key fields, with no geometry, so no drawing is consulted.
    const QJsonArray items = input.value(QStringLiteral("elements")).toArray();
    if (items.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::Book book = kol::loadBook(context.store, context.orderId, &version);
    QStringList problems;
    QStringList removed;
    for (const QJsonValue &value : items) {
        QString error;
        // Looked up anew for each entry because every removal shifts the indexes behind it. An
        // element named twice is not found the second time, and that refuses the whole call.
        const int i = kol::findElement(book, value.toObject(), &error);
        if (i < 0) {
            problems << error;
            continue;
        }
        const kol::Element &e = book.elements.at(i);
        const kol::KindInfo *kind = kol::kindInfo(e.kind);
        // The text must be composed before removeAt, which leaves the reference e pointing at
        // something else or at nothing.
        removed << QStringLiteral("%1 %2").arg(kind ? kind->name : QString(), e.name);
        book.elements.removeAt(i);
    }
    // Removing needs no check of its own; the store refuses a book with errors.
    if (!problems.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е махнато:\n- ")
                                 + problems.join(QStringLiteral("\n- ")));
    ToolResult saved = saveKolBook(context, book, version,
                                   QStringLiteral("махнати: %1").arg(removed.size()));
    if (saved.isError)
        return saved;
    ToolResult r;
    // The count of what remains is taken after the removals: 2 removed from 7 elements reports 5.
    r.text = QStringLiteral("Махнати: %1. %2 %3.")
                 .arg(removed.join(QStringLiteral(", ")), bgnum::noun(book.elements.size(), QStringLiteral("Остава"), QStringLiteral("Остават")),
                      bgnum::counted(book.elements.size(), QStringLiteral("елемент"), QStringLiteral("елемента")));
    r.detail = QStringLiteral("−%1").arg(removed.size());
    return r;
}
