/*
 * Adds, changes, deletes and shapes the rebar notes in the book of an order. Each run loads the
 * book with its version, works through the entries on that local copy while gathering problems and
 * report lines, and reaches saveKolBook only when no problem was found, so a call is applied whole
 * or not at all. Adding, editing and shaping also pass the whole book through kol::check before
 * the save. Notes are found by number, shapes by note number and position in the record, and the
 * amounts in the replies are worked out from the record text.
 */
#include "domains/kol/rebartools.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "domains/kol/books.h"
#include "domains/kol/documents.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/itemgeometry.h"
#include "domains/kol/measuring.h"

#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

using JsonSchema::arrayOf;
using JsonSchema::typed;

// An object of these properties and no others.
QJsonObject closedObject(const QJsonObject &properties, const QStringList &required)
{
    return JsonSchema::objectSchema(properties, required);
}

// Takes the problems of the whole call, so one reply names all the bad entries found and not just
// the first.
QString nothingWritten(const QStringList &problems)
{
    return QStringLiteral("Нищо не е записано:\n- ") + problems.join(QStringLiteral("\n- "));
}

// The first note with that number; null when none.
kol::Rebar *findNote(kol::Book &book, int no)
{
    // The pointer leads into book.rebars and holds until that list gains or loses a note. The
    // callers write through it and leave the length of the list alone while they use it.
    for (kol::Rebar &r : book.rebars) {
        if (r.no == no)
            return &r;
    }
    return nullptr;
}

QString noNote(int no)
{
    return QStringLiteral("Няма армировка № %1.").arg(no);
}

// The identical elements a call-out stands for: 1 when not given; 0 for a
// value that is no whole number (the bounds refuse it then).
qint64 elementsCount(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return 1;
    const double v = value.toDouble(0);
    // 2.5, the string "3" and 2e15 all give 0. The 1e15 limit keeps the value where a double holds
    // whole numbers exactly and the cast to qint64 is defined. A negative whole number passes here
    // and is refused by rebarProblem.
    if (!value.isDouble() || !std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 1e15)
        return 0;
    return qint64(v);
}

} // namespace

namespace kol {

// One report line for a note. Number 3, element "Греда 1", 2 elements, original "2N14 L=245" and
// text "2N14x245" give the original in quotes, then "2x2N14x245", 4 bars, 9,8 m and 11,84 kg.
QString rebarNoteLine(const Rebar &note)
{
    QString line = QStringLiteral("№ %1").arg(note.no);
    // The number of elements is shown beside a named element. Without a name it can still be read
    // from the multiplier that zm7Text folds in.
    if (!note.element.isEmpty())
        line += QStringLiteral(" (%1%2)").arg(
            note.element,
            note.elements >= 2 ? QStringLiteral(" × %1").arg(note.elements) : QString());
    // The original is quoted only when it differs from the stored text, so the same call-out is
    // not printed twice.
    line += note.original.isEmpty() || note.original == note.text
                ? QStringLiteral(":")
                : QStringLiteral(": „%1“ →").arg(note.original);
    qint64 bars = 0;
    double meters = 0;
    double kg = 0;
    // items() already has the elements folded into the multipliers. Multiplying these sums by
    // note.elements would count the elements twice.
    for (const RebarItem &item : note.items()) {
        bars += item.bars();
        meters += item.totalLength();
        kg += item.weight();
    }
    return line
           + QStringLiteral(" %1 · %2 · %3 m · %4 kg")
                 .arg(note.zm7Text(), bgnum::counted(bars, QStringLiteral("прът"), QStringLiteral("пръти")), rebarNumber(meters, 2),
                      rebarNumber(kg, 2));
}

// Shared by the schemas of add_rebar and edit_rebar. Which fields are required is left to each of
// them, because a new note needs a place and a text while an edit may give any part.
QJsonObject rebarItemProperties()
{
    QJsonObject p = addPageProperties();
    p.insert(QStringLiteral("drawing"), typed("string", "Името на чертежа (за нов лист)"));
    p.insert(QStringLiteral("x"),
             typed("number", "Къде е абревиатурата на чертежа (pt) — от drawing_text"));
    p.insert(QStringLiteral("y"), typed("number"));
    p.insert(QStringLiteral("original"),
             typed("string", "Абревиатурата, както е на чертежа („23стр.N8/15“, „2N14 L=245“)"));
    p.insert(QStringLiteral("text"),
             typed("string", "Пренаписана във вида на Zamrik: [множител x][брой] N|ф диаметър x "
                             "дължина на прът в cm — „2N14x245“, „23N8x130“, „2х3N14x245“; БЕЗ "
                             "броя на еднаквите елементи"));
    // The run checks this number again through elementsCount and rebarProblem, which also hold the
    // upper bound that the schema does not state.
    QJsonObject elements =
        typed("integer", "Брой еднакви елементи (греди, колони, фундаменти) с тази армировка — "
                         "програмата го добавя като „Nx“ или умножава множителя");
    elements.insert(QStringLiteral("minimum"), 1);
    p.insert(QStringLiteral("elements"), elements);
    p.insert(QStringLiteral("element"),
             typed("string", "Елементът: „Греда 1 (25/40)“, „К1–К7“, „Ф3“"));
    p.insert(QStringLiteral("level"), typed("string"));
    p.insert(QStringLiteral("note"), typed("string"));
    return p;
}

} // namespace kol

