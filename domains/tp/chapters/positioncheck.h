#pragma once
#include "domains/tp/chapters/chapters.h"
#include "domains/kss/schedule.h"

#include <QList>

// The position headings of a chapter ("Позиция N – …") and the line of facts
// under each, compared with the schedule's activities.
namespace tp {

// Warnings "position-missing", "position-group", "position-name",
// "position-number", "position-days" and "position-range" in chapter order;
// empty when all agree or the schedule has no tasks.
[[nodiscard]] QList<Issue> checkPositions(const Chapter &chapter, const Schedule &schedule);

} // namespace tp
