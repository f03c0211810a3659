/*
 * Deletes and copies markups by number in the architecture and timber books, with one tool for
 * each action and book. Each run() loads the book with its version, changes it in memory, saves it
 * with that version and then builds the reply. The change is all or nothing: one unknown number
 * makes run() return before the save, so the stored book keeps its state. The templates
 * removeNumbers() and appendCopies() hold the shared work, and the copy tools pass in a lambda
 * that sets the fields of their own item type.
 */
#include "domains/kol/markupcopy.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "domains/kol/arhtools.h"
#include "domains/kol/documents.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/woodtools.h"

#include <QJsonArray>
#include <QStringList>

namespace {

QJsonObject nosSchema()
{
    return JsonSchema::arrayOf(JsonSchema::typed("integer"), 1);
}

// Order and repeats are kept, since both matter to the callers. An entry that is not a whole
// number, such as 2.5 or a string, becomes 0 and is then looked up as number 0; an absent list
// gives no numbers.
QList<int> readNos(const QJsonObject &input)
{
    QList<int> nos;
    for (const QJsonValue &v : input.value(QStringLiteral("nos")).toArray())
        nos << v.toInt();
    return nos;
}

// Counts the entries as asked for, repeats included. The titles use it before any lookup, so it
// can differ from the number of markups really changed.
int nosCount(const QJsonObject &input)
{
    return int(input.value(QStringLiteral("nos")).toArray().size());
}

QString missingMessage(int no)
{
    return QStringLiteral("Няма маркировка № %1.").arg(no);
}

// Removes the numbers one after the other from the current list, so that a
// number given twice is missing the second time. The missing messages, or
// none when all were found.
template<typename BookT>
QStringList removeNumbers(BookT &book, const QList<int> &nos, QStringList *deleted)
{
    QStringList missing;
    for (int no : nos) {
        // The position is looked up afresh for each number because every removal moves the later
        // items forward.
        const int at = book.indexOf(no);
        if (at < 0) {
            // Goes on after a missing number so that one reply can name them all. By then the book
            // may be partly changed, so the caller must not save it when this list is not empty.
            missing << missingMessage(no);
            continue;
        }
        *deleted << QStringLiteral("№ %1").arg(no);
        book.items.removeAt(at);
    }
    return missing;
}

// `left` is the number of markups still in the book; it also chooses between the singular and
// plural forms of the verb and noun.
ToolResult deletedResult(const QStringList &deleted, qsizetype left)
{
    ToolResult r;
    r.text = QStringLiteral("Махнати: %1. %2 %3.")
                 .arg(deleted.join(QStringLiteral(", ")), bgnum::noun(left, QStringLiteral("Остава"), QStringLiteral("Остават")),
                      bgnum::counted(left, QStringLiteral("маркировка"), QStringLiteral("маркировки")));
    // The escape is the true minus sign, so three deletions show as −3.
    r.detail = QStringLiteral("\u2212%1").arg(deleted.size());
    return r;
}

ToolResult nothingRemoved(const QStringList &missing)
{
    // The wording holds only because the callers return this instead of saving, even when some of
    // the numbers were found and taken out of the copy in memory.
    return ToolResult::error(QStringLiteral("Нищо не е махнато:\n- ")
                             + missing.join(QStringLiteral("\n- ")));
}

void shift(QPolygonF &polygon, const QPointF &by)
{
    polygon.translate(by);
}

// Appends copies of the numbers in call order, looked up in the growing
// list, numbered on from the book's next number; *setUp changes each copy.
template<typename BookT, typename SetUp>
QStringList appendCopies(BookT &book, const QList<int> &nos, QList<int> *made, SetUp setUp)
{
    QStringList missing;
    // Asked for once and then counted up here: if the next number is 7, three copies become 7, 8
    // and 9.
    int next = book.nextNo();
    for (int no : nos) {
        // Copies already appended can be found too. With next number 7 and the numbers 3, 7, the
        // first copy is 7 and the second is a copy of it numbered 8; a dx of 10 then puts 8 at 20
        // from item 3.
        const int at = book.indexOf(no);
        if (at < 0) {
            missing << missingMessage(no);
            continue;
        }
        // Taken by value, because appending to the list may move its elements and leave a
        // reference dangling.
        auto copy = book.items.at(at);
        copy.no = next++;
        // Runs after the new number is set and before the copy joins the book, so the original is
        // never touched.
        setUp(copy);
        book.items << copy;
        *made << copy.no;
    }
    return missing;
}

QPointF readShift(const QJsonObject &input)
{
    // A missing or non-numeric offset counts as 0, which leaves the copies at the same
    // coordinates.
    return QPointF(input.value(QStringLiteral("dx")).toDouble(0),
                   input.value(QStringLiteral("dy")).toDouble(0));
}

ToolResult copiedResult(const QStringList &lines, const QString &detail)
{
    ToolResult r;
    r.text = QStringLiteral("Копирани %1 (провери ги с view_drawing):\n- %2")
                 .arg(QString::number(lines.size()), lines.join(QStringLiteral("\n- ")));
    r.detail = detail;
    // The text names every copy, while the separate lines stop at the first twelve.
    r.lines = lines.mid(0, 12);
    return r;
}

} // namespace

