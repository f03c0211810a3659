// Speed of the architecture book's check over 2 000 generated floor areas on
// 10 sheets (the overlap pass visits every pair), 5 % of them laid over a
// neighbour of their kind. Its baseline, measured in the same run, is the
// bounding-box test of every pair of areas alone. Prints "name value unit
// baseline-value ratio" and a comment line with the sizes.
#include "bench/benchstats.h"
#include "domains/kol/books.h"

#include <QGuiApplication>
#include <QRectF>

#include <cstdio>

namespace {

constexpr int Sheets = 10;
constexpr int Runs = 5;

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// Rooms on a grid of each sheet in three kinds; every twentieth one is moved
// half over the room of its kind three places before it.
kol::ArhBook makeBook(int items)
{
    kol::ArhBook book;
    for (int s = 0; s < Sheets; ++s) {
        kol::Sheet sheet;
        sheet.id = QStringLiteral("А%1").arg(s + 1);
        sheet.file = QStringLiteral("plan.pdf");
        sheet.page = s + 1;
        sheet.mpp = 0.01;
        book.sheets << sheet;
    }
    const int perSheet = items / Sheets;
    const QString kinds[] = {QStringLiteral("Гранитогрес"), QStringLiteral("Ламинат"),
                             QStringLiteral("Замазка")};
    for (int i = 0; i < items; ++i) {
        const int onSheet = i % perSheet;
        const double x = (onSheet % 20) * 60.0;
        const double y = (onSheet / 20) * 60.0;
        kol::ArhItem item;
        item.no = i + 1;
        item.group = i % 3 == 2 ? QStringLiteral("plaster") : QStringLiteral("flooring");
        item.kind = kinds[i % 3];
        item.level = QStringLiteral("%1 етаж").arg(i / perSheet % 3 + 1);
        item.sheet = book.sheets.at(i / perSheet % Sheets).id;
        item.height = 0.05;
        item.points = i % 20 == 19 ? rect(x - 180 + 20.123, y + 5, 40, 40) : rect(x, y, 40.5, 40.25);
        book.items << item;
    }
    return book;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);

    const kol::ArhBook book = makeBook(2000);
    int errors = 0;
    const double checkMs = bench::medianMs(Runs, [&] { errors = int(kol::check(book).errors.size()); });
    qint64 intersecting = 0;
    const double boxMs = bench::medianMs(Runs, [&] {
        QList<QRectF> boxes;
        boxes.reserve(book.items.size());
        for (const kol::ArhItem &item : book.items)
            boxes << item.points.boundingRect();
        intersecting = 0;
        for (qsizetype i = 0; i < boxes.size(); ++i)
            for (qsizetype j = i + 1; j < boxes.size(); ++j)
                intersecting += boxes.at(i).intersects(boxes.at(j)) ? 1 : 0;
    });
    std::printf("# check: %d areas on %d sheets, %d errors, %lld intersecting boxes\n",
                int(book.items.size()), Sheets, errors, static_cast<long long>(intersecting));
    std::printf("arh_check_ms %.2f ms %.2f %.2f\n", checkMs, boxMs, boxMs > 0 ? checkMs / boxMs : 0.0);
    return 0;
}
