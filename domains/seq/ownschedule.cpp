/*
 * Converts the program's linear plan into the schedule model that the checks read. Plan-wide
 * values are copied first, then each row inside the term becomes a task with its links, staff,
 * machines and materials. The model is completed last, once every task is in the list.
 */
#include "domains/seq/ownschedule.h"

#include "domains/dg/diagrams.h"
#include "domains/lkg/plan.h"

#include <algorithm>

namespace seq {

namespace {

QString linkType(lkg::LinkType type)
{
    switch (type) {
    case lkg::LinkType::SS:
        return QStringLiteral("SS");
    case lkg::LinkType::FF:
        return QStringLiteral("FF");
    case lkg::LinkType::SF:
        return QStringLiteral("SF");
    default:
        return QStringLiteral("FS");
    }
}

tp::ScheduleTask task(const lkg::Row &row)
{
    tp::ScheduleTask t;
    t.n = row.number;
    // The row number serves as both number and unique id, here and in the links, so either way of
    // looking up a predecessor reaches the same row.
    t.uid = row.number;
    t.level = row.level;
    t.name = row.description;
    t.group = row.kind == lkg::RowKind::Branch;
    t.milestone = row.kind == lkg::RowKind::Milestone;
    t.firstDay = t.milestone ? row.end : row.start;
    t.lastDay = row.end;
    t.days = row.days;
    for (const lkg::Link &link : row.links) {
        tp::ScheduleLink l;
        l.n = link.row;
        l.uid = link.row;
        l.type = linkType(link.type);
        l.lag = link.lag;
        t.links << l;
    }
    t.unit = row.unit;
    t.quantity = row.hasQuantity ? row.quantity : 0;
    t.basis = row.basis;
    // The specialists of an itr row go to the experts below instead, which still counts as a
    // resource in the check.
    t.workers = row.kind == lkg::RowKind::Activity && !row.itr ? row.workers : 0;
    t.onDemand = row.wholeTerm;
    t.workersFromResources = true;
    // A machine with a count of zero is entered as one.
    for (const dg::Machine &m : dg::rowMachines(row, static_cast<const an::Book *>(nullptr)))
        t.resources << tp::TaskResource{m.name, double(std::max(m.count, 1))};
    for (const QString &part : row.materials.split(QLatin1Char(';'))) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            t.materials << item;
    }
    t.speciality = row.framework ? QString() : row.specialists;
    t.experts = row.framework || row.itr ? row.specialists : QString();
    // A quantity of 120 with a norm of 0.5 gives 60 man-hours and, at eight hours a day, 7.5
    // man-days. Without a quantity or a norm both stay 0, and the duration check passes the task
    // over.
    t.manHours = row.hasQuantity && row.hasNorm ? row.quantity * row.norm : 0;
    t.manDays = t.manHours / 8;
    if (!row.kssPosition.isEmpty() && !row.basis.contains(row.kssPosition))
        t.basis = QStringLiteral("КСС поз. %1").arg(row.kssPosition);
    return t;
}

} // namespace

tp::Schedule fromPlan(const lkg::Plan &plan)
{
    tp::Schedule s;
    s.title = plan.object;
    s.start = plan.startDate;
    s.deadline = plan.term;
    s.minutesPerDay = 480;
    s.allDaysWorking = plan.workDays > 6;
    if (plan.workDays == 6)
        s.restWeekdays = {7};
    else if (plan.workDays == 5)
        s.restWeekdays = {6, 7};
    for (const lkg::Row &row : plan.rows) {
        if (row.kind != lkg::RowKind::OutsideTerm)
            s.tasks << task(row);
    }
    tp::finishSchedule(s);
    return s;
}

} // namespace seq
