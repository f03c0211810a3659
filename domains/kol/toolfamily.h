#pragma once
// The family of drawing and quantity tools: its four grouping bases and the
// one table of every family tool's wire name, icon and constant title.
#include "agent/tools/tool.h"

#include <QList>
#include <QString>

class ToolTable;

namespace kol {

struct ToolIdentity
{
    const char *name;
    const char *icon;
    const char *title;   // empty: the tool builds its title from the input
};

// The 41 family tools in the table's order.
const QList<ToolIdentity> &toolFamily();
// The row of a wire name; a missing name is a programming fault.
const ToolIdentity &toolIdentity(const QString &name);
QString familyIcon(const QString &name);
QString familyTitle(const QString &name);

// The name of Zamrik's quantities module, as the report tools' hints name it.
QString quantitiesModuleName();

// Adds the drawing and quantity tools that exist to the program's tool table
// at their places.
void addToolRows(ToolTable &table);

} // namespace kol

// Structural and architecture quantity tools, and the bases below.
class KolTool : public Tool
{
};

// Tools that only read drawings.
class DrawingReadTool : public KolTool
{
};

// Tools shared by all quantity parts.
class KolSharedTool : public KolTool
{
};

// Timber and steel quantity tools.
class WoodTool : public Tool
{
};
