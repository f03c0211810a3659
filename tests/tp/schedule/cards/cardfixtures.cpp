/*
 * Fills test schedules and card items field by field. Tasks from `task` are flat: a level has no
 * effect on parents or children until `finish` moves the list into a schedule and calls
 * `tp::buildTaskTree`. Items from `item` count their quantity as given, even when it is 0.
 */
#include "cardfixtures.h"

namespace cardfix {

tp::ScheduleTask task(int n, int level, const QString &name, int firstDay, int lastDay, double days,
                      const QString &basis)
{
    tp::ScheduleTask t;
    t.n = n;
    t.level = level;
    t.name = name;
    t.firstDay = firstDay;
    t.lastDay = lastDay;
    t.days = days;
    t.basis = basis;
    return t;
}

tp::Schedule finish(QList<tp::ScheduleTask> tasks)
{
    tp::Schedule s;
    s.tasks = std::move(tasks);
    tp::buildTaskTree(s);
    return s;
}

tp::CardItem item(const QString &number, const QString &name, const QString &group, double quantity,
                  const QString &unit, int task)
{
    tp::CardItem i;
    i.number = number;
    i.name = name;
    i.group = group;
    i.quantity = quantity;
    i.hasQuantity = true;
    i.unit = unit;
    i.task = task;
    return i;
}

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

} // namespace cardfix
