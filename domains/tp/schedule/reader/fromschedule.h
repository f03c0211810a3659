#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QString>

namespace tp {
struct Schedule;
}

// The order's proposal schedule in the reader's model, so that every table,
// text and check of the reader can be made from it as from a schedule file.
namespace tp::g5 {

// One raw row per task, finalised; `source` becomes the Grafik's
// `iztochnik`. The workers count of each task is taken as final. Never fails.
[[nodiscard]] Grafik fromSchedule(const tp::Schedule &schedule, const QString &source);

} // namespace tp::g5
