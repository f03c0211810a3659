// The structural quantities map over 20 sheets, each a page of one 20-MB
// PDF of line drawing (about 1 MB of drawing a page), with ten elements a
// sheet: the map as it reads every sheet's page size on every call, and with
// the page-size cache warm; the baseline is the same map of a book whose
// sheets name no input (no page sizes). Then the first 3600-px picture of a
// sheet against pdftoppm -scale-to 3600 of the same page. Then the steel
// map of a book of 2 000 markups against the book's load alone, and the
// hub's quantities summary of an order holding every quantity book against
// the loads of its books alone; and the water and sewer map of a generated
// network against its computation alone.
#include "app/wiring.h"
#include "benchstats.h"
#include "vik/network.h"
#include "domains/kol/books.h"
#include "domains/kol/documents.h"
#include "domains/vik/compute.h"
#include "domains/vik/plantable.h"
#include "formats/pdfium.h"
#include "models/ordersmodel.h"
#include "pdf/pdffixtures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kSheets = 20;
constexpr int kLinesPerPage = 60000; // about 1 MB of content a page

QByteArray ref(int n)
{
    return QByteArray::number(n) + " 0 R";
}

// kSheets A3 pages of short strokes spread over the page.
QByteArray drawingPdf()
{
    pdffix::RawPdf pdf;
    const int pages = pdf.reserve();
    QByteArray kids;
    for (int p = 0; p < kSheets; ++p) {
        QByteArray content;
        content.reserve(kLinesPerPage * 20);
        for (int i = 0; i < kLinesPerPage; ++i) {
            const int x = (i * 37 + p * 11) % 1180;
            const int y = (i * 53 + p * 7) % 830;
            content += QByteArray::number(x) + ' ' + QByteArray::number(y) + " m " + QByteArray::number(x + 9) + ' '
                       + QByteArray::number(y + 4) + " l S\n";
        }
        const int stream = pdf.addStream({}, content);
        const int page = pdf.add("<< /Type /Page /Parent " + ref(pages) + " /MediaBox [0 0 1191 842] /Contents "
                                 + ref(stream) + " /Resources << >> >>");
        kids += ref(page) + ' ';
    }
    pdf.set(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(kSheets) + " >>");
    return pdf.finish(pdf.add("<< /Type /Catalog /Pages " + ref(pages) + " >>"));
}

kol::Book sheetsBook(const QString &file)
{
    kol::Book b;
    for (int s = 1; s <= kSheets; ++s) {
        kol::Sheet sheet;
        sheet.id = QStringLiteral("Л%1").arg(s);
        sheet.file = file;
        sheet.page = s;
        sheet.mpp = 0.01;
        b.sheets << sheet;
        for (int e = 0; e < 10; ++e) {
            kol::Element el;
            el.kind = e % 2 ? kol::Kind::Column : kol::Kind::Slab;
            el.name = QStringLiteral("Е%1").arg(s * 100 + e);
            el.level = QString::number(1 + e % 3);
            el.sheet = sheet.id;
            el.height = 3;
            const double x = 20 + e * 60;
            el.outline = QPolygonF({{x, 20}, {x + 40, 20}, {x + 40, 60}, {x, 60}});
            b.elements << el;
        }
    }
    return b;
}

constexpr int kMarkups = 2000;
constexpr int kMarkupSheets = 10;

kol::Sheet markupSheet(const QString &id)
{
    kol::Sheet sheet;
    sheet.id = id;
    sheet.file = QStringLiteral("няма.pdf");
    sheet.page = 1;
    sheet.mpp = 0.01;
    return sheet;
}

