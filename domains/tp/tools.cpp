#include "domains/tp/tools.h"

#include "agent/tools/tooltable.h"
#include "domains/tp/varianttool.h"

namespace tp {

void addToolRows(ToolTable &table)
{
    table.add({
        {38, [] { return new ChooseTpVariantTool; }},
    });
}

} // namespace tp
