// Earliest first and last days of the activities from durations and links.
#include "domains/kss/schedule.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tp {

namespace {

enum class Visit : char { None, Active, Done };

// Working storage of one pass, one entry per task.
struct LinkPass
{
    const QList<ScheduleTask> &tasks;
    QHash<int, int> byNumber; // number → index of the first task with it
    std::vector<double> es, ef, dur;
    std::vector<Visit> state;
};

// The bound that a finished predecessor b sets on the earliest start of i.
double linkBound(const LinkPass &p, const ScheduleLink &l, size_t b, size_t i)
{
    if (l.type == QLatin1String("SS"))
        return p.es[b] + l.lag;
    if (l.type == QLatin1String("FF"))
        return p.ef[b] + l.lag - p.dur[i];
    if (l.type == QLatin1String("SF"))
        return p.es[b] + l.lag - p.dur[i];
    return p.ef[b] + l.lag;
}

// The predecessor a link names, or −1 when the link is ignored.
int predecessorOf(const LinkPass &p, const ScheduleLink &l, int i)
{
    const int b = p.byNumber.value(l.n, -1);
    if (b < 0 || b == i || p.tasks.at(b).group)
        return -1;
    return b;
}

// Depth-first along the links with an explicit stack, so that long chains
// cannot exhaust the call stack. A link is looked at again once the
// predecessor it entered is done; a predecessor still active closes a cycle
// and its link is skipped.
void visitTask(LinkPass &p, int root)
{
    struct Frame
    {
        int task;
        qsizetype link;
        double bound;
    };
    if (p.state[size_t(root)] != Visit::None)
        return;
    std::vector<Frame> stack{{root, 0, 0.0}};
    p.state[size_t(root)] = Visit::Active;
    while (!stack.empty()) {
        Frame &f = stack.back();
        const QList<ScheduleLink> &links = p.tasks.at(f.task).links;
        if (f.link < links.size()) {
            const ScheduleLink &l = links.at(f.link);
            const int b = predecessorOf(p, l, f.task);
            if (b >= 0 && p.state[size_t(b)] == Visit::None) {
                p.state[size_t(b)] = Visit::Active;
                stack.push_back({b, 0, 0.0});
                continue;
            }
            if (b >= 0 && p.state[size_t(b)] == Visit::Done)
                f.bound = std::max(f.bound, linkBound(p, l, size_t(b), size_t(f.task)));
            ++f.link;
            continue;
        }
        const size_t i = size_t(f.task);
        p.es[i] = std::max(f.bound, 0.0);
        p.ef[i] = p.es[i] + p.dur[i];
        p.state[i] = Visit::Done;
        stack.pop_back();
    }
}

// A day number from a floating-point day, kept inside the int range.
int dayNumber(double x)
{
    if (!std::isfinite(x))
        return 0;
    return int(std::clamp(detail::ceilDay(x), -1e9, 1e9));
}

} // namespace

void scheduleByLinks(Schedule &schedule)
{
    const qsizetype n = schedule.tasks.size();
    LinkPass p{schedule.tasks, {}, std::vector<double>(size_t(n), 0.0), std::vector<double>(size_t(n), 0.0),
               std::vector<double>(size_t(n), 0.0), std::vector<Visit>(size_t(n), Visit::None)};
    p.byNumber.reserve(n);
    for (int i = 0; i < n; ++i) {
        p.byNumber.insert(schedule.tasks.at(i).n, p.byNumber.value(schedule.tasks.at(i).n, i));
        p.dur[size_t(i)] = schedule.tasks.at(i).days;
    }
    for (int i = 0; i < n; ++i) {
        if (!schedule.tasks.at(i).group)
            visitTask(p, i);
    }
    for (int i = 0; i < n; ++i) {
        ScheduleTask &t = schedule.tasks[i];
        if (t.group)
            continue;
        t.lastDay = std::max(dayNumber(p.ef[size_t(i)]), 1);
        const int d = std::max(dayNumber(p.dur[size_t(i)]), 1);
        t.firstDay = t.milestone ? t.lastDay : std::max(t.lastDay - d + 1, 1);
    }
}

} // namespace tp
