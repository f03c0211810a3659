/*
 * Registers the order tools and holds the small checks they share. hasOrder comes first in a
 * tool's run, since it also covers a null store; noOrder is the matching refusal.
 */
#include "agent/ordertools/ordertools.h"

#include "agent/ordertools/ksscolumnstool.h"
#include "agent/ordertools/objecttools.h"
#include "agent/ordertools/orderparamstool.h"
#include "agent/ordertools/readtools.h"
#include "agent/tools/tool.h"
#include "agent/tools/tooltable.h"
#include "core/safepath.h"
#include "orders/orderstore.h"

namespace ordertools {

void addRows(ToolTable &table, const ProposalReading &proposal)
{
    Q_ASSERT_X(proposal.chapter && proposal.kind && proposal.style, "ordertools::addRows",
               "every member of the proposal reading is needed");
    // The lambdas copy proposal or nothing, because they may run after addRows has returned and
    // its reference has gone.
    table.add({
        {4, [] { return new GetOrderTool; }},
        {5, [] { return new SetObjectNameTool; }},
        {6, [] { return new ReadInputTool; }},
        {7, [proposal] { return new ReadDocumentTool(proposal.chapter); }},
        {8, [proposal] { return new UpdateOrderParamsTool(proposal.kind, proposal.style); }, ToolThread::Worker},
        {9, [] { return new KssColumnsTool; }, ToolThread::Worker},
    });
}

bool hasOrder(const ToolContext &context)
{
    // The null test has to stay first, as the last test calls the store.
    return context.store && !context.orderId.isEmpty() && context.store->hasOrder(context.orderId);
}

ToolResult noOrder()
{
    return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
}

QString inputPath(const ToolContext &context, const QString &file)
{
    if (!context.store || file.isEmpty())
        return QString();
    // The recorded name is joined through safepath, so the result cannot be built by plain
    // concatenation of whatever the record holds.
    return safepath::join(context.store->orderDir(context.orderId), file);
}

} // namespace ordertools
