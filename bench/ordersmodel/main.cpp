// Benchmark of OrdersModel::schedule and OrdersModel::diagrams on a
// generated schedule of 1 000 rows over 730 days (a five-day week) with 15
// trades, stored in an order of a temporary data folder. The baselines,
// measured in the same run on the same order, are lkg::loadPlan with
// lkg::stats for the schedule view, and dg::load for the diagrams view:
// what the views read and compute before they build their maps. Each
// figure is the median of several calls, printed as
// "name value unit baseline ratio". Lines that start with "#" are notes.
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "domains/dg/diagrams.h"
#include "domains/lkg/document.h"
#include "domains/lkg/plan.h"
#include "models/ordersmodel.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 1000;
constexpr int kDays = 730;

const char *const kTrades[] = {"Зидар",      "Мазач",      "Бояджия",       "Кофражист",     "Бетонджия",
                               "Арматурист", "Заварчик",   "Електротехник", "Водопроводчик", "Дърводелец",
                               "Изолатор",   "Монтажник",  "Плочкаджия",    "Покривджия",    "Общ работник"};

// Stages of 20 rows: activities of 40 days (cut at the term) spread over the
// term, five workers of one trade each, linked start-to-start to the one
// before; every third one with an excavator, and a final milestone.
lkg::Plan generatedPlan()
{
    lkg::Plan plan;
    plan.object = QStringLiteral("Генериран обект");
    plan.term = kDays;
    plan.startDate = QDate(2025, 3, 3);
    plan.workDays = 5;
    int activities = 0;
    for (int n = 1; n <= kRows; ++n) {
        lkg::Row r;
        r.number = n;
        if (n == kRows) {
            r.kind = lkg::RowKind::Milestone;
            r.description = QStringLiteral("Край");
            r.start = r.end = kDays;
            r.links = {{n - 1, lkg::LinkType::FS, 0}};
        } else if ((n - 1) % 20 == 0) {
            r.kind = lkg::RowKind::Branch;
            r.level = 1;
            r.description = QStringLiteral("Етап %1").arg((n - 1) / 20 + 1);
        } else {
            const int k = activities++;
            r.level = 2;
            r.description = QStringLiteral("Дейност %1 от графика").arg(k + 1);
            r.start = 1 + (k * (kDays - 40)) / (kRows - kRows / 20);
            r.end = std::min(r.start + 39, kDays);
            r.days = r.end - r.start + 1;
            r.workers = 5;
            r.resources = QStringLiteral("%1 [5]").arg(QString::fromUtf8(kTrades[k % 15]));
            if (k % 3 == 0)
                r.resources += QStringLiteral("; Багер [1]");
            r.quantity = 100 + k;
            r.hasQuantity = true;
            r.norm = 1.5;
            r.hasNorm = true;
            r.basis = QStringLiteral("КСС поз. %1").arg(k + 1);
            r.kssPosition = QString::number(k + 1);
            if (k > 0)
                r.links = {{n - 1, lkg::LinkType::SS, 2}};
        }
        plan.rows.append(r);
    }
    lkg::rollup(plan);
    return plan;
}

// A small plan the schedule's kind takes, so that the order holds a version.
QString acceptedPlan()
{
    lkg::Plan plan;
    plan.term = 1;
    plan.startDate = QDate(2025, 3, 3);
    lkg::Row end;
    end.number = 1;
    end.kind = lkg::RowKind::Milestone;
    end.description = QStringLiteral("Край");
    end.start = end.end = 1;
    plan.rows << end;
    return lkg::render(plan);
}

void line(const char *name, double value, double baseline)
{
    std::printf("%s %.2f ms %.2f %.2f\n", name, value, baseline, baseline > 0 ? value / baseline : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toUtf8());
    OrdersModel model(OrdersModelDeps{dir.path() + QStringLiteral("/orders"), &wiring::wireOrderStore, nullptr});
    OrderStore &store = *model.store();
    const QString id = store.create(QStringLiteral("Бенчмарк"));
    QString error;
    if (!store.write(id, QStringLiteral("lkg"), acceptedPlan(), QStringLiteral("бенчмарк"), QStringLiteral("график"), 0,
                     &error)) {
        std::fprintf(stderr, "the schedule cannot be written: %s\n", qPrintable(error));
        return 1;
    }
    // The generated plan goes in as a hand edit: the views read whatever
    // the order holds, checked or not.
    QFile file(store.docPath(id, QStringLiteral("lkg")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lkg::render(generatedPlan()).toUtf8()) < 0)
        return 1;
    file.close();

    const int rows = model.schedule(id).value(QStringLiteral("rows")).toList().size();
    const int trades = model.diagrams(id).value(QStringLiteral("labour")).toMap().value(QStringLiteral("specs")).toList().size();
    std::printf("# %d rows over %d days, %d trades; median of %d calls\n", rows, kDays, trades, reps);

    int sink = 0;
    const double schedule = bench::medianMs(reps, [&] { sink += model.schedule(id).size(); });
    const double scheduleBase = bench::medianMs(reps, [&] {
        int version = 0;
        const lkg::Plan plan = lkg::loadPlan(&store, id, &version);
        sink += lkg::stats(plan).peakWorkers;
    });
    line("schedule_view", schedule, scheduleBase);
    const double diagrams = bench::medianMs(reps, [&] { sink += model.diagrams(id).size(); });
    const double diagramsBase = bench::medianMs(reps, [&] { sink += dg::load(&store, id).horizon; });
    line("diagrams_view", diagrams, diagramsBase);
    return sink == 0 ? 1 : 0;
}