// delete_arch_items

QString DeleteArhItemsTool::name() const
{
    return QStringLiteral("delete_arch_items");
}

QString DeleteArhItemsTool::description() const
{
    return QStringLiteral("Маха маркировки на архитектурата (по №).");
}

QJsonObject DeleteArhItemsTool::schema() const
{
    return JsonSchema::objectSchema(QJsonObject{{QStringLiteral("nos"), nosSchema()}},
                                    {QStringLiteral("nos")});
}

QString DeleteArhItemsTool::writesDocument(const QJsonObject &input,
                                           const ToolContext &context) const
{
    Q_UNUSED(input);
    // The key depends on the order only, not on which numbers are asked for.
    return kol::arhDocumentKey(context);
}

QString DeleteArhItemsTool::icon() const
{
    return kol::familyIcon(name());
}

QString DeleteArhItemsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Маха ") + bgnum::counted(nosCount(input), QStringLiteral("маркировка"), QStringLiteral("маркировки"));
}

ToolResult DeleteArhItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    // Filled by the load and handed back with the save, so the two calls belong together and the
    // book must not be loaded again in between.
    int version = 0;
    kol::ArhBook book = kol::loadArh(context.store, context.orderId, &version);
    QStringList deleted;
    const QStringList missing = removeNumbers(book, readNos(input), &deleted);
    // Tested before the check, so a wrong number is reported as such and the book's own errors do
    // not come into it.
    if (!missing.isEmpty())
        return nothingRemoved(missing);
    // Checks the whole remaining book, so an error in a markup that was not touched also stops the
    // deletion.
    const kol::Issues issues = kol::check(book);
    if (!issues.errors.isEmpty())
        return kol::arhFailResult({}, issues);
    ToolResult saved = saveArhBook(context, book, version,
                                   QStringLiteral("махнати: %1").arg(deleted.size()));
    if (saved.isError)
        return saved;
    // The count comes from the book in memory, which at this point equals what was just saved.
    return deletedResult(deleted, book.items.size());
}

// copy_arch_items

QString CopyArhItemsTool::name() const
{
    return QStringLiteral("copy_arch_items");
}

QString CopyArhItemsTool::description() const
{
    return QStringLiteral("Копира маркировки на архитектурата (по №) — за типовите етажи: на друг "
                          "лист (А…) и/или ниво, със същите координати или отместени с dx, dy "
                          "(pt). Само ако чертежите на етажите съвпадат по положение — ПРОВЕРИ с "
                          "view_drawing на новия лист (копията са нарисувани), различията поправи "
                          "с edit_arch_items/delete_arch_items.");
}

QJsonObject CopyArhItemsTool::schema() const
{
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("nos"), nosSchema()},
                    {QStringLiteral("sheet"),
                     JsonSchema::typed("string", "Листът на копията (А…); без него — същият")},
                    {QStringLiteral("level"), JsonSchema::typed("string", "Нивото на копията")},
                    {QStringLiteral("dx"), JsonSchema::typed("number")},
                    {QStringLiteral("dy"), JsonSchema::typed("number")}},
        {QStringLiteral("nos"), QStringLiteral("level")});
}

