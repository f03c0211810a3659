/*
 * Holds two static descriptions of the drawing and quantity tools: one table gives the name, icon
 * and fixed title, the other tells the program's tool table how to create them. A tool's name() is
 * the key that joins it to its identity row, so the name returned by the class and the one in the
 * row must agree. Lookups go from familyIcon() or familyTitle() through toolIdentity() to the
 * table. A new tool therefore needs a row in both tables.
 */
#include "domains/kol/toolfamily.h"

#include "agent/tools/tooltable.h"
#include "domains/kol/arhtools.h"
#include "domains/kol/drawingtools.h"
#include "domains/kol/elementtools.h"
#include "domains/kol/estimatetools.h"
#include "domains/kol/findmembers.h"
#include "domains/kol/markupcopy.h"
#include "domains/kol/quantitytools.h"
#include "domains/kol/rebartools.h"
#include "domains/kol/steelreadtools.h"
#include "domains/kol/steeltools.h"
#include "domains/kol/woodreport.h"
#include "domains/kol/woodtools.h"

namespace kol {

// The list is a function-local static: it is built at the first call, and C++ makes that
// initialisation thread-safe, which matters for tools registered to run on a worker. References to
// its rows stay valid because the list is constant.
const QList<ToolIdentity> &toolFamily()
{
    // Lookup goes by name, so the order here does not have to follow the numbers in addToolRows():
    // the three estimate tools stand after calibrate_sheet here but take the last places there. An
    // empty title means that the tool composes one from its input, as ViewDrawingTool::title()
    // does.
    static const QList<ToolIdentity> table = {
        {"list_drawings", "layers", "Чертежите на поръчката"},
        {"view_drawing", "image", ""},
        {"drawing_text", "text_fields", ""},
        {"drawing_lines", "timeline", "Линиите в участък"},
        {"detect_region", "format_shapes", "Контур около точка"},
        {"measure_drawing", "straighten", "Мерене"},
        {"calibrate_sheet", "square_foot", ""},
        {"draft_estimate", "receipt_long", "Проект на количествена сметка"},
        {"set_estimate", "receipt_long", "Записва количествената сметка"},
        {"check_estimate", "fact_check", "Проверка на количествената сметка"},
        {"find_openings", "window", "Отворите в стените"},
        {"add_elements", "add_box", ""},
        {"edit_elements", "edit", ""},
        {"delete_elements", "delete", ""},
        {"check_quantities", "fact_check", "Проверка на количествата"},
        {"add_rebar", "add_box", "Записва армировката"},
        {"edit_rebar", "edit", "Променя армировката"},
        {"delete_rebar", "delete", "Маха армировка"},
        {"set_rebar_shapes", "gesture", "Формите на прътите"},
        {"check_rebar", "fact_check", "Проверка на армировката"},
        {"add_arch_items", "architecture", ""},
        {"edit_arch_items", "edit", ""},
        {"delete_arch_items", "delete", ""},
        {"copy_arch_items", "content_copy", ""},
        {"check_architecture", "fact_check", "Проверка на количествата (архитектура)"},
        {"add_timber_items", "carpenter", ""},
        {"edit_timber_items", "edit", ""},
        {"delete_timber_items", "delete", ""},
        {"copy_timber_items", "content_copy", ""},
        {"set_timber_scope", "checklist", "Обхватът на сметката"},
        {"find_timber_members", "search", ""},
        {"check_timber", "fact_check", "Проверка на дървените конструкции"},
        {"add_steel_items", "construction", ""},
        {"edit_steel_items", "edit", ""},
        {"delete_steel_items", "delete", ""},
        {"copy_steel_items", "content_copy", ""},
        {"set_steel_scope", "checklist", "Обхватът на сметката"},
        {"set_steel_marks", "label", ""},
        {"steel_profiles", "manage_search", ""},
        {"find_steel_labels", "search", ""},
        {"check_steel", "fact_check", "Проверка на металните конструкции"},
    };
    return table;
}

// Walks the table from the top and compares the whole name, case included. With a few dozen rows a
// plain scan is enough.
const ToolIdentity &toolIdentity(const QString &name)
{
    for (const ToolIdentity &row : toolFamily()) {
        if (name == QLatin1String(row.name))
            return row;
    }
    // Q_ASSERT_X stops a debug build on an unknown name. Where asserts are compiled out, the row
    // of empty strings below is returned, so callers get an empty icon and title and not a
    // dangling reference.
    Q_ASSERT_X(false, "kol::toolIdentity", "tool outside the family table");
    // Static because the function returns a reference, which must outlive the call.
    static const ToolIdentity none{"", "", ""};
    return none;
}

QString familyIcon(const QString &name)
{
    // The table stores plain char pointers in UTF-8; the conversion gives the caller a string of
    // its own.
    return QString::fromUtf8(toolIdentity(name).icon);
}

QString familyTitle(const QString &name)
{
    // An empty result is a valid answer for tools whose title depends on the input, so it does not
    // show that the name is unknown.
    return QString::fromUtf8(toolIdentity(name).title);
}

QString quantitiesModuleName()
{
    return QStringLiteral("Zamrik Количества");
}

// Each row pairs a place with a factory and the thread the tool runs on. The factories are
// lambdas, so this function itself constructs no tool.
void addToolRows(ToolTable &table)
{
    // The places run from 71 to 111 without a gap, 41 in number, as many as the rows of
    // toolFamily(). A tool added to one list has to be added to the other.
    table.add({
        {71, [] { return new ListDrawingsTool; }, ToolThread::Worker},
        {72, [] { return new ViewDrawingTool; }, ToolThread::Worker},
        {73, [] { return new DrawingTextTool; }, ToolThread::Worker},
        {74, [] { return new DrawingLinesTool; }, ToolThread::Worker},
        {75, [] { return new DetectRegionTool; }, ToolThread::Worker},
        {76, [] { return new FindOpeningsTool; }, ToolThread::Worker},
        {77, [] { return new MeasureDrawingTool; }, ToolThread::Worker},
        {78, [] { return new CalibrateSheetTool; }, ToolThread::Worker},
        {79, [] { return new AddElementsTool; }, ToolThread::Worker},
        {80, [] { return new EditElementsTool; }, ToolThread::Worker},
        {81, [] { return new DeleteElementsTool; }, ToolThread::Worker},
        {82, [] { return new CheckQuantitiesTool; }, ToolThread::Worker},
        {83, [] { return new AddRebarTool; }, ToolThread::Worker},
        {84, [] { return new EditRebarTool; }, ToolThread::Worker},
        {85, [] { return new DeleteRebarTool; }, ToolThread::Worker},
        {86, [] { return new SetRebarShapesTool; }, ToolThread::Worker},
        {87, [] { return new CheckRebarTool; }, ToolThread::Worker},
        {88, [] { return new AddArhItemsTool; }, ToolThread::Worker},
        {89, [] { return new EditArhItemsTool; }, ToolThread::Worker},
        {90, [] { return new DeleteArhItemsTool; }, ToolThread::Worker},
        {91, [] { return new CopyArhItemsTool; }, ToolThread::Worker},
        {92, [] { return new CheckArchitectureTool; }, ToolThread::Worker},
        {93, [] { return new AddWoodItemsTool; }, ToolThread::Worker},
        {94, [] { return new EditWoodItemsTool; }, ToolThread::Worker},
        {95, [] { return new DeleteWoodItemsTool; }, ToolThread::Worker},
        {96, [] { return new CopyWoodItemsTool; }, ToolThread::Worker},
        {97, [] { return new SetWoodScopeTool; }, ToolThread::Worker},
        {98, [] { return new FindWoodMembersTool; }, ToolThread::Worker},
        {99, [] { return new CheckWoodTool; }, ToolThread::Worker},
        {100, [] { return new AddSteelItemsTool; }, ToolThread::Worker},
        {101, [] { return new EditSteelItemsTool; }, ToolThread::Worker},
        {102, [] { return new DeleteSteelItemsTool; }, ToolThread::Worker},
        {103, [] { return new CopySteelItemsTool; }, ToolThread::Worker},
        {104, [] { return new SetSteelScopeTool; }, ToolThread::Worker},
        {105, [] { return new SetSteelMarksTool; }, ToolThread::Worker},
        {106, [] { return new ResolveSteelProfilesTool; }, ToolThread::Worker},
        {107, [] { return new FindSteelLabelsTool; }, ToolThread::Worker},
        {108, [] { return new CheckSteelTool; }, ToolThread::Worker},
        {109, [] { return new DraftEstimateTool; }, ToolThread::Worker},
        {110, [] { return new SetEstimateTool; }, ToolThread::Worker},
        {111, [] { return new CheckEstimateTool; }, ToolThread::Worker},
    });
}

} // namespace kol
