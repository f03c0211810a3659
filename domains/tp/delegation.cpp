/*
 * Prepares the handing of chapter tasks to subagents: which tools they may use, the JSON job that
 * carries the tasks, and the card that shows them as waiting. The functions share no state; the
 * job and the card are each built from a task list and keep its order, so the same list should go
 * to both.
 */
#include "domains/tp/delegation.h"

#include <QJsonArray>

namespace tp {

QStringList subagentTools(bool variantB, bool unifiedStyle)
{
    QStringList tools{
        QStringLiteral("read_document"),  QStringLiteral("read_order_file"), QStringLiteral("read_input"),
        QStringLiteral("get_order"),      QStringLiteral("read_method"),     QStringLiteral("read_schedule"),
        QStringLiteral("read_analyses"),  QStringLiteral("search_base"),     QStringLiteral("list_variants"),
        QStringLiteral("get_variant"),    QStringLiteral("calculate"),       QStringLiteral("create_chapter"),
        QStringLiteral("edit_chapter"),   QStringLiteral("insert_block"),    QStringLiteral("fill_position"),
        QStringLiteral("move_section"),   QStringLiteral("org_scheme"),      QStringLiteral("schedule_table"),
        QStringLiteral("check_chapter"),
    };
    // Either flag alone is enough to add rewrite_section; with neither, the list has no such tool.
    if (variantB || unifiedStyle)
        tools << QStringLiteral("rewrite_section");
    return tools;
}

QJsonObject delegationJob(const QList<DelegatedTask> &tasks, const QStringList &tools, const QString &system,
                          const QString &next)
{
    // An empty task list still gives a complete job, with "tasks" as an empty array.
    QJsonArray list;
    for (const DelegatedTask &t : tasks) {
        list.append(QJsonObject{{QStringLiteral("id"), t.id},
                                {QStringLiteral("label"), t.label},
                                {QStringLiteral("brief"), t.brief},
                                {QStringLiteral("scope"), t.scope}});
    }
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("tp")},
                       {QStringLiteral("tools"), QJsonArray::fromStringList(tools)},
                       {QStringLiteral("system"), system},
                       {QStringLiteral("next"), next},
                       {QStringLiteral("tasks"), list}};
}

QVariantMap waitingCard(const QList<DelegatedTask> &tasks)
{
    QVariantList rows;
    for (const DelegatedTask &t : tasks) {
        // The label is escaped so that characters such as "<" in it show as text and are not read
        // as HTML. Each row starts with the same waiting note and an empty value.
        rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("wait")},
                                {QStringLiteral("text"), QStringLiteral("%1 · %2").arg(t.id, t.label.toHtmlEscaped())},
                                {QStringLiteral("note"), QStringLiteral("чака ред")},
                                {QStringLiteral("value"), QString()}});
    }
    return QVariantMap{{QStringLiteral("rows"), rows}};
}

} // namespace tp
