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
        m_rows.insert(row.place, row.make);
}

void ToolTable::registerAll(ToolRegistry &registry) const
{
    QMap<int, std::function<Tool *()>> table = m_rows;
    if (!table.contains(kUseSkillPlace)) {
        table.insert(kUseSkillPlace, [&registry] {
            return new UseSkillTool([&registry] {
                return skills::available(
                    [&registry](const QString &tool) { return registry.find(tool) != nullptr; });
            });
        });
    }
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (it.value())
            registry.add(it.value()());
}
