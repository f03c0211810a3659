// The diagrams view: the resource diagrams of the order's schedule, computed
// afresh on every call, as one map of lists and texts. Per-day lists start at
// day 1; money texts are the estimates' own.
#include "models/ordersmodel.h"

#include "core/bgnum.h"
#include "domains/an/money.h"
#include "domains/dg/diagrams.h"
#include "domains/kc/priced.h"
#include "domains/lkg/document.h"
#include "models/diagramsview.h"

#include <algorithm>
#include <cmath>

namespace {

// Shortest number text of a value rounded to `decimals`.
QString diagramNumber(double value, int decimals)
{
    return lkg::num(bgnum::round(value, decimals), -1);
}

// The days 1 … days of a per-day series whose entry 0 is day 0.
template<typename T>
QVariantList fromDayOne(const QList<T> &series, int days)
{
    // The result has exactly `days` entries, and index 0 holds day 1. A day beyond the end of the
    // series gives T(): with `days` 5 and a series of 4 entries (days 0 to 3), days 4 and 5 come
    // out as 0 for numbers.
    QVariantList out;
    out.reserve(days);
    for (int d = 1; d <= days; ++d)
        out << (d < series.size() ? series.at(d) : T());
    return out;
}

// Each pair is wrapped in a QVariant so that it stays one nested [first, last] entry. Streaming a
// bare QVariantList into another would append its elements, and the pairs would run together into
// one flat list.
QVariantList dayPairs(const QList<QPair<int, int>> &periods)
{
    QVariantList out;
    for (const auto &p : periods)
        out << QVariant(QVariantList{p.first, p.second});
    return out;
}

// The runs of days with use above 0, as [first, last]; a day without use
// ends a run.
QVariantList usePeriods(const QList<double> &perDay, int days)
{
    QVariantList out;
    // 0 means that no run is open, which works because the days here start at 1.
    int open = 0;
    // The loop goes one day past the end, and that extra day counts as unused, so a run lasting to
    // the last day is closed too. With 4 days and use 0, 2, 3, 0, 1 from day 0 on, day 3 closes
    // [1, 2] and day 5 closes [4, 4].
    for (int d = 1; d <= days + 1; ++d) {
        const bool used = d <= days && d < perDay.size() && perDay.at(d) > 0;
        if (used && open == 0)
            open = d;
        else if (!used && open > 0) {
            out << QVariant(QVariantList{open, d - 1});
            open = 0;
        }
    }
    return out;
}

QVariantMap labourMap(const dg::Diagrams &d)
{
    QVariantList specs;
    // The names, peaks and daily series are matched by index. A trade past the end of the shorter
    // lists still gets its entry, with peak 0 and a series of zeros as long as the horizon.
    for (qsizetype k = 0; k < d.trades.size(); ++k)
        specs << QVariantMap{{QStringLiteral("name"), d.trades.at(k)},
                             {QStringLiteral("peak"), k < d.tradePeak.size() ? d.tradePeak.at(k) : 0},
                             {QStringLiteral("daily"),
                              fromDayOne(k < d.tradePerDay.size() ? d.tradePerDay.at(k) : QList<int>(), d.horizon)}};
    return {{QStringLiteral("specs"), specs},
            {QStringLiteral("total"), fromDayOne(d.totalPerDay, d.horizon)},
            {QStringLiteral("rMax"), d.stats.peakWorkers},
            {QStringLiteral("rAvg"), bgnum::round(d.stats.averageWorkers, 2)},
            {QStringLiteral("k1"), diagramNumber(d.stats.k1, 2)},
            {QStringLiteral("k2"), diagramNumber(d.stats.k2, 2)}};
}

// The periods are passed on as the group holds them, unlike the materials' periods, which
// usePeriods derives from the daily use. The "msm" text is empty when there are no machine shifts.
QVariantList machineMaps(const dg::Diagrams &d)
{
    QVariantList out;
    for (const dg::GroupSeries &g : d.groups)
        out << QVariantMap{{QStringLiteral("group"), g.name},
                           {QStringLiteral("names"), g.names.join(QStringLiteral("; "))},
                           {QStringLiteral("peak"), g.peak},
                           {QStringLiteral("machineDays"), g.machineDays},
                           {QStringLiteral("msm"), g.machineShifts > 0 ? diagramNumber(g.machineShifts, 2) : QString()},
                           {QStringLiteral("daily"), fromDayOne(g.perDay, d.horizon)},
                           {QStringLiteral("periods"), dayPairs(g.periods)}};
    return out;
}

QVariantList materialMaps(const dg::Diagrams &d)
{
    QVariantList out;
    for (const dg::MaterialFlow &m : d.materials) {
        QVariantList deliveries;
        for (int day : m.deliveries)
            deliveries << day;
        // Without a known quantity the text is a dash, so that it cannot be read as zero. The
        // deliveries are single days, while "use" holds [first, last] runs within the horizon.
        out << QVariantMap{{QStringLiteral("name"), m.name},
                           {QStringLiteral("unit"), m.unit},
                           {QStringLiteral("qty"), m.hasQuantity ? diagramNumber(m.quantity, 2) : QStringLiteral("—")},
                           {QStringLiteral("supplier"), m.supplier},
                           {QStringLiteral("lead"), m.leadDays},
                           {QStringLiteral("delivery"), dg::deliveryName(m.delivery)},
                           {QStringLiteral("deliveries"), deliveries},
                           {QStringLiteral("use"), usePeriods(m.perDay, d.horizon)},
                           {QStringLiteral("kss"), m.positions.join(QStringLiteral(", "))}};
    }
    return out;
}

QVariantMap payMap(const dg::Diagrams &d)
{
    QVariantList months;
    double max = 0;
    // Both figures are rounded before use, so that the number and its text in one month agree. A
    // month missing from either list counts as 0.
    for (int k = 0; k < d.months; ++k) {
        const double value = an::round2(k < d.monthly.size() ? d.monthly.at(k) : 0);
        const double cum = an::round2(k < d.cumulative.size() ? d.cumulative.at(k) : 0);
        // The first month sets the maximum even when it is negative; starting from 0 would hide
        // that. Without months it stays 0.
        max = k == 0 ? value : std::max(max, value);
        // The share is that of the running sum, to one decimal: 333.33 of 1000 gives 333.33 per
        // mille, rounded to 333, shown as 33.3. A total of 0 or less gives "0" and avoids the
        // division.
        months << QVariantMap{{QStringLiteral("value"), value},
                              {QStringLiteral("text"), kc::money(value)},
                              {QStringLiteral("cum"), cum},
                              {QStringLiteral("cumText"), kc::money(cum)},
                              {QStringLiteral("pct"), d.total > 0 ? lkg::num(std::round(cum / d.total * 1000) / 10, -1)
                                                                  : QStringLiteral("0")}};
    }
    QVariantList rows;
    for (const dg::StagePayments &s : d.stages) {
        QVariantList perMonth;
        for (double v : s.perMonth)
            perMonth << kc::money(v);
        rows << QVariantMap{{QStringLiteral("group"), s.name},
                            {QStringLiteral("total"), kc::money(s.total)},
                            {QStringLiteral("months"), perMonth}};
    }
    // The sum with VAT is rounded once, after the tax is added to the total.
    return {{QStringLiteral("source"), d.paymentsBasis},
            {QStringLiteral("monthDays"), d.monthDays},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("months"), months},
            {QStringLiteral("max"), max},
            {QStringLiteral("total"), kc::money(d.total)},
            {QStringLiteral("vat"), lkg::num(d.vatPercent, -1)},
            {QStringLiteral("withVat"), kc::money(an::round2(d.total * (1 + d.vatPercent / 100)))}};
}

} // namespace

