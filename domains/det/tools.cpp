#include "domains/det/tools.h"

#include "agent/tools/tooltable.h"
#include "domains/det/materialstool.h"

namespace det {

void addToolRows(ToolTable &table)
{
    table.add({
        {121, [] { return new DetailMaterialsTool; }},
    });
}

} // namespace det
