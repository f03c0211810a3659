// The schedule view: the order's linear schedule as one map for the schedule
// view, the order hub and the schedule save dialog, recomputed from the
// stored document on every call.
#include "models/ordersmodel.h"

#include "core/bgnum.h"
#include "domains/lkg/document.h"
#include "domains/an/book.h"
#include "domains/lkg/plan.h"
#include "models/exporters.h"

namespace {

// Shortest number text of a value rounded to cents.
QString schedTwoDecimals(double value)
{
    // The rounding has to come first: the shortest text of an unrounded average such as 10 / 3
    // would carry all its digits.
    return lkg::num(bgnum::round(value, 2), -1);
}

// The switch has no default, so a compiler can warn when a new kind is left out. An activity
// leaves it by the break and shares the final "task" with any value outside the enum.
QString schedKindName(lkg::RowKind kind)
{
    switch (kind) {
    case lkg::RowKind::Branch:
        return QStringLiteral("branch");
    case lkg::RowKind::Milestone:
        return QStringLiteral("milestone");
    case lkg::RowKind::OutsideTerm:
        return QStringLiteral("info");
    case lkg::RowKind::Activity:
        break;
    }
    return QStringLiteral("task");
}

QString schedLinkType(lkg::LinkType type)
{
    // The order of the names must follow the numeric values of lkg::LinkType, so reordering that
    // enum would change the texts without an error. Value 2 gives "FF", and a value outside 0 to 3
    // falls back to "FS".
    static const char *const names[] = {"FS", "SS", "FF", "SF"};
    const int i = int(type);
    return QString::fromLatin1(i >= 0 && i < 4 ? names[i] : names[0]);
}

// Gives the links in parts, for a reader that needs the row, type and lag apart; the row map also
// carries them as one text under "links".
QVariantList schedLinkMaps(const QList<lkg::Link> &links)
{
    QVariantList out;
    out.reserve(links.size());
    for (const lkg::Link &l : links)
        out << QVariantMap{{QStringLiteral("pred"), l.row},
                           {QStringLiteral("type"), schedLinkType(l.type)},
                           {QStringLiteral("lag"), l.lag}};
    return out;
}

// `hora` is the row's "Хора" as written, which the plan counts as 0 on a
// staff or non-task row.
QVariantMap schedRowMap(const lkg::Row &r, int hora, bool critical)
{
    // Only an activity that is not a staff row shows its workers as labour. A staff row written
    // with 3 therefore has "hora" 3 and "labor" 0.
    const bool task = r.kind == lkg::RowKind::Activity;
    // A missing quantity or norm becomes an empty text and not "0", so the view can tell it from a
    // real zero.
    return {{QStringLiteral("n"), r.number},
            {QStringLiteral("level"), r.level},
            {QStringLiteral("kind"), schedKindName(r.kind)},
            {QStringLiteral("frame"), r.framework},
            {QStringLiteral("itr"), r.itr},
            {QStringLiteral("span"), r.wholeTerm},
            {QStringLiteral("analysis"), r.fromAnalysis},
            {QStringLiteral("name"), r.description},
            {QStringLiteral("unit"), r.unit},
            {QStringLiteral("qty"), r.hasQuantity ? lkg::num(r.quantity, -1) : QString()},
            {QStringLiteral("hora"), hora},
            {QStringLiteral("labor"), task && !r.itr ? r.workers : 0},
            {QStringLiteral("days"), r.days},
            {QStringLiteral("start"), r.start},
            {QStringLiteral("end"), r.end},
            {QStringLiteral("links"), lkg::linksText(r.links)},
            {QStringLiteral("linkList"), schedLinkMaps(r.links)},
            {QStringLiteral("meh"), r.resources},
            {QStringLiteral("spec"), r.specialists},
            {QStringLiteral("kss"), r.kssPosition},
            {QStringLiteral("nvr"), r.hasNorm ? lkg::num(r.norm, -1) : QString()},
            {QStringLiteral("crit"), critical}};
}

// The average goes out twice: as rounded text to show, and as the plain number under "rAvgValue"
// for a reader that calculates with it.
QVariantMap schedStatsMap(const lkg::Stats &s)
{
    return {{QStringLiteral("rMax"), s.peakWorkers},
            {QStringLiteral("rAvg"), schedTwoDecimals(s.averageWorkers)},
            {QStringLiteral("rAvgValue"), s.averageWorkers},
            {QStringLiteral("k1"), schedTwoDecimals(s.k1)},
            {QStringLiteral("k2"), schedTwoDecimals(s.k2)},
            {QStringLiteral("manHours"), schedTwoDecimals(s.labourHours)},
            {QStringLiteral("manDays"), schedTwoDecimals(s.labourDays)},
            {QStringLiteral("daysAbove"), s.daysAboveAverage}};
}

} // namespace

