#pragma once
#include <QList>
#include <QMap>

#include <functional>

class Tool;
class ToolRegistry;

// One row of the tool table: a tool at its fixed place in the order in which
// tools are offered to the model (the order is part of the behaviour).
struct ToolRow
{
    int place = 0;                 // position in the tool order, from 1
    std::function<Tool *()> make;  // builds the tool; the registry owns it
};

// The program's tools by place. It starts with the agent's own tools; each
// library above the agent adds the rows of its tools (the composition root
// calls them), so the order does not depend on who adds first.
class ToolTable
{
public:
    ToolTable();

    // A row for a place already taken replaces it; a row without a factory
    // leaves the place empty.
    void add(const QList<ToolRow> &rows);

    // Builds every tool of the table and registers it, in place order.
    void registerAll(ToolRegistry &registry) const;

private:
    QMap<int, std::function<Tool *()>> m_rows;
};