// add_rebar

QString AddRebarTool::name() const
{
    return QStringLiteral("add_rebar");
}

QString AddRebarTool::description() const
{
    // The sample call-outs must stay readable by parseRebar, since the caller is told to write
    // text in their form. A stirrup note such as "23стр.N8/15" does not match the pattern, which
    // is why the text asks for it to be rewritten with a count and a length.
    return QStringLiteral(
        "Количествена сметка за армировка: записва надписите с армировка. Всяка абревиатура от "
        "чертежа се пренаписва (text) във вида на Zamrik — [множител x][брой] N|ф диаметър x "
        "дължина на един прът в cm: „2N14x245“, „100ф8x100“, „2х3N14x245“; стремената "
        "(„23стр.N8/15“) — с бройката и дължината на стремето от детайла („23N8x130“). Ако "
        "армировката е за няколко еднакви елемента (греди, колони, фундаменти) — elements: "
        "програмата добавя „Nx“ отпред или умножава вече написания множител. x, y — къде е "
        "абревиатурата на чертежа (drawing_text). Програмата смята прътите, дължината и теглото "
        "като Zamrik (kg/m = π·d²/4·0,00785). Листът може да е без калибрация.");
}

QJsonObject AddRebarTool::schema() const
{
    // Neither a sheet nor a page is required here, because run uses the sheet when one is given
    // and otherwise works out the page.
    const QJsonObject item = closedObject(
        kol::rebarItemProperties(), {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("text")});
    return closedObject(QJsonObject{{QStringLiteral("items"), arrayOf(item, 1)}},
                        {QStringLiteral("items")});
}

QString AddRebarTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