// The answer has three forms: an empty map when the order is not held, "exists" false alone when
// it has no schedule, and the full map otherwise. A reader must test "exists" before it uses any
// other key.
QVariantMap OrdersModel::schedule(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    int version = 0;
    const lkg::Plan plan = lkg::loadPlan(m_store.get(), orderId, &version);
    if (version < 1)
        return {{QStringLiteral("exists"), false}};
    const lkg::Stats stats = lkg::stats(plan);
    const lkg::CheckResult check = lkg::check(plan);
    // The same test as in scheduleOnAnalyses, made on the plan already loaded. The two must agree,
    // or the extension shown here would differ from the one in the suggested file name.
    const bool tied = !ResultExporters::tiedAnalyses(m_store.get(), orderId, plan).analyses.isEmpty();
    // All zeros on a cycle: every task and milestone is then critical.
    const QList<lkg::CpmRow> cpm = lkg::cpm(plan);
    // Read from the stored document itself, because the plan no longer holds the written number
    // for the rows it counts as 0.
    const QList<int> hora = lkg::writtenWorkers(m_store->document(orderId, QStringLiteral("lkg")));

    QVariantList rows;
    rows.reserve(plan.rows.size());
    // One index joins the plan's rows, the written workers and the critical path results, so all
    // three lists must keep the plan's row order.
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        const lkg::Row &r = plan.rows.at(i);
        // Branches and rows outside the term are never marked critical, even with a total float of
        // 0.
        const bool timed = r.kind == lkg::RowKind::Activity || r.kind == lkg::RowKind::Milestone;
        // Where the written list is shorter than the plan, the plan's own worker count stands in.
        // A row with no critical path result counts as not critical.
        rows << schedRowMap(r, hora.value(i, r.workers), timed && i < cpm.size() && cpm.at(i).totalFloat == 0);
    }
    QVariantList daily;
    daily.reserve(stats.workersPerDay.size());
    // Days count from 1, so entry 0 is left out and the first value sent is day 1: a list of 31
    // entries gives 30 values. An empty list gives none.
    for (qsizetype d = 1; d < stats.workersPerDay.size(); ++d)
        daily << stats.workersPerDay.at(d);

    // An invalid start date is sent as an empty text. Any framing other than "pismo" is shown as
    // the one with act 2.
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("version"), version},
            {QStringLiteral("deadline"), plan.term},
            {QStringLiteral("finish"), stats.finish},
            {QStringLiteral("start"),
             plan.startDate.isValid() ? plan.startDate.toString(QStringLiteral("dd.MM.yyyy")) : QString()},
            {QStringLiteral("mode"), plan.workDays},
            {QStringLiteral("frame"), plan.framing == u"pismo" ? QStringLiteral("с възлагателно писмо")
                                                               : QStringLiteral("с акт 2")},
            {QStringLiteral("fromAnalyses"), plan.normsFromAnalyses},
            {QStringLiteral("zmExt"), tied ? QStringLiteral("zm7") : QStringLiteral("zmgantt")},
            {QStringLiteral("stats"), schedStatsMap(stats)},
            {QStringLiteral("errors"), check.errors},
            {QStringLiteral("warnings"), check.warnings},
            {QStringLiteral("daily"), daily},
            {QStringLiteral("rows"), rows}};
}
