#pragma once
#include <QList>

#include <functional>

class Tool;
class ToolRegistry;

// The program's tools, each at a fixed place in the order in which tools are
// offered to the model (the order is part of the behaviour). The agent's own
// tools are listed in tooltable.cpp; a library above the agent adds the rows
// of its tools with addToolRows before the registry is filled, so the order
// does not depend on who adds first.
struct ToolRow
{
    int place = 0;                 // position in the tool order, from 1
    std::function<Tool *()> make;  // builds the tool; the registry owns it
};

// Adds rows to the program's table; a row for a place already taken
// replaces it, and a row without a factory leaves the place empty.
void addToolRows(const QList<ToolRow> &rows);

// Builds every tool of the table and registers it, in place order. The chat
// engine and the developer command both fill their registry with it.
void registerAllTools(ToolRegistry &registry);
