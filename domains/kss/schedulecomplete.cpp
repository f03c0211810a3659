// Completion of a schedule read from a source, and its per-day loads.
#include "core/bgnum.h"
#include "domains/resources/resourceclasses.h"
#include "domains/kss/schedule.h"
#include "domains/kss/schedulewording.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace tp {

namespace {

const QString &workforceName()
{
    static const QString name = QStringLiteral("Работна ръка");
    return name;
}

// Kinds are compared as text when uses are added, settled and sorted, so these functions are the
// one place to change their spelling.
const QString &kindLabour()
{
    static const QString kind = QStringLiteral("труд");
    return kind;
}

const QString &kindMachinery()
{
    static const QString kind = QStringLiteral("механизация");
    return kind;
}

const QString &kindMaterial()
{
    static const QString kind = QStringLiteral("материал");
    return kind;
}

// Working state while resources are collected: one dense per-day list per
// resource (indexes 0 … lastDay + 1) and the current activity.
struct ResourceContext
{
    // Held by reference: uses are written straight into the schedule's resource list, and perDay
    // must keep the same order as that list.
    Schedule &schedule;
    int lastDay = 1;
    const ScheduleTask *activity = nullptr;
    QHash<QString, int> index;
    std::vector<std::vector<double>> perDay;
};

// Which days 0 … lastDay are working days, worked out once per call.
std::vector<char> workingMask(const Schedule &s, int lastDay)
{
    // Index 0 is a filler so that day d sits at index d. Without a valid start date no day can be
    // matched to the calendar, and all days count as working.
    std::vector<char> mask(size_t(lastDay) + 1, 1);
    if (s.allDaysWorking || !s.start.isValid())
        return mask;
    for (int day = 1; day <= lastDay; ++day)
        mask[size_t(day)] = s.workingDay(day) ? 1 : 0;
    return mask;
}

// 1: the reader's worker count over the activity's texts.
void countWorkers(ScheduleTask &t)
{
    g5::SurovRed row;
    row.hora = t.workers;
    row.hora_fiksirani = t.workersFromResources;
    row.specialnost = t.speciality;
    row.eksperti = t.experts;
    row.mehanizacia_text = machinesText(t);
    // Only the presence of an amount is passed on, as a fixed 1, so man-hours alone serve as well
    // as a quantity.
    if (t.quantity > 0 || t.manHours > 0)
        row.kvo = QStringLiteral("1");
    t.workers = g5::samoRabotnici(row);
}

// 2: staff and workers named as resources count as workforce, not machinery.
void dropPeopleFromResources(ScheduleTask &t)
{
    t.resources.removeIf([](const TaskResource &r) {
        return g5::eTehPersonal(r.name, true) || g5::eRabotnikResurs(r.name);
    });
}

// 4: groups span their members; inner groups are done first.
void rollUpGroups(Schedule &s)
{
    // Walking backwards reaches inner groups before the groups that hold them, provided members
    // stand after their group in the list.
    for (qsizetype i = s.tasks.size() - 1; i >= 0; --i) {
        ScheduleTask &g = s.tasks[i];
        if (g.children.isEmpty())
            continue;
        int first = 0, last = 0;
        bool anyDays = false;
        for (int c : std::as_const(g.children)) {
            const ScheduleTask &child = s.tasks.at(c);
            // A first day of 0 means no day is known, so such a member must not pull the group's
            // start down to 0.
            if (child.firstDay != 0 && (first == 0 || child.firstDay < first))
                first = child.firstDay;
            last = std::max(last, child.lastDay);
            anyDays = anyDays || child.days > 0;
        }
        g.firstDay = first;
        g.lastDay = last;
        g.milestone = false;
        // Members on days 3 to 7 and 5 to 12 give a group of days 3 to 12, 10 days long. With days
        // off in the calendar this difference would count them too, so the group's own duration is
        // left alone.
        if (s.allDaysWorking)
            g.days = anyDays ? last - first + 1 : 0;
    }
}

// 5: the last day of the work.
int scheduleLength(const Schedule &s)
{
    int activityEnd = 0, anyEnd = 0;
    bool anyActivity = false;
    for (const ScheduleTask &t : s.tasks) {
        anyEnd = std::max(anyEnd, t.lastDay);
        if (!t.group && t.days > 0) {
            activityEnd = anyActivity ? std::max(activityEnd, t.lastDay) : t.lastDay;
            anyActivity = true;
        }
    }
    return anyActivity ? activityEnd : anyEnd;
}

// The indexes are not checked, so the caller must pass days that fit the list.
void addDays(std::vector<double> &list, const QList<int> &days, double count)
{
    for (int d : days)
        list[size_t(d)] += count;
}

// Records one use of a resource by the context's current activity.
void addResourceUse(ResourceContext &ctx, const std::vector<char> &mask, const QString &name,
                    const QString &kind, double count)
{
    const bool material = kind == kindMaterial();
    const bool machinery = kind == kindMachinery();
    // Materials come with count 0 and still need an entry in the list, so the zero test spares
    // them.
    if ((count <= 0 && !material) || (machinery && g5::eOfisTehnika(name)))
        return;
    const ScheduleTask &a = *ctx.activity;
    // Resources are joined by exact name alone, and the kind is the one given at first use.
    int idx = ctx.index.value(name, -1);
    if (idx < 0) {
        idx = int(ctx.schedule.resources.size());
        ctx.index.insert(name, idx);
        ScheduleResource r;
        r.name = name;
        r.kind = kind;
        r.firstDay = a.firstDay;
        r.lastDay = a.lastDay;
        ctx.schedule.resources.append(r);
        // Added together with the resource, so that the same index serves both lists.
        ctx.perDay.emplace_back(size_t(ctx.lastDay) + 2, 0.0);
    }
    ScheduleResource &r = ctx.schedule.resources[idx];
    ++r.activities;
    r.firstDay = std::min(r.firstDay, a.firstDay);
    r.lastDay = std::max(r.lastDay, a.lastDay);
    // A running total of count times duration, for example 2 machines for 5 days add 10.
    // settleResources may replace it with the sum of the daily loads.
    r.usage += count * a.days;
    // A zero-length activity still counts as a use and widens the resource's day range, but puts
    // no load on any day.
    if (a.days <= 0)
        return;
    std::vector<double> &list = ctx.perDay[size_t(idx)];
    if (machinery) {
        addDays(list, workingDaysOf(ctx.schedule, a, ctx.lastDay), count);
        return;
    }
    // Clipping to 1 … lastDay keeps the index inside both the mask and the list.
    for (int d = std::max(a.firstDay, 1); d <= std::min(a.lastDay, ctx.lastDay); ++d) {
        if (mask[size_t(d)])
            list[size_t(d)] += count;
    }
}

// 8: every use of every activity, in task order.
void collectUses(ResourceContext &ctx, const std::vector<char> &mask)
{
    Schedule &s = ctx.schedule;
    for (const ScheduleTask &t : std::as_const(s.tasks)) {
        if (t.group)
            continue;
        // The pointer stays valid because only resources and totals change during this loop, not
        // the task list.
        ctx.activity = &t;
        s.manHours += t.manHours;
        s.manDays += t.manDays;
        if (t.workers > 0)
            addResourceUse(ctx, mask, workforceName(), kindLabour(), t.workers);
        for (const TaskResource &r : t.resources) {
            const QString &kind = isWorkforceName(r.name) ? kindLabour() : kindMachinery();
            addResourceUse(ctx, mask, r.name, kind, r.count);
        }
        for (const QString &m : t.materials)
            addResourceUse(ctx, mask, m, kindMaterial(), 0);
    }
}

// 9: usage and peak of every resource; the workforce figures of the schedule.
void settleResources(ResourceContext &ctx, const QSet<QString> &onDemandNames)
{
    Schedule &s = ctx.schedule;
    for (qsizetype i = 0; i < s.resources.size(); ++i) {
        ScheduleResource &r = s.resources[i];
        const std::vector<double> &list = ctx.perDay[size_t(i)];
        // Usage is summed from the daily loads when the calendar has days off or the name occurs
        // in an on-demand task. Four workers on days 1 to 7 with two days off then give 20.
        // Otherwise the total of count times duration stands.
        const bool byDays = r.kind != kindMaterial() && !(s.allDaysWorking && !onDemandNames.contains(r.name));
        if (byDays) {
            r.usage = 0;
            for (int d = 1; d <= ctx.lastDay; ++d)
                r.usage += list[size_t(d)];
        }
        r.usage = bgnum::round(r.usage, 2);
        for (int d = 1; d <= ctx.lastDay; ++d) {
            // The strict comparison with a small margin keeps the earliest day among equal peaks,
            // and rounding noise cannot move it. The peak is rounded only after the loop for the
            // same reason.
            if (list[size_t(d)] > r.peak + 1e-9) {
                r.peak = list[size_t(d)];
                r.peakDay = d;
            }
        }
        r.peak = bgnum::round(r.peak, 2);
        if (r.name == workforceName() && r.kind == kindLabour()) {
            s.peakWorkers = r.peak;
            s.peakWorkersDay = r.peakDay;
            s.workerDays = r.usage;
        }
    }
}

// Starts by clearing the list and the totals, so a repeated call does not add to old figures.
void collectResources(Schedule &s)
{
    s.resources.clear();
    s.peakWorkers = s.workerDays = s.manHours = s.manDays = 0;
    s.peakWorkersDay = 0;
    // One on-demand task is enough to mark a name, and the mark then applies to every use of that
    // resource.
    QSet<QString> onDemandNames;
    for (const ScheduleTask &t : std::as_const(s.tasks)) {
        if (t.onDemand) {
            for (const TaskResource &r : t.resources)
                onDemandNames.insert(r.name);
        }
    }
    // The upper limit bounds the memory of the daily lists, and work beyond it is left out of
    // them. The lower limit keeps day 1 available for an empty schedule.
    ResourceContext ctx{s, std::clamp(s.days, 1, kMaxScheduleDay), nullptr, {}, {}};
    const std::vector<char> mask = workingMask(s, ctx.lastDay);
    collectUses(ctx, mask);
    settleResources(ctx, onDemandNames);
    // Has to follow settleResources, which pairs resources with daily lists by position; sorting
    // earlier would mix them up. Equal entries keep the order of first use.
    std::stable_sort(s.resources.begin(), s.resources.end(), resourceKindLess);
    s.manHours = bgnum::round(s.manHours, 2);
    s.manDays = bgnum::round(s.manDays, 2);
}

DayLoad emptyLoad(const Schedule &s)
{
    DayLoad load;
    // The span reaches to the deadline if that is later, so idle days after the work lower the
    // average.
    load.days = std::clamp(std::max(s.days, s.deadline), 0, kMaxScheduleDay);
    load.perDay = QList<double>(load.days + 1, 0.0);
    return load;
}

// Loads of 2, 4 and 6 over three days give total 12, average 4, peak 6 and one day above average,
// so k1 is 4/6 and k2 is 1/3. With no load the ratios keep their initial values, which also avoids
// dividing by zero.
void loadStatistics(DayLoad &load)
{
    if (load.days < 1)
        return;
    for (int d = 1; d <= load.days; ++d) {
        load.total += load.perDay.at(d);
        load.peak = std::max(load.peak, load.perDay.at(d));
    }
    load.average = load.total / load.days;
    if (load.average <= 0)
        return;
    for (int d = 1; d <= load.days; ++d) {
        if (load.perDay.at(d) > load.average + 1e-9)
            ++load.daysAboveAverage;
    }
    load.k1 = load.peak > 0 ? load.average / load.peak : 0;
    load.k2 = double(load.daysAboveAverage) / load.days;
}

} // namespace

