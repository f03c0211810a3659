#pragma once
#include "domains/kss/schedule.h"

namespace lkg {
struct Plan;
}

namespace seq {

// The program's own linear schedule as a schedule model, completed, as every
// schedule is before it is checked. Rows outside the term are left out; a
// milestone starts and ends on its end day.
[[nodiscard]] tp::Schedule fromPlan(const lkg::Plan &plan);

} // namespace seq
