/*
 * Checks a schedule and gathers errors and warnings in one result. The numbering pass runs first,
 * because the row checks read the number index and the first framework row that it fills. Each row
 * then goes through the level, link, date and labour checks that its kind calls for. The cycle
 * test and the totals come last, since the finish-day check depends on whether any error was found
 * before it. The helpers share one Context and append straight to the result that check() returns.
 */
#include "domains/lkg/internal.h"
#include "core/bgcount.h"

#include <QHash>

#include <cmath>

namespace lkg {

namespace {

QString label(const Row &r)
{
    return QStringLiteral("№ %1 „%2“").arg(r.number).arg(r.description.left(50));
}

// Messages are filled in one pass (multi-argument arg), so that a "%1" in a
// description is never taken for a place holder.
QString n(int v)
{
    return QString::number(v);
}

using detail::twoDecimals;

struct Context
{
    const Plan &plan;
    QHash<int, int> numbers; // number to the index of its first row
    // Stays 0 when no row is a framework row, and the norm warning then applies from the first row
    // on.
    int firstFramework = 0;
    CheckResult &out;
};

void checkNumbering(Context &c)
{
    for (int p = 0; p < c.plan.rows.size(); ++p) {
        const int number = c.plan.rows.at(p).number;
        // Numbers must equal position plus one: number 5 in the third row is reported as № 5 on
        // row 3.
        if (number != p + 1)
            c.out.errors << QStringLiteral("№ %1 е на ред %2 — номерата са поредни").arg(number).arg(p + 1);
        // Of equal numbers the first row is kept, so a link to a repeated number is judged by that
        // first row.
        if (!c.numbers.contains(number))
            c.numbers.insert(number, p);
    }
    for (int i = 0; i < c.plan.rows.size(); ++i) {
        if (c.plan.rows.at(i).framework) {
            c.firstFramework = i;
            break;
        }
    }
}

void checkLinks(Context &c, const Row &r, const QString &l)
{
    for (const Link &link : r.links) {
        if (!c.numbers.contains(link.row)) {
            c.out.errors << QStringLiteral("%1: връзка към несъществуващ № %2").arg(l, n(link.row));
        } else if (c.plan.rows.at(c.numbers.value(link.row)).kind == RowKind::Branch) {
            c.out.errors << QStringLiteral("%1: връзка към клон № %2 — връзките са между дейности")
                                .arg(l, n(link.row));
        }
        // Tested apart from the two cases above, so a row can get this message in addition to one
        // of those.
        if (link.row == r.number)
            c.out.errors << QStringLiteral("%1: връзка към себе си").arg(l);
    }
}

void checkDates(Context &c, const Row &r, const QString &l)
{
    // Days count from 1 and both ends belong to the row, so start 3 and end 7 make 5 days. The
    // length is compared only when the bounds make sense, and only for activities.
    if (r.start < 1 || r.end < r.start) {
        c.out.errors << QStringLiteral("%1: начало %2, край %3").arg(l, n(r.start), n(r.end));
    } else if (r.kind == RowKind::Activity && r.end - r.start + 1 != r.days) {
        c.out.errors << QStringLiteral("%1: дни %2, а от ден %3 до ден %4 са %5")
                            .arg(l, n(r.days), n(r.start), n(r.end), n(r.end - r.start + 1));
    }
    if (c.plan.term > 0 && r.end > c.plan.term)
        c.out.errors << QStringLiteral("%1: свършва на ден %2 — след срока (%3)").arg(l, n(r.end), n(c.plan.term));
}

void checkActivity(Context &c, const Row &r, int index, const QString &l)
{
    if (!r.itr && r.workers < 1)
        c.out.warnings << QStringLiteral("%1: без хора").arg(l);
    if (!r.kssPosition.isEmpty() && !r.hasNorm && index >= c.firstFramework && !r.wholeTerm)
        c.out.warnings << QStringLiteral("%1: без Нвр (ч.ч./ед.)").arg(l);
    if (r.workers >= 1 && r.hasQuantity && r.hasNorm) {
        // The factor 0.125 turns hours into days of eight hours: 100 units at 2 hours each give 25
        // man-days.
        const double w = r.quantity * r.norm * 0.125;
        if (w > 0) {
            // With 25 man-days and 4 workers, 6.25 rounds up to 7 days, so a row of 6 days is
            // warned about. The small subtraction keeps a rounding error just above a whole number
            // from costing an extra day.
            const double need = std::ceil(w / r.workers - 1e-9);
            if (r.days < need) {
                c.out.warnings << QStringLiteral("%1: %2 при %3 ч.д. и %4 — нужни са поне %5 "
                                                 "(увеличете хората или дните)")
                                      .arg(l, bgnum::counted(n(r.days), r.days, QStringLiteral("ден"), QStringLiteral("дни")),
                                           twoDecimals(w),
                                           bgnum::counted(n(r.workers), r.workers, QStringLiteral("човек"),
                                                          QStringLiteral("хора")),
                                           num(need, 0));
            }
        }
    }
}

void checkRow(Context &c, int i)
{
    const Row &r = c.plan.rows.at(i);
    const QString l = label(r);
    // A level may rise by one at most from row to row but may fall by any amount; the first row
    // has nothing above it to compare with.
    if (i > 0 && r.level > c.plan.rows.at(i - 1).level + 1) {
        c.out.errors << QStringLiteral("%1: нивото %2 прескача (над него е %3)")
                            .arg(l, n(r.level), n(c.plan.rows.at(i - 1).level));
    }
    if (r.kind == RowKind::Branch) {
        if (i + 1 >= c.plan.rows.size() || c.plan.rows.at(i + 1).level <= r.level)
            c.out.errors << QStringLiteral("%1: клон без дейности").arg(l);
        return;
    }
    checkLinks(c, r, l);
    // Rows outside the term still have their links checked, but their days are not held to the
    // term.
    if (r.kind == RowKind::OutsideTerm)
        return;
    checkDates(c, r, l);
    if (r.kind == RowKind::Activity)
        checkActivity(c, r, i, l);
}

void checkTotals(Context &c)
{
    const Stats s = stats(c.plan);
    // Silent once there is any error, cycles included, because the finish day then rests on faulty
    // data.
    if (c.plan.term > 0 && s.finish != c.plan.term && c.out.errors.isEmpty()) {
        c.out.errors << QStringLiteral("Графикът свършва на ден %1, а срокът е %2 — последната дейност "
                                       "(жалонът) е на последния ден.")
                            .arg(s.finish)
                            .arg(c.plan.term);
    }
    if (s.peakWorkers >= 1 && s.k1 < 0.5) {
        c.out.warnings << QStringLiteral("К1 = %1 < 0,5 — изразен пик на работната ръка (R_макс %2, R_ср %3)")
                              .arg(twoDecimals(s.k1))
                              .arg(s.peakWorkers)
                              .arg(twoDecimals(s.averageWorkers));
    }
    if (s.peakWorkers >= 1 && s.k2 < 0.5)
        c.out.warnings << QStringLiteral("К2 = %1 < 0,5 — неравномерно натоварване във времето").arg(twoDecimals(s.k2));
}

} // namespace

CheckResult check(const Plan &plan)
{
    CheckResult out;
    out.errors = plan.errors;
    if (plan.term <= 0)
        out.errors << QStringLiteral("Няма срок (календарни дни).");
    // Filled by position, so the values must keep the order of the fields in Context.
    Context c{plan, {}, 0, out};
    checkNumbering(c);
    for (int i = 0; i < plan.rows.size(); ++i)
        checkRow(c, i);
    bool cycle = false;
    (void)topoOrder(plan, &cycle);
    if (cycle)
        out.errors << QStringLiteral("Цикъл във връзките.");
    checkTotals(c);
    return out;
}

} // namespace lkg
