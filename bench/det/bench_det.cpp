// Speed of painting an A1 drawing sheet with 200 rectangles, half hatched
// "Sand" and half "Concrete", into a 1600-pixel picture and into a PDF file.
// Its baseline, measured in the same run, is the same sheet with the
// rectangles stroked and not hatched. Then the loading of an order's 30
// drawings, 10 of them as-built over a page of an attached project PDF (each
// opens its PDF), all at once and one by name, against parsing the same 30
// texts. Prints "name value unit baseline-value ratio" lines and comment
// lines with the hatch path sizes. Then write_drawing end to end (parse,
// catalogue, checks, render, store, the 1568-pixel preview) of a detail of
// 300 elements against parsing its text alone, and the orders model's
// drawings map over 20 drawings with their sheet pictures made (first call)
// and read from the cache (second call), against a bare listing of the cache
// folder.
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "domains/det/drawingtools.h"
#include "folders/registry.h"
#include "models/ordersmodel.h"
#include "domains/det/drawing.h"
#include "domains/det/hatch.h"
#include "domains/det/output.h"
#include "domains/det/textform.h"
#include "formats/pdfium.h"
#include "orders/orderstore.h"

#include <QBuffer>
#include <QDir>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Runs = 5;

det::Document makeSheet(bool hatched)
{
    det::Document d;
    d.sheetFormat = QStringLiteral("A1");
    d.sheetWidth = 841;
    d.sheetHeight = 594;
    d.title = QStringLiteral("Тест");
    det::View v;
    v.id = QStringLiteral("v");
    v.scale = 10;
    v.place = QPointF(30, 20);
    for (int i = 0; i < 200; ++i) {
        det::Shape s;
        s.kind = det::Shape::Rectangle;
        const double x = (i % 20) * 380.0, y = (i / 20) * 500.0;
        s.points = {QPointF(x, y), QPointF(x + 360, y + 480)};
        if (hatched)
            s.pattern = i % 2 ? QStringLiteral("Sand") : QStringLiteral("Concrete");
        v.shapes.append(s);
    }
    d.views.append(v);
    return d;
}

// An A3 landscape project page with some text and lines.
QByteArray projectPdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A3));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < 200; ++i)
        painter.drawLine(QPointF(20 + i * 5, 20), QPointF(20 + i * 5, 800));
    painter.drawText(QPointF(100, 100), QStringLiteral("ПЛАН НА ПРИЗЕМЕН ЕТАЖ"));
    painter.end();
    return bytes;
}

QString detailText(int i)
{
    QString t = QStringLiteral("# Детайл: детайл %1\nВид: детайл\nЛист: A3 легнал\nЧертеж: Детайл %1\n"
                               "Обект: Склад\n\n## Материали\n- concrete №1: — плоча\n- xps №2: — топлоизолация\n"
                               "- masonry №3: — стена\n\n## Изглед a: РАЗРЕЗ ; мащаб=10 ; място=40,60\n")
                    .arg(i);
    for (int k = 0; k < 20; ++k)
        t += QStringLiteral("правоъгълник concrete: %1,0 %2,160\nслой xps: %1,160 %2,160\n")
                 .arg(k * 100)
                 .arg(k * 100 + 90);
    t += QStringLiteral("размер: 0,0 1990,0 0,-80\nпозиция concrete: 50,80 -200,-200\n");
    return t;
}

QString asBuiltText(int i)
{
    QString t = QStringLiteral("# Екзекутив: промени %1\nВид: екзекутив\nПодложка: проект.pdf, стр. 1\n\n"
                               "## Промени\n")
                    .arg(i);
    for (int k = 0; k < 20; ++k)
        t += QStringLiteral("линия: %1,100 %1,400 ; линия=0.5\nтекст: %1,90 ; текст=пр. %2\n").arg(100 + k * 30).arg(k);
    return t;
}

