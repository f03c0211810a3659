#pragma once
#include "domains/kss/schedule.h"

#include <QString>
#include <QStringList>

// The schedule told in prose for the technical proposal: the legend of the
// links column, the detailed description of every activity
// ("opisanie-podrobno.md") and the short outline. Pure functions.
namespace tp {

// The legend of the links column: the link codes, the start–finish code and
// the minus sign only when the schedule uses them.
[[nodiscard]] QString legendText(const Schedule &schedule);

// The Bulgarian ordinal of a day in digits: "1-вия", "12-ия", "22-рия", "27-мия".
[[nodiscard]] QString dayOrdinal(int day);

// The detailed description: deadline, scope and crew, then a paragraph for
// every activity and a section for every group of level 1 or 2.
[[nodiscard]] QString detailedDescriptionText(const Schedule &schedule);

// The short description as an outline down to level `deepest` (below 1: all).
[[nodiscard]] QString descriptionText(const Schedule &schedule, int deepest);

// "a, b и c"; one item alone, none empty.
[[nodiscard]] QString joinWithAnd(const QStringList &items);

} // namespace tp
