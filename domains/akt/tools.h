#pragma once

class ToolTable;

namespace akt {

// Adds the ordinance and rule-book tools to the program's tool table at
// their places (regulation 112, search_regulation 113, pipsmr 119,
// search_pipsmr 120).
void addToolRows(ToolTable &table);

} // namespace akt