QPolygonF square(double x, double y, double side)
{
    return QPolygonF({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

// kMarkups steel markups over kMarkupSheets sheets, each sheet's markups
// apart from one another: members of hollow sections, some of them of a
// counted mark, plates with a hole and series of flats; a book the store
// accepts (its check finds no error).
kol::SteelBook steelBook()
{
    static const char *groups[] = {"columns", "beams", "bracing", "purlins", "other"};
    kol::SteelBook b;
    for (int s = 1; s <= kMarkupSheets; ++s)
        b.sheets << markupSheet(QStringLiteral("М%1").arg(s));
    kol::SteelMark mark;
    mark.name = QStringLiteral("Р1");
    mark.count = 6;
    mark.basis = QStringLiteral("оси 1–6");
    b.marks << mark;
    for (int i = 0; i < kMarkups; ++i) {
        kol::SteelItem it;
        it.no = i + 1;
        it.group = QString::fromLatin1(groups[i % 5]);
        it.level = QStringLiteral("Ниво %1").arg(1 + i % 3);
        it.kind = QStringLiteral("Вид %1").arg(i % 7);
        it.sheet = QStringLiteral("М%1").arg(1 + i % kMarkupSheets);
        const int slot = i / kMarkupSheets;
        const double x = 20 + (slot % 20) * 60;
        const double y = 20 + (slot / 20) * 60;
        switch (i % 4) {
        case 0:
            it.method = kol::SteelMethod::Member;
            it.profile = QStringLiteral("SHS 100x100x5");
            it.points = QPolygonF({{x, y}, {x + 50, y + 30}});
            it.mark = i % 8 == 0 ? QStringLiteral("Р1") : QString();
            break;
        case 1:
            it.method = kol::SteelMethod::Member;
            it.profile = QStringLiteral("RHS 100x50x4");
            it.points = QPolygonF({{x, y}, {x + 40, y}, {x + 40, y + 40}});
            break;
        case 2:
            it.method = kol::SteelMethod::Plate;
            it.profile = QStringLiteral("PL 10");
            it.points = square(x, y, 45);
            it.openings = {square(x + 10, y + 10, 10)};
            break;
        default:
            it.method = kol::SteelMethod::Series;
            it.profile = QStringLiteral("FL 20x4");
            it.step = 0.1;
            it.points = square(x, y, 50);
            break;
        }
        b.items << it;
    }
    return b;
}

kol::ArhBook arhBook()
{
    kol::ArhBook b;
    for (int s = 1; s <= kMarkupSheets; ++s)
        b.sheets << markupSheet(QStringLiteral("А%1").arg(s));
    for (int i = 0; i < kMarkups; ++i) {
        kol::ArhItem it;
        it.no = i + 1;
        it.group = QStringLiteral("masonry");
        it.level = QStringLiteral("Етаж %1").arg(1 + i % 3);
        it.kind = QStringLiteral("Зидария %1").arg(i % 5);
        it.sheet = QStringLiteral("А%1").arg(1 + i % kMarkupSheets);
        it.method = kol::ArhMethod::Wall;
        it.height = 2.8;
        const int slot = i / kMarkupSheets;
        const double x = 20 + (slot % 20) * 60;
        const double y = 20 + (slot / 20) * 60;
        it.points = QPolygonF({{x, y}, {x + 50, y}});
        b.items << it;
    }
    return b;
}

kol::WoodBook woodBook()
{
    kol::WoodBook b;
    for (int s = 1; s <= kMarkupSheets; ++s)
        b.sheets << markupSheet(QStringLiteral("Д%1").arg(s));
    for (int i = 0; i < kMarkups; ++i) {
        kol::WoodItem it;
        it.no = i + 1;
        it.group = QStringLiteral("roof");
        it.level = QStringLiteral("Етаж %1").arg(1 + i % 3);
        it.kind = QStringLiteral("Ребра %1").arg(i % 5);
        it.sheet = QStringLiteral("Д%1").arg(1 + i % kMarkupSheets);
        it.method = kol::WoodMethod::Member;
        it.b = 0.05;
        it.h = 0.15;
        const int slot = i / kMarkupSheets;
        const double x = 20 + (slot % 20) * 60;
        const double y = 20 + (slot / 20) * 60;
        it.points = QPolygonF({{x, y}, {x + 50, y}});
        b.items << it;
    }
    return b;
}

void print(const char *name, double value, double baseline)
{
    std::printf("%s %.2f ms %.2f %.2f\n", name, value, baseline, baseline > 0 ? value / baseline : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toUtf8());
    kol::Pdfium::addSearchDir(QStringLiteral(ZMO_PDFIUM_BUILD_DIR));

    const QString pdfPath = dir.path() + QStringLiteral("/drawings.pdf");
    {
        QFile out(pdfPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(drawingPdf()) < 0)
            return 1;
    }
    OrdersModel model(OrdersModelDeps{dir.path() + QStringLiteral("/orders"), &wiring::wireOrderStore, nullptr});
    OrderStore &store = *model.store();
    const QString withPdf = store.create(QStringLiteral("Чертежи"));
    const QString without = store.create(QStringLiteral("Без чертежи"));
    QString error;
    if (store.addInput(withPdf, pdfPath, &error).isEmpty()
        || !store.write(withPdf, QStringLiteral("kol"), kol::render(sheetsBook(QStringLiteral("drawings.pdf"))),
                        QStringLiteral("бенчмарк"), QStringLiteral("книга"), 0, &error)
        || !store.write(without, QStringLiteral("kol"), kol::render(sheetsBook(QStringLiteral("няма.pdf"))),
                        QStringLiteral("бенчмарк"), QStringLiteral("книга"), 0, &error)) {
        std::fprintf(stderr, "the order cannot be made: %s\n", qPrintable(error));
        return 1;
    }
    store.waitForExtractions();
    std::printf("# %d sheets of one %.1f MB PDF, %d elements; median of %d calls\n", kSheets,
                QFileInfo(pdfPath).size() / 1048576.0, kSheets * 10, reps);

    qsizetype sink = 0;
    const double baseline = bench::medianMs(reps, [&] { sink += model.quantities(without).size(); });
    OrdersModel::setPageSizeCache(false);
    const double plain = bench::medianMs(reps, [&] { sink += model.quantities(withPdf).size(); });
    OrdersModel::setPageSizeCache(true);
    sink += model.quantities(withPdf).size();
    const double cached = bench::medianMs(reps, [&] { sink += model.quantities(withPdf).size(); });
    print("quantities_map_page_sizes", plain, baseline);
    print("quantities_map_size_cache", cached, baseline);

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/kol");
    const double picture = bench::medianMs(reps, [&] {
        QDir(cache).removeRecursively();
        sink += model.quantitiesSheetImage(withPdf, QStringLiteral("Л1"), false).size();
    });
    const QString stored = store.orderDir(withPdf) + QLatin1Char('/')
                           + store.findInput(withPdf, QStringLiteral("drawings.pdf")).value(QLatin1String("file")).toString();
    const double poppler = bench::medianMs(reps, [&] {
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                           QStringLiteral("1"), QStringLiteral("-scale-to"), QStringLiteral("3600"), stored,
                           dir.path() + QStringLiteral("/poppler")});
    });
    print("sheet_picture_3600_first", picture, poppler);

    // The steel map computes every markup of the book; the baseline is the
    // load of the book's document alone.
    const QString books = store.create(QStringLiteral("Книги"));
    const kol::SteelBook steel = steelBook();
    if (!store.write(books, QStringLiteral("kol"), kol::render(sheetsBook(QStringLiteral("няма.pdf"))),
                     QStringLiteral("бенчмарк"), QStringLiteral("книга"), 0, &error)
        || !store.write(books, QStringLiteral("kola"), kol::renderArh(arhBook()), QStringLiteral("бенчмарк"),
                        QStringLiteral("книга"), 0, &error)
        || !store.write(books, QStringLiteral("kold"), kol::renderWood(woodBook()), QStringLiteral("бенчмарк"),
                        QStringLiteral("книга"), 0, &error)
        || !store.write(books, QStringLiteral("kolm"), kol::renderSteel(steel), QStringLiteral("бенчмарк"),
                        QStringLiteral("книга"), 0, &error)) {
        std::fprintf(stderr, "the books cannot be written: %s\n", qPrintable(error));
        return 1;
    }
    const double steelLoad = bench::medianMs(reps, [&] { sink += kol::loadSteel(&store, books).sheets.size(); });
    const double steelMap = bench::medianMs(reps, [&] {
        int version = 0;
        const kol::SteelBook loaded = kol::loadSteel(&store, books, &version);
        Q_UNUSED(loaded);
        sink += OrdersModel::steelQuantitiesMap(&store, books, steel, version).size();
    });
    print("steel_map_2000", steelMap, steelLoad);

    // The summary of every quantity book of the order, which the hub asks
    // for after each revision; the baseline loads the same books.
    const double loads = bench::medianMs(reps, [&] {
        sink += kol::loadBook(&store, books).elements.size() + kol::loadArh(&store, books).items.size()
                + kol::loadWood(&store, books).items.size() + kol::loadSteel(&store, books).sheets.size();
    });
    const double summary = bench::medianMs(reps, [&] { sink += model.quantitiesSummary(books).size(); });
    print("quantities_summary_books", summary, loads);

    // The water and sewer map of a network of about 2 000 markups and 200
    // bill rows with a designer's bill of 200 rows; the baseline is the
    // computation of the same book alone.
    const vik::Book network = benchvik::network({15, 101, 200, 20, false, 200});
    const vik::Result computed = vik::compute(network);
    std::printf("# water and sewer: %lld markups, %lld bill rows, %lld designer's rows\n",
                static_cast<long long>(vik::plan(network, computed).markups.size()),
                static_cast<long long>(computed.rows.size()), static_cast<long long>(network.reference.size()));
    const double compute = bench::medianMs(reps, [&] { sink += vik::compute(network).rows.size(); });
    const double vikMap =
        bench::medianMs(reps, [&] { sink += OrdersModel::vikQuantitiesMap(&store, books, network, 1).size(); });
    print("vik_quantities_2000", vikMap, compute);
    return sink > 0 ? 0 : 1;
}
