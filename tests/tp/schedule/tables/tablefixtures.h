#pragma once
#include "domains/kss/schedule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Small builders of schedules and JSON views for the schedule table tests.
namespace tablefx {

inline tp::ScheduleTask activity(int n, const QString &name, int first = 1, int last = 1, int level = 2)
{
    tp::ScheduleTask t;
    t.n = n;
    t.name = name;
    t.firstDay = first;
    t.lastDay = last;
    t.days = last - first + 1;
    t.level = level;
    return t;
}

inline tp::ScheduleTask groupTask(int n, const QString &name, int level, int first = 1, int last = 1)
{
    tp::ScheduleTask t = activity(n, name, first, last, level);
    t.group = true;
    return t;
}

// The schedule with parents and children set from the levels.
inline tp::Schedule withTree(QList<tp::ScheduleTask> tasks)
{
    tp::Schedule s;
    s.tasks = std::move(tasks);
    tp::buildTaskTree(s);
    return s;
}

inline QString compact(const QJsonValue &v)
{
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

inline QJsonArray rowsOf(const QJsonObject &table)
{
    return table.value(QStringLiteral("redove")).toArray();
}

// The cells of a row, plain or group.
inline QJsonArray cellsOf(const QJsonValue &row)
{
    return row.isObject() ? row.toObject().value(QStringLiteral("kletki")).toArray() : row.toArray();
}

} // namespace tablefx
