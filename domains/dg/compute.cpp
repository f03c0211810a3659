// dg::compute: workforce, machinery and materials by day.
#include "domains/an/book.h"
#include "domains/dg/internal.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace dg {

namespace detail {

// The working days of a row that fall within 1 to horizon, in ascending order. With a horizon of
// 30, a row from 28 to 35 gives at most 28, 29 and 30; a row wholly outside gives an empty list.
QList<int> Calendar::days(const lkg::Row &row) const
{
    QList<int> out;
    const int first = std::max(row.start, 1);
    const int last = std::min(row.end, horizon);
    for (int d = first; d <= last; ++d) {
        if (working.at(d))
            out << d;
    }
    return out;
}

} // namespace detail

namespace {

using detail::Calendar;

Calendar calendar(const lkg::Plan &plan, const lkg::Stats &stats)
{
    Calendar c;
    // Per-day lists are held to the schedule's day bound, whatever a plan made in memory says.
    c.horizon = std::clamp(std::max({stats.finish, plan.term, 1}), 1, lkg::kMaxDays);
    // One entry more than there are days, so lists are indexed by the day number itself; entry 0
    // stays unused here and in the per-day series.
    c.working = QList<bool>(c.horizon + 1, false);
    for (int d = 1; d <= c.horizon; ++d)
        c.working[d] = lkg::workingDay(plan, d);
    return c;
}

// Adds up the crews of activity rows by trade and day. The index maps a trade's key to its
// position, and trades, tradePerDay and tradePeak share that order.
void workforce(const lkg::Plan &plan, const an::BookIndex *book, const Calendar &cal, Diagrams &out)
{
    QHash<QString, int> index;
    for (const lkg::Row &row : plan.rows) {
        if (row.kind != lkg::RowKind::Activity || row.itr || row.workers <= 0)
            continue;
        const QList<int> days = cal.days(row);
        for (const Crew &crew : crews(row, book)) {
            const QString key = nameKey(crew.trade);
            auto it = index.constFind(key);
            if (it == index.constEnd()) {
                it = index.insert(key, int(out.trades.size()));
                // The first spelling met is the one shown; later ones with the same key join its
                // series.
                out.trades << crew.trade;
                out.tradePerDay << QList<int>(cal.horizon + 1, 0);
            }
            QList<int> &perDay = out.tradePerDay[*it];
            for (int d : days)
                perDay[d] += crew.count;
        }
    }
    out.totalPerDay = QList<int>(cal.horizon + 1, 0);
    for (const QList<int> &perDay : std::as_const(out.tradePerDay)) {
        int peak = 0;
        for (int d = 1; d <= cal.horizon; ++d) {
            out.totalPerDay[d] += perDay.at(d);
            peak = std::max(peak, perDay.at(d));
        }
        out.tradePeak << peak;
    }
}

// Machines of one machine on the row's n days.
QList<int> machinesPerDay(const Machine &m, bool wholeTerm, int n)
{
    QList<int> per(n, 0);
    // Without a fixed count, the machine-shifts are rounded up to whole machine-days, at least 1,
    // and spread over the n days. 7.2 shifts on 5 days make 8: one a day and three left over,
    // giving 2 1 2 1 2. n must be above zero, which machinery() ensures by skipping rows without
    // days.
    if (m.count < 1) {
        // Held far below the int range: a machine-day count beyond it means nothing.
        const double shifts = std::clamp(m.machineShifts, 0.0, 1e7);
        // The small deduction keeps rounding noise such as 3.0000000001 from becoming a fourth
        // machine-day.
        const int t = std::max(1, int(std::ceil(shifts - 0.000001)));
        const int r = t % n;
        for (int &v : per)
            v = t / n;
        // The remainder goes to the middles of r equal slices. As r is below n, the slices are
        // longer than a day and no day is picked twice.
        for (int k = 0; k < r; ++k)
            ++per[int(std::floor((k + 0.5) * n / r))];
    } else {
        // For a whole-term row the machines come on every seventh of its working days, not of
        // calendar days: over 10 days, on the first and the eighth.
        for (int i = 0; i < n; i += wholeTerm ? 7 : 1)
            per[i] = m.count;
    }
    return per;
}

void addMachine(const Machine &m, const lkg::Row &row, const QList<int> &days, const QString &group,
                QHash<QString, int> &index, Diagrams &out, int horizon)
{
    const QString key = nameKey(group);
    auto it = index.constFind(key);
    if (it == index.constEnd()) {
        it = index.insert(key, int(out.groups.size()));
        GroupSeries s;
        s.name = group;
        s.perDay = QList<int>(horizon + 1, 0);
        out.groups << s;
    }
    GroupSeries &s = out.groups[*it];
    if (!s.names.contains(m.name))
        s.names << m.name;
    // The shifts are summed as given, unrounded, whereas summarise() counts machineDays from the
    // daily numbers.
    s.machineShifts += m.machineShifts;
    const QList<int> per = machinesPerDay(m, row.wholeTerm, int(days.size()));
    for (int i = 0; i < days.size(); ++i)
        s.perDay[days.at(i)] += per.at(i);
}

// Peak, machine-days and working periods of a series; a period closes on
// the next working day without machines.
void summarise(GroupSeries &s, const Calendar &cal)
{
    // Zero means no period is open, as days start at 1.
    int open = 0;
    for (int d = 1; d <= cal.horizon; ++d) {
        const int v = s.perDay.at(d);
        s.peak = std::max(s.peak, v);
        s.machineDays += v;
        if (v > 0 && open == 0) {
            open = d;
        } else if (v == 0 && open > 0 && cal.working.at(d)) {
            // Days off do not break a period. Machines on days 4 and 5, days 6 and 7 off and day 8
            // idle give the period 4–7; with machines on day 8 it would run on.
            s.periods << qMakePair(open, d - 1);
            open = 0;
        }
    }
    if (open > 0)
        s.periods << qMakePair(open, cal.horizon);
}

void machinery(const lkg::Plan &plan, const an::BookIndex *book, const Meta &meta, const Calendar &cal,
               Diagrams &out)
{
    QHash<QString, QString> groupOf;
    for (const Group &g : meta.groups) {
        // A name listed in two groups belongs to the later one, since insert() overwrites.
        for (const QString &name : g.names)
            groupOf.insert(nameKey(name), g.name.trimmed());
    }
    QSet<QString> used;
    QHash<QString, int> index;
    for (const lkg::Row &row : plan.rows) {
        const QList<Machine> machines = rowMachines(row, book);
        const QList<int> days = cal.days(row);
        // A row without working days inside the horizon does not mark its machines as used, so
        // their names can still end up in missingNames.
        if (machines.isEmpty() || days.isEmpty())
            continue;
        for (const Machine &m : machines) {
            const QString key = nameKey(m.name);
            // Marked before the dash test below, so a machine left out by a dash group is not
            // reported as missing. A machine in no group forms one under its own name.
            used.insert(key);
            const QString group = groupOf.value(key, m.name);
            if (group == QStringLiteral("—") || group == QLatin1String("-"))
                continue;
            addMachine(m, row, days, group, index, out, cal.horizon);
        }
    }
    // Peaks and periods need the finished series, so they wait until every row has been added.
    for (GroupSeries &s : out.groups)
        summarise(s, cal);
    for (const Group &g : meta.groups) {
        for (const QString &name : g.names) {
            if (!used.contains(nameKey(name)))
                out.missingNames << name;
        }
    }
}

} // namespace

// The calendar comes first because its horizon sizes each per-day list. The steps then fill out
// one after another, sharing one index of the analyses.
Diagrams compute(const lkg::Plan &plan, const an::Book *book, const kc::Priced *priced, const Meta &meta)
{
    Diagrams out;
    out.stats = lkg::stats(plan);
    const Calendar cal = calendar(plan, out.stats);
    out.horizon = cal.horizon;
    out.hasAnalyses = book && !book->analyses.isEmpty();
    // One index for every row of every step: the book is not changed meanwhile.
    const std::optional<an::BookIndex> index =
        book ? std::optional<an::BookIndex>(*book) : std::nullopt;
    // Points into the local optional, so it is valid only during this call; it is null without a
    // book.
    const an::BookIndex *analyses = index ? &*index : nullptr;
    workforce(plan, analyses, cal, out);
    machinery(plan, analyses, meta, cal, out);
    detail::materials(plan, analyses, meta, cal, out);
    // Payments get the index only when the book holds analyses, while the steps above get it even
    // for an empty book.
    detail::payments(plan, out.hasAnalyses ? analyses : nullptr, priced, meta, cal, out);
    detail::notes(meta, out);
    return out;
}

} // namespace dg