QString CopyArhItemsTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::arhDocumentKey(context);
}

QString CopyArhItemsTool::icon() const
{
    return kol::familyIcon(name());
}

QString CopyArhItemsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Копира %1 към „%2“")
        .arg(bgnum::counted(nosCount(input), QStringLiteral("маркировка"), QStringLiteral("маркировки")), input.value(QStringLiteral("level")).toString());
}

ToolResult CopyArhItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    int version = 0;
    kol::ArhBook book = kol::loadArh(context.store, context.orderId, &version);
    const QString level = input.value(QStringLiteral("level")).toString().trimmed();
    // Presence decides, not content: without the key each copy stays on the sheet of its original,
    // while a given id must exist in the book.
    const bool toSheet = input.contains(QStringLiteral("sheet"));
    QString sheetId;
    if (toSheet) {
        const QString asked = input.value(QStringLiteral("sheet")).toString();
        const kol::Sheet *sheet = book.sheet(asked);
        if (!sheet)
            return ToolResult::error(QStringLiteral("Няма лист „%1“ на архитектурата.").arg(asked));
        // Takes the id as the book stores it, not as it was typed, so that the copies carry the
        // same spelling as their sheet.
        sheetId = sheet->id;
    }
    const QPointF by = readShift(input);
    QList<int> made;
    const QStringList missing =
        appendCopies(book, readNos(input), &made, [&](kol::ArhItem &copy) {
            copy.level = level;
            if (toSheet)
                copy.sheet = sheetId;
            shift(copy.points, by);
            // The holes have coordinates of their own and must move with the outline, or the copy
            // would have its cut-outs in the wrong place.
            for (QPolygonF &hole : copy.holes)
                shift(hole, by);
        });
    // Run even when numbers are missing, so that the caller gets both kinds of fault in one reply.
    const kol::Issues issues = kol::check(book);
    if (!missing.isEmpty() || !issues.errors.isEmpty())
        return kol::arhFailResult(missing, issues);
    ToolResult saved = saveArhBook(context, book, version,
                                   QStringLiteral("копия: %1 → %2").arg(made.size()).arg(level));
    if (saved.isError)
        return saved;
    QStringList lines;
    // `made` holds item numbers, not positions. Each was appended above, so indexOf() finds it.
    for (int no : made)
        lines << kol::arhItemLine(book.items.at(book.indexOf(no)), book);
    return copiedResult(lines, QStringLiteral("+%1 → %2").arg(made.size()).arg(level));
}

// delete_timber_items

QString DeleteWoodItemsTool::name() const
{
    return QStringLiteral("delete_timber_items");
}

QString DeleteWoodItemsTool::description() const
{
    return QStringLiteral("Маха маркировки на дървените конструкции (по №).");
}

QJsonObject DeleteWoodItemsTool::schema() const
{
    return JsonSchema::objectSchema(QJsonObject{{QStringLiteral("nos"), nosSchema()}},
                                    {QStringLiteral("nos")});
}

QString DeleteWoodItemsTool::writesDocument(const QJsonObject &input,
                                            const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::woodDocumentKey(context);
}

QString DeleteWoodItemsTool::icon() const
{
    return kol::familyIcon(name());
}

QString DeleteWoodItemsTool::title(const QJsonObject &input) const
{
    // Built from the input alone, so it shows the number requested.
    return QStringLiteral("Маха %1 дървени елемента").arg(nosCount(input));
}

ToolResult DeleteWoodItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    int version = 0;
    kol::WoodBook book = kol::loadWood(context.store, context.orderId, &version);
    QStringList deleted;
    const QStringList missing = removeNumbers(book, readNos(input), &deleted);
    // Returns before the save, so the removals made so far are dropped along with the local book.
    if (!missing.isEmpty())
        return nothingRemoved(missing);
    // The store's validation checks the book on the write.
    ToolResult saved = saveWoodBook(context, book, version,
                                    QStringLiteral("махнати: %1").arg(deleted.size()));
    // Errors found by the validation arrive here, so this test must stay ahead of the success
    // reply.
    if (saved.isError)
        return saved;
    return deletedResult(deleted, book.items.size());
}

