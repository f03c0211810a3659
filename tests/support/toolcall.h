#pragma once
#include "agent/tools/tool.h"
#include "agent/tools/toolexecutor.h"
#include "llm/records.h"

#include <QJsonObject>
#include <QString>

class OrderStore;

// One tool call as the model would send it, run through the executor in the
// chat "c1" of `orderId` by the agent; `scope` runs it as a sub-agent.
inline ToolResult runToolCall(const ToolExecutor &executor, OrderStore *store,
                              const QString &orderId, const QString &tool,
                              const QJsonObject &input, const QJsonObject &scope = {})
{
    llm::ContentBlock call;
    call.kind = llm::ContentBlock::ToolUse;
    call.toolId = QStringLiteral("t1");
    call.toolName = tool;
    call.input = input;
    ToolContext context;
    context.chatId = QStringLiteral("c1");
    context.orderId = orderId;
    context.store = store;
    context.by = QStringLiteral("агент");
    context.scope = scope;
    return executor.run(call, context);
}
