#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The technical proposal's delegation to sub-agents: the background job of
// kind "tp" that lists the tasks, and the tools a proposal sub-agent may use.
namespace tp {

// The tool names a proposal sub-agent may use, in a fixed order;
// "rewrite_section" joins them for variant B or the unified style.
QStringList subagentTools(bool variantB, bool unifiedStyle);

// The rules that close a proposal sub-agent's system prompt: the fixes text
// alone for the fixes of variant B, else the writing rules with the
// additions of variant B and of the unified style.
QString subagentRules(bool variantB, bool unifiedStyle, bool fixes);

// One task handed to a sub-agent.
struct DelegatedTask
{
    QString id;    // the task's number as text
    QString label; // what it covers
    QString brief; // the sub-agent's first message
    QJsonObject scope;
};

// The job {"kind": "tp", "tools", "system", "next", "tasks"} that the chat
// engine runs as sub-agents; "next" is left out when it is empty.
QJsonObject delegationJob(const QList<DelegatedTask> &tasks, const QStringList &tools, const QString &system,
                          const QString &next);

// The card of the delegating step before any sub-agent runs: every task waits.
QVariantMap waitingCard(const QList<DelegatedTask> &tasks);

} // namespace tp
