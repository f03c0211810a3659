#pragma once
#include "domains/kss/schedule.h"

#include <QString>

// The texts the agent reads of a stored schedule: its rows, its kinds of
// work with equal activities over fronts merged, and its resources. Pure
// functions; each text ends in one line feed.
namespace tp {

// One line per task of the whole schedule (index < 0) or of the
// descendants of the task at `index` (a valid index), after a head line and
// the key line: groups with their span, every other task with its number,
// outline code, name, quantity, days, links, resources, crew and basis.
[[nodiscard]] QString rowsText(const Schedule &schedule, int index);

// Each kind of work once (same normalised name and unit), with its total
// quantity and, when it repeats, its activities with their fronts; the whole
// schedule for a negative `group`, else the group's descendants.
[[nodiscard]] QString workTypesText(const Schedule &schedule, int group);

// The workforce peak and average, the labour by the norms and one line per
// resource total of the schedule.
[[nodiscard]] QString resourcesSummary(const Schedule &schedule);

} // namespace tp
