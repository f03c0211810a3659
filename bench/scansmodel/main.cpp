// Benchmark of OrdersModel::scanPdfPage on a 12-megapixel phone photo
// (4000 × 3000 JPEG) in an attached folder: cold, the page's picture made
// from the photo (decoded scaled to 2600 px, saved as JPEG into the cache),
// and warm, the picture already cached (the photo's entry looked at and the
// cached file's header read). The baseline, measured in the same run, is a
// QImageReader decode of the photo with setScaledSize to 2600 px, the least
// any picture of the page costs. Each figure is the median of several calls,
// printed as "name value unit baseline ratio". Lines that start with "#"
// are notes.
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "domains/skan/document.h"
#include "folders/registry.h"
#include "models/ordersmodel.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kSide = 2600;

// A photo with detail everywhere (a gradient under fine stripes and text),
// so that the JPEG is about the size of a real one.
QByteArray photoBytes()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            line[x] = qRgb((x * 255) / kWidth, (y * 255) / kHeight, ((x ^ y) * 7) & 0xFF);
    }
    {
        QPainter p(&img);
        p.setPen(Qt::black);
        QFont font;
        font.setPixelSize(40);
        p.setFont(font);
        for (int y = 60; y < kHeight; y += 80)
            p.drawText(40, y, QStringLiteral("Протокол за скрити работи № %1 — обект Склад").arg(y));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 90);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (dir.path() + QStringLiteral("/runtime")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    const QString photos = dir.path() + QStringLiteral("/Снимки");
    const QString photo = photos + QStringLiteral("/p1.jpg");
    QFile file(photo);
    if (!QDir().mkpath(photos) || !file.open(QIODevice::WriteOnly) || file.write(photoBytes()) < 0)
        return 1;
    file.close();

    folders::Registry registry(dir.path() + QStringLiteral("/folders.json"));
    OrdersModel model(OrdersModelDeps{dir.path() + QStringLiteral("/orders"), &wiring::wireOrderStore, &registry});
    OrderStore &store = *model.store();
    const QString id = store.create(QStringLiteral("Бенчмарк"));
    QString error;
    skan::Doc doc;
    doc.title = QStringLiteral("Протоколи");
    doc.pages = {{QStringLiteral("Снимки/p1.jpg"), 0}};
    if (registry.add(photos, id, &error).isEmpty()
        || !store.write(id, QStringLiteral("skanpdf/protokoli"), skan::render(doc), QStringLiteral("бенчмарк"),
                        QStringLiteral("сканове"), 0, &error)) {
        std::fprintf(stderr, "the order cannot be laid out: %s\n", qPrintable(error));
        return 1;
    }
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/skanpdf");
    std::printf("# a %d x %d JPEG of %.1f MB; median of %d calls\n", kWidth, kHeight,
                double(QFileInfo(photo).size()) / 1048576.0, reps);

    qint64 sink = 0;
    const double base = bench::medianMs(reps, [&] {
        QImageReader reader(photo);
        reader.setAutoTransform(true);
        reader.setScaledSize(reader.size().scaled(kSide, kSide, Qt::KeepAspectRatio));
        sink += reader.read().width();
    });

    QList<double> cold;
    for (int r = 0; r < reps; ++r) {
        QDir(cache).removeRecursively();
        cold << bench::medianMs(1, [&] {
            sink += model.scanPdfPage(id, QStringLiteral("protokoli"), 0).size();
        });
    }
    const double warm = bench::medianMs(reps * 10, [&] {
        sink += model.scanPdfPage(id, QStringLiteral("protokoli"), 0).size();
    });
    if (model.scanPdfPage(id, QStringLiteral("protokoli"), 0).isEmpty()) {
        std::fprintf(stderr, "no page picture\n");
        return 1;
    }
    bench::printMs("scanPdfPage_cold_12mp", bench::median(cold), base);
    bench::printMs("scanPdfPage_warm_12mp", warm, base);
    std::printf("# warm: %.5f of the baseline (%lld)\n", base > 0 ? warm / base : 0.0,
                static_cast<long long>(sink % 10));
    return 0;
}
