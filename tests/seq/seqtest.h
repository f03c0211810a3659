#pragma once
#include "domains/kss/schedule.h"
#include "domains/seq/report.h"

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

inline seq::Finding finding(seq::Sev sev, const QString &code, int n, int related, const QString &text,
                            const QString &reason = QString())
{
    seq::Finding f;
    f.sev = sev;
    f.code = code;
    f.n = n;
    f.related = related;
    f.text = text;
    f.reason = reason;
    f.model = code == QStringLiteral("model");
    return f;
}

// A report of the own schedule: an open error and an accepted warning.
inline seq::Report sample()
{
    seq::Report r;
    r.source = QStringLiteral("lkg");
    r.deadline = 90;
    r.activities = 2;
    r.checked = QStringLiteral("01.04.2025 08:30");
    r.findings << finding(seq::Sev::Error, QStringLiteral("link"), 5, 3, QStringLiteral("Рано."))
               << finding(seq::Sev::Warning, QStringLiteral("resource"), 7, 0, QStringLiteral("Няма ресурс."),
                          QStringLiteral("не е проблем: склад"));
    return r;
}

} // namespace seqtest
