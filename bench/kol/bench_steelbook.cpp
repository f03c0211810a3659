// Speed of the steel book's check and of its layers over 300 plates and 100
// series fields on one sheet, every twentieth plate laid over the plate of
// its label and group six places before it. The overlap passes visit every
// pair of plates and fields; the baseline, measured in the same run, is the
// bounding-box test of the same pairs alone. Prints "name value unit baseline-value ratio" and a
// comment line with the sizes.
#include "bench/benchstats.h"
#include "domains/kol/books.h"
#include "domains/kol/layers.h"

#include <QGuiApplication>
#include <QRectF>

#include <cstdio>

namespace {

constexpr int Plates = 300;
constexpr int Fields = 100;
constexpr int Runs = 5;

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

kol::SteelItem markup(int no, kol::SteelMethod method, const QString &profile, const QString &group,
                      const QPolygonF &points)
{
    kol::SteelItem it;
    it.no = no;
    it.group = group;
    it.level = QStringLiteral("+0,00");
    it.kind = QStringLiteral("Планка");
    it.sheet = QStringLiteral("М1");
    it.method = method;
    it.profile = profile;
    it.grade = QStringLiteral("S235");
    it.points = points;
    return it;
}

kol::SteelBook makeBook()
{
    kol::SteelBook book;
    kol::Sheet sheet;
    sheet.id = QStringLiteral("М1");
    sheet.file = QStringLiteral("plan.pdf");
    sheet.page = 1;
    sheet.mpp = 0.02;
    book.sheets << sheet;
    book.scope = {{kol::ScopeKind::Set, QStringLiteral("М1")},
                  {kol::ScopeKind::Requirement, QStringLiteral("Боя → без ред: в цената")}};
    const QString labels[] = {QStringLiteral("PL 10"), QStringLiteral("PL 12"), QStringLiteral("PL 20")};
    for (int i = 0; i < Plates; ++i) {
        const double x = (i % 20) * 60.0;
        const double y = (i / 20) * 40.0;
        const QPolygonF outline = i % 20 == 19 ? rect(x - 360 + 10.5, y + 3, 40, 25) : rect(x, y, 40.5, 25.25);
        book.items << markup(i + 1, kol::SteelMethod::Plate, labels[i % 3],
                             i % 2 ? QStringLiteral("embedded") : QStringLiteral("other"), outline);
    }
    for (int i = 0; i < Fields; ++i) {
        kol::SteelItem field = markup(Plates + i + 1, kol::SteelMethod::Series, QStringLiteral("RHS 120x60x4.4"),
                                      QStringLiteral("purlins"),
                                      rect((i % 10) * 220.0, 700 + (i / 10) * 120.0, 200, 100));
        field.kind = QStringLiteral("Столици");
        field.step = 1.2;
        book.items << field;
    }
    return book;
}

// The baseline: the bounding-box test of every pair of plates and fields.
qint64 boxPairs(const kol::SteelBook &book)
{
    QList<QRectF> boxes;
    boxes.reserve(book.items.size());
    for (const kol::SteelItem &item : book.items)
        boxes << item.points.boundingRect();
    qint64 meeting = 0;
    for (qsizetype i = 0; i < boxes.size(); ++i)
        for (qsizetype j = i + 1; j < boxes.size(); ++j)
            meeting += boxes.at(i).intersects(boxes.at(j)) ? 1 : 0;
    return meeting;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);

    const kol::SteelBook book = makeBook();
    int errors = 0;
    int layers = 0;
    qint64 meeting = 0;
    const double checkMs = bench::medianMs(Runs, [&] { errors = int(kol::check(book).errors.size()); });
    const double layersMs = bench::medianMs(Runs, [&] { layers = int(kol::steelLayers(book).size()); });
    const double boxMs = bench::medianMs(Runs, [&] { meeting = boxPairs(book); });
    std::printf("# steel book: %d plates and %d series fields on one sheet, %d check errors, %d layered "
                "markups, %lld meeting boxes\n",
                Plates, Fields, errors, layers, static_cast<long long>(meeting));
    std::printf("steel_check_ms %.2f ms %.2f %.2f\n", checkMs, boxMs, boxMs > 0 ? checkMs / boxMs : 0.0);
    std::printf("steel_layers_ms %.2f ms %.2f %.2f\n", layersMs, boxMs, boxMs > 0 ? layersMs / boxMs : 0.0);
    return 0;
}