// For each entry in turn: find or make the sheet, read the text, test the bounds, then number the
// note and append it. A bad entry is reported and skipped while the rest are still examined, and a
// single problem at the end keeps the whole call from being saved.
ToolResult AddRebarTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray items = input.value(QStringLiteral("items")).toArray();
    if (items.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::Book book = kol::loadBook(context.store, context.orderId, &version);
    // Numbering goes on from the highest number in use: notes 1, 2 and 5 give 6, so gaps are not
    // filled. If the highest note has been deleted, its number is given out again.
    int next = 1;
    for (const kol::Rebar &r : book.rebars)
        next = std::max(next, r.no + 1);
    QStringList problems;
    QStringList lines;
    // k counts from 1 because it is the entry number shown in the messages; the array is read at k
    // - 1.
    for (qsizetype k = 1; k <= items.size(); ++k) {
        const QJsonObject item = items.at(k - 1).toObject();
        const QString sheetText = item.value(QStringLiteral("sheet")).toString().trimmed();
        QString sheet;
        // A given sheet takes precedence, and the page fields of the entry are then not looked at.
        // An unknown sheet is a problem and does not fall back to the page.
        if (!sheetText.isEmpty()) {
            const kol::Sheet *s = book.sheet(sheetText);
            if (!s) {
                problems << QStringLiteral("%1: Няма лист „%2“.").arg(k).arg(sheetText);
                continue;
            }
            sheet = s->id;
        } else {
            kol::DrawingPage page;
            QString error;
            if (!kol::resolveDrawingPage(item, context, book.sheets, &page, &error)) {
                problems << QStringLiteral("%1: %2").arg(k).arg(error);
                continue;
            }
            // Looks for a sheet that already stands for this file and page; if several do, the
            // last one is taken. Sheets made by earlier entries of the same call are in the list
            // too, so two call-outs on one new page share one sheet.
            for (const kol::Sheet &s : std::as_const(book.sheets)) {
                if (s.file == page.name && s.page == page.page)
                    sheet = s.id;
            }
            if (sheet.isEmpty()) {
                // A sheet made here can do without calibration, because the bar lengths come from
                // the call-out text and are not measured on the drawing.
                kol::Sheet made;
                made.id = book.nextSheetId();
                made.file = page.name;
                made.page = page.page;
                made.drawing = item.value(QStringLiteral("drawing")).toString().trimmed();
                // completeBaseName cuts just the last suffix: "plan.v2.pdf" becomes "plan.v2".
                if (made.drawing.isEmpty())
                    made.drawing = QFileInfo(page.name).completeBaseName();
                made.calibration = QStringLiteral("без калибрация — само армировка");
                // Added before the text of the entry has been read. Should the text fail, the new
                // sheet is dropped with the local book, since nothing is then saved.
                book.sheets << made;
                sheet = made.id;
            }
        }
        kol::Rebar note;
        note.sheet = sheet;
        note.x = item.value(QStringLiteral("x")).toDouble();
        note.y = item.value(QStringLiteral("y")).toDouble();
        note.original = item.value(QStringLiteral("original")).toString().trimmed();
        note.element = item.value(QStringLiteral("element")).toString().trimmed();
        note.level = item.value(QStringLiteral("level")).toString().trimmed();
        note.note = item.value(QStringLiteral("note")).toString().trimmed();
        // Kept in 64 bits until rebarProblem has tested it, so that a huge number is refused as it
        // is and not after being cut to an int.
        const qint64 elements = elementsCount(item.value(QStringLiteral("elements")));
        const QString text = item.value(QStringLiteral("text")).toString().trimmed();
        QList<kol::RebarItem> parsed;
        if (!kol::parseRebar(text, &parsed)) {
            problems << QStringLiteral("%1: „%2“ не е във вида на Zamrik — [множител x][брой] "
                                       "N|ф диаметър x дължина в cm (напр. „2N14x245“).")
                            .arg(k)
                            .arg(text);
            continue;
        }
        // This is also where the 0 that elementsCount gives for an unusable value is turned into a
        // message about elements.
        if (const QString bound = kol::rebarProblem(parsed, elements); !bound.isEmpty()) {
            problems << QStringLiteral("%1: ").arg(k) + bound;
            continue;
        }
        // The cast loses nothing, because rebarProblem has let through 1 to kRebarMaxCount.
        note.elements = int(elements);
        // Stores the uniform form, so "2 n14 x 245" is kept as "2n14x245". The elements are not
        // written into it: they stay in note.elements and are folded in by items(). A text that
        // already held them would be multiplied a second time.
        note.text = kol::formatRebar(parsed);
        // A number is taken only after the entry has passed its tests, so refused entries use none
        // up.
        note.no = next++;
        book.rebars << note;
        lines << kol::rebarNoteLine(note);
    }
    // Judges the whole book and not just the new notes, so an error elsewhere in it stops this
    // call as well.
    const kol::Issues issues = kol::check(book);
    if (!problems.isEmpty() || !issues.errors.isEmpty())
        return ToolResult::error(nothingWritten(problems + issues.errors));
    // Hands over the version read by loadBook, the one this copy was built from. It has to come
    // from the same load as the book.
    ToolResult saved = saveKolBook(context, book, version,
                                   QStringLiteral("+%1 армировка").arg(lines.size()));
    if (saved.isError)
        return saved;
    ToolResult r;
    r.text = QStringLiteral("%1 %2:\n- %3")
                 .arg(bgnum::noun(lines.size(), QStringLiteral("Записан"), QStringLiteral("Записани")), bgnum::counted(lines.size(), QStringLiteral("надпис"), QStringLiteral("надписа")), lines.join(QStringLiteral("\n- ")));
    r.detail = QStringLiteral("+%1 · общо %2").arg(lines.size()).arg(book.rebars.size());
    // A short extract of at most 12 lines; r.text carries them all.
    r.lines = lines.mid(0, 12);
    return r;
}

