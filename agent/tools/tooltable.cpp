/*
 * Keeps tool factories by place number and builds them only when registerAll() fills a registry.
 * The rows sit in a map keyed by place, so registration runs in ascending place order whatever
 * order add() was called in.
 */
#include "agent/tools/tooltable.h"

#include "agent/skills/useskilltool.h"
#include "agent/tools/calculatetool.h"
#include "agent/tools/plantools.h"
#include "agent/tools/toolregistry.h"

namespace {
// use_skill offers the skills whose tools the registry it sits in holds, so
// it is built for that registry.
constexpr int kUseSkillPlace = 162;
} // namespace

ToolTable::ToolTable()
{
    add({
        {1, [] { return new UpdatePlanTool; }},
        {2, [] { return new AskUserTool; }},
        {3, [] { return new CalculateTool; }},
    });
}

void ToolTable::add(const QList<ToolRow> &rows)
{
    for (const ToolRow &row : rows)
        m_rows.insert(row.place, row);
}

void ToolTable::registerAll(ToolRegistry &registry) const
{
    // A copy, because the use_skill row captures this registry and must not stay in m_rows for the
    // next one.
    QMap<int, ToolRow> table = m_rows;
    if (!table.contains(kUseSkillPlace)) {
        table.insert(kUseSkillPlace, {kUseSkillPlace, [&registry] {
            return new UseSkillTool([&registry] {
                return skills::available(
                    [&registry](const QString &tool) { return registry.find(tool) != nullptr; });
            });
        }});
    }
    // A row without a factory still occupies its place, so such a row at kUseSkillPlace also keeps
    // the built-in use_skill out.
    for (const ToolRow &row : std::as_const(table))
        if (row.make)
            registry.add(row.make(), row.thread);
}
