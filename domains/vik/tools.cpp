#include "domains/vik/tools.h"

#include "agent/tools/tooltable.h"

namespace vik {

void addToolRows(ToolTable &table)
{
    // Every tool runs off the GUI thread: they reach the store, the drawing
    // files, the PDF engine and the locked page-count cache. A row without
    // a factory keeps its place empty; one tool a row, each under its name.
    table.add({
        // set_vik_pages
        {143, &newSetVikPagesTool, ToolThread::Worker},
        // set_vik_scope
        {144, &newSetVikScopeTool, ToolThread::Worker},
        // set_vik_sheet
        {145, &newSetVikSheetTool, ToolThread::Worker},
        // set_vik_trenches
        {146, &newSetVikTrenchesTool, ToolThread::Worker},
        // place_vik_route
        {147, &newPlaceVikRouteTool, ToolThread::Worker},
        // view_vik_plan
        {148, &newViewVikPlanTool, ToolThread::Worker},
        // write_vik_route
        {149, &newWriteVikRouteTool, ToolThread::Worker},
        // delete_vik_routes
        {150, &newDeleteVikRoutesTool, ToolThread::Worker},
        // write_vik_sections
        {151, &newWriteVikSectionsTool, ToolThread::Worker},
        // write_vik_items
        {152, &newWriteVikItemsTool, ToolThread::Worker},
        // mark_vik_items
        {153, &newMarkVikItemsTool, ToolThread::Worker},
        // set_vik_reference
        {154, &newSetVikReferenceTool, ToolThread::Worker},
        // check_vik
        {155, &newCheckVikTool, ToolThread::Worker},
        // measure_route
        {156, &newMeasureRouteTool, ToolThread::Worker},
    });
}

} // namespace vik
