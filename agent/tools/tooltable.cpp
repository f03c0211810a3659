#include "agent/tools/tooltable.h"

#include "agent/skills/useskilltool.h"
#include "agent/tools/calculatetool.h"
#include "agent/tools/plantools.h"
#include "agent/tools/toolregistry.h"

#include <QMap>

namespace {

// The agent's own tools.
QList<ToolRow> agentToolRows()
{
    return {
        {1, [] { return new UpdatePlanTool; }},
        {2, [] { return new AskUserTool; }},
        {3, [] { return new CalculateTool; }},
    };
}

QMap<int, std::function<Tool *()>> &addedToolRows()
{
    static QMap<int, std::function<Tool *()>> rows;
    return rows;
}

} // namespace

void addToolRows(const QList<ToolRow> &rows)
{
    for (const ToolRow &row : rows)
        addedToolRows().insert(row.place, row.make);
}

void registerAllTools(ToolRegistry &registry)
{
    QMap<int, std::function<Tool *()>> table;
    for (const ToolRow &row : agentToolRows())
        table.insert(row.place, row.make);
    // use_skill offers the skills whose tools this registry holds.
    table.insert(162, [&registry] {
        return new UseSkillTool([&registry] {
            return skills::available([&registry](const QString &tool) { return registry.find(tool) != nullptr; });
        });
    });
    for (auto it = addedToolRows().cbegin(); it != addedToolRows().cend(); ++it)
        table.insert(it.key(), it.value());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (it.value())
            registry.add(it.value()());
}
