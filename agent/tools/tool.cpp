/*
 * Supplies the failed-result helper and the defaults a tool inherits when it overrides only the
 * required operations: it writes no document, leaves background jobs to the chat engine and adds
 * nothing after an answer.
 */
#include "agent/tools/tool.h"

#include "agent/tools/toolsections.h"

ToolResult ToolResult::error(const QString &message)
{
    ToolResult r;
    r.text = message;
    r.detail = message;
    r.isError = true;
    return r;
}

Tool::~Tool() = default;

// A tool without a row in the table gets an empty string and so counts as general.
QString Tool::sections() const
{
    return toolsections::of(name()).value_or(QString());
}

QString Tool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    Q_UNUSED(context);
    return QString();
}

bool Tool::runJob(AgentLoop *loop, const QString &toolId, const QJsonObject &input,
                  const ToolContext &context)
{
    Q_UNUSED(loop);
    Q_UNUSED(toolId);
    Q_UNUSED(input);
    Q_UNUSED(context);
    return false;
}

QString Tool::onAnswer(const QJsonObject &input, const QString &answer,
                       const ToolContext &context)
{
    Q_UNUSED(input);
    Q_UNUSED(answer);
    Q_UNUSED(context);
    return QString();
}
