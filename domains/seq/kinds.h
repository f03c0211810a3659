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

// The structural elements an activity's name concerns, one bit per element
// of a small table (foundations, columns, walls, beams, slabs, stairs …);
// 0 when the name names none. Lean concrete counts as the foundations it
// lies under.
[[nodiscard]] quint32 elementsOf(const QString &name);
// Whether the name is lean concrete ("подложен бетон", "подбетон"): poured
// on the ground, without formwork or reinforcement.
[[nodiscard]] bool isLeanConcrete(const QString &name);

} // namespace seq
