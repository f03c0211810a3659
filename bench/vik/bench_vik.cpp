// Speed of the water and sewer computation with its check report: a
// generated book of 50 placed routes with 40 points each (every fourth a
// manhole), 500 counted items marked on the plan and a designer's bill. The
// baseline, measured in the same run, is a copy of the book that is changed
// so that it is really copied. Prints "name value unit baseline-value ratio"
// and the size of the result.
#include "bench/benchstats.h"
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
    vik::Book book;
    book.scope << vik::ScopeEntry{vik::ScopeKind::Set, QStringLiteral("всички листове")};
    book.pagesListed = true;
    kol::Sheet sheet;
    sheet.id = QStringLiteral("В1");
    sheet.file = QStringLiteral("vik.pdf");
    sheet.page = 2;
    sheet.drawing = QStringLiteral("Ситуация");
    sheet.scale = 500;
    sheet.mpp = 0.1;
    book.sheets << sheet;
    vik::Seen seen;
    seen.sheet = sheet.id;
    seen.notCounted = true;
    book.seen << seen;
    for (const char *id : {"Т1", "Т2"}) {
        vik::Trench t;
        t.id = QString::fromUtf8(id);
        t.name = QStringLiteral("тръби");
        t.file = QStringLiteral("vik.pdf");
        t.width = 0.8;
        t.bedding = 0.1;
        t.sandOver = 0.2;
        book.trenches << t;
    }
    for (int r = 0; r < Routes; ++r) {
        vik::Route route;
        route.name = QStringLiteral("Клон %1").arg(r + 1);
        route.net = r % 2 ? vik::Net::Domestic : vik::Net::Water;
        route.file = QStringLiteral("vik.pdf");
        route.trench = r % 2 ? QStringLiteral("Т2") : QStringLiteral("Т1");
        const double y = 40.0 * r;
        vik::Part part;
        part.sheet = sheet.id;
        part.whole = true;
        part.axis = QPolygonF({QPointF(0, y), QPointF(4000, y)});
        route.parts << part;
        for (int k = 0; k < PointsPerRoute; ++k) {
            vik::Point p;
            p.name = QStringLiteral("%1-%2").arg(r + 1).arg(k + 1);
            p.station = 10.0 * k;
            p.hasTerrain = true;
            p.terrain = 100;
            p.invert = vik::Pair{true, 98.5 - 0.01 * k, 98.5 - 0.01 * k};
            if (k + 1 < PointsPerRoute)
                p.pipe = r % 2 ? QStringLiteral("PVC DN%1").arg(160 + 40 * (r % 3))
                               : QStringLiteral("PE100 Ø%1").arg(90 + 20 * (r % 3));
            if (k % 4 == 0)
                p.structure = r % 2 ? QStringLiteral("РШ") : QStringLiteral("СК");
            p.setPlace(sheet.id, QPointF(100.0 * k, y));
            route.points << p;
        }
        book.routes << route;
    }
    for (int i = 0; i < Items; ++i) {
        vik::Item item;
        item.no = i + 1;
        item.net = i % 2 ? vik::Net::Domestic : vik::Net::Water;
        item.group = i % 3 ? QStringLiteral("fasonni") : QStringLiteral("armatura");
        item.name = QStringLiteral("Фасонна част %1").arg(i + 1);
        item.unit = QStringLiteral("бр.");
        item.qty = 2;
        item.basis = QStringLiteral("по ситуацията");
        item.file = QStringLiteral("vik.pdf");
        item.places << vik::ItemPlace{sheet.id, {}, QPolygonF({QPointF(5 + i, 2010), QPointF(5 + i, 2030)}), {}};
        book.items << item;
    }
    for (int i = 0; i < 20; ++i)
        book.reference << vik::ReferenceRow{QStringLiteral("елемент: %1").arg(i + 1), QString(), QString(), 2,
                                            QString()};
    return book;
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
