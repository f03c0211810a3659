// Planning a whole schedule to its term: a design stage, the opening
// framework activities, the main works laid out as a chain, the closing
// framework activities right before the end, the final milestone on the last
// day and the rows that last the whole term.
#include "domains/lkg/internal.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>

namespace lkg {

namespace {

bool plannedKind(const Row &r)
{
    return r.kind == RowKind::Activity || r.kind == RowKind::Milestone;
}

int clampToInt(double v)
{
    return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

// Overlapping: the chain is squeezed into t days, each row starting at its
// share x of the days before it.
void overlapChain(
    Plan &plan, const QList<int> &chain, const QList<int> &durations, int a, int b, qint64 c)
{
    const int t = b - a + 1;
    const qint64 last = durations.constLast();
    const double x = c - last >= 1 ? double(t - last) / double(c - last) : 0;
    qint64 before = 0;
    for (int k = 0; k < chain.size(); ++k) {
        Row &r = plan.rows[chain.at(k)];
        int start = clampToInt(std::round(a + x * double(before)));
        start = std::max(std::min(start, b - durations.at(k) + 1), a);
        r.start = start;
        r.end = r.kind == RowKind::Milestone ? start : start + r.days - 1;
        r.links.clear();
        before += durations.at(k);
    }
    for (int k = 1; k < chain.size(); ++k) {
        const Row &p = plan.rows.at(chain.at(k - 1));
        Row &r = plan.rows[chain.at(k)];
        if (r.start > p.end)
            r.links.append({ p.number, LinkType::FS, r.start - p.end - 1 });
        else
            r.links.append({ p.number, LinkType::SS, r.start - p.start });
    }
}

// The extra days shared out in proportion to the durations, the rest one
// each from the last row back.
QList<int> grownDurations(const QList<int> &durations, qint64 c, qint64 extra)
{
    QList<int> out = durations;
    const qint64 whole = std::max<qint64>(c, 1);
    qint64 left = extra;
    for (int k = 0; k < out.size() && left > 0; ++k) {
        const qint64 add = std::min(extra * durations.at(k) / whole, left);
        out[k] += int(add);
        left -= add;
    }
    for (int k = int(out.size()) - 1; k >= 0 && left > 0; --k) {
        out[k] += 1;
        --left;
    }
    return out;
}

// Stretching: the rows end to end from a, each grownDurations by its share.
void stretchChain(
    Plan &plan, const QList<int> &chain, const QList<int> &durations, int a, qint64 c, qint64 extra)
{
    const QList<int> days = grownDurations(durations, c, extra);
    int day = a;
    for (int k = 0; k < chain.size(); ++k) {
        Row &r = plan.rows[chain.at(k)];
        r.start = day;
        if (r.kind == RowKind::Milestone) {
            r.end = day;
        } else {
            r.days = days.at(k);
            r.end = day + r.days - 1;
        }
        day = r.end + 1;
        r.links.clear();
        if (k > 0)
            r.links.append({ plan.rows.at(chain.at(k - 1)).number, LinkType::FS, 0 });
    }
}

// The rows plannedKind once, in row order.
struct PlanLists
{
    QList<int> design;
    QList<int> opening;
    QList<int> main;
    QList<int> closing;
    QList<int> whole;
    int finalMilestone = -1;
};

PlanLists sortRows(const Plan &plan)
{
    PlanLists l;
    bool afterFramework = false, afterWhole = false, afterMain = false;
    for (int i = 0; i < plan.rows.size(); ++i) {
        const Row &r = plan.rows.at(i);
        if (!plannedKind(r))
            continue;
        if (r.wholeTerm) {
            l.whole << i;
            afterWhole = true;
        } else if (r.framework) {
            (afterMain || afterWhole ? l.closing : l.opening) << i;
            afterFramework = true;
        } else if (afterFramework || afterWhole) {
            l.main << i;
            afterMain = true;
        } else {
            l.design << i;
        }
    }
    if (l.opening.isEmpty()) {
        l.main = l.design + l.main;
        l.design.clear();
    }
    if (!l.closing.isEmpty() && plan.rows.at(l.closing.constLast()).kind == RowKind::Milestone)
        l.finalMilestone = l.closing.takeLast();
    return l;
}

// The design rows in days 1 … e; gives the index of the design row that ends
// last (the later one on a tie), -1 without design rows.
int planDesign(Plan &plan, const QList<int> &design)
{
    if (design.isEmpty())
        return -1;
    qint64 total = 0;
    for (int i : design) {
        const Row &r = plan.rows.at(i);
        total += r.kind == RowKind::Milestone ? 1 : std::max(daysFromLabor(r), 1);
    }
    int e = plan.term < 4 ? 1 : plan.term - 2;
    e = int(std::min<qint64>(e, plan.designDays >= 1 ? qint64(plan.designDays) : total));
    e = std::max(e, 1);
    QList<int> durations;
    for (int i : design) {
        Row &r = plan.rows[i];
        if (r.kind == RowKind::Milestone) {
            durations << 1;
            continue;
        }
        r.days = std::min(std::max(daysFromLabor(r), 1), e);
        durations << r.days;
    }
    detail::layChain(plan, design, durations, 1, e);
    int last = design.constFirst();
    for (int i : design) {
        if (plan.rows.at(i).end >= plan.rows.at(last).end)
            last = i;
    }
    return last;
}

// Opening framework rows lose their links into the design; a row left
// without links follows the design.
void planOpening(Plan &plan, const PlanLists &l, int lastDesign)
{
    QSet<int> designNumbers;
    for (int i : l.design)
        designNumbers.insert(plan.rows.at(i).number);
    const int dayAfter = lastDesign < 0 ? 1 : plan.rows.at(lastDesign).end + 1;
    for (int i : l.opening) {
        Row &r = plan.rows[i];
        r.links.removeIf([&](const Link &k) { return designNumbers.contains(k.row); });
        if (r.links.isEmpty()) {
            r.start = dayAfter;
            if (lastDesign >= 0)
                r.links.append({ plan.rows.at(lastDesign).number, LinkType::FS, 0 });
        }
        if (r.kind == RowKind::Activity)
            r.days = std::max(r.days, 1);
    }
}

// The closing framework rows in groups that run side by side: a row whose
// first link is SS joins the group before it.
QList<QList<int>> closingGroups(const Plan &plan, const QList<int> &closing)
{
    QList<QList<int>> groups;
    for (int i : closing) {
        const QList<Link> &links = plan.rows.at(i).links;
        if (!groups.isEmpty() && !links.isEmpty() && links.constFirst().type == LinkType::SS)
            groups.last() << i;
        else
            groups.append(QList<int> { i });
    }
    return groups;
}

int groupLength(const Plan &plan, const QList<int> &group)
{
    int length = 1;
    for (int i : group)
        length = std::max(length, plan.rows.at(i).days);
    return length;
}

// Labour in man-days when the row can be timed by it, else 0.
double labourOf(const Row &r)
{
    if (r.workers < 1 || !r.hasQuantity || !r.hasNorm)
        return 0;
    const double w = r.quantity * r.norm * 0.125;
    return w > 0 ? w : 0;
}

// The main rows' durations within a span of P days; a crew that cannot
// finish in the span is enlarged.
QList<int> mainDurations(Plan &plan, const QList<int> &main, int span)
{
    QList<int> out;
    for (int i : main) {
        Row &r = plan.rows[i];
        if (r.kind == RowKind::Milestone) {
            out << 1;
            continue;
        }
        const double w = labourOf(r);
        int d = std::max(w > 0 ? daysFromLabor(r) : r.days, 1);
        if (d > span && w > 0) {
            r.workers = std::max(1, clampToInt(std::ceil(w / span - 1e-9)));
            d = std::max(1, clampToInt(std::ceil(w / r.workers - 1e-9)));
        }
        r.days = std::min(d, span);
        out << r.days;
    }
    return out;
}

// The closing groups one after the other from the cursor; gives nothing.
void planClosing(Plan &plan, const QList<QList<int>> &groups, int cursor, int anchor)
{
    for (const QList<int> &group : groups) {
        const int first = group.constFirst();
        for (int i : group) {
            Row &r = plan.rows[i];
            r.days = std::max(r.days, 1);
            r.start = cursor;
            r.end = cursor + r.days - 1;
            r.links.clear();
            if (i != first)
                r.links.append({ plan.rows.at(first).number, LinkType::SS, 0 });
            else if (anchor >= 0)
                r.links.append({ plan.rows.at(anchor).number, LinkType::FS, 0 });
        }
        anchor = first;
        for (int i : group) {
            if (plan.rows.at(i).end > plan.rows.at(anchor).end)
                anchor = i;
        }
        cursor += groupLength(plan, group);
    }
}

void planFinal(Plan &plan, const PlanLists &l)
{
    Row &m = plan.rows[l.finalMilestone];
    m.start = m.end = plan.term;
    m.days = 0;
    m.links.clear();
    QList<int> preds = l.closing;
    if (preds.isEmpty() && !l.main.isEmpty())
        preds << l.main.constLast();
    for (int i : preds)
        m.links.append({ plan.rows.at(i).number, LinkType::FS, 0 });
}

// Whole-term rows from the main start to the term, or to where their FF
// links say (the last FF link wins).
void planWholeTerm(Plan &plan, const QList<int> &whole, int mainStart)
{
    for (int i : whole) {
        Row &r = plan.rows[i];
        int target = plan.term;
        for (const Link &k : std::as_const(r.links)) {
            const Row *p = k.type == LinkType::FF ? plan.row(k.row) : nullptr;
            if (p)
                target = p->end + k.lag;
        }
        r.start = mainStart;
        r.end = std::max(r.start, target);
        r.days = r.end - r.start + 1;
    }
}

int largestEnd(const Plan &plan, const QList<int> &rows, int from)
{
    int end = from;
    for (int i : rows)
        end = std::max(end, plan.rows.at(i).end);
    return end;
}

// The main works between mainStart and mainEnd, after the opening rows.
void planMain(Plan &plan, const PlanLists &l, int mainStart, int mainEnd)
{
    const QList<int> durations = mainDurations(plan, l.main, mainEnd - mainStart + 1);
    detail::layChain(plan, l.main, durations, mainStart, mainEnd);
    if (l.main.isEmpty() || l.opening.isEmpty())
        return;
    int pred = l.opening.constFirst();
    for (int i : l.opening) {
        if (plan.rows.at(i).end >= plan.rows.at(pred).end)
            pred = i;
    }
    Row &first = plan.rows[l.main.constFirst()];
    first.links.append(
        { plan.rows.at(pred).number, LinkType::FS, first.start - plan.rows.at(pred).end - 1 });
}

} // namespace

namespace detail {

void layChain(Plan &plan, const QList<int> &chain, const QList<int> &durations, int a, int b)
{
    if (chain.isEmpty())
        return;
    qint64 c = 0;
    for (int d : durations)
        c += d;
    const qint64 t = qint64(b) - a + 1;
    if (t < c)
        overlapChain(plan, chain, durations, a, b, c);
    else
        stretchChain(plan, chain, durations, a, c, t - c);
}

} // namespace detail

void autoPlan(Plan &plan)
{
    if (plan.term <= 0 || plan.rows.isEmpty())
        return;
    PlanLists l = sortRows(plan);
    const int lastDesign = planDesign(plan, l.design);
    planOpening(plan, l, lastDesign);
    scheduleByLinks(plan);
    const int opened = std::max(largestEnd(plan, l.opening, 0), 0);
    const int mainStart = opened + 1;
    const QList<QList<int>> groups = closingGroups(plan, l.closing);
    int closingLength = 0;
    for (const QList<int> &g : groups)
        closingLength += groupLength(plan, g);
    int mainEnd = plan.term - closingLength;
    if (mainEnd <= opened) {
        for (int i : l.closing)
            plan.rows[i].days = 1;
        mainEnd = std::max(mainStart, plan.term - int(groups.size()));
    }
    planMain(plan, l, mainStart, mainEnd);
    int anchor = -1;
    if (!l.main.isEmpty())
        anchor = l.main.constLast();
    else if (!l.opening.isEmpty())
        anchor = l.opening.constLast();
    planClosing(plan, groups, largestEnd(plan, l.main, mainEnd) + 1, anchor);
    if (l.finalMilestone >= 0)
        planFinal(plan, l);
    planWholeTerm(plan, l.whole, mainStart);
    rollup(plan);
}

} // namespace lkg
