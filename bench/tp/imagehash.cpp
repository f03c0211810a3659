// Benchmark of tp::baseImageHashes over generated large JPEG pictures (2 000
// by default, 2000×1500 pixels) in two base folders: cold (no hash file) and
// warm (the hash file holds every picture; the folders are passed in the other
// order, so the in-memory answer is not used). The baseline, measured in the
// same run, decodes the same pictures with QImageReader alone. Prints one line
// per figure: name value unit baseline ratio; times are medians.
// Usage: bench_imagehash [pictures] [repetitions]
#include "bench/benchstats.h"
#include "domains/tp/assembly/baseimagehash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QImage generatedPicture()
{
    QImage image(2000, 1500, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 2000, 1500);
    g.setColorAt(0, QColor(30, 60, 90));
    g.setColorAt(1, QColor(220, 200, 160));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 400; ++i) {
        p.setPen(QColor((i * 37) % 255, (i * 91) % 255, (i * 53) % 255));
        p.drawLine((i * 131) % 2000, (i * 71) % 1500, (i * 17) % 2000, (i * 229) % 1500);
    }
    return image;
}

bool writePictures(const QString &one, const QString &two, int count)
{
    const QString first = one + QStringLiteral("/p0.jpg");
    if (!QDir().mkpath(one) || !QDir().mkpath(two) || !generatedPicture().save(first, "JPEG", 90))
        return false;
    for (int i = 1; i < count; ++i) {
        const QString folder = i % 2 ? two : one;
        if (!QFile::copy(first, folder + QStringLiteral("/p%1.jpg").arg(i)))
            return false;
    }
    return true;
}

void decodeAll(const QStringList &folders)
{
    for (const QString &folder : folders) {
        for (const QString &name :
            QDir(folder).entryList({ QStringLiteral("*.jpg") }, QDir::Files)) {
            QImageReader reader(folder + QLatin1Char('/') + name);
            (void)reader.read();
        }
    }
}

void print(const char *name, double value, double baseline)
{
    std::printf("%s %.1f ms %.1f %.2f\n", name, value, baseline, value / baseline);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int reps = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    QTemporaryDir dir;
    const QString one = dir.path() + QStringLiteral("/a"), two = dir.path() + QStringLiteral("/b");
    if (count < 1 || reps < 1 || !writePictures(one, two, count)) {
        std::fprintf(stderr, "cannot prepare the pictures\n");
        return 1;
    }
    const QString hashFile = dir.path() + QStringLiteral("/base-dhash.json");
    const double baseline = bench::medianMs(reps, [&] { decodeAll({ one, two }); });
    int run = 0;
    const double cold = bench::medianMs(reps, [&] {
        QFile::remove(hashFile);
        // Alternate the order so that no call is answered from memory.
        (void)tp::baseImageHashes(
            run++ % 2 ? QList<QString> { two, one } : QList<QString> { one, two }, hashFile);
    });
    const double warm = bench::medianMs(reps, [&] {
        (void)tp::baseImageHashes(
            run++ % 2 ? QList<QString> { two, one } : QList<QString> { one, two }, hashFile);
    });
    print("imagehash_cold", cold, baseline);
    print("imagehash_warm", warm, baseline);
    return 0;
}
