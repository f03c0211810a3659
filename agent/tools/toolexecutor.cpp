#include "agent/tools/toolexecutor.h"

#include "agent/tools/documentlocks.h"
#include "agent/tools/jsonschema.h"
#include "agent/tools/toolregistry.h"
#include "domains/base/scope.h"

ToolExecutor::ToolExecutor(const ToolRegistry *registry, DocumentLocks *locks)
    : m_registry(registry), m_locks(locks)
{
}

ToolResult ToolExecutor::run(const llm::ContentBlock &call, const ToolContext &context) const
{
    Tool *tool = m_registry ? m_registry->find(call.toolName) : nullptr;
    if (!tool)
        return ToolResult::error(QStringLiteral("Няма инструмент „%1“.").arg(call.toolName));

    if (!call.inputValid)
        return ToolResult::error(QStringLiteral(
            "Входът на инструмента не е валиден JSON (вероятно е прекъснат, защото е твърде "
            "дълъг за един отговор). Изпратете го отново — голям вход на по-малки части (по един "
            "раздел или по една-две части на карта в извикване)."));

    QString violation;
    if (!JsonSchema::validate(tool->schema(), call.input, &violation))
        return ToolResult::error(
            QStringLiteral("Невалиден вход за „%1“ — %2.").arg(call.toolName, violation));

    const QString key = tool->writesDocument(call.input, context);
    if (!key.isEmpty() && m_locks && !m_locks->acquire(key, context.chatId)) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        const QString docId = slash >= 0 ? key.mid(slash + 1) : key;
        return ToolResult::error(
            QStringLiteral("Документът „%1“ се редактира в друг чат. Само един чат може да пише "
                           "в него — опитайте, когато другият приключи.")
                .arg(docId));
    }

    const base::Scope orderScope = base::scopeFor(context.orderId);
    const base::Scope kept = base::threadScope();
    base::setThreadScope(orderScope);
    ToolResult result = tool->run(call.input, context);
    base::setThreadScope(kept);
    return result;
}
