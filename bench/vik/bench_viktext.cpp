// Speed of the water and sewer document text: reading (vik::parse) and
// writing (vik::render, which computes the book for its tables) of a
// synthetic text of about 2 MB that maketext.py writes. The baseline,
// measured in the same run, splits the same text into lines. Prints
// "name value unit baseline-value ratio" with speeds in MB/s of text (for
// the writer, of the text it writes).
#include "bench/benchstats.h"
#include "domains/vik/text.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Runs = 5;

// Sizes in UTF-8 bytes, as the file on disk.
double mbPerS(const QString &text, double ms)
{
    return double(text.toUtf8().size()) / 1e6 / (ms / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("vik.md"));
        const int rc = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                         {QStringLiteral(ZMO_VIK_MAKETEXT), path});
        if (rc != 0) {
            std::fprintf(stderr, "maketext.py failed (%d)\n", rc);
            return 1;
        }
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QString text = QString::fromUtf8(f.readAll());

    qsizetype lines = 0;
    const double splitMs = bench::medianMs(Runs, [&] { lines = text.split(QLatin1Char('\n')).size(); });
    vik::Book book;
    QStringList errors;
    const double parseMs = bench::medianMs(Runs, [&] { book = vik::parse(text, &errors); });
    QString written;
    const double renderMs = bench::medianMs(Runs, [&] { written = vik::render(book); });

    // The computation that the writer runs for its tables, alone.
    const double computeMs = bench::medianMs(Runs, [&] { (void)vik::compute(book); });

    const double split = mbPerS(text, splitMs);
    const double parse = mbPerS(text, parseMs);
    const double render = mbPerS(written, renderMs);
    std::printf("viktext_parse %.1f MB/s %.1f %.3f\n", parse, split, parse / split);
    std::printf("viktext_render %.1f MB/s %.1f %.3f\n", render, split, render / split);
    std::printf("# text %.2f MB, %lld lines, %lld routes, %lld items, %lld messages; written %.2f MB; "
                "parse %.1f ms, render %.1f ms (compute %.1f ms of it), split %.2f ms\n",
                double(text.toUtf8().size()) / 1e6, qlonglong(lines), qlonglong(book.routes.size()),
                qlonglong(book.items.size()), qlonglong(errors.size()), double(written.toUtf8().size()) / 1e6,
                parseMs, renderMs, computeMs, splitMs);
    return 0;
}