// edit_rebar

QString EditRebarTool::name() const
{
    return QStringLiteral("edit_rebar");
}

QString EditRebarTool::description() const
{
    return QStringLiteral("Променя надписи с армировка (по №): text, original, elements, element, "
                          "level, note, x, y, sheet.");
}

QJsonObject EditRebarTool::schema() const
{
    // An edit can move a note to another sheet of the book but makes no new sheets, so the fields
    // that pick a page or name a drawing are taken out.
    QJsonObject set = kol::rebarItemProperties();
    set.remove(QStringLiteral("file"));
    set.remove(QStringLiteral("page"));
    set.remove(QStringLiteral("drawing"));
    // The inner object has no required fields: what is left out of it keeps its value in the note.
    const QJsonObject change = closedObject(
        QJsonObject{{QStringLiteral("no"), typed("integer")},
                    {QStringLiteral("set"), closedObject(set, {})}},
        {QStringLiteral("no"), QStringLiteral("set")});
    return closedObject(QJsonObject{{QStringLiteral("changes"), arrayOf(change, 1)}},
                        {QStringLiteral("changes")});
}

QString EditRebarTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

// Changes are applied in order to the local book, so a second change to the same number starts
// from the result of the first. Entries with problems are skipped, and the book is saved only if
// there were none.
ToolResult EditRebarTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray changes = input.value(QStringLiteral("changes")).toArray();
    if (changes.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::Book book = kol::loadBook(context.store, context.orderId, &version);
    QStringList problems;
    QStringList lines;
    for (const QJsonValue &value : changes) {
        const QJsonObject change = value.toObject();
        // A number that is missing or not whole reads as 0, which add_rebar does not give out, as
        // it counts from 1.
        const int no = change.value(QStringLiteral("no")).toInt(0);
        kol::Rebar *note = findNote(book, no);
        if (!note) {
            problems << noNote(no);
            continue;
        }
        const QJsonObject set = change.value(QStringLiteral("set")).toObject();
        // The change is applied to a copy, so that a bad text leaves it all out.
        kol::Rebar edited = *note;
        if (set.contains(QStringLiteral("text"))) {
            const QString text = set.value(QStringLiteral("text")).toString();
            QList<kol::RebarItem> parsed;
            if (!kol::parseRebar(text, &parsed)) {
                problems << QStringLiteral("№ %1: „%2“ не е във вида на Zamrik.").arg(no).arg(text);
                continue;
            }
            edited.text = kol::formatRebar(parsed);
        }
        // Leaving elements out keeps the present number, while an explicit null sets it to 1.
        const qint64 elements = set.contains(QStringLiteral("elements"))
            ? elementsCount(set.value(QStringLiteral("elements")))
            : edited.elements;
        QList<kol::RebarItem> items;
        // The limit on bars depends on both text and elements, so a change to either is tested
        // against the current value of the other. A record of 400 bars is fine for 1 element, but
        // 300 elements make 120000, above the 100000 allowed. Edits that touch neither skip the
        // test.
        if ((set.contains(QStringLiteral("text")) || set.contains(QStringLiteral("elements")))
            && kol::parseRebar(edited.text, &items)) {
            if (const QString bound = kol::rebarProblem(items, elements); !bound.isEmpty()) {
                problems << QStringLiteral("№ %1: ").arg(no) + bound;
                continue;
            }
        }
        // Writes a field only when its key is present, so an empty string clears the field and an
        // absent key leaves it alone.
        auto trimmed = [&set](const char *key, QString *field) {
            if (set.contains(QLatin1String(key)))
                *field = set.value(QLatin1String(key)).toString().trimmed();
        };
        trimmed("original", &edited.original);
        edited.elements = int(elements);
        trimmed("element", &edited.element);
        trimmed("level", &edited.level);
        trimmed("note", &edited.note);
        if (set.contains(QStringLiteral("x")))
            edited.x = set.value(QStringLiteral("x")).toDouble();
        if (set.contains(QStringLiteral("y")))
            edited.y = set.value(QStringLiteral("y")).toDouble();
        if (set.contains(QStringLiteral("sheet"))) {
            const QString sheet = set.value(QStringLiteral("sheet")).toString();
            const kol::Sheet *s = book.sheet(sheet);
            edited.sheet = s ? s->id : sheet;
        }
        *note = edited;
        lines << kol::rebarNoteLine(edited);
    }
    // Runs once after all the changes, so a state between two changes of one call is not judged.
    const kol::Issues issues = kol::check(book);
    if (!problems.isEmpty() || !issues.errors.isEmpty())
        return ToolResult::error(nothingWritten(problems + issues.errors));
    ToolResult saved = saveKolBook(context, book, version,
                                   QStringLiteral("армировка: промени %1").arg(lines.size()));
    if (saved.isError)
        return saved;
    ToolResult r;
    r.text = QStringLiteral("Променени:\n- ") + lines.join(QStringLiteral("\n- "));
    r.detail = QStringLiteral("%1 променени").arg(lines.size());
    return r;
}

