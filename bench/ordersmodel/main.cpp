// Benchmark of OrdersModel::schedule and OrdersModel::diagrams on a
// generated schedule of 1 000 rows over 730 days (a five-day week) with 15
// trades, stored in an order of a temporary data folder. The baselines,
// measured in the same run on the same order, are lkg::loadPlan with
// lkg::stats for the schedule view, and dg::load for the diagrams view:
// what the views read and compute before they build their maps.
// Then OrdersModel::analysesTree and OrdersModel::pricedKss on an order of
// 3 000 analysed positions in four group levels (an attached CSV bill, the
// analyses book and the priced bill), against an::loadBook with
// tp::loadKss, and kc::loadPriced, alone. Each figure is the median of
// several calls, printed as "name value unit baseline ratio". Lines that
// start with "#" are notes.
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "domains/an/document.h"
#include "domains/dg/diagrams.h"
#include "domains/kc/document.h"
#include "domains/kss/billload.h"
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

constexpr int kPositions = 3000;

// The group path of position i (from 0): three parts of four sections of
// five subsections of five groups of ten positions.
QString positionGroup(int i)
{
    const int g = i / 10;
    return QStringLiteral("Част %1 › Раздел %2 › Подраздел %3 › Група %4")
        .arg(g / 100 + 1)
        .arg(g / 25 % 4 + 1)
        .arg(g / 5 % 5 + 1)
        .arg(g % 5 + 1);
}

// One analysis per position, numbered 1 … 3 000: labour, one of 50
// materials and, on every third, a crane.
an::Book generatedBook()
{
    an::Book book;
    book.params.labourPercent = 100;
    book.params.materialsPercent = 10;
    book.params.machineryPercent = 30;
    book.params.profitPercent = 12;
    book.params.hourlyRate = 15;
    book.resources << an::Resource{an::Kind::Labour, QStringLiteral("Т01"), QStringLiteral("Работник"),
                                   QStringLiteral("ч.ч."), 0};
    for (int m = 1; m <= 50; ++m)
        book.resources << an::Resource{an::Kind::Materials, QStringLiteral("М%1").arg(m, 2, 10, QLatin1Char('0')),
                                       QStringLiteral("Материал %1").arg(m), QStringLiteral("бр"), 0.5 + m};
    book.resources << an::Resource{an::Kind::Machinery, QStringLiteral("Мх01"), QStringLiteral("Кран"),
                                   QStringLiteral("мсм"), 120};
    for (int i = 0; i < kPositions; ++i) {
        an::Analysis a;
        a.code = QString::number(i + 1);
        a.name = QStringLiteral("Позиция %1 от сметката").arg(i + 1);
        a.unit = QStringLiteral("м2");
        a.quantity = 10 + i % 100;
        a.hasQuantity = true;
        a.lines << an::Line{an::Kind::Labour, QStringLiteral("Работник"), 0.5 + (i % 7) * 0.1, 1, false}
                << an::Line{an::Kind::Materials, QStringLiteral("Материал %1").arg(i % 50 + 1), 1.0 + i % 3, 1, false};
        if (i % 3 == 0)
            a.lines << an::Line{an::Kind::Machinery, QStringLiteral("Кран"), 0.01, 1, false};
        book.analyses << a;
    }
    return book;
}

// The bill of quantities as a CSV table, a heading before each group.
QByteArray generatedKssCsv()
{
    QByteArray csv("№;Наименование;Мярка;Количество;Ед. цена\n");
    for (int i = 0; i < kPositions; ++i) {
        if (i % 10 == 0)
            csv += ";" + positionGroup(i).toUtf8() + ";;;\n";
        csv += QByteArray::number(i + 1) + ";Позиция " + QByteArray::number(i + 1) + " от сметката;м2;"
               + QByteArray::number(10 + i % 100) + ";\n";
    }
    return csv;
}

// The priced bill over the same positions, every price from its analysis.
kc::Priced generatedBill()
{
    kc::Priced bill;
    bill.targetTotal = 1000000;
    for (int i = 0; i < kPositions; ++i) {
        if (i % 10 == 0) {
            kc::Position g;
            g.isGroup = true;
            g.name = positionGroup(i);
            bill.positions << g;
        }
        kc::Position p;
        p.number = QString::number(i + 1);
        p.name = QStringLiteral("Позиция %1 от сметката").arg(i + 1);
        p.unit = QStringLiteral("м2");
        p.quantity = 10 + i % 100;
        p.hasQuantity = true;
        p.unitPrice = 10;
        p.hasUnitPrice = true;
        p.source = kc::Source::Analysis;
        bill.positions << p;
    }
    return bill;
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

    const QString est = store.create(QStringLiteral("Сметка"));
    const QString csvPath = dir.path() + QStringLiteral("/КСС.csv");
    QFile csv(csvPath);
    if (!csv.open(QIODevice::WriteOnly) || csv.write(generatedKssCsv()) < 0)
        return 1;
    csv.close();
    if (store.addInput(est, csvPath, &error).isEmpty()
        || !store.write(est, QStringLiteral("ksa"), an::render(generatedBook()), QStringLiteral("бенчмарк"),
                        QStringLiteral("анализи"), 0, &error)
        || !store.write(est, QStringLiteral("ksc"), kc::render(generatedBill()), QStringLiteral("бенчмарк"),
                        QStringLiteral("сметка"), 0, &error)) {
        std::fprintf(stderr, "the estimate cannot be written: %s\n", qPrintable(error));
        return 1;
    }
    store.waitForExtractions();
    const int treeNodes = model.analysesTree(est).value(QStringLiteral("nodes")).toList().size();
    const int pricedNodes = model.pricedKss(est).value(QStringLiteral("nodes")).toList().size();
    std::printf("# %d positions in four group levels: %d nodes in the analyses tree, %d in the priced bill\n",
                kPositions, treeNodes, pricedNodes);
    const double tree = bench::medianMs(reps, [&] { sink += model.analysesTree(est).size(); });
    const double treeBase = bench::medianMs(reps, [&] {
        const an::Book book = an::loadBook(&store, est);
        sink += int(book.analyses.size() + tp::loadKss(&store, est, false).positions.size());
    });
    line("analyses_tree", tree, treeBase);
    const double priced = bench::medianMs(reps, [&] { sink += model.pricedKss(est).size(); });
    const double pricedBase = bench::medianMs(reps, [&] { sink += int(kc::loadPriced(&store, est).positions.size()); });
    line("priced_kss", priced, pricedBase);
    return sink == 0 ? 1 : 0;
}
