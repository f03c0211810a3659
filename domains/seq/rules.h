#pragma once
#include "domains/seq/report.h"

#include <QList>
#include <QString>

namespace tp {
struct Kss;
struct Schedule;
struct ScheduleTask;
} // namespace tp

// The rules of the technological sequence check: links, cycles, the term,
// the order of kinds of work at one place with their pauses, finishing works
// during demolition, resources, durations and the coverage of the bill of
// quantities. Any schedule model is checked the same way, whatever file it
// came from.
namespace seq {

// "№ 7 „Name“", the name on one line and cut to 68 characters and "…" when
// longer than 70.
[[nodiscard]] QString activityLabel(const tp::ScheduleTask &task);
// A name for comparisons: lower case, punctuation and runs of blanks as one blank.
[[nodiscard]] QString normName(const QString &text);
// A unit for comparisons: кв.м, м2 and м² alike, куб. м and м3, бр. and брой, л.м and м.
[[nodiscard]] QString normUnit(const QString &text);

// The findings of the check, errors first and otherwise in the order the
// rules give them. deadline: the term in calendar days (0 or less: none);
// kss: the order's bill of quantities, or null (a bill without positions
// counts as none). The schedule is not changed.
[[nodiscard]] QList<Finding> check(const tp::Schedule &schedule, int deadline, const tp::Kss *kss);

} // namespace seq
