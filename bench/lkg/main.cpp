// Benchmark of lkg::cpm and lkg::scheduleByLinks on generated plans of 500,
// 5 000 and 50 000 rows with two links a row (the four types, lags -2 … 3),
// each row linking to earlier rows only. The baseline, measured in the same
// run, does the same work in the simplest honest way: a topological sort over
// plain arrays (Kahn's queue) and one longest-path pass. Prints one line per
// figure: name value unit baseline ratio; times are medians of several runs.
// The growth lines give the time at one size over the time at the size ten
// times smaller.
#include "bench/benchstats.h"
#include "domains/lkg/plan.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

namespace {

lkg::Plan makePlan(int rows)
{
    std::mt19937 rng(42);
    lkg::Plan plan;
    plan.term = 0;
    plan.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        lkg::Row r;
        r.number = i + 1;
        r.description = QStringLiteral("Дейност %1").arg(i + 1);
        r.days = 1 + int(rng() % 10);
        r.start = 1;
        r.end = r.days;
        for (int k = 0; k < 2 && i > 0; ++k) {
            const int back = 1 + int(rng() % std::min(i, 50));
            r.links.append({i + 1 - back, lkg::LinkType(rng() % 4), int(rng() % 6) - 2});
        }
        plan.rows.append(r);
    }
    return plan;
}

// Plain arrays: predecessors as (index, type, lag); Kahn's sort, then the
// earliest starts by the same link arithmetic.
struct Arrays
{
    std::vector<int> days;
    std::vector<std::vector<std::array<int, 3>>> preds;
};

Arrays toArrays(const lkg::Plan &plan)
{
    Arrays a;
    a.days.resize(plan.rows.size());
    a.preds.resize(plan.rows.size());
    for (int i = 0; i < plan.rows.size(); ++i) {
        a.days[i] = plan.rows.at(i).days;
        for (const lkg::Link &l : plan.rows.at(i).links)
            a.preds[i].push_back({l.row - 1, int(l.type), l.lag});
    }
    return a;
}

int baseline(const Arrays &a)
{
    const size_t n = a.days.size();
    std::vector<int> indeg(n, 0), order;
    std::vector<std::vector<int>> succ(n);
    for (size_t i = 0; i < n; ++i) {
        for (const auto &p : a.preds[i]) {
            succ[size_t(p[0])].push_back(int(i));
            ++indeg[i];
        }
    }
    order.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (indeg[i] == 0)
            order.push_back(int(i));
    }
    for (size_t k = 0; k < order.size(); ++k) {
        for (int s : succ[size_t(order[k])]) {
            if (--indeg[size_t(s)] == 0)
                order.push_back(s);
        }
    }
    std::vector<int> start(n, 1), end(n, 0);
    int finish = 0;
    for (int i : order) {
        int st = 1;
        for (const auto &p : a.preds[size_t(i)]) {
            const int ps = start[size_t(p[0])], pe = end[size_t(p[0])];
            const int bound = p[1] == 0 ? pe + p[2] + 1 : p[1] == 1 ? ps + p[2]
                            : (p[1] == 2 ? pe : ps) + p[2] - a.days[size_t(i)] + 1;
            st = std::max(st, bound);
        }
        start[size_t(i)] = st;
        end[size_t(i)] = st + a.days[size_t(i)] - 1;
        finish = std::max(finish, end[size_t(i)]);
    }
    return finish;
}

void line(const char *name, int rows, double value, const char *unit, double base)
{
    std::printf("%s_%d %.3f %s %.3f %.2f\n", name, rows, value, unit, base, base > 0 ? value / base : 0.0);
    std::fflush(stdout);
}

} // namespace

int main()
{
    const int sizes[] = {500, 5000, 50000};
    double sched[3] = {}, crit[3] = {}, base[3] = {};
    volatile int sink = 0;
    for (int k = 0; k < 3; ++k) {
        const lkg::Plan plan = makePlan(sizes[k]);
        const Arrays arrays = toArrays(plan);
        const int reps = sizes[k] > 5000 ? 5 : 11;
        base[k] = bench::medianMs(reps, [&] { sink = sink + baseline(arrays); });
        sched[k] = bench::medianMs(reps, [&] {
            lkg::Plan copy = plan;
            lkg::scheduleByLinks(copy);
            sink = sink + copy.rows.last().end;
        });
        lkg::Plan scheduled = plan;
        lkg::scheduleByLinks(scheduled);
        crit[k] = bench::medianMs(reps, [&] { sink = sink + lkg::cpm(scheduled).last().lateFinish; });
        line("scheduleByLinks", sizes[k], sched[k], "ms", base[k]);
        line("cpm", sizes[k], crit[k], "ms", base[k]);
    }
    for (int k = 1; k < 3; ++k) {
        line("scheduleByLinks_growth", sizes[k], sched[k] / sched[k - 1], "x", base[k] / base[k - 1]);
        line("cpm_growth", sizes[k], crit[k] / crit[k - 1], "x", base[k] / base[k - 1]);
    }
    return 0;
}
