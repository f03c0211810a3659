/*
 * Builds schedule tasks, groups and links by hand, setting a few fields and leaving the others at
 * their defaults. Nothing here ties a task to its group or checks the days against the duration.
 */
#pragma once
#include "domains/kss/schedule.h"

// Small builders of schedules for the schedule tests.
namespace fixtures {

inline tp::ScheduleTask task(int n, int first, int last, double days, const QString &name = QString())
{
    tp::ScheduleTask t;
    t.n = n;
    t.name = name.isEmpty() ? QStringLiteral("Дейност %1").arg(n) : name;
    t.firstDay = first;
    t.lastDay = last;
    t.days = days;
    return t;
}

inline tp::ScheduleTask group(int n, int level, const QString &name)
{
    tp::ScheduleTask t;
    t.n = n;
    t.level = level;
    t.name = name;
    t.group = true;
    return t;
}

inline tp::ScheduleLink link(int n, const QString &type = QStringLiteral("FS"), double lag = 0, bool percent = false)
{
    tp::ScheduleLink l;
    l.n = n;
    l.type = type;
    l.lag = lag;
    l.percent = percent;
    return l;
}

// A calendar starting on Monday 2024-01-01 with Saturday and Sunday resting.
inline void weekdaysOnly(tp::Schedule &s)
{
    s.start = QDate(2024, 1, 1);
    s.allDaysWorking = false;
    // Weekdays count from Monday as 1, so 6 and 7 are the weekend. The list goes together with
    // allDaysWorking set to false above.
    s.restWeekdays = {6, 7};
}

inline QList<int> parents(const tp::Schedule &s)
{
    QList<int> out;
    for (const tp::ScheduleTask &t : s.tasks)
        out.append(t.parent);
    return out;
}

} // namespace fixtures
