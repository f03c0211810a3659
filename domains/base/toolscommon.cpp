// What the three library tools share, and their places in the tool table.
#include "domains/base/tools.h"

#include "agent/tools/tooltable.h"
#include "domains/base/baseindex.h"
#include "domains/base/scope.h"
#include "domains/base/terms.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

namespace base {

// Holds what the three library tools share: the refusal when the index cannot be read, the object
// kinds of the order, text cutting and the table entries that build the tools. A tool's run calls
// the refusal first, for a null index as well as one that is not ready. A running build is
// reported before the scope is looked at.
ToolResult baseNotReady(const BaseIndex *index)
{
    if (index && index->isBuilding())
        return ToolResult::error(
            QStringLiteral("Базата с технически се индексира в момента — опитайте след малко."));
    const Scope scope = threadScope();
    if (scope.library && !scope.own)
        return ToolResult::error(QStringLiteral(
            "Източникът на ТП за тази поръчка е „папката“, а библиотеката от закачените папки е "
            "празна — пусни tp_library (обхожда папките и разлага разработките в тях)."));
    return ToolResult::error(
        QStringLiteral("Базата с технически не е индексирана. Потребителят избира папката ѝ в "
                       "Настройки → „База данни с технически“."));
}

// An empty list means the order's kinds are unknown; the callers then filter nothing out by kind
// and fetch no extra hits.
QStringList orderObjectKinds(const ToolContext &context)
{
    const OrderStore *store = context.store;
    if (!store || context.orderId.isEmpty() || !store->hasOrder(context.orderId))
        return {};
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(context.orderId, QStringLiteral("params")));
    const QString text = QStringList{params.value(QStringLiteral("Наименование")),
                                     params.value(QStringLiteral("Обект")),
                                     store->orderName(context.orderId)}
                             .join(QLatin1Char('\n'));
    return objectKinds(text);
}

QString cutText(const QString &text, int n)
{
    if (text.size() <= n)
        return text;
    // The ellipsis takes the last place, so n = 5 turns "abcdefg" into "abcd…". n must be at least
    // 1.
    return text.left(n - 1) + QChar(0x2026);
}

// Each factory keeps its own copy of index and calls it only when a tool is built; an empty
// function gives the tool a null index.
void addToolRows(ToolTable &table, const std::function<BaseIndex *()> &index)
{
    table.add({
        {14, [index] { return new SearchBaseTool(index ? index() : nullptr); }},
        {15, [index] { return new ListVariantsTool(index ? index() : nullptr); }},
        {16, [index] { return new GetVariantTool(index ? index() : nullptr); }},
    });
}

} // namespace base
