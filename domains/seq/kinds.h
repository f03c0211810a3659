#pragma once
#include <QString>

namespace tp {
struct ScheduleTask;
}

// The kinds of work of the sequence check: an activity's kind from its name,
// and the organisational activities that take part in no kinds-of-work rule.
namespace seq {

// The id of the first kind whose pattern fits the name and whose exclusion
// does not ("demol", "concrete", …); empty when none fits.
[[nodiscard]] QString categoryOf(const QString &name);
// The kind's Bulgarian name; an unknown id comes back unchanged.
[[nodiscard]] QString categoryName(const QString &id);
// Whether the task's name marks an organisational activity (acts, control,
// surveying, cleaning …).
[[nodiscard]] bool isOrganizational(const tp::ScheduleTask &task);

} // namespace seq