// delete_rebar

QString DeleteRebarTool::name() const
{
    return QStringLiteral("delete_rebar");
}

QString DeleteRebarTool::description() const
{
    return QStringLiteral("Маха надписи с армировка (по №).");
}

QJsonObject DeleteRebarTool::schema() const
{
    return closedObject(QJsonObject{{QStringLiteral("nos"), arrayOf(typed("integer"), 1)}},
                        {QStringLiteral("nos")});
}

QString DeleteRebarTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

// Removes by number, all or none: one number that is not found leaves the stored book untouched,
// even if the others were found.
ToolResult DeleteRebarTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray nos = input.value(QStringLiteral("nos")).toArray();
    if (nos.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::Book book = kol::loadBook(context.store, context.orderId, &version);
    QStringList problems;
    QStringList removed;
    for (const QJsonValue &value : nos) {
        const int no = value.toInt(0);
        // The search runs on the book as already shortened. With unique numbers, a number given
        // twice is not found the second time, and that refuses the whole call.
        const auto it = std::find_if(book.rebars.begin(), book.rebars.end(),
                                     [no](const kol::Rebar &r) { return r.no == no; });
        if (it == book.rebars.end()) {
            problems << noNote(no);
            continue;
        }
        // The remaining notes keep their numbers, and the sheet stays in the book even when its
        // last note goes.
        book.rebars.erase(it);
        removed << QStringLiteral("№ %1").arg(no);
    }
    // Removing needs no check of its own; the store refuses a book with errors.
    if (!problems.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е махнато:\n- ")
                                 + problems.join(QStringLiteral("\n- ")));
    ToolResult saved = saveKolBook(context, book, version,
                                   QStringLiteral("армировка: махнати %1").arg(removed.size()));
    if (saved.isError)
        return saved;
    ToolResult r;
    // book.rebars has been shortened by now, so its size is the number of notes that remain.
    r.text = QStringLiteral("Махнати: %1. %2 %3.")
                 .arg(removed.join(QStringLiteral(", ")), bgnum::noun(book.rebars.size(), QStringLiteral("Остава"), QStringLiteral("Остават")),
                      bgnum::counted(book.rebars.size(), QStringLiteral("надпис"), QStringLiteral("надписа")));
    r.detail = QStringLiteral("−%1").arg(removed.size());
    return r;
}