// A detail of 300 elements: rectangles and their dimensions in rows.
QString bigDetailText(int elements)
{
    QString t = QStringLiteral("# Детайл: голям\nВид: детайл\nЛист: A1 легнал\nЧертеж: Д-300\n\n## Материали\n"
                               "- concrete №1: — бетон\n\n## Изглед a: РАЗРЕЗ ; мащаб=20 ; място=40,60\n");
    for (int k = 0; k < elements / 2; ++k) {
        const int x = (k % 15) * 1000, y = (k / 15) * 1000;
        t += QStringLiteral("правоъгълник concrete: %1,%2 %3,%4\nразмер: %1,%2 %3,%2 0,-100\n")
                 .arg(x)
                 .arg(y)
                 .arg(x + 800)
                 .arg(y + 600);
    }
    return t;
}

int benchTools(OrderStore &store, const QString &order)
{
    const QString text = bigDetailText(300);
    WriteDrawingTool tool;
    ToolContext context;
    context.orderId = order;
    context.store = &store;
    context.by = QStringLiteral("bench");
    int run = 0;
    bool failed = false;
    const double writeMs = bench::medianMs(Runs, [&] {
        // A new name each run, so that every run stores a new document.
        const ToolResult r = tool.run({{"name", QStringLiteral("big-%1").arg(run++)}, {"text", text}}, context);
        failed = failed || r.isError || r.images.isEmpty();
        if (r.isError)
            std::fprintf(stderr, "%s\n", qPrintable(r.text));
    });
    const double parseMs = bench::medianMs(Runs, [&] { (void)det::parseDocument(text, nullptr); });
    std::printf("det_write_drawing_300 %.2f ms %.2f %.2f\n", writeMs, parseMs, writeMs / parseMs);
    return failed ? 1 : 0;
}

