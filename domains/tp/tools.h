#pragma once

class ToolTable;

namespace tp {

// The proposal's own agent tools at their places in the tool order.
void addToolRows(ToolTable &table);

} // namespace tp