// Works from its arguments alone and reads no store. An invalid start date gives an empty text,
// and the day numbers in the series stay usable without it.
QVariantMap diagramsViewMap(const dg::Diagrams &d, int settingsVersion, const QDate &start)
{
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("version"), settingsVersion},
            {QStringLiteral("days"), d.horizon},
            {QStringLiteral("fromAnalyses"), d.hasAnalyses},
            {QStringLiteral("startDate"), start.isValid() ? start.toString(QStringLiteral("dd.MM.yyyy")) : QString()},
            {QStringLiteral("labour"), labourMap(d)},
            {QStringLiteral("machines"), machineMaps(d)},
            {QStringLiteral("materials"), materialMaps(d)},
            {QStringLiteral("pay"), payMap(d)},
            {QStringLiteral("notes"), d.notes}};
}

QVariantMap OrdersModel::diagrams(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    // Starts at 0, so a version below 1 after loading means that there is no schedule. That case
    // answers with "exists" false, while an order that is not held gives an empty map.
    int version = 0;
    const lkg::Plan plan = lkg::loadPlan(m_store.get(), orderId, &version);
    if (version < 1)
        return {{QStringLiteral("exists"), false}};
    int settings = 0;
    return diagramsViewMap(dg::load(m_store.get(), orderId, &settings), settings, plan.startDate);
}
