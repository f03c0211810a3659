// Benchmark of lkg::writeXlsx, the schedule workbook, on a generated schedule
// of 300 rows over 730 days (a five-day week) with 15 trades and a peak of
// 80 workers: its time, its file's size and the peak memory of the writing
// process. The baseline, measured in the same run, is the plain one-sheet
// writer writeXlsx(path, XlsxSheet) of as many plain text cells as the
// schedule workbook holds. Each run forks a child of its own, so that its
// peak memory is its own; the median of five runs is printed as
// "name value unit baseline ratio". Lines that start with "#" are notes.
#include "bench/childrun.h"
#include "domains/dg/diagrams.h"
#include "domains/dg/meta.h"
#include "domains/lkg/plan.h"
#include "domains/lkg/workbook.h"
#include "domains/an/export.h"
#include "formats/xlsxbook.h"
#include "formats/zipreader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 300;
constexpr int kDays = 730;
constexpr int kRuns = 5;

const char *const kTrades[] = {"Зидар",       "Мазач",       "Бояджия",      "Кофражист",     "Бетонджия",
                               "Арматурист",  "Заварчик",    "Електротехник", "Водопроводчик", "Дърводелец",
                               "Изолатор",    "Монтажник",   "Плочкаджия",   "Покривджия",    "Общ работник"};

// Twenty stages of 14 activities each: activities of 40 days (cut at the
// term) that start every 2,5 days, five workers of one trade each, so that
// 16 of them meet on a working day; every third one with an excavator.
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
        if ((n - 1) % 15 == 0) {
            r.kind = lkg::RowKind::Branch;
            r.level = 1;
            r.description = QStringLiteral("Етап %1").arg((n - 1) / 15 + 1);
        } else {
            const int k = activities++;
            r.level = 2;
            r.description = QStringLiteral("Дейност %1 от графика").arg(k + 1);
            r.start = 1 + k * 5 / 2;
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
            if (k > 0)
                r.links = {{n - 1, lkg::LinkType::SS, 2}};
        }
        plan.rows.append(r);
    }
    lkg::rollup(plan);
    return plan;
}

// The cells of every sheet of a saved workbook.
qint64 cellsOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const ZipReader zip(f.readAll());
    qint64 cells = 0;
    for (const ZipEntry &e : zip.entries()) {
        if (e.name.startsWith(QLatin1String("xl/worksheets/sheet")))
            cells += zip.read(e.name).data.count("<c r=");
    }
    return cells;
}

// As many text cells as `cells`, in rows of 20 under a header of 20.
bool plainSheet(const QString &path, qint64 cells)
{
    XlsxSheet sheet;
    sheet.name = QStringLiteral("Данни");
    for (int c = 0; c < 20; ++c)
        sheet.headers << QStringLiteral("Колона %1").arg(c + 1);
    for (qint64 done = 20; done < cells; done += 20) {
        QStringList row;
        for (int c = 0; c < 20; ++c)
            row << QString::number(done + c);
        sheet.rows.append(row);
    }
    return writeXlsx(path, sheet);
}

bench::Run median(const std::function<bool(QElapsedTimer &)> &work)
{
    std::vector<bench::Run> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(bench::runInChild(work));
    return bench::medianRun(runs);
}

void print(const char *name, double value, const char *unit, double base)
{
    std::printf("%s %.3f %s %.3f %.2f\n", name, value, unit, base, base > 0 ? value / base : 0.0);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lkg.xlsx"));
    const QString plain = dir.filePath(QStringLiteral("plain.xlsx"));
    const lkg::Plan plan = generatedPlan();
    const dg::Diagrams diagrams = dg::compute(plan, nullptr, nullptr, dg::Meta());
    std::printf("# schedule: %d rows, %d days, %d trades, R_max %d\n", int(plan.rows.size()), diagrams.horizon,
                int(diagrams.trades.size()), diagrams.stats.peakWorkers);

    const bench::Run ours = median([&](QElapsedTimer &t) {
        t.start();
        QString error;
        const bool ok = lkg::writeXlsx(plan, diagrams, nullptr, an::ExportInfo(), path, &error);
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return ok;
    });
    const qint64 cells = cellsOf(path);
    const qint64 size = QFileInfo(path).size();
    const bench::Run base = median([&](QElapsedTimer &t) {
        t.start();
        return plainSheet(plain, cells);
    });
    const qint64 baseSize = QFileInfo(plain).size();
    std::printf("# cells: %lld\n", cells);
    print("lkg-xlsx-time", ours.seconds * 1000, "ms", base.seconds * 1000);
    print("lkg-xlsx-size", size / 1048576.0, "MiB", baseSize / 1048576.0);
    print("lkg-xlsx-peak", ours.peakMiB, "MiB", base.peakMiB);
    return ours.ok && base.ok ? 0 : 1;
}
