#pragma once

class ToolTable;

namespace akt {

// Adds the ordinance, act and rule-book tools to the program's tool table at
// their places (regulation 112, search_regulation 113, act_forms 114,
// set_site_data 115, write_act 116, delete_act 117, check_acts 118, pipsmr
// 119, search_pipsmr 120).
void addToolRows(ToolTable &table);

} // namespace akt