// set_rebar_shapes

QString SetRebarShapesTool::name() const
{
    return QStringLiteral("set_rebar_shapes");
}

// The list of shapes is built from allShapes, as is the enum in the schema, so a kind added there
// shows up in both under the same key.
QString SetRebarShapesTool::description() const
{
    QStringList lines;
    for (kol::ShapeKind k : kol::allShapes())
        lines << QStringLiteral("%1 — %2: %3")
                     .arg(kol::shapeToolKey(k), kol::shapeName(k), kol::shapeHelp(k));
    return QStringLiteral("Спецификация на армировката: на всяка позиция от записа (по № на "
                          "надписа и позиция от 1) дава образна геометрия — формата и размерите "
                          "ѝ в cm от детайла/разгъвката. Формите (като в ZM7):\n- ")
           + lines.join(QStringLiteral("\n- "))
           + QStringLiteral("\nСхемата се рисува условно (не в мащаб — късите страни поне 15 % "
                            "от най-дългата), за да влезе в клетка. Сложните форми, които ги няма "
                            "(стъпало + наклон и т.н.) — с най-близката. Количествата остават по "
                            "записа (L); сумата на страните се показва само за сравнение.");
}

QJsonObject SetRebarShapesTool::schema() const
{
    QJsonArray keys;
    for (kol::ShapeKind k : kol::allShapes())
        keys << kol::shapeToolKey(k);
    QJsonObject position = typed("integer", "Позицията в записа (от 1; при една позиция — 1)");
    position.insert(QStringLiteral("minimum"), 1);
    // Only a is required among the sizes; b and c read as 0 in run when they are left out.
    const QJsonObject shape = closedObject(
        QJsonObject{{QStringLiteral("position"), position},
                    {QStringLiteral("kind"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                         {QStringLiteral("enum"), keys}}},
                    {QStringLiteral("a"), typed("number")},
                    {QStringLiteral("b"), typed("number")},
                    {QStringLiteral("c"), typed("number")}},
        {QStringLiteral("position"), QStringLiteral("kind"), QStringLiteral("a")});
    const QJsonObject item = closedObject(
        QJsonObject{{QStringLiteral("no"), typed("integer")},
                    {QStringLiteral("shapes"), arrayOf(shape, 1)}},
        {QStringLiteral("no"), QStringLiteral("shapes")});
    return closedObject(QJsonObject{{QStringLiteral("items"), arrayOf(item, 1)}},
                        {QStringLiteral("items")});
}

QString SetRebarShapesTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

