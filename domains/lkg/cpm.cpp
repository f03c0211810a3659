/*
 * Orders the rows by their links, places them on days and computes how far each can slip.
 * topoOrder() puts predecessors before successors; scheduleByLinks() walks that order forward, so
 * a row is placed after the rows it depends on. cpm() takes the days already in the plan as the
 * early dates and walks the same order backward for the late ones. Both give up on a cycle,
 * leaving the plan unchanged or the result rows at their defaults.
 */
#include "domains/lkg/plan.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace lkg {

namespace {

// Row number to index; with `firstWins` the first of equal numbers is kept,
// else the last.
QHash<int, int> numberIndex(const Plan &plan, bool firstWins)
{
    QHash<int, int> map;
    map.reserve(plan.rows.size());
    for (int i = 0; i < plan.rows.size(); ++i) {
        // For numbers 1, 2, 2 the key 2 gives index 1 when the first wins and index 2 otherwise.
        if (!firstWins || !map.contains(plan.rows.at(i).number))
            map.insert(plan.rows.at(i).number, i);
    }
    return map;
}

// Rows of other kinds enter the order only when a row already being walked links to them.
bool inOrderRoots(const Row &r)
{
    return r.kind == RowKind::Activity || r.kind == RowKind::Milestone;
}

// One successor of a row in the backward pass.
struct Successor
{
    int index;
    LinkType type;
    int lag;
};

} // namespace

// Walks depth first and appends a row once all its links are followed. If row 3 links to 2 and 2
// to 1, the result is the indices 0, 1, 2. With a cycle an order is still returned, but the
// closing link is ignored, so callers must look at the flag.
QList<int> topoOrder(const Plan &plan, bool *cycle)
{
    bool found = false;
    const QHash<int, int> byNumber = numberIndex(plan, false);
    const int n = int(plan.rows.size());
    std::vector<char> state(size_t(n), 0); // 0 not seen, 1 in progress, 2 done
    struct Frame
    {
        int row;
        int next; // next link of the row to follow
    };
    std::vector<Frame> stack; // an explicit stack: chains of any length are walked without recursion
    QList<int> order;
    order.reserve(n);
    for (int root = 0; root < n; ++root) {
        if (!inOrderRoots(plan.rows.at(root)) || state[size_t(root)] != 0)
            continue;
        state[size_t(root)] = 1;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            // Kept as an index, because push_back below may move the frames and would leave a
            // reference dangling.
            const int top = int(stack.size()) - 1;
            const QList<Link> &links = plan.rows.at(stack[size_t(top)].row).links;
            if (stack[size_t(top)].next < links.size()) {
                // The counter moves on before the walk goes deeper, so the row resumes at its
                // following link.
                const int idx = byNumber.value(links.at(stack[size_t(top)].next++).row, -1);
                if (idx < 0 || state[size_t(idx)] == 2)
                    continue;
                // A row in progress is still on the stack, so reaching it again closes a loop; a
                // row linked to itself ends up here too.
                if (state[size_t(idx)] == 1) {
                    found = true;
                    continue;
                }
                state[size_t(idx)] = 1;
                stack.push_back({idx, 0});
                continue;
            }
            state[size_t(stack[size_t(top)].row)] = 2;
            order.append(stack[size_t(top)].row);
            stack.pop_back();
        }
    }
    if (cycle)
        *cycle = found;
    return order;
}

static int lastFinish(const Plan &plan)
{
    int finish = 0;
    for (const Row &r : plan.rows) {
        if (r.kind == RowKind::Activity || r.kind == RowKind::Milestone)
            finish = std::max(finish, r.end);
    }
    return finish;
}

// Backward bound on the predecessor's late finish and its free-float
// candidate for one successor. The lag is taken off both, so that a lag is
// part of the relation and not float of the predecessor.
static void linkBounds(const Row &p, const Row &s, const CpmRow &sc, const Successor &succ,
                       int *lateFinish, int *freeFloat)
{
    // One less than the length in days, since both ends count; a row on days 3 to 7 has span 4.
    const int span = p.end - p.start;
    // An ordinary successor starts the day after its predecessor ends, while a milestone falls on
    // that same day.
    const int gap = s.kind == RowKind::Milestone ? 0 : 1;
    const int lag = succ.lag;
    // For FS with late start 15, lag 2 and gap 1, the predecessor may finish on day 12 at the
    // latest. SS and SF limit its start, so the span is added to turn that into a finish.
    switch (succ.type) {
    case LinkType::FS:
        *lateFinish = sc.lateStart - lag - gap;
        *freeFloat = sc.earlyStart - gap - lag - p.end;
        break;
    case LinkType::SS:
        *lateFinish = sc.lateStart - lag + span;
        *freeFloat = sc.earlyStart - lag - p.start;
        break;
    case LinkType::FF:
        *lateFinish = sc.lateFinish - lag;
        *freeFloat = sc.earlyFinish - lag - p.end;
        break;
    case LinkType::SF:
        *lateFinish = sc.lateFinish - lag + span;
        *freeFloat = sc.earlyFinish - lag - p.start;
        break;
    }
}

