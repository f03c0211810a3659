// Speed of the water and sewer computation with its check report: a
// generated book of 50 placed routes with 40 points each (every fourth a
// manhole), 500 counted items marked on the plan and a designer's bill. The
// baseline, measured in the same run, is a copy of the book that is changed
// so that it is really copied. Prints "name value unit baseline-value ratio"
// and the size of the result.
#include "bench/benchstats.h"
#include "bench/vik/network.h"
#include "domains/vik/compute.h"
#include "domains/vik/estimate.h"
#include "domains/vik/plantable.h"
#include "domains/kol/ks/booktables.h"
#include "domains/vik/report.h"

#include <cstdio>

namespace {

constexpr int Routes = 50;
constexpr int PointsPerRoute = 40;
constexpr int Items = 500;
constexpr int Runs = 7;

vik::Book makeBook()
{
    return benchvik::network({Routes, PointsPerRoute, Items});
}

} // namespace

int main()
{
    const vik::Book book = makeBook();
    qsizetype rows = 0;
    qsizetype unfinished = 0;
    qsizetype reportSize = 0;
    const double ms = bench::medianMs(Runs, [&] {
        const vik::Result result = vik::compute(book);
        const QString report = vik::reportText(book, result);
        rows = result.rows.size();
        unfinished = result.unfinished.size() + result.errors.size();
        reportSize = report.size();
    });
    // The share of the calculation through the markings.
    const vik::Result once = vik::compute(book);
    const double scriptedMs = bench::medianMs(3, [&] { (void)vik::scripted(book, once); });
    const double tablesMs = bench::medianMs(3, [&] { (void)kol::ks::tablesFor(vik::plan(book, once)); });
    std::printf("# plan and tables %.2f ms\n", tablesMs);
    qsizetype copied = 0;
    const double baseMs = bench::medianMs(Runs, [&] {
        vik::Book copy = book;
        copy.routes[0].points[0].name += QLatin1Char(' ');
        for (vik::Route &route : copy.routes)
            route.points.detach();
        copy.items.detach();
        copied = copy.routes.size() + copy.items.size();
    });
    std::printf("# %d routes, %d points, %d items: %lld rows, %lld errors and unfinished, report %lld "
                "characters, %lld records copied\n",
                Routes, Routes * PointsPerRoute, Items, static_cast<long long>(rows),
                static_cast<long long>(unfinished), static_cast<long long>(reportSize),
                static_cast<long long>(copied));
    std::printf("# target: under 100 ms; of it the calculation over the markings alone: %.2f ms\n", scriptedMs);
    std::printf("compute_report_ms %.2f ms %.3f %.2f\n", ms, baseMs, baseMs > 0 ? ms / baseMs : 0.0);
    return 0;
}
