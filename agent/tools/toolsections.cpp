#include "agent/tools/toolsections.h"

#include <QHash>

namespace toolsections {

namespace {

struct Placed
{
    const char *sections;
    const char *tools; // wire names separated by spaces
};

// The general tools stay general: the agent's own tools, the order tools,
// the attached-folder tools with save_file and the drawing-reading tools
// serve every task. Every other tool serves the sections of the skills that
// work with it or with the tools of its book: the add, edit, delete, copy,
// set, find and check tools of one book go together.
constexpr Placed kPlaced[] = {
    {"",
     "update_plan ask_user calculate use_skill get_order set_object_name read_input read_document "
     "update_order_params kss_columns list_folder read_folder_file attach_from_folder save_file "
     "list_drawings view_drawing drawing_text drawing_lines detect_region find_openings measure_drawing "
     "calibrate_sheet"},
    // The analyses and the price library priced from the user's own estimates.
    {"01", "read_analyses price_library price_columns match_prices search_prices price_by_library"},
    // The technical-solutions library and the proposal's own schedule.
    {"03", "search_base list_variants get_variant tp_library import_schedule read_schedule schedule_table"},
    // The structural, rebar and architecture books and the quantity estimate.
    {"04",
     "add_elements edit_elements delete_elements check_quantities add_rebar edit_rebar delete_rebar "
     "set_rebar_shapes check_rebar add_arch_items edit_arch_items delete_arch_items copy_arch_items "
     "check_architecture draft_estimate set_estimate check_estimate"},
    // Acts, the ordinance and the rule books.
    {"05", "regulation search_regulation act_forms set_site_data write_act delete_act check_acts pipsmr search_pipsmr"},
    // MS Project files and the work over whole attached folders.
    {"06", "read_mpp folder_inventory search_folder_text read_folder_files view_folder_file"},
    // Timber and steel.
    {"07",
     "add_timber_items edit_timber_items delete_timber_items copy_timber_items set_timber_scope "
     "find_timber_members check_timber add_steel_items edit_steel_items delete_steel_items copy_steel_items "
     "set_steel_scope set_steel_marks steel_profiles find_steel_labels check_steel"},
    // Outside water and sewer networks.
    {"09",
     "set_vik_pages set_vik_scope set_vik_sheet set_vik_trenches place_vik_route view_vik_plan "
     "write_vik_route delete_vik_routes write_vik_sections write_vik_items mark_vik_items set_vik_reference "
     "check_vik measure_route"},
};

const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> byName = [] {
        QHash<QString, QString> out;
        for (const Placed &p : kPlaced) {
            const QString sections = QString::fromLatin1(p.sections);
            for (const QString &name : QString::fromLatin1(p.tools).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                out.insert(name, sections);
        }
        return out;
    }();
    return byName;
}

} // namespace

std::optional<QString> of(const QString &toolName)
{
    const auto it = table().constFind(toolName);
    if (it == table().constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace toolsections