// copy_timber_items

QString CopyWoodItemsTool::name() const
{
    return QStringLiteral("copy_timber_items");
}

QString CopyWoodItemsTool::description() const
{
    return QStringLiteral("Копира маркировки на дървените конструкции (по №) — за еднакви скатове, "
                          "полета или етажи: на друг лист (Д…) и/или ниво, със същите координати "
                          "или отместени с dx, dy (pt). ПРОВЕРИ с view_drawing (копията са "
                          "нарисувани); различията поправи с edit_timber_items/"
                          "delete_timber_items.");
}

QJsonObject CopyWoodItemsTool::schema() const
{
    return JsonSchema::objectSchema(
        QJsonObject{{QStringLiteral("nos"), nosSchema()},
                    {QStringLiteral("sheet"),
                     JsonSchema::typed("string", "Листът на копията (Д…); без него — същият")},
                    {QStringLiteral("level"),
                     JsonSchema::typed("string", "Нивото на копията (без него — същото)")},
                    {QStringLiteral("element"),
                     JsonSchema::typed("string", "Елементът на копията („скат 2“)")},
                    {QStringLiteral("dx"), JsonSchema::typed("number")},
                    {QStringLiteral("dy"), JsonSchema::typed("number")}},
        {QStringLiteral("nos")});
}

QString CopyWoodItemsTool::writesDocument(const QJsonObject &input,
                                          const ToolContext &context) const
{
    Q_UNUSED(input);
    return kol::woodDocumentKey(context);
}

QString CopyWoodItemsTool::icon() const
{
    return kol::familyIcon(name());
}

QString CopyWoodItemsTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Копира %1 дървени елемента").arg(nosCount(input));
}

ToolResult CopyWoodItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    int version = 0;
    kol::WoodBook book = kol::loadWood(context.store, context.orderId, &version);
    // Whether the key is present is kept apart from its value: an absent level leaves the copy's
    // own, while one given as an empty string clears it. The same goes for the element.
    const bool toLevel = input.contains(QStringLiteral("level"));
    const bool toElement = input.contains(QStringLiteral("element"));
    const QString level = input.value(QStringLiteral("level")).toString().trimmed();
    const QString element = input.value(QStringLiteral("element")).toString().trimmed();
    const bool toSheet = input.contains(QStringLiteral("sheet"));
    QString sheetId;
    if (toSheet) {
        const QString asked = input.value(QStringLiteral("sheet")).toString();
        // The pointer leads into the book's sheet list, so the id is copied out before the book is
        // changed.
        const kol::Sheet *sheet = book.sheet(asked);
        if (!sheet)
            return ToolResult::error(
                QStringLiteral("Няма лист „%1“ на дървените конструкции.").arg(asked));
        sheetId = sheet->id;
    }
    const QPointF by = readShift(input);
    QList<int> made;
    const QStringList missing =
        appendCopies(book, readNos(input), &made, [&](kol::WoodItem &copy) {
            if (toLevel)
                copy.level = level;
            if (toElement)
                copy.element = element;
            if (toSheet)
                copy.sheet = sheetId;
            shift(copy.points, by);
            // Openings move by the same offset as the outline, which keeps them in place relative
            // to the copy.
            for (QPolygonF &opening : copy.openings)
                shift(opening, by);
        });
    // Checked here before the write, unlike in the delete tool, so that missing numbers and errors
    // of the book are reported together.
    const kol::Issues issues = kol::check(book);
    if (!missing.isEmpty() || !issues.errors.isEmpty())
        return kol::woodFailResult(missing, issues);
    ToolResult saved = saveWoodBook(context, book, version,
                                    QStringLiteral("копия: %1").arg(made.size()));
    if (saved.isError)
        return saved;
    QStringList lines;
    // Lines are made only after a successful save, and describe the copies with their new numbers.
    for (int no : made)
        lines << kol::woodItemLine(book.items.at(book.indexOf(no)), book);
    return copiedResult(lines, QStringLiteral("+%1").arg(made.size()));
}
