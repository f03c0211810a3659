/*
 * Adds the proposal's agent tools to the shared table, each as a place number with a factory that
 * builds the tool. No tool is created and no hook is called while the rows are added. The
 * factories hold their own copies of the index source and the hooks, so they do not depend on the
 * arguments of addToolRows staying alive. Some rows also ask for the worker thread; the others
 * leave the thread to the row's default.
 */
#include "domains/tp/tools.h"

#include "agent/tools/tooltable.h"
#include "domains/tp/assembly/bidanalysistools.h"
#include "domains/base/baseindex.h"
#include "domains/tp/writing/chaptertools.h"
#include "domains/tp/checks/checktools.h"
#include "domains/tp/knowledge/decomposetool.h"
#include "domains/tp/writing/delegatetools.h"
#include "domains/tp/assembly/covertool.h"
#include "domains/tp/assembly/previewtool.h"
#include "domains/tp/importtptool.h"
#include "domains/tp/knowledge/corpustools.h"
#include "domains/tp/documents/reqtools.h"
#include "domains/tp/writing/rewritesectiontool.h"
#include "domains/tp/regimebtool.h"
#include "domains/tp/schedule/scheduletools.h"
#include "domains/tp/writing/styletool.h"
#include "domains/tp/knowledge/tplibrarytool.h"
#include "domains/tp/knowledge/varianttool.h"

namespace tp {

namespace tools_detail {

// Turns the index source into a yes-or-no question about a variant's id. Without a source the
// returned function is itself empty, which is how write_map knows to skip the check.
WriteMapTool::VariantExists variantExists(const std::function<base::BaseIndex *()> &index)
{
    if (!index)
        return {};
    // The source is copied into the lambda and asked again on each call, so an index bound or
    // replaced later is the one searched.
    return [index](qint64 id) {
        const base::BaseIndex *bound = index();
        // A source that currently gives no index answers false, unlike a missing source, which
        // gives no function to ask.
        return bound && bound->record(id).has_value();
    };
}

} // namespace tools_detail

void addToolRows(ToolTable &table, std::function<base::BaseIndex *()> index, ToolHooks hooks)
{
    // Copied out so that the three factories that need just this folder do not capture all the
    // hooks. It is still a function here; the folder is not read yet.
    const std::function<QString()> techRoot = hooks.libraryRoot;
    // The first number of a row is its place in the tool order, so a new row needs a place of its
    // own. The factories test `index` before calling it, because calling an empty std::function
    // throws.
    table.add({
        {17, [techRoot] { return new DecomposeBaseTool(techRoot); }},
        {18, [index, techRoot] { return new SelectVariantsTool(index ? index() : nullptr, techRoot); }},
        {19, [index, techRoot] { return new OwnDevelopmentTool(index ? index() : nullptr, techRoot); }},
        {20, [index] {
             // The index is fetched once, when the tool is built, and the null test guards the
             // read of its library. This tool receives the library, while rows 18 and 19 receive
             // the index itself.
             base::BaseIndex *own = index ? index() : nullptr;
             return new TpLibraryTool(folders::Registry::instance(), own ? own->library : nullptr);
         }},
        {21, [] { return new ReadOrderFileTool; }},
        {22, [] { return new WriteRequirementsTool; }},
        {23, [index] { return new WriteMapTool(tools_detail::variantExists(index)); }},
        {24, [roots = hooks.imageRoots] { return new ReadMethodTool(roots); }},
        {25, [] { return new FillPositionTool; }, ToolThread::Worker},
        {26, [] { return new RequestApprovalTool; }},
        {27, [linear = hooks.linearSchedule] { return new ImportScheduleTool(linear); }, ToolThread::Worker},
        {28, [] { return new ReadScheduleTool; }},
        {29, [] { return new ScheduleTableTool; }},
        {30, [] { return new CreateChapterTool; }, ToolThread::Worker},
        {31, [] { return new EditChapterTool; }, ToolThread::Worker},
        {32, [analyses = hooks.cardAnalyses] { return new InsertBlockTool(analyses); }, ToolThread::Worker},
        {33, [] { return new MoveSectionTool; }, ToolThread::Worker},
        {34, [] { return new OrgSchemeTool; }, ToolThread::Worker},
        {35, [roots = hooks.imageRoots] { return new RezhimBTool(roots); }, ToolThread::Worker},
        {36, [] { return new CheckChapterTool; }, ToolThread::Worker},
        {37, [] { return new DelegateTpTool; }},
        {38, [] { return new ChooseTpVariantTool; }},
        {39, [] { return new ClassifyTpFilesTool; }},
        {40, [] { return new WriteTpAnalysisTool; }},
        {41, [] { return new WriteStyleTool; }},
        {42, [] { return new RewriteSectionTool; }, ToolThread::Worker},
        {43, [hooks] { return new RunCheckTool(hooks.imageRoots, hooks.wordTemplate); }, ToolThread::Worker},
        {44, [] { return new SetCoverTool; }},
        {45, [hooks] { return new AssemblePreviewTool(hooks.wordTemplate, hooks.imageRoots); }, ToolThread::Worker},
        {68, [] { return new ImportTpTool; }, ToolThread::Worker},
    });
}

} // namespace tp
