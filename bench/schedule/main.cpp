// Benchmark of tp::scheduleByLinks and tp::checkSchedule on finish-to-start
// chains of 10 000 and 60 000 tasks, in both directions: "forward" links each
// task to the one before it; "reverse" links each task to the one after it, so
// the first task visited waits for the whole chain (the depth a recursive pass
// would need). The baseline, measured in the same run, does the same
// arithmetic in the simplest honest way: one pass over plain arrays in chain
// order. Prints one line per figure: name value unit baseline ratio; times are
// medians of five runs.
#include "bench/benchstats.h"
#include "domains/kss/schedule.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 5;

tp::Schedule makeChain(int n, bool reverse)
{
    tp::Schedule s;
    s.tasks.reserve(n);
    for (int i = 1; i <= n; ++i) {
        tp::ScheduleTask t;
        t.n = i;
        t.name = QStringLiteral("Дейност %1").arg(i);
        t.days = 1 + i % 5;
        t.workers = 2;
        const int pred = reverse ? i + 1 : i - 1;
        if (pred >= 1 && pred <= n) {
            tp::ScheduleLink l;
            l.n = pred;
            l.lag = i % 3;
            t.links.append(l);
        }
        s.tasks.append(t);
    }
    return s;
}

// The chain as plain arrays in chain order: durations and lags.
struct Plain
{
    std::vector<double> days, lag;
};

Plain plainChain(const tp::Schedule &s, bool reverse)
{
    Plain p;
    const int n = int(s.tasks.size());
    for (int k = 0; k < n; ++k) {
        const tp::ScheduleTask &t = s.tasks.at(reverse ? n - 1 - k : k);
        p.days.push_back(t.days);
        p.lag.push_back(t.links.isEmpty() ? 0 : t.links.first().lag);
    }
    return p;
}

// One pass in order: earliest starts, whole days, and the FS test of each link.
int plainPass(const Plain &p)
{
    double ef = 0;
    int prevLast = 0, violated = 0;
    for (size_t i = 0; i < p.days.size(); ++i) {
        const double es = i == 0 ? 0 : ef + p.lag[i];
        ef = es + p.days[i];
        const int last = std::max(int(std::ceil(ef - 1e-9)), 1);
        const int first = std::max(last - int(std::ceil(p.days[i] - 1e-9)) + 1, 1);
        if (i > 0 && prevLast + p.lag[i] > first - 1 + 0.01)
            ++violated;
        prevLast = last;
    }
    return violated;
}

double medianMs(const std::function<void()> &work)
{
    work(); // warm-up: the allocator settles its thresholds on the first frees
    return bench::medianMs(kRuns, work);
}

void report(const char *name, double ms, double baseMs)
{
    std::printf("%s %.3f ms %.3f %.1f\n", name, ms, baseMs, baseMs > 0 ? ms / baseMs : 0.0);
}

volatile int sink = 0;

void measure(int n, bool reverse, bool print = true)
{
    const tp::Schedule chain = makeChain(n, reverse);
    const Plain plain = plainChain(chain, reverse);
    const double base = medianMs([&] { sink = plainPass(plain); });
    // The pass reads only durations and links, so it runs again on the same
    // schedule; the first call takes the copy of the shared task list.
    tp::Schedule scheduled = chain;
    tp::scheduleByLinks(scheduled);
    const double links = medianMs([&] { tp::scheduleByLinks(scheduled); });
    tp::finishSchedule(scheduled);
    const double check = medianMs([&] { sink = int(tp::checkSchedule(scheduled, 0).size()); });
    if (!print)
        return;
    const QByteArray tag = QStringLiteral("%1_%2").arg(reverse ? "reverse" : "forward").arg(n).toLatin1();
    report(("schedule_by_links_" + tag).constData(), links, base);
    report(("schedule_check_" + tag).constData(), check, base);
}

} // namespace

int main()
{
    measure(10000, false, false); // the process's first heavy allocations settle here, unreported
    for (int n : {10000, 60000}) {
        measure(n, false);
        measure(n, true);
    }
    return 0;
}
