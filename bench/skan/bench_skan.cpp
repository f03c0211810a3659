// Speed and memory of binding scans into a PDF: skan::writePdf of 600 JPEGs
// of about 1 MB at 300 dpi (copied in unchanged) and of 100 one-bit TIFFs
// (decoded and encoded again), and skan::inspect of the 600. The baseline of
// the JPEGs and the inspection, measured in the same run, is a bare copy of
// the same files into one file in 1 MiB blocks: the I/O floor. That of the
// TIFFs is each one decoded with QImageReader, made 8-bit grey and deflated
// at level 6 in one call: the least their encoding again needs. Prints "name
// value unit baseline-value ratio" lines; "#" lines are notes.
// Usage: bench_skan [jpegs] [runs]
#include "bench/benchstats.h"
#include "domains/skan/pdf.h"
#include "domains/skan/pictures.h"
#include "formats/ainotice.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTiffs = 100;
constexpr double kMB = 1024.0 * 1024.0;

// An A4 page at 300 dpi that looks like a scanned sheet: a paper tone with
// grain and lines of dark marks, as a JPEG of about `target` bytes.
QByteArray scanJpeg(qint64 target)
{
    QImage img(2480, 3508, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int g = 236 + int(rng.bounded(20));
            line[x] = qRgb(g, g - 4, g - 10);
        }
    }
    {
        QPainter p(&img);
        for (int row = 0; row < 90; ++row)
            for (int w = 0; w < 40; ++w)
                if (rng.bounded(5) != 0)
                    p.fillRect(200 + w * 52, 250 + row * 34, 20 + int(rng.bounded(24)), 18, QColor(40, 40, 60));
    }
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(11811);
    QByteArray best;
    for (int quality = 95; quality >= 40; quality -= 5) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QImageWriter writer(&buf, "jpeg");
        writer.setQuality(quality);
        writer.write(img);
        best = bytes;
        if (bytes.size() <= target)
            break;
    }
    return best;
}

// A one-bit A4 page at 300 dpi with lines of marks, as an LZW TIFF.
QByteArray scanTiff()
{
    QImage img(2480, 3508, QImage::Format_Mono);
    img.fill(1);
    QRandomGenerator rng(11);
    for (int row = 0; row < 90; ++row)
        for (int w = 0; w < 40; ++w)
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 20 + int(rng.bounded(24)); ++x)
                    img.setPixel(200 + w * 52 + x, 250 + row * 34 + y, 0);
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(11811);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "tiff");
    writer.setCompression(1);
    writer.write(img);
    return bytes;
}

// Pages named "скан N.EXT" in the folder "Сканове/SUB", each file holding bytes.
skan::Doc makeFolder(const QString &root, const QString &sub, const QString &ext, int n, const QByteArray &bytes)
{
    QDir().mkpath(root + QLatin1Char('/') + sub);
    skan::Doc doc;
    doc.title = QStringLiteral("Сканове");
    for (int i = 1; i <= n; ++i) {
        const QString rel = sub + QStringLiteral("/скан %1.").arg(i) + ext;
        QFile f(root + QLatin1Char('/') + rel);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::printf("# could not write %s\n", qPrintable(rel));
        doc.pages.append({QStringLiteral("Сканове/") + rel, 0});
    }
    return doc;
}

// The files of the pages copied one after another into one file.
bool bareCopy(const QString &root, const skan::Doc &doc, const QString &out)
{
    QFile target(out);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (const skan::Page &p : doc.pages) {
        QFile f(root + p.file.mid(p.file.indexOf(QLatin1Char('/'))));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        for (qint64 n; (n = f.read(block.data(), block.size())) > 0;)
            target.write(block.constData(), n);
    }
    return target.flush();
}

// Each page's file decoded, made grey and deflated; false when one fails.
bool bareReencode(const QString &root, const skan::Doc &doc)
{
    for (const skan::Page &p : doc.pages) {
        const QImage img = QImageReader(root + p.file.mid(p.file.indexOf(QLatin1Char('/'))))
                               .read()
                               .convertToFormat(QImage::Format_Grayscale8);
        if (img.isNull())
            return false;
        uLongf size = compressBound(uLong(img.sizeInBytes()));
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, img.constBits(), uLong(img.sizeInBytes()), 6)
            != Z_OK)
            return false;
    }
    return true;
}

