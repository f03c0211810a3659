#pragma once
#include "domains/kss/schedule.h"

#include <QList>
#include <QString>

// Schedules built in code: every task works with two workers, so that only
// the rule under test speaks.
namespace seqtest {

inline tp::ScheduleTask task(int n, const QString &name, int from, int to, int level = 1)
{
    tp::ScheduleTask t;
    t.n = n;
    t.uid = n;
    t.level = level;
    t.name = name;
    t.firstDay = from;
    t.lastDay = to;
    t.days = to - from + 1;
    t.workers = 2;
    return t;
}

inline tp::ScheduleTask group(int n, const QString &name, int level = 1)
{
    tp::ScheduleTask t = task(n, name, 0, 0, level);
    t.group = true;
    t.days = 0;
    t.workers = 0;
    return t;
}

inline tp::ScheduleLink link(int n, const QString &type = QStringLiteral("FS"), double lag = 0)
{
    tp::ScheduleLink l;
    l.n = n;
    l.uid = n;
    l.type = type;
    l.lag = lag;
    return l;
}

// The tasks with their tree (parents from the levels).
inline tp::Schedule schedule(const QList<tp::ScheduleTask> &tasks)
{
    tp::Schedule s;
    s.tasks = tasks;
    tp::buildTaskTree(s);
    return s;
}

} // namespace seqtest
