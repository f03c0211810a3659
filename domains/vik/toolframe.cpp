/*
 * Gives the water and sewer tools their shared defaults and the two ends of a write. A writing
 * tool calls openForWriting, changes the Book it gets and hands it to saveVikBook together with
 * the version from the opening, so that a document changed in between is refused rather than
 * overwritten. Refusals travel as ToolResult errors or as a sentence in *error, ready to be shown.
 * The schema helpers wrap JsonSchema, and readSource turns a given file name into the name the
 * store knows. Nothing here keeps state between calls.
 */
#include "domains/vik/toolframe.h"

#include "agent/tools/jsonschema.h"
#include "domains/vik/document.h"
#include "domains/vik/text.h"
#include "orders/orderstore.h"

#include <QJsonArray>

// The part after the slash is the key saveVikBook writes under, so the two must change together.
QString VikTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return context.orderId + QStringLiteral("/vik");
}

QString VikTool::icon() const
{
    return QStringLiteral("bolt");
}

QString VikTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return name();
}

namespace vik {

QString noOrderMessage()
{
    return QStringLiteral("Чатът не е към поръчка.");
}

// A context without a store counts as having no order, so callers need no null check of their own
// first.
bool hasOrder(const ToolContext &context)
{
    return context.store && context.store->hasOrder(context.orderId);
}

bool openForWriting(const ToolContext &context, bool force, Book *book, int *version,
                    ToolResult *refusal)
{
    if (!hasOrder(context)) {
        *refusal = ToolResult::error(noOrderMessage());
        return false;
    }
    QStringList messages;
    *book = open(context.store, context.orderId, version, force, &messages);
    // *book and *version are already filled at this point, even when the messages lead to a
    // refusal; a caller must not use them after false.
    if (messages.isEmpty())
        return true;
    *refusal = ToolResult::error(
        QStringLiteral("Нищо не е записано: текстът на количествата за външните ВиК мрежи има "
                       "редове, които програмата не разбира, и записът би ги изтрил:\n- ")
        + messages.join(QStringLiteral("\n- ")));
    return false;
}

bool readSource(const QJsonObject &input, const ToolContext &context, QString *file, int *page,
                QString *error)
{
    // The page is set before any check, so it is written on failure too. 0 and -3 become 1, and so
    // does a value that is no whole number, such as 2.5 or the text "3".
    const QString given = input.value(QStringLiteral("file")).toString().trimmed();
    *page = qMax(1, input.value(QStringLiteral("page")).toInt(1));
    if (given.isEmpty()) {
        *error = QStringLiteral("file — името на листа (прикачения PDF), от който е преписано.");
        file->clear();
        return false;
    }
    // Without a store the object stays empty and the call ends in the same refusal as an unknown
    // name.
    const QJsonObject found =
        context.store ? context.store->findInput(context.orderId, given) : QJsonObject();
    if (found.isEmpty()) {
        *error = QStringLiteral("Няма прикачен файл „%1“ (list_drawings показва чертежите; от "
                                "закачена папка — attach_from_folder).")
                     .arg(given);
        return false;
    }
    *file = found.value(QStringLiteral("name")).toString();
    return true;
}

QJsonObject textField(const char *description)
{
    return JsonSchema::typed("string", description);
}

QJsonObject integerField(int minimum, const char *description)
{
    QJsonObject o = JsonSchema::typed("integer", description);
    o.insert(QStringLiteral("minimum"), minimum);
    return o;
}

QJsonObject numberField(const char *description)
{
    return JsonSchema::typed("number", description);
}

QJsonObject booleanField(const char *description)
{
    return JsonSchema::typed("boolean", description);
}

QJsonObject textsField(const char *description)
{
    // Without a description the key is left out altogether, not inserted empty.
    QJsonObject o = JsonSchema::arrayOf(JsonSchema::typed("string"));
    if (description)
        o.insert(QStringLiteral("description"), QString::fromUtf8(description));
    return o;
}

int arraySize(const QJsonObject &input, const char *key)
{
    return int(input.value(QLatin1String(key)).toArray().size());
}

} // namespace vik

// Checks only for the store, not for the order; openForWriting has done that for a tool that
// starts with it.
ToolResult saveVikBook(const ToolContext &context, const vik::Book &book, int expectedVersion,
                       const QString &summary)
{
    if (!context.store)
        return ToolResult::error(vik::noOrderMessage());
    QString error;
    if (!context.store->write(context.orderId, QStringLiteral("vik"), vik::render(book),
                              context.by, summary, expectedVersion, &error))
        return ToolResult::error(error);
    return ToolResult();
}