int benchDrawingsView(const QString &root)
{
    folders::Registry registry(root + QStringLiteral("/folders.json"));
    OrdersModel model(OrdersModelDeps{root + QStringLiteral("/orders"), &wiring::wireOrderStore, &registry});
    OrderStore &store = *model.store();
    const QString order = store.create(QStringLiteral("Изгледи"));
    QString error;
    for (int i = 0; i < 20; ++i) {
        if (!store.write(order, det::drawingDocId(QStringLiteral("d-%1").arg(i)), detailText(i),
                         QStringLiteral("bench"), QString(), 0, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/chertezh");
    QList<double> cold, warm, listing;
    int pictures = 0;
    for (int r = 0; r < Runs; ++r) {
        QDir(cache).removeRecursively();
        cold << bench::medianMs(1, [&] { (void)model.drawings(order); });
        warm << bench::medianMs(1, [&] { (void)model.drawings(order); });
        listing << bench::medianMs(1, [&] { pictures = int(QDir(cache).entryList(QDir::Files).size()); });
    }
    const double coldMs = bench::median(cold), warmMs = bench::median(warm), listMs = bench::median(listing);
    std::printf("det_orders_drawings_first_20 %.2f ms %.3f %.1f\n", coldMs, listMs, coldMs / listMs);
    std::printf("det_orders_drawings_cached_20 %.2f ms %.3f %.1f\n", warmMs, listMs, warmMs / listMs);
    std::printf("# %d pictures in the cache\n", pictures);
    return pictures == 20 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + QStringLiteral("/runtime")).toUtf8());
    QGuiApplication app(argc, argv);
    const det::Document hatched = makeSheet(true), plain = makeSheet(false);
    const det::RenderOptions options;

    QImage image;
    const double imgMs = bench::medianMs(Runs, [&] { image = det::renderImage(hatched, 1600, {}, options); });
    const double imgBase = bench::medianMs(Runs, [&] { image = det::renderImage(plain, 1600, {}, options); });
    std::printf("det_paint_image_1600 %.2f ms %.2f %.2f\n", imgMs, imgBase, imgMs / imgBase);

    QByteArray pdf, pdfPlain;
    const double pdfMs = bench::medianMs(Runs, [&] { pdf = det::renderPdf(hatched, options, nullptr); });
    const double pdfBase = bench::medianMs(Runs, [&] { pdfPlain = det::renderPdf(plain, options, nullptr); });
    std::printf("det_paint_pdf %.2f ms %.2f %.2f\n", pdfMs, pdfBase, pdfMs / pdfBase);
    std::printf("det_pdf_size %.1f kB %.1f %.2f\n", pdf.size() / 1024.0, pdfPlain.size() / 1024.0,
                double(pdf.size()) / std::max<qsizetype>(pdfPlain.size(), 1));

    // Path elements of the hatches: one outline of the sheet and all of them.
    long long total = 0, largest = 0;
    const det::View &v = hatched.views.last();
    for (const det::Shape &s : v.shapes) {
        const QRectF r = QRectF(s.points[0] / v.scale + v.place, s.points[1] / v.scale + v.place);
        const det::Bounds b{r.left(), r.top(), r.right(), r.bottom()};
        QPainterPath lines, marks;
        det::buildPattern(s.pattern, b, det::hatchScale(s.pattern, b, 1), lines, marks);
        const long long n = lines.elementCount() + marks.elementCount();
        total += n;
        largest = std::max(largest, n);
    }
    std::printf("# hatch path elements: %lld on the sheet, at most %lld per outline\n", total, largest);
    const det::Bounds slab{0, 0, 800, 550};
    QPainterPath lines, marks;
    det::buildPattern(QStringLiteral("Sand"), slab, det::hatchScale(QStringLiteral("Sand"), slab, 1), lines, marks);
    std::printf("# one 800 x 550 mm outline hatched Sand: %lld path elements\n",
                (long long)(lines.elementCount() + marks.elementCount()));

    // Loading an order's drawings.
    kol::Pdfium::addSearchDir(QStringLiteral(ZMO_PDFIUM_BUILD_DIR));
    QTemporaryDir dir;
    OrderStore store(dir.path() + QStringLiteral("/orders"));
    store.setInputReader([](const QString &) { return InputReading(); });
    det::addDocumentKinds(store);
    const QString order = store.create(QStringLiteral("Склад"));
    QString error;
    if (store.putGeneratedInput(order, QStringLiteral("проект.pdf"), projectPdf(), QStringLiteral("bench"), &error)
            .isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QStringList texts;
    for (int i = 0; i < 30; ++i) {
        const QString text = i % 3 == 2 ? asBuiltText(i) : detailText(i);
        texts << text;
        if (!store.write(order, det::drawingDocId(QStringLiteral("d-%1").arg(i, 2, 10, QLatin1Char('0'))), text,
                         QStringLiteral("bench"), QString(), -1, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    int loaded = 0, broken = 0;
    const double allMs = bench::medianMs(Runs, [&] {
        const QList<det::StoredDrawing> all = det::loadDrawings(&store, order);
        loaded = int(all.size());
        broken = int(std::count_if(all.begin(), all.end(), [](const det::StoredDrawing &d) { return !d.errors.isEmpty(); }));
    });
    det::StoredDrawing one;
    const double oneMs = bench::medianMs(Runs, [&] { (void)det::loadDrawing(&store, order, QStringLiteral("d-29"), &one); });
    const double parseMs = bench::medianMs(Runs, [&] {
        for (const QString &t : std::as_const(texts))
            (void)det::parseDocument(t, nullptr);
    });
    // The share of parsing, completing and checking alone; the rest is the
    // store's reading and, mostly, opening the project PDF of each as-built
    // drawing (the engine wrapper tries each page in a child process first).
    const double textMs = bench::medianMs(Runs, [&] {
        for (const QString &t : std::as_const(texts))
            (void)det::loadText(t, nullptr);
    });
    std::printf("det_load_text_30 %.2f ms %.2f %.2f\n", textMs, parseMs, textMs / parseMs);
    std::printf("det_load_drawings_30 %.2f ms %.2f %.2f\n", allMs, parseMs, allMs / parseMs);
    std::printf("det_load_drawing_one %.2f ms %.2f %.2f\n", oneMs, parseMs, oneMs / parseMs);
    std::printf("# %d drawings loaded, %d with errors\n", loaded, broken);
    if (benchTools(store, order) != 0)
        return 1;
    return benchDrawingsView(home.path());
}
