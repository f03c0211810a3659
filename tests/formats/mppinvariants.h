/*
 * Checks a parsed project for consistent numbering and references. broken() is the entry point: it
 * first settles whether ok and error agree, then runs tasksBroken, and othersBroken only if the
 * tasks hold. An empty string means success throughout, so callers can compare with it directly.
 */
#pragma once
// The promises a project read with ok true keeps, checked by the tests and
// by the fuzz target: the first broken one as text, empty when all hold.
#include "formats/mppproject.h"

#include <QSet>

namespace mppcheck {

// Collects all unique ids before looking at links, because a link may name a predecessor further
// down.
inline QString tasksBroken(const mpp::Project &p)
{
    QSet<int> uids;
    for (int i = 0; i < p.tasks.size(); ++i) {
        const mpp::Task &t = p.tasks.at(i);
        // IDs start at 0 when the first row is a real task with unique id 0, otherwise at 1.
        const int first = p.tasks.first().uid == 0 && !p.tasks.first().isNull ? 0 : 1;
        if (t.id != first + i)
            return QStringLiteral("task IDs not consecutive at row %1").arg(i);
        // A blank row uses up an ID, but its unique id isn't recorded, so a link to it counts as
        // broken.
        if (t.isNull)
            continue;
        if (uids.contains(t.uid))
            return QStringLiteral("unique id %1 twice").arg(t.uid);
        uids.insert(t.uid);
        if (t.summary && t.milestone)
            return QStringLiteral("task %1 summary and milestone").arg(t.id);
    }
    QSet<std::pair<int, int>> pairs;
    for (const mpp::Task &t : p.tasks) {
        for (const mpp::Link &l : t.predecessors) {
            const std::pair<int, int> pair {l.predecessorUid, l.successorUid};
            // A link is kept with its successor, must not point to itself and may occur once per
            // pair. The pair is ordered, so 1→2 and 2→1 are different links and a cycle isn't
            // reported here.
            if (l.successorUid != t.uid || l.predecessorUid == l.successorUid
                || !uids.contains(l.predecessorUid) || pairs.contains(pair))
                return QStringLiteral("link %1→%2 broken").arg(l.predecessorUid).arg(l.successorUid);
            pairs.insert(pair);
        }
    }
    return {};
}

inline QString othersBroken(const mpp::Project &p)
{
    QSet<int> tasks;
    for (const mpp::Task &t : p.tasks) {
        if (!t.isNull)
            tasks.insert(t.uid);
    }
    QSet<int> resources;
    for (const mpp::Resource &r : p.resources) {
        if (r.name.isEmpty() || r.uid <= 0 || resources.contains(r.uid))
            return QStringLiteral("resource %1 broken").arg(r.uid);
        resources.insert(r.uid);
    }
    QSet<int> assignments;
    for (const mpp::Assignment &a : p.assignments) {
        // Both ends must exist, so the task and resource sets have to be complete first. Blank
        // tasks were left out of the set.
        if (!tasks.contains(a.taskUid) || !resources.contains(a.resourceUid)
            || assignments.contains(a.uid))
            return QStringLiteral("assignment %1 broken").arg(a.uid);
        assignments.insert(a.uid);
    }
    QSet<int> calendars;
    for (const mpp::Calendar &c : p.calendars) {
        if (c.uid <= 0 || calendars.contains(c.uid))
            return QStringLiteral("calendar %1 broken").arg(c.uid);
        calendars.insert(c.uid);
    }
    return {};
}

inline QString broken(const mpp::Project &p)
{
    // A failed read only has to explain itself; its other content isn't checked.
    if (!p.ok)
        return p.error.isEmpty() ? QStringLiteral("not ok without an error") : QString();
    if (!p.error.isEmpty() || p.tasks.isEmpty())
        return QStringLiteral("ok with an error or without tasks");
    const QString tasks = tasksBroken(p);
    return tasks.isEmpty() ? othersBroken(p) : tasks;
}

} // namespace mppcheck
