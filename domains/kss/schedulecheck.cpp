// The check of a schedule before it becomes the basis of the proposal.
#include "domains/kss/schedule.h"
#include "core/bgcount.h"
#include "domains/kss/schedulewording.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tp {

namespace {

// What the links pass learns: successors of every task and the flags that
// the per-task steps read.
struct LinkFacts
{
    // Where a number repeats, the first task keeps it, so a link naming that number resolves to
    // the earliest one.
    QHash<int, int> byNumber; // number → index of the first task with it
    // Indexes run parallel to the task list, and each entry holds task indexes rather than task
    // numbers. A task appears twice if it links twice to the same predecessor.
    std::vector<std::vector<int>> successors;
    std::vector<char> hasSuccessor;
    std::vector<char> ancestorLinked;    // some ancestor group has links
    std::vector<char> ancestorSucceeded; // some ancestor group is a predecessor
};

// Severity 0 marks a missing link, a cycle, an empty schedule or a missed deadline; the other
// findings here use 1. n is the task number, or 0 when the note concerns the whole schedule.
ScheduleNote finding(int severity, int n, const char *code, const QString &text)
{
    return {severity, n, QString::fromLatin1(code), text};
}

QString taskHead(const ScheduleTask &t)
{
    return QStringLiteral("№ %1 „%2“").arg(QString::number(t.n), t.name);
}

// Step 3: predecessors by number, successors, missing links.
LinkFacts scanLinks(const Schedule &s, QList<ScheduleNote> &out)
{
    const size_t n = size_t(s.tasks.size());
    LinkFacts f{{}, std::vector<std::vector<int>>(n), std::vector<char>(n, 0), std::vector<char>(n, 0),
                std::vector<char>(n, 0)};
    f.byNumber.reserve(qsizetype(n));
    for (int i = 0; i < int(n); ++i) {
        // insert would overwrite an earlier entry, so the test is what keeps the first task for a
        // repeated number.
        if (!f.byNumber.contains(s.tasks.at(i).n))
            f.byNumber.insert(s.tasks.at(i).n, i);
    }
    for (int i = 0; i < int(n); ++i) {
        const ScheduleTask &t = s.tasks.at(i);
        for (const ScheduleLink &l : t.links) {
            // A number of 0 or less counts as unresolved even if some task carries it, and the
            // note then shows the UID instead.
            const int p = l.n > 0 ? f.byNumber.value(l.n, -1) : -1;
            if (p < 0) {
                out.append(finding(0, t.n, "link-missing",
                                   QStringLiteral("%1: връзка към дейност, която я няма в графика (UID %2).")
                                       .arg(taskHead(t), QString::number(l.uid))));
                continue;
            }
            // The link is stored on the dependent task, so it is turned round here: if task 7
            // names 4 as predecessor, 7 joins the successors of 4. A task that links to itself
            // becomes its own successor, which findCycle reports as "№ 4 → № 4".
            f.hasSuccessor[size_t(p)] = 1;
            f.successors[size_t(p)].push_back(i);
        }
    }
    // A parent precedes its members, so one pass in order settles the
    // ancestors; a parent index that breaks that order is taken as none.
    for (int i = 0; i < int(n); ++i) {
        const int p = s.tasks.at(i).parent;
        if (p < 0 || p >= i)
            continue;
        // Each flag combines the parent's own state with what the parent has already inherited, so
        // a link on an outer group reaches tasks several levels down. The parent's entry must be
        // final by now, hence the guard p >= i above.
        f.ancestorLinked[size_t(i)] = !s.tasks.at(p).links.isEmpty() || f.ancestorLinked[size_t(p)];
        f.ancestorSucceeded[size_t(i)] = f.hasSuccessor[size_t(p)] || f.ancestorSucceeded[size_t(p)];
    }
    return f;
}

// Step 4.9: one link of an activity against the day ranges.
void testLink(const ScheduleTask &t, const ScheduleTask &p, const ScheduleLink &l, QList<ScheduleNote> &out)
{
    const double pStart = p.milestone ? p.lastDay : p.firstDay - 1;
    const double pFinish = p.lastDay;
    const double tStart = t.milestone ? t.lastDay : t.firstDay - 1;
    const double tFinish = t.lastDay;
    // FS is the default, so an unknown link type is tested as finish to start.
    double required = pFinish + l.lag, actual = tStart;
    bool onStart = true;
    if (l.type == QLatin1String("SS")) {
        required = pStart + l.lag;
    } else if (l.type == QLatin1String("FF")) {
        actual = tFinish;
        onStart = false;
    } else if (l.type == QLatin1String("SF")) {
        required = pStart + l.lag;
        actual = tFinish;
        onStart = false;
    }
    // The slack of 0.01 keeps rounding in fractional lags from being reported as a violation.
    if (required <= actual + 0.01)
        return;
    const double earliest = detail::ceilDay(required);
    // A start point lies at the end of the previous day, so the message adds one to name a first
    // day. Example: a predecessor ends on day 5, FS with lag 2 requires point 7, and a task
    // starting on day 6 sits at point 5; the note says day 6, no earlier than day 8. Finishes and
    // milestones already match their day number.
    const bool startDay = onStart && !t.milestone;
    const double shown = startDay ? t.firstDay : actual;
    out.append(finding(1, t.n, "link-violated",
                       QStringLiteral("%1 не спазва връзката %2: %3 на ден %4, а по нея — не по-рано от ден %5.")
                           .arg(taskHead(t), linkText(l),
                                onStart ? QStringLiteral("започва") : QStringLiteral("завършва"),
                                formatNumber(shown), formatNumber(startDay ? earliest + 1 : earliest))));
}

// Steps 4.5 to 4.9 for one activity.
void checkActivity(const Schedule &s, const LinkFacts &f, int i, QList<ScheduleNote> &out)
{
    const ScheduleTask &t = s.tasks.at(i);
    if (!t.milestone && t.days <= 0)
        out.append(finding(1, t.n, "task-zero",
                           QStringLiteral("%1 е с продължителност 0 дни, но не е контролна точка.").arg(taskHead(t))));
    // Any one of workers, resources, materials, experts or speciality is enough to avoid this
    // note. Zero-length tasks are left to the check above.
    if (!t.milestone && t.days > 0 && t.workers <= 0 && t.resources.isEmpty() && t.materials.isEmpty()
        && t.experts.isEmpty() && t.speciality.isEmpty())
        out.append(finding(1, t.n, "task-no-resources",
                           QStringLiteral("%1 няма ресурси — нито работна ръка, нито механизация.").arg(taskHead(t))));
    // Work on day 1 needs no predecessor, and a task inside a linked group takes its start from
    // that group's links.
    if (t.links.isEmpty() && t.firstDay > 1 && !f.ancestorLinked[size_t(i)])
        out.append(finding(1, t.n, "no-predecessor",
                           QStringLiteral("%1 започва на ден %2 без предхождаща дейност — свържете я с дейността, "
                                          "след която започва.")
                               .arg(taskHead(t), QString::number(t.firstDay))));
    // FF and SF tie this task's own finish to another task, so its end is not open even when
    // nothing follows it.
    const bool endLinked = std::any_of(t.links.cbegin(), t.links.cend(), [](const ScheduleLink &l) {
        return l.type == QLatin1String("FF") || l.type == QLatin1String("SF");
    });
    // Tasks that end on the last day of the schedule may have no successor, as may members of a
    // group that is itself a predecessor.
    if (!f.hasSuccessor[size_t(i)] && !endLinked && t.lastDay < s.days && !f.ancestorSucceeded[size_t(i)])
        out.append(finding(1, t.n, "no-successor",
                           QStringLiteral("%1 завършва на ден %2, но никоя дейност не следва след нея (отворен край).")
                               .arg(taskHead(t), QString::number(t.lastDay))));
    // testLink adds lags straight to day numbers, which is meaningful only when every day is a
    // working day.
    if (!s.allDaysWorking)
        return;
    for (const ScheduleLink &l : t.links) {
        const int p = l.n > 0 ? f.byNumber.value(l.n, -1) : -1;
        // A percentage lag is not a number of days, so it cannot be added to a day range.
        // Unresolved links were already reported by scanLinks.
        if (p >= 0 && !l.percent)
            testLink(t, s.tasks.at(p), l, out);
    }
}

// Step 4: the findings of every task, in task order.
void checkTasks(const Schedule &s, const LinkFacts &f, QList<ScheduleNote> &out)
{
    for (int i = 0; i < s.tasks.size(); ++i) {
        const ScheduleTask &t = s.tasks.at(i);
        if (t.name.isEmpty())
            out.append(finding(1, t.n, "task-name", QStringLiteral("№ %1 е без име.").arg(t.n)));
        if (t.group && !t.links.isEmpty())
            out.append(finding(1, t.n, "summary-link",
                               QStringLiteral("Групата %1 има връзки — в графика за ТП връзките са между дейностите.")
                                   .arg(taskHead(t))));
        // A negative fieldDays skips the comparison.
        if (t.fieldDays >= 0 && std::fabs(t.fieldDays - t.days) > 0.01)
            out.append(finding(1, t.n, "field-days",
                               QStringLiteral("%1: полето „Дни“ е %2, а продължителността в графика — %3 (полетата "
                                              "на шаблона не са преизчислени).")
                                   .arg(taskHead(t), formatNumber(t.fieldDays), formatNumber(t.days))));
        if (!t.group)
            checkActivity(s, f, i, out);
    }
}

// Step 5: the first cycle of the successor lists, by an explicit depth-first
// walk; "№ 4 → № 7 → № 9 → № 4".
void findCycle(const Schedule &s, const LinkFacts &f, QList<ScheduleNote> &out)
{
    const size_t n = size_t(s.tasks.size());
    std::vector<char> state(n, 0); // 0 unvisited, 1 on the path, 2 finished
    std::vector<std::pair<int, size_t>> path;
    for (size_t root = 0; root < n; ++root) {
        if (state[root] != 0)
            continue;
        path.push_back({int(root), 0});
        state[root] = 1;
        while (!path.empty()) {
            // These are references into the top frame, and push_back below may move the frames.
            // next is therefore advanced before the push, and neither name is used after it.
            auto &[task, next] = path.back();
            const std::vector<int> &succ = f.successors[size_t(task)];
            if (next >= succ.size()) {
                state[size_t(task)] = 2;
                path.pop_back();
                continue;
            }
            const int v = succ[next++];
            if (state[size_t(v)] == 0) {
                state[size_t(v)] = 1;
                path.push_back({v, 0});
            } else if (state[size_t(v)] == 1) {
                // State 1 means v is on the current path, so the backward search must find it.
                // With path 1, 4, 7, 9 and v = 4, k stops at 2 and the names run from position 1,
                // leaving out task 1, which only leads into the cycle.
                QStringList names;
                size_t k = path.size();
                while (k > 0 && path[k - 1].first != v)
                    --k;
                for (size_t j = k - 1; j < path.size(); ++j)
                    names.append(QStringLiteral("№ %1").arg(s.tasks.at(path[j].first).n));
                names.append(QStringLiteral("№ %1").arg(s.tasks.at(v).n));
                out.append(finding(0, s.tasks.at(v).n, "link-cycle",
                                   QStringLiteral("Връзките образуват кръг: %1.").arg(names.join(QStringLiteral(" → ")))));
                return;
            }
        }
    }
}

} // namespace

