// Time and memory of the quantities file of a structural book whose 20
// sheets lie on 20 PDF drawings of 20 MB each: the drawings are embedded in
// Base64 while the file streams to disk. The baseline, measured in the same
// run, copies the same 20 files with QFile::copy. Peak memory is the rise of
// the resident set during one export, against the largest single drawing
// (target: under 1.5 times). Prints "name value unit baseline-value ratio";
// medians of three runs.
#include "bench/benchstats.h"
#include "domains/kol/books.h"
#include "domains/kol/zmq.h"
#include "formats/pdfium.h"
#include "kol/zmqfixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Drawings = 20;
constexpr qint64 DrawingBytes = 20 * 1024 * 1024;
constexpr int Runs = 3;

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    kol::Pdfium::addSearchDir(QStringLiteral(ZMO_PDFIUM_BUILD_DIR));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QHash<QString, QString> files;
    kol::Book book;
    qint64 largest = 0;
    for (int i = 0; i < Drawings; ++i) {
        const QString name = QStringLiteral("Л-%1.pdf").arg(i + 1, 2, 10, QLatin1Char('0'));
        const QString path = dir.filePath(name);
        {
            QByteArray pdf = zmqfix::pagePdf(1191, 842, DrawingBytes - 600);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
                return 1;
            largest = std::max(largest, qint64(pdf.size()));
        }
        files.insert(name, path);
        kol::Sheet s;
        s.id = QStringLiteral("Л%1").arg(i + 1);
        s.file = name;
        s.mpp = 0.02;
        s.scale = 50;
        s.calibration = QStringLiteral("по котите");
        book.sheets << s;
        kol::Element e;
        e.kind = kol::Kind::Column;
        e.name = QStringLiteral("К%1").arg(i + 1);
        e.level = QStringLiteral("1");
        e.sheet = s.id;
        e.height = 3;
        e.outline = QPolygonF({{100, 100}, {120, 100}, {120, 120}, {100, 120}});
        book.elements << e;
    }
    const QString out = dir.filePath(QStringLiteral("book.zmq"));
    QString error;
    double peak = 0;
    QList<double> exportMs;
    for (int r = 0; r < Runs; ++r) {
        const double before = bench::resetPeak();
        exportMs << bench::medianMs(1, [&] {
            if (!kol::writeZmq(book, files, QStringLiteral("Бенчмарк"), out, &error))
                std::fprintf(stderr, "%s\n", qPrintable(error));
        });
        peak = std::max(peak, bench::peakMb() - before);
    }
    const QString copies = dir.filePath(QStringLiteral("copies"));
    QList<double> copyMs;
    for (int r = 0; r < Runs; ++r) {
        QDir(copies).removeRecursively();
        QDir().mkpath(copies);
        copyMs << bench::medianMs(1, [&] {
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                QFile::copy(it.value(), copies + QLatin1Char('/') + it.key());
        });
    }
    std::printf("# %d drawings of %.1f MB, the file %.1f MB\n", Drawings, largest / 1048576.0,
                QFileInfo(out).size() / 1048576.0);
    bench::printMs("zmq_export_20x20MB", bench::median(exportMs), bench::median(copyMs));
    const double largestMb = largest / 1048576.0;
    std::printf("zmq_export_peak_memory %.1f MB %.1f %.2f\n", peak, largestMb, peak / largestMb);
    return 0;
}
