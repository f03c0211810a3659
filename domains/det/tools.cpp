#include "domains/det/tools.h"

#include "agent/tools/tooltable.h"
#include "domains/det/drawingtools.h"
#include "domains/det/materialstool.h"

namespace det {

void addToolRows(ToolTable &table)
{
    table.add({
        {121, [] { return new DetailMaterialsTool; }},
        // Parsing, checking and painting a sheet can take longer than a
        // frame; putting an input among the order's inputs must stay on the
        // GUI thread.
        {122, [] { return new WriteDrawingTool; }, ToolThread::Worker},
        {123, [] { return new ViewOwnDrawingTool; }, ToolThread::Worker},
        {124, [] { return new CheckDrawingsTool; }, ToolThread::Worker},
        {125, [] { return new DeleteDrawingTool; }},
        {126, [] { return new ViewSketchPhotoTool; }, ToolThread::Worker},
        {127, [] { return new MakeExecutiveTool; }},
    });
}

} // namespace det
