// Speed of opening the water and sewer book of an order of 50 PDF drawings
// of 10 pages each: the first open counts every drawing's pages, a repeated
// open finds each count in the page-count cache (one look at each file).
// The baseline, measured in the same run, is a QFileInfo of the same 50
// files. Prints "name value unit baseline-value ratio".
#include "bench/benchstats.h"
#include "domains/vik/document.h"
#include "formats/pdfium.h"
#include "orders/orderstore.h"
#include "pdf/pdffixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Drawings = 50;
constexpr int Pages = 10;
constexpr int Runs = 9;

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen in the environment is kept, otherwise no display is needed. The variable
    // must be set before QGuiApplication is built, because its constructor loads the platform
    // plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    kol::Pdfium::addSearchDir(QStringLiteral(ZMO_PDFIUM_BUILD_DIR));
    QTemporaryDir dir;
    OrderStore store(dir.path() + QStringLiteral("/orders"));
    store.setInputReader([](const QString &) { return InputReading(); });
    vik::addDocumentKinds(store);
    const QString order = store.create(QStringLiteral("Мрежи"));
    QStringList texts;
    for (int p = 1; p <= Pages; ++p)
        texts << QStringLiteral("Лист %1").arg(p);
    // The same bytes go into every file, so the drawings differ in name only and each adds the
    // same ten pages.
    const QByteArray pdf = pdffix::writerTextPages(texts);
    QStringList paths;
    for (int i = 1; i <= Drawings; ++i) {
        const QString source = dir.path() + QStringLiteral("/src/d%1.pdf").arg(i, 2, 10, QLatin1Char('0'));
        QFile file(source);
        // A short write counts as a failure too, since write() returns the number of bytes taken,
        // or -1.
        if (!QDir().mkpath(dir.path() + QStringLiteral("/src")) || !file.open(QIODevice::WriteOnly)
            || file.write(pdf) != pdf.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
            return 1;
        }
        file.close();
        QString error;
        if (store.addInput(order, source, &error).isEmpty()) {
            std::fprintf(stderr, "not attached: %s\n", qPrintable(error));
            return 1;
        }
    }
    // The paths lead to the files listed in the order's own directory, not to the sources, so the
    // baseline looks at the attached drawings.
    for (const QJsonValue &v : store.inputs(order))
        paths << store.orderDir(order) + QLatin1Char('/') + v.toObject().value(QStringLiteral("file")).toString();

    QElapsedTimer timer;
    timer.start();
    // Timed once and without a median, because any further open would already find the page counts
    // cached.
    const vik::Book first = vik::open(&store, order);
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    if (first.pages.size() != Drawings * Pages) {
        std::fprintf(stderr, "inventory of %lld pages, expected %d\n", qlonglong(first.pages.size()),
                     Drawings * Pages);
        return 1;
    }
    qint64 sizes = 0;
    const double baseline = bench::medianMs(Runs, [&] {
        for (const QString &path : std::as_const(paths))
            sizes += QFileInfo(path).size();
    });
    // Read after the first open, so a later rise can only come from the repeated ones.
    const qint64 opens = vik::pageCountOpens();
    int listed = 0;
    const double repeat = bench::medianMs(Runs, [&] { listed += int(vik::open(&store, order).pages.size()); });
    // The sum of pages relies on medianMs calling its body exactly Runs times: 9 × 50 × 10 = 4500.
    // Summing also keeps both the sizes and the repeated results in use.
    if (vik::pageCountOpens() != opens || sizes <= 0 || listed != Runs * Drawings * Pages) {
        std::fprintf(stderr, "a repeated open opened a drawing\n");
        return 1;
    }
    std::printf("vik_open_first_50x10 %.2f ms %.3f %.1f\n", firstMs, baseline, firstMs / baseline);
    std::printf("vik_open_repeat_50x10 %.3f ms %.3f %.2f\n", repeat, baseline, repeat / baseline);
    return 0;
}
