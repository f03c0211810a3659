#pragma once
#include <QString>

#include <functional>

class ToolTable;

namespace base {
class BaseIndex;
}

namespace tp {

// The proposal's own agent tools at their places in the tool order. `index`
// gives the technical-solutions index that write_map asks whether a variant
// exists (without it that check is skipped) and that labels the variants of
// select_variants and own_development; `techRoot` gives the
// technical-solutions folder those two read.
void addToolRows(ToolTable &table, std::function<base::BaseIndex *()> index = {},
                 std::function<QString()> techRoot = {});

} // namespace tp
