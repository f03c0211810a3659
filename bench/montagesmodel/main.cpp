// Benchmark of the montage view's queries over an order with three
// generated vector drawings (one A1 page of 40 000 strokes and 300 labels
// each): OrdersModel::montages of ten montages of four clips (each call
// inspects every montage, so it opens the drawings), against sgl::loadAll
// of the same ten texts; and OrdersModel::montageSheets of a four-sheet A3
// montage, first call (the PDF built and four 3000-pixel PNGs written into
// the cache) and later calls (the cached files looked at), against
// sgl::buildPdf of that montage alone. Each figure is the median of several
// calls, printed as "name value unit baseline ratio". Lines that start with
// "#" are notes.
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "domains/sgl/montage.h"
#include "domains/sgl/textform.h"
#include "folders/registry.h"
#include "formats/ainotice.h"
#include "formats/pdfium.h"
#include "models/ordersmodel.h"
#include "orders/orderstore.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// An A1 page (1684 × 2384 pt) of strokes and labels drawn as vectors.
QByteArray drawingBytes(int seed)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the coordinates below count in the
    // points of the page.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A1));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    p.setPen(QPen(Qt::black, 0.5));
    for (int i = 0; i < 40000; ++i) {
        // The strokes follow from i and seed alone, so each run draws the same pages, and the seed
        // shifts them so that the three drawings differ. With seed 1, i = 41 starts at (1538,
        // 2190) and ends 1 to the right and 18 down.
        const double x = (i * 37 + seed * 11) % 1650 + 10;
        const double y = (i * 53 + seed * 7) % 2350 + 10;
        p.drawLine(QPointF(x, y), QPointF(x + (i % 40), y + (i % 23)));
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    p.setFont(font);
    for (int i = 0; i < 300; ++i)
        p.drawText(QPointF((i * 97) % 1600 + 20, (i * 131) % 2300 + 40), QStringLiteral("Ос %1 — шахта").arg(i));
    // Ending the painter makes the writer finish the PDF in the buffer; the bytes returned before
    // that would be an incomplete file.
    p.end();
    return bytes;
}

// Both numbers count from 0. The file name must match the one main attaches the drawing under.
// Each further clip moves 300 right and 400 down: n = 3 gives x 1000 to 1600 and y 1400 to 1850,
// still inside 1684 × 2384, while n = 4 would pass the right edge.
sgl::Clip clipOf(int drawing, int n)
{
    sgl::Clip c;
    c.title = QStringLiteral("Изрезка %1").arg(n + 1);
    c.file = QStringLiteral("чертеж%1.pdf").arg(drawing + 1);
    c.region = QRectF(100 + n * 300, 200 + n * 400, 600, 450);
    return c;
}