// Matches anywhere in the name and regardless of case, so the stem "бригад" also finds "Бригада".
bool isWorkforceName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("работна\\s+ръка|работни(к|ци)|бригад|персонал"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
    return re.match(name).hasMatch();
}

bool resourceKindLess(const ScheduleResource &a, const ScheduleResource &b)
{
    const auto rank = [](const ScheduleResource &r) {
        return r.kind == kindLabour() ? 0 : r.kind == kindMachinery() ? 1 : 2;
    };
    if (rank(a) != rank(b))
        return rank(a) < rank(b);
    return a.firstDay < b.firstDay;
}

// The order matters: workers are counted while people are still among the resources, groups need
// the tree to know their members, and collectResources sizes its daily lists from the length set
// just before it.
void finishSchedule(Schedule &s)
{
    for (ScheduleTask &t : s.tasks) {
        if (t.group)
            continue;
        countWorkers(t);
        dropPeopleFromResources(t);
    }
    buildTaskTree(s);
    rollUpGroups(s);
    s.days = scheduleLength(s);
    collectResources(s);
}

// Adds up the workers of all activities running on each working day; groups are skipped because
// their members already count.
DayLoad workerLoad(const Schedule &s)
{
    DayLoad load = emptyLoad(s);
    const std::vector<char> mask = workingMask(s, load.days);
    for (const ScheduleTask &t : s.tasks) {
        if (t.group || t.days <= 0)
            continue;
        const double workers = std::max(t.workers, 0.0);
        for (int d = std::max(t.firstDay, 1); d <= std::min(t.lastDay, load.days); ++d) {
            if (mask[size_t(d)])
                load.perDay[d] += workers;
        }
    }
    loadStatistics(load);
    return load;
}

DayLoad machineLoad(const Schedule &s)
{
    DayLoad load = emptyLoad(s);
    for (const ScheduleTask &t : s.tasks) {
        if (t.group || t.days <= 0)
            continue;
        double amount = 0;
        for (const TaskResource &r : t.resources) {
            // Workforce names are left to the worker count and office equipment is no site
            // machinery, as in addResourceUse. A negative count adds nothing.
            if (!isWorkforceName(r.name) && !g5::eOfisTehnika(r.name))
                amount += std::max(r.count, 0.0);
        }
        for (int d : workingDaysOf(s, t, load.days))
            load.perDay[d] += amount;
    }
    loadStatistics(load);
    return load;
}

} // namespace tp
