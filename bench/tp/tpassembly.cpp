// Benchmark of the template-V5 assembly (tp::assembleDocxV5) on the built-in
// template: 12 chapters of about 35 000 characters each, with 300 pictures
// (JPEG, 1024 × 768) and 120 {{tablica}} tables between headings, paragraphs,
// lists, notes, pipe tables, boxes and measure cards. The baseline, measured
// in the same run, reads the same chapter texts and picture files and zips
// them with QZipWriter (texts deflated, pictures stored). Prints one line per
// figure: name value unit baseline ratio; times are medians, memory is the
// peak above the start.
#include "bench/benchstats.h"
#include "bench/tp/tpdocument.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <private/qzipwriter_p.h>

#include <cstdio>

namespace tpassemblyBench {

using namespace tpbenchdoc;

// The baseline: the texts and the pictures read and zipped.
QByteArray zipped(const QList<tp::AssembleChapter> &chapters, const QString &dir, int pictures)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter zip(&buffer);
    zip.setCompressionPolicy(QZipWriter::AlwaysCompress);
    for (const tp::AssembleChapter &c : chapters)
        zip.addFile(c.id + QStringLiteral(".xml"), c.markup.toUtf8());
    zip.setCompressionPolicy(QZipWriter::NeverCompress);
    for (int i = 0; i < pictures; ++i) {
        QFile f(QStringLiteral("%1/snimki/p%2.jpg").arg(dir).arg(i));
        if (f.open(QIODevice::ReadOnly))
            zip.addFile(QStringLiteral("media/p%1.jpg").arg(i), f.readAll());
    }
    zip.close();
    return out;
}

void line(const char *name, double value, const char *unit, double baseline)
{
    std::printf("%s %.1f %s %.1f %.2f\n", name, value, unit, baseline, baseline > 0 ? value / baseline : 0.0);
}

} // namespace tpassemblyBench

int main(int argc, char **argv)
{
    using namespace tpassemblyBench;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const int pictures = kChapters * kPicturesPerChapter;
    bool ok = dir.isValid();
    const tp::AssembleInput input = ok ? writeInput(dir.path(), &ok) : tp::AssembleInput();
    if (!ok) {
        std::fprintf(stderr, "cannot prepare the input\n");
        return 1;
    }

    const int reps = 5;
    qsizetype sink = 0;
    const double baseStart = bench::resetPeak();
    const double base = bench::medianMs(reps, [&] { sink += zipped(input.chapters, dir.path(), pictures).size(); });
    const double basePeak = bench::peakMb() - baseStart;
    tp::AssembleResult last;
    const double start = bench::resetPeak();
    const double assemble = bench::medianMs(reps, [&] {
        last = {};
        last = tp::assembleDocxV5(input);
    });
    const double peak = bench::peakMb() - start;
    if (!last.ok || last.images != pictures || last.tables < kChapters * kTablesPerChapter) {
        std::fprintf(stderr, "assembly failed: %s\n", qPrintable(last.error));
        return 1;
    }
    line("assembleDocxV5_12ch_300pic_120tab", assemble, "ms", base);
    line("assembleDocxV5_peak", peak, "MB", basePeak);
    std::printf("# docx %.1f MB, baseline zip %.1f MB\n", double(last.docx.size()) / (1 << 20),
                double(sink / reps) / (1 << 20));
    return 0;
}
