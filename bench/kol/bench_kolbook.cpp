// Speed of the structural book's check and text form. The check runs over
// 2 000 generated elements on 10 sheets, 5 % of them laid over a neighbour
// of their layer; its baseline, measured in the same run, is the bounding-box
// test of every pair of elements alone. The round trip renders and reads a
// book of 5 000 elements; its baseline splits the same text into lines.
// Prints "name value unit baseline-value ratio" and comment lines with the
// sizes.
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

// Elements on a grid of each sheet: columns, walls and beams (two layers);
// every twentieth one is moved half over the one before it.
kol::Book makeBook(int elements)
{
    kol::Book book;
    for (int s = 0; s < Sheets; ++s) {
        kol::Sheet sheet;
        sheet.id = QStringLiteral("Л%1").arg(s + 1);
        sheet.file = QStringLiteral("plan.pdf");
        sheet.page = s + 1;
        sheet.mpp = 0.01;
        book.sheets << sheet;
    }
    const int perSheet = elements / Sheets;
    const kol::Kind kinds[] = {kol::Kind::Column, kol::Kind::Wall, kol::Kind::Beam};
    for (int i = 0; i < elements; ++i) {
        const int onSheet = i % perSheet;
        const double x = (onSheet % 20) * 60.0;
        const double y = (onSheet / 20) * 60.0;
        kol::Element e;
        e.kind = kinds[i % 3];
        e.name = QStringLiteral("Е%1").arg(i + 1);
        e.level = QStringLiteral("Ниво %1").arg(i / perSheet % 3 + 1);
        e.sheet = book.sheets.at(i / perSheet % Sheets).id;
        e.height = 2.8 + (i % 7) * 0.05;
        e.outline = i % 20 == 19 ? rect(x - 60 + 20.123, y + 5, 40, 40) : rect(x, y, 40.5, 40.25);
        e.note = QStringLiteral("по чертеж %1").arg(i % 11);
        book.elements << e;
    }
    return book;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);

    const kol::Book checked = makeBook(2000);
    int errors = 0;
    const double checkMs = bench::medianMs(Runs, [&] { errors = int(kol::check(checked).errors.size()); });
    qint64 intersecting = 0;
    const double boxMs = bench::medianMs(Runs, [&] {
        QList<QRectF> boxes;
        boxes.reserve(checked.elements.size());
        for (const kol::Element &e : checked.elements)
            boxes << e.outline.boundingRect();
        intersecting = 0;
        for (qsizetype i = 0; i < boxes.size(); ++i)
            for (qsizetype j = i + 1; j < boxes.size(); ++j)
                intersecting += boxes.at(i).intersects(boxes.at(j)) ? 1 : 0;
    });
    std::printf("# check: %d elements on %d sheets, %d errors, %lld intersecting boxes\n",
                int(checked.elements.size()), Sheets, errors, static_cast<long long>(intersecting));
    std::printf("check_ms %.2f ms %.2f %.2f\n", checkMs, boxMs, boxMs > 0 ? checkMs / boxMs : 0.0);

    const kol::Book big = makeBook(5000);
    QString text;
    qsizetype readBack = 0;
    const double tripMs = bench::medianMs(Runs, [&] {
        text = kol::render(big);
        readBack = kol::parse(text).elements.size();
    });
    if (readBack != big.elements.size())
        std::fprintf(stderr, "the round trip read %lld of %lld elements\n",
                     static_cast<long long>(readBack), static_cast<long long>(big.elements.size()));
    qsizetype lines = 0;
    const double splitMs = bench::medianMs(Runs, [&] { lines = text.split(QLatin1Char('\n')).size(); });
    std::printf("# round trip: %lld elements, %lld lines, %lld characters\n",
                static_cast<long long>(big.elements.size()), static_cast<long long>(lines),
                static_cast<long long>(text.size()));
    std::printf("round_trip_ms %.2f ms %.2f %.2f\n", tripMs, splitMs, splitMs > 0 ? tripMs / splitMs : 0.0);
    return 0;
}
