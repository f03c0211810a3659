#pragma once
// The water and sewer tools: one factory per tool (each defined beside its
// tool) and their rows in the program's tool table.
class Tool;
class ToolTable;

namespace vik {

Tool *newSetVikPagesTool();
Tool *newSetVikScopeTool();
Tool *newSetVikSheetTool();
Tool *newSetVikTrenchesTool();
Tool *newPlaceVikRouteTool();
Tool *newViewVikPlanTool();
Tool *newWriteVikRouteTool();
Tool *newDeleteVikRoutesTool();
Tool *newWriteVikSectionsTool();
Tool *newWriteVikItemsTool();
Tool *newMarkVikItemsTool();
Tool *newSetVikReferenceTool();
Tool *newCheckVikTool();
Tool *newMeasureRouteTool();

// Adds the water and sewer tools that exist to the table at their places.
void addToolRows(ToolTable &table);

} // namespace vik
