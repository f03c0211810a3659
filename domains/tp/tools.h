#pragma once
#include "domains/tp/writing/blocktools.h"
#include "domains/tp/schedule/scheduletools.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class ToolTable;

namespace base {
class BaseIndex;
}

namespace tp {

// What the program's settings give the proposal tools, each computed afresh
// at every call; an unset one gives an empty value.
struct ToolHooks
{
    std::function<QString()> libraryRoot;     // the technical-solutions folder
    std::function<QStringList()> imageRoots;  // folders of the library's pictures
    std::function<QByteArray()> wordTemplate; // the Word template's bytes
    LinearScheduleSource linearSchedule;      // the order's own linear schedule, for import_schedule
    CardAnalysesOpener cardAnalyses;          // the order's analyses for the cards of insert_block
};

// The proposal's own agent tools at their places in the tool order. `index`
// gives the technical-solutions index that write_map asks whether a variant
// exists (without it that check is skipped) and that labels the variants of
// select_variants and own_development; the hooks' `libraryRoot` is the
// technical-solutions folder those two read.
void addToolRows(ToolTable &table, std::function<base::BaseIndex *()> index = {}, ToolHooks hooks = {});

} // namespace tp