sgl::Montage montageOf(int sheets, int clipsPerSheet, const QString &format, bool landscape)
{
    sgl::Montage m;
    m.title = QStringLiteral("Шахти и оси");
    m.format = format;
    m.landscape = landscape;
    for (int s = 0; s < sheets; ++s) {
        sgl::Sheet sheet;
        sheet.title = QStringLiteral("Лист %1").arg(s + 1);
        // The drawings rotate by sheet and clip: one sheet of four clips takes drawings 0, 1, 2,
        // 0, and with three clips each sheet still uses all three.
        for (int c = 0; c < clipsPerSheet; ++c)
            sheet.clips << clipOf((s + c) % 3, c);
        m.sheets << sheet;
    }
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Set before the application and any path lookup, so that settings, data and cache land in the
    // temporary folder. The cache removal further down relies on this to stay away from the user's
    // own cache.
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (dir.path() + QStringLiteral("/runtime")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    kol::Pdfium::addSearchDir(QStringLiteral(ZMO_PDFIUM_BUILD_DIR));
    // A first argument that is not a number reads as 0 and is raised to one call.
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    folders::Registry registry(dir.path() + QStringLiteral("/folders.json"));
    // The registry is passed by address and declared first, so it outlives the model.
    OrdersModel model(OrdersModelDeps{dir.path() + QStringLiteral("/orders"), &wiring::wireOrderStore, &registry});
    OrderStore &store = *model.store();
    const QString id = store.create(QStringLiteral("Бенчмарк"));
    QString error;
    qint64 drawingBytesTotal = 0;
    for (int d = 0; d < 3; ++d) {
        const QByteArray bytes = drawingBytes(d);
        drawingBytesTotal += bytes.size();
        const QString name = QStringLiteral("чертеж%1.pdf").arg(d + 1);
        if (store.putGeneratedInput(id, name, bytes, name, &error).isEmpty()) {
            std::fprintf(stderr, "the drawing cannot be attached: %s\n", qPrintable(error));
            return 1;
        }
    }
    // Waited for here so that work started by attaching the drawings does not run into the timed
    // calls.
    store.waitForExtractions();
    for (int m = 0; m < 10; ++m) {
        if (!store.write(id, QStringLiteral("sglobka/m%1").arg(m), sgl::render(montageOf(1, 4, QStringLiteral("A4"), true)),
                         QStringLiteral("бенчмарк"), QStringLiteral("сглобка"), 0, &error)) {
            std::fprintf(stderr, "the montage cannot be written: %s\n", qPrintable(error));
            return 1;
        }
    }
    const sgl::Montage a3 = montageOf(4, 3, QStringLiteral("A3"), true);
    if (!store.write(id, QStringLiteral("sglobka/a3"), sgl::render(a3), QStringLiteral("бенчмарк"),
                     QStringLiteral("сглобка"), 0, &error)) {
        std::fprintf(stderr, "the montage cannot be written: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("# three A1 drawings of %.1f MB in all; ten montages of 4 clips, one A3 montage of 4 sheets "
                "of 3 clips; median of %d calls\n",
                double(drawingBytesTotal) / 1048576.0, reps);

    // Collects a size from every timed call and is printed at the end, so the results count as
    // used.
    qint64 sink = 0;
    const double loadBase = bench::medianMs(reps, [&] { sink += sgl::loadAll(&store, id).size(); });
    int revision = 0;
    const double list = bench::medianMs(reps, [&] {
        // A new revision number for each call, so no two timed calls have the same arguments.
        sink += model.montages(id, ++revision).value(QStringLiteral("list")).toList().size();
    });
    // A montage in error could be timed without doing the intended work, so one such state ends
    // the run before any figure is printed.
    const QVariantList check = model.montages(id).value(QStringLiteral("list")).toList();
    for (const QVariant &v : check) {
        if (v.toMap().value(QStringLiteral("st")).toString() == u"error") {
            std::fprintf(stderr, "a montage is in error: %s\n",
                         qPrintable(v.toMap().value(QStringLiteral("errors")).toStringList().join(QStringLiteral("; "))));
            return 1;
        }
    }

    // The montage is handed over as the structure already in memory, not as its stored text.
    const double buildBase = bench::medianMs(reps, [&] {
        QString why;
        sink += sgl::buildPdf(&store, id, a3, ainotice::text(), &why, nullptr, nullptr, sgl::kPdfBudget).size();
    });
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/sglobka");
    QList<double> cold;
    for (int r = 0; r < reps; ++r) {
        // Emptied outside the timed call, and only one call is timed per round, since a second
        // would find the files already written.
        QDir(cache).removeRecursively();
        cold << bench::medianMs(1, [&] { sink += model.montageSheets(id, QStringLiteral("a3")).size(); });
    }
    // The last cold round has left the cache filled. Ten times as many calls are made here, 50 for
    // the default 5.
    const double warm =
        bench::medianMs(reps * 10, [&] { sink += model.montageSheets(id, QStringLiteral("a3")).size(); });
    if (model.montageSheets(id, QStringLiteral("a3")).size() != 4) {
        std::fprintf(stderr, "no sheet pictures\n");
        return 1;
    }
    bench::printMs("montages_10", list, loadBase);
    bench::printMs("montageSheets_first_a3x4", bench::median(cold), buildBase);
    bench::printMs("montageSheets_cached_a3x4", warm, buildBase);
    std::printf("# (%lld)\n", static_cast<long long>(sink % 10));
    return 0;
}
