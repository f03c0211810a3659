#pragma once

class ToolTable;

namespace det {

// Adds the drawing tools to the program's tool table at their places
// (detail_materials 121, the drawing tools 122–127).
void addToolRows(ToolTable &table);

} // namespace det