// Reads day ranges, parents and the total length as they stand, so the schedule has to be
// completed first. Notes already in the schedule come first in the result, then those on the whole
// schedule, links, tasks and the cycle.
QList<ScheduleNote> checkSchedule(const Schedule &s, int term)
{
    QList<ScheduleNote> out = s.notes;
    if (s.tasks.isEmpty()) {
        out.append(finding(0, 0, "grafik-empty", QStringLiteral("Графикът няма дейности.")));
        // The remaining steps have nothing to look at, so neither the term nor the calendar is
        // mentioned for an empty schedule.
        return out;
    }
    // A term of 0 or less means there is no deadline to compare with.
    if (term > 0 && term < s.days)
        out.append(finding(0, 0, "grafik-deadline",
                           QStringLiteral("Графикът е %1, а срокът за изпълнение по поръчката е %2.")
                               .arg(bgnum::counted(s.days, QStringLiteral("ден"), QStringLiteral("дни")), bgnum::counted(term, QStringLiteral("ден"), QStringLiteral("дни")))));
    if (!s.allDaysWorking)
        out.append(finding(1, 0, "grafik-calendar",
                           QStringLiteral("Календарът на графика има почивни дни — продължителността е в работни "
                                          "дни, а началото и краят — в календарни дни от началото.")));
    // Must run before the two calls below, which index its lists by task position.
    const LinkFacts facts = scanLinks(s, out);
    checkTasks(s, facts, out);
    findCycle(s, facts, out);
    return out;
}

} // namespace tp
