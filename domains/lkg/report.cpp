// The short plain-text report of a schedule that the schedule tools answer with.
#include "domains/lkg/internal.h"
#include "core/bgcount.h"

#include <cmath>

namespace lkg {

namespace {

constexpr int kListed = 40; // errors and warnings listed at most

using detail::twoDecimals;

// A plan without a valid start date shows a dash in its place. Any framing text other than "pismo"
// is reported as act 2, the same choice that paramLines makes when it writes the plan.
QString calendarLine(const Plan &plan, const Stats &s)
{
    return QStringLiteral("Срок: %1 · край: ден %2 · начало %3 · режим %4 дни · %5\n")
        .arg(bgnum::counted(plan.term, QStringLiteral("кал. ден"), QStringLiteral("кал. дни")))
        .arg(s.finish)
        .arg(plan.startDate.isValid() ? plan.startDate.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—"))
        .arg(plan.workDays)
        .arg(plan.framing == QLatin1String("pismo") ? QStringLiteral("с възлагателно писмо")
                                                    : QStringLiteral("с акт 2"));
}

// The counts are nested: a position is an activity with a bill position, and only positions are
// examined for a missing norm. Headings, milestones and rows outside the term count in the total
// alone.
QString rowsLine(const Plan &plan)
{
    int activities = 0, positions = 0, withoutNorm = 0;
    for (const Row &r : plan.rows) {
        if (r.kind != RowKind::Activity)
            continue;
        ++activities;
        if (r.kssPosition.isEmpty())
            continue;
        ++positions;
        withoutNorm += r.hasNorm ? 0 : 1;
    }
    return QStringLiteral("Редове: %1 · дейности %2 · позиции от КСС %3%4 · Нвр %5\n")
        .arg(plan.rows.size())
        .arg(activities)
        .arg(positions)
        .arg(withoutNorm > 0 ? QStringLiteral(" (без Нвр: %1)").arg(withoutNorm) : QString())
        .arg(plan.normsFromAnalyses ? QStringLiteral("от анализите") : QStringLiteral("по норми"));
}

QString labourLine(const Stats &s)
{
    // Each arg call fills the lowest numbers still open, and a call with two texts fills two at
    // once. The calls must therefore stay in the order of the markers: the first takes %1 and %2,
    // the next %3.
    return QStringLiteral("Σ трудоемкост: %1 ч.ч. = %2 ч.д. · R_макс %3 раб. · R_ср %4 раб. · "
                          "дни над средната %5 · К1 = %6 · К2 = %7 (критерий ≥ 0,5)\n")
        .arg(twoDecimals(s.labourHours), twoDecimals(s.labourDays))
        .arg(s.peakWorkers)
        .arg(twoDecimals(s.averageWorkers))
        .arg(s.daysAboveAverage)
        .arg(twoDecimals(s.k1), twoDecimals(s.k2));
}

} // namespace

QString reportText(const Plan &plan)
{
    const Stats s = stats(plan);
    const CheckResult c = check(plan);
    QString out = calendarLine(plan, s) + rowsLine(plan) + labourLine(s);
    if (!c.errors.isEmpty())
        out += QStringLiteral("\nГРЕШКИ:\n- ") + c.errors.mid(0, kListed).join(QStringLiteral("\n- ")) + QLatin1Char('\n');
    if (!c.warnings.isEmpty()) {
        out += QStringLiteral("\nВНИМАНИЕ:\n- ") + c.warnings.mid(0, kListed).join(QStringLiteral("\n- "));
        // With 43 warnings the first 40 are listed and the closing line says that 3 more remain.
        if (c.warnings.size() > kListed)
            out += QStringLiteral("\n… и още %1").arg(c.warnings.size() - kListed);
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace lkg
