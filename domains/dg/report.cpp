// dg::reportText: the diagrams summed up for the agent.
#include "domains/dg/internal.h"
#include "core/bgcount.h"
#include "domains/kc/priced.h"

#include <cmath>

namespace dg {

namespace {

using detail::twoDecimals;

// `tradePeak` runs parallel to `trades`: the peak at index i belongs to the trade at index i.
// `value(i)` yields 0 where the peaks are the shorter list, so a trade is still printed.
QString head(const Diagrams &d)
{
    QString out = QStringLiteral("Хоризонт: %1 · R_макс %2 · R_ср %3 · К1 %4 · К2 %5\n")
                      .arg(bgnum::counted(d.horizon, QStringLiteral("ден"), QStringLiteral("дни")), QString::number(d.stats.peakWorkers),
                           twoDecimals(d.stats.averageWorkers), twoDecimals(d.stats.k1), twoDecimals(d.stats.k2));
    out += QStringLiteral("\nРаботна ръка по специалности (макс. едновременно):\n");
    for (int i = 0; i < d.trades.size(); ++i)
        out += QStringLiteral("- %1: %2\n").arg(d.trades.at(i), QString::number(d.tradePeak.value(i)));
    return out;
}

// A period of one day prints as "5", a longer one as "5–9", and the pieces are joined by commas.
// The text covers the first eight periods of the group.
QString periodsText(const GroupSeries &g)
{
    QStringList parts;
    for (const auto &p : g.periods.mid(0, 8))
        parts << (p.first == p.second ? QString::number(p.first)
                                      : QStringLiteral("%1–%2").arg(p.first).arg(p.second));
    return parts.join(QStringLiteral(", "));
}

QString machinery(const Diagrams &d)
{
    QString out = QStringLiteral(
        "\nМеханизация (група: макс. брой · машинодни по графика · мсм по анализите · наименования):\n");
    if (d.groups.isEmpty())
        out += QStringLiteral("- няма\n");
    for (const GroupSeries &g : d.groups) {
        // A group that merely stands for its one machine of the same name needs no list of
        // members, so the "←" part is left out. It appears as soon as the group joins several
        // names or renames a single one.
        const bool own = g.names.size() == 1 ? g.names.first() == g.name : g.names.isEmpty() && g.name.isEmpty();
        const QString names = own ? QString() : QStringLiteral(" ← ") + g.names.join(QStringLiteral("; "));
        out += QStringLiteral("- %1: %2 бр. · %3 машинодни · %4 мсм · дни %5%6\n")
                   .arg(g.name, QString::number(g.peak), QString::number(g.machineDays),
                        twoDecimals(g.machineShifts), periodsText(g), names);
    }
    return out;
}

QString materials(const Diagrams &d)
{
    QString out = QStringLiteral("\nМатериали (%1): материал · к-во · доставчик · срок за поръчка · доставки:\n")
                      .arg(d.materials.size());
    for (const MaterialFlow &m : d.materials.mid(0, 60)) {
        const QString quantity =
            m.hasQuantity ? twoDecimals(m.quantity) + QLatin1Char(' ') + m.unit : QStringLiteral("—");
        QStringList days;
        for (int day : m.deliveries.mid(0, 10))
            days << QString::number(day);
        // The values go in through one `arg` call, which fills the places in a single pass.
        // Chained calls would take a "%1" inside a material name for a place still to be filled.
        out += QStringLiteral("- %1 · %2 · %3 · %4 · %5: %6%7\n")
                   .arg(m.name, quantity, m.supplier, bgnum::counted(m.leadDays, QStringLiteral("ден"), QStringLiteral("дни")), deliveryName(m.delivery),
                        days.join(QStringLiteral(", ")),
                        m.deliveries.size() > 10 ? QStringLiteral("…") : QString());
    }
    // The list above stops at 60 materials, and this line accounts for the rest: 75 materials
    // print 60 rows and "още 15".
    if (d.materials.size() > 60)
        out += QStringLiteral("… и още %1\n").arg(d.materials.size() - 60);
    return out;
}

QString percent(double cumulative, double total)
{
    // Written as a negation so that a NaN total also gives "0", as a zero or negative one does,
    // and the division below has a positive divisor.
    if (!(total > 0))
        return QStringLiteral("0");
    // Scaling by 1000 before rounding and by 10 after it keeps one decimal: 1 of 3 is 333.3,
    // rounds to 333 and gives 33.3. The zero test on the next line turns a negative zero into a
    // plain 0.
    const double x = std::round(cumulative / total * 1000) / 10;
    return lkg::num(x == 0 ? 0.0 : x, -1);
}

QString payments(const Diagrams &d)
{
    // An empty basis means there are no payments to show, and the section disappears together with
    // its heading.
    if (d.paymentsBasis.isEmpty())
        return QString();
    QString out = QStringLiteral("\nПлащания по %1 (месец = %2 дни), общо %3 € без ДДС:\n")
                      .arg(d.paymentsBasis, QString::number(d.monthDays), kc::money(d.total));
    // Months are counted from 0 here and printed from 1. `value(m)` gives 0 for a month beyond the
    // end of either list.
    for (int m = 0; m < d.months; ++m) {
        const double cum = d.cumulative.value(m);
        out += QStringLiteral("- Месец %1: %2 € · натрупано %3 € (%4 %)\n")
                   .arg(QString::number(m + 1), kc::money(d.monthly.value(m)), kc::money(cum),
                        percent(cum, d.total));
    }
    return out;
}

} // namespace

QString reportText(const Diagrams &d)
{
    QString out = head(d) + machinery(d) + materials(d) + payments(d);
    if (!d.notes.isEmpty()) {
        out += QStringLiteral("\nБЕЛЕЖКИ:\n");
        for (const QString &note : d.notes)
            out += QStringLiteral("- ") + note + QLatin1Char('\n');
    }
    return out;
}

} // namespace dg
