#pragma once
#include "domains/tp/organisation/orgtables.h"

#include "agent/tools/tool.h"
#include "domains/kss/schedule.h"

#include <QSet>
#include <QString>

class OrderStore;

// What the chapter tools share when they bring material into a chapter:
// the order facts behind generated tables and schemes, the transfer guard
// and the check of a retold copy.
namespace tp {

// The order facts for the organisation tables and the default scheme.
[[nodiscard]] TablicaVhod orderTableInput(const OrderStore *store, const QString &orderId);

// Empty when a verbatim copy may go into the chapter; else the refusal that
// lists the copied blocks not yet retold (within a sub-agent's scope only).
[[nodiscard]] QString transferGuard(const ToolContext &context, const QString &chapterId);

// The problems of a retelling of `source`, joined by "\n- "; empty when it is
// accepted, and then *accepted receives the retelling as it goes in (trimmed,
// with the source's picture paths where it named the same files elsewhere).
[[nodiscard]] QString checkRetelling(const QString &source, const QString &retelling,
                                     QString *accepted);

// The text without its first heading line (blank and comment lines before it
// skipped); *heading receives that line trimmed, or an empty text when the
// first other line is no heading.
[[nodiscard]] QString splitFirstHeading(const QString &text, QString *heading);

// The front groups of the schedule whose crew table some chapter already
// includes as "{{tablica: sastav-….json}}".
[[nodiscard]] QSet<int> includedCrewTables(const ToolContext &context, const Schedule &schedule);

// Writes the crew tables that the block includes and the schedule folder
// lacks; a failed write is passed over.
void writeMissingCrewTables(const ToolContext &context, const Schedule &schedule, const QString &block);

} // namespace tp
