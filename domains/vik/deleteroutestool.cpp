// delete_vik_routes: removes whole routes by name, for a route written under
// a wrong name or written twice.
#include "agent/tools/jsonschema.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/toolhelpers.h"
#include "domains/vik/tools.h"

#include <QJsonArray>

namespace {

// The routes are removed from a copy of the book in memory, and the document is written once, by
// saveVikBook at the end. An early return therefore leaves the stored book as it was, even when
// names earlier in the list had already matched.
class DeleteVikRoutesTool final : public VikTool
{
public:
    QString name() const override { return QStringLiteral("delete_vik_routes"); }
    QString icon() const override { return QStringLiteral("delete"); }

    QString title(const QJsonObject &input) const override
    {
        QStringList names;
        for (const QJsonValue &v : input.value(QStringLiteral("names")).toArray())
            names << v.toString();
        return QStringLiteral("Маха трасе: %1").arg(names.join(QStringLiteral(", ")));
    }

    QString description() const override
    {
        return QStringLiteral("Маха трасета по име (сгрешено име, записано два пъти).");
    }

    QJsonObject schema() const override
    {
        return QJsonObject {
            {QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject {{QStringLiteral("names"), vik::textsField("Имената на трасетата")}}},
            {QStringLiteral("required"), QJsonArray {QStringLiteral("names")}},
            {QStringLiteral("additionalProperties"), false},
        };
    }

    // Names are handled in the order given, and the first one without a route ends the run with an
    // error, so the removal is all or nothing.
    ToolResult run(const QJsonObject &input, const ToolContext &context) override
    {
        vik::Book book;
        int version = 0;
        ToolResult refusal;
        if (!vik::openForWriting(context, false, &book, &version, &refusal))
            return refusal;

        QStringList removed;
        for (const QJsonValue &v : input.value(QStringLiteral("names")).toArray()) {
            const QString name = v.toString();
            // removeIf takes out every route the name matches, so a route written twice loses both
            // copies and the one to keep has to be written again.
            const qsizetype gone = book.routes.removeIf(
                [&](const vik::Route &route) { return vik::sameName(route.name, name); });
            if (gone == 0)
                return ToolResult::error(QStringLiteral("Няма трасе „%1“.").arg(name));
            removed << name.simplified();
        }
        // Reached with an empty list only when "names" is absent, empty or not an array; a name
        // that matches nothing has already returned above.
        if (removed.isEmpty())
            return ToolResult::error(QStringLiteral("names — имената на трасетата."));

        const QString list = removed.join(QStringLiteral(", "));
        ToolResult saved =
            saveVikBook(context, book, version, QStringLiteral("махнати трасета: %1").arg(list));
        if (saved.isError)
            return saved;
        ToolResult r;
        // The two-argument arg() fills both places in one pass, so a route name that itself
        // contains "%2" is not taken for a placeholder.
        r.text = QStringLiteral("Махнати: %1. Остават %2 трасета.")
                     .arg(list, QString::number(book.routes.size()));
        r.detail = QStringLiteral("%1 махнати").arg(removed.size());
        return r;
    }
};

} // namespace

namespace vik {

Tool *newDeleteVikRoutesTool()
{
    return new DeleteVikRoutesTool;
}

} // namespace vik
