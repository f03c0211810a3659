/*
 * Registers the analyses tools in the program's table and names the save actions offered for a
 * finished book.
 */
#include "domains/an/tools.h"

#include "agent/tools/tooltable.h"
#include "domains/an/readanalyses.h"

namespace an {

QStringList analysesSaveActions()
{
    return {QStringLiteral("open-ksa"), QStringLiteral("save-xlsx"), QStringLiteral("save-zm7")};
}

void addToolRows(ToolTable &table)
{
    // The read tool names no thread, so it gets the row type's default.
    table.add({
        {46, [] { return new KssPositionsTool; }, ToolThread::Worker},
        {47, [] { return new WriteAnalysesTool; }, ToolThread::Worker},
        {48, [] { return new CheckAnalysesTool; }, ToolThread::Worker},
        {49, [] { return new ReadAnalysesTool; }},
    });
}

} // namespace an