struct Run
{
    double ms = 0;
    double peakMb = 0; // above the resident size at the start of the run
};

template<typename F>
Run measure(int runs, F &&work)
{
    QList<double> times, peaks;
    for (int r = 0; r < runs; ++r) {
        const double base = bench::resetPeak();
        times.append(bench::medianMs(1, work));
        peaks.append(bench::peakMb() - base);
    }
    return {bench::median(times), *std::max_element(peaks.cbegin(), peaks.cend())};
}

void line(const char *name, double value, const char *unit, double base)
{
    std::printf("%s %.2f %s %.2f %.2f\n", name, value, unit, base, base > 0 ? value / base : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int jpegs = argc > 1 ? std::max(1, atoi(argv[1])) : 600;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Сканове");
    const QList<folders::Folder> folders{{QStringLiteral("0123456789"), root, QString(), QStringLiteral("Сканове")}};
    const QByteArray jpeg = scanJpeg(1024 * 1024);
    const QByteArray tiff = scanTiff();
    const skan::Doc jpegDoc = makeFolder(root, QStringLiteral("jpeg"), QStringLiteral("jpg"), jpegs, jpeg);
    const skan::Doc tiffDoc = makeFolder(root, QStringLiteral("tiff"), QStringLiteral("tif"), kTiffs, tiff);
    std::printf("# %d JPEGs of %.2f MB at 300 dpi, %d one-bit TIFFs of %.0f kB, %d runs (medians)\n", jpegs,
                jpeg.size() / kMB, kTiffs, tiff.size() / 1024.0, runs);
    const QString notice = ainotice::text();
    const QString pdf = dir.path() + QStringLiteral("/out.pdf");
    const QString copy = dir.path() + QStringLiteral("/copy.bin");
    bool ok = true;
    QString error;

    // Warm the page cache and the notice font once.
    ok &= bareCopy(root, jpegDoc, copy);
    ok &= skan::writePdf(folders, tiffDoc, pdf, notice, &error);

    const Run base = measure(runs, [&] { ok &= bareCopy(root, jpegDoc, copy); });
    const double baseMb = double(QFileInfo(copy).size()) / kMB;
    QFile::remove(copy);
    const Run write = measure(runs, [&] { ok &= skan::writePdf(folders, jpegDoc, pdf, notice, &error); });
    const double pdfMb = double(QFileInfo(pdf).size()) / kMB;
    QFile::remove(pdf);
    line("skan_pdf_jpeg_time", write.ms, "ms", base.ms);
    line("skan_pdf_jpeg_pages", jpegs / (write.ms / 1000), "pages/s", jpegs / (base.ms / 1000));
    line("skan_pdf_jpeg_throughput", pdfMb / (write.ms / 1000), "MB/s", baseMb / (base.ms / 1000));
    line("skan_pdf_jpeg_peak", write.peakMb, "MB", base.peakMb);

    const Run tiffBase = measure(runs, [&] { ok &= bareReencode(root, tiffDoc); });
    const Run tiffWrite = measure(runs, [&] { ok &= skan::writePdf(folders, tiffDoc, pdf, notice, &error); });
    line("skan_pdf_tiff_time", tiffWrite.ms, "ms", tiffBase.ms);
    line("skan_pdf_tiff_pages", kTiffs / (tiffWrite.ms / 1000), "pages/s", kTiffs / (tiffBase.ms / 1000));
    line("skan_pdf_tiff_peak", tiffWrite.peakMb, "MB", tiffBase.peakMb);
    QFile::remove(pdf);

    skan::Inspection inspection;
    const Run inspect = measure(runs, [&] { inspection = skan::inspect(folders, jpegDoc); });
    ok &= inspection.errors.isEmpty() && inspection.kept == jpegs;
    line("skan_inspect_time", inspect.ms, "ms", base.ms);
    line("skan_inspect_pages", jpegs / (inspect.ms / 1000), "pages/s", jpegs / (base.ms / 1000));
    if (!ok)
        std::printf("# failed: %s\n", qPrintable(error.isEmpty() ? inspection.errors.value(0) : error));
    return ok ? 0 : 1;
}
