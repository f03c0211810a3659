#include "agent/tools/tooltable.h"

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
    for (auto it = addedToolRows().cbegin(); it != addedToolRows().cend(); ++it)
        table.insert(it.key(), it.value());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (it.value())
            registry.add(it.value()());
}