static void backwardRow(const Plan &plan, int index, const QList<Successor> &succs, int projectEnd,
                        QList<CpmRow> &res)
{
    const Row &p = plan.rows.at(index);
    CpmRow &c = res[index];
    int bound = INT_MAX;
    int ff = INT_MAX;
    for (const Successor &s : succs) {
        const int t = int(s.type);
        // An unknown link type would leave both values at 0 and wrongly pull the bound down to day
        // 0.
        if (t < 0 || t > 3)
            continue;
        int lf = 0, f = 0;
        linkBounds(p, plan.rows.at(s.index), res.at(s.index), s, &lf, &f);
        bound = std::min(bound, lf);
        ff = std::min(ff, f);
    }
    // No successor limits this row, so it may run to the project end.
    if (bound == INT_MAX) {
        bound = projectEnd;
        ff = projectEnd - c.earlyFinish;
    } else {
        bound = std::min(bound, projectEnd);
        ff = std::max(ff, 0);
    }
    // Never earlier than the early finish, so total float does not go below zero: bound 8 against
    // early finish 10 gives late finish 10 and float 0.
    c.lateFinish = std::max(bound, c.earlyFinish);
    c.lateStart = c.lateFinish - (p.end - p.start);
    c.totalFloat = c.lateFinish - c.earlyFinish;
    c.freeFloat = ff;
}

QList<CpmRow> cpm(const Plan &plan)
{
    QList<CpmRow> res(plan.rows.size());
    bool cycle = false;
    const QList<int> order = topoOrder(plan, &cycle);
    if (cycle)
        return res;
    // The term takes precedence over the last finish: with term 100 and work ending on day 90, the
    // last row has 10 days of float.
    const int projectEnd = plan.term > 0 ? plan.term : lastFinish(plan);
    // Resolves repeated numbers to the last row, as topoOrder() does, so both follow the same
    // links.
    const QHash<int, int> byNumber = numberIndex(plan, false);
    QList<QList<Successor>> succs(plan.rows.size());
    // Links name predecessors; this turns them round so that each row knows its successors.
    for (int s : order) {
        for (const Link &l : plan.rows.at(s).links) {
            const int p = byNumber.value(l.row, -1);
            if (p >= 0)
                succs[p].append({s, l.type, l.lag});
        }
    }
    for (int i : order) {
        res[i].earlyStart = plan.rows.at(i).start;
        res[i].earlyFinish = plan.rows.at(i).end;
    }
    // Runs in reverse because a row needs the finished late dates of its successors.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        backwardRow(plan, *it, succs.at(*it), projectEnd, res);
    return res;
}

// The earliest start (FS, SS) and end (FF, SF) that the links of a row ask
// for; false when no link names a scheduled row.
static bool linkDemands(const Plan &plan, const QHash<int, int> &byNumber, const Row &r, int *g, int *h)
{
    bool counted = false;
    const bool milestone = r.kind == RowKind::Milestone;
    for (const Link &l : r.links) {
        const int idx = byNumber.value(l.row, -1);
        // A start below 1 means the predecessor has no days yet, so the link asks for nothing.
        if (idx < 0 || plan.rows.at(idx).start < 1)
            continue;
        const Row &p = plan.rows.at(idx);
        counted = true;
        switch (l.type) {
        // A predecessor ending on day 10 with lag 2 puts an activity on day 13 and a milestone on
        // day 12.
        case LinkType::FS: *g = std::max(*g, p.end + l.lag + (milestone ? 0 : 1)); break;
        case LinkType::SS: *g = std::max(*g, p.start + l.lag); break;
        case LinkType::FF: *h = std::max(*h, p.end + l.lag); break;
        case LinkType::SF: *h = std::max(*h, p.start + l.lag); break;
        }
    }
    return counted;
}

static void placeRow(const Plan &plan, const QHash<int, int> &byNumber, Row &r)
{
    const bool milestone = r.kind == RowKind::Milestone;
    if (milestone)
        r.days = 0;
    int g = 0, h = 0;
    if (!linkDemands(plan, byNumber, r, &g, &h)) {
        r.start = std::max(r.start, 1);
    } else if (r.wholeTerm) {
        // An end demand stretches a whole-term row instead of moving it: start 5 and end 30 give
        // 26 days.
        r.start = g > 0 ? std::max(g, 1) : std::max(r.start, 1);
        if (h >= r.start)
            r.days = h - r.start + 1;
    } else {
        // Turns the demanded end into a start: end 20 with 5 days means starting on day 16. The
        // later of the two demands then wins.
        const int h2 = milestone ? h : (h > 0 ? h - std::max(r.days, 1) + 1 : 0);
        r.start = std::max({g, h2, 1});
    }
    if (milestone) {
        r.end = r.start;
    } else {
        r.days = std::max(r.days, 1);
        r.end = r.start + r.days - 1;
    }
}

void scheduleByLinks(Plan &plan)
{
    bool cycle = false;
    const QList<int> order = topoOrder(plan, &cycle);
    if (cycle)
        return;
    // Links name the first row of a number, found through a hash rather than a scan.
    const QHash<int, int> byNumber = numberIndex(plan, true);
    for (int i : order)
        placeRow(plan, byNumber, plan.rows[i]);
    rollup(plan);
}

int daysFromLabor(const Row &row)
{
    if (row.workers >= 1 && row.hasQuantity && row.hasNorm) {
        const double w = row.quantity * row.norm * 0.125;
        if (w > 0) {
            // For example, 12 man-days with 5 workers give 2.4, so 3 days. The cap comes before
            // the cast because a double too large for int has no defined conversion.
            const double d = std::ceil(w / row.workers - 0.000000001);
            return d < 1 ? 1 : int(std::min(d, double(INT_MAX)));
        }
    }
    // Without workers, quantity, norm or a positive labour figure, the row keeps its own days, at
    // least one.
    return std::max(row.days, 1);
}

} // namespace lkg