// Puts shapes on positions of existing records. The record text and its quantities are not
// changed: the sizes of a shape serve the sketch and the comparison with the recorded length.
ToolResult SetRebarShapesTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const QJsonArray items = input.value(QStringLiteral("items")).toArray();
    if (items.size() > kol::kMaxCallEntries)
        return ToolResult::error(kol::tooManyEntriesMessage());
    int version = 0;
    kol::Book book = kol::loadBook(context.store, context.orderId, &version);
    QStringList problems;
    QStringList lines;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const int no = item.value(QStringLiteral("no")).toInt(0);
        kol::Rebar *note = findNote(book, no);
        if (!note) {
            problems << noNote(no);
            continue;
        }
        // Positions follow the items of the text: "2N14x245; 3N8x130" has positions 1 and 2.
        // Folding in the elements changes multipliers and not the number of items, so the
        // positions stay the same. A record that does not read gives an empty list.
        const QList<kol::RebarItem> record = note->items();
        for (const QJsonValue &s : item.value(QStringLiteral("shapes")).toArray()) {
            const QJsonObject given = s.toObject();
            const QString kindText = given.value(QStringLiteral("kind")).toString();
            kol::RebarShape shape;
            if (!kol::findShape(kindText, &shape.kind)) {
                problems << QStringLiteral("№ %1: непозната форма „%2“.").arg(no).arg(kindText);
                continue;
            }
            // Positions count from 1 in the call and from 0 in the book. A missing position reads
            // as 1 and so means the first item.
            shape.position = given.value(QStringLiteral("position")).toInt(1) - 1;
            shape.a = given.value(QStringLiteral("a")).toDouble(0);
            shape.b = given.value(QStringLiteral("b")).toDouble(0);
            shape.c = given.value(QStringLiteral("c")).toDouble(0);
            // A position holds one shape, so an earlier one is replaced, whether it came from the
            // book or from this same call.
            note->shapes.removeIf(
                [&shape](const kol::RebarShape &o) { return o.position == shape.position; });
            note->shapes << shape;
            // Sorting after each addition keeps the shapes in position order, whatever order the
            // call gives them in.
            std::stable_sort(note->shapes.begin(), note->shapes.end(),
                             [](const kol::RebarShape &a, const kol::RebarShape &b) {
                                 return a.position < b.position;
                             });
            // Keeps record.at() within its range. The shape is already in the note at this point,
            // so kol::check below gets to see it even though no report line is written.
            if (shape.position < 0 || shape.position >= record.size())
                continue;
            const kol::RebarItem &bar = record.at(shape.position);
            QString sum;
            // The sum of the sides is mentioned only for kinds with a developed length and only
            // when it is more than 0.5 cm off. Against a record of 245 cm, 245.4 adds nothing
            // while 246 is reported. It is a remark and not a problem, so it does not stop the
            // save.
            if (kol::hasDevelopedLength(shape.kind) && std::abs(shape.length() - bar.length) > 0.5)
                sum = QStringLiteral(", сумата на страните %1 cm")
                          .arg(kol::rebarNumber(shape.length(), 1));
            lines << QStringLiteral("№ %1, поз. %2 (%3): %4 %5 — L по записа %6 cm%7")
                         .arg(QString::number(no), QString::number(shape.position + 1),
                              kol::formatRebar({bar}), kol::shapeName(shape.kind),
                              kol::shapeDims(shape), kol::rebarNumber(bar.length, 1), sum);
        }
    }
    const kol::Issues issues = kol::check(book);
    if (!problems.isEmpty() || !issues.errors.isEmpty())
        return ToolResult::error(nothingWritten(problems + issues.errors));
    ToolResult saved =
        saveKolBook(context, book, version, QStringLiteral("форми: %1").arg(lines.size()));
    if (saved.isError)
        return saved;
    // Counted over every note of the book, not just those in the call, so the reply tells how much
    // is still to be shaped.
    int unshaped = 0;
    for (const kol::Rebar &note : std::as_const(book.rebars)) {
        const qsizetype positions = note.items().size();
        for (qsizetype i = 0; i < positions; ++i) {
            const bool shaped = std::any_of(note.shapes.cbegin(), note.shapes.cend(),
                                            [i](const kol::RebarShape &s) {
                                                // A shape that is present but not valid still leaves
                                                // its position counted as unshaped.
                                                return s.position == i && s.isValid();
                                            });
            if (!shaped)
                ++unshaped;
        }
    }
    ToolResult r;
    r.text = QStringLiteral("Формите са записани:\n- %1\nПозиции без форма: %2.")
                 .arg(lines.join(QStringLiteral("\n- ")), QString::number(unshaped));
    r.detail = QStringLiteral("%1 форми · без форма %2").arg(lines.size()).arg(unshaped);
    return r;
}
