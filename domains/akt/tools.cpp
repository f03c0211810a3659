/*
 * Registers nine tools as pairs of a number and a captureless lambda, so that adding the rows
 * creates no tool: each call of a lambda makes a new one on the heap.
 */
#include "domains/akt/tools.h"

#include "agent/tools/tooltable.h"
#include "domains/akt/acttools.h"
#include "domains/akt/regulationtools.h"
#include "domains/akt/rulebooktools.h"

namespace akt {

void addToolRows(ToolTable &table)
{
    table.add({
        {112, [] { return new RegulationTool; }},
        {113, [] { return new SearchRegulationTool; }},
        {114, [] { return new ActFormsTool; }},
        {115, [] { return new SetSiteDataTool; }},
        {116, [] { return new WriteActTool; }},
        {117, [] { return new DeleteActTool; }},
        {118, [] { return new CheckActsTool; }},
        {119, [] { return new PipsmrTool; }},
        {120, [] { return new SearchPipsmrTool; }},
    });
}

} // namespace akt
