// Benchmark of splitting a finished proposal (tp::decomposeDocx). The document
// is the one of the assembly benchmark: 12 chapters of about 35 000 characters
// each with 300 pictures (JPEG, 1024 × 768) and 120 tables, assembled on the
// built-in template. The baseline, measured in the same run, reads
// word/document.xml from the package and passes QXmlStreamReader over it.
// Prints one line per figure: name value unit baseline ratio; times are
// medians, memory is the peak above the start.
#include "bench/benchstats.h"
#include "bench/tp/tpdocument.h"
#include "domains/tp/assembly/decompose.h"
#include "formats/zipreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>

namespace tpdecomposeBench {

using namespace tpbenchdoc;

// The assembled benchmark document written into `dir`; empty on failure.
QString benchmarkDocument(const QString &dir)
{
    bool ok = true;
    const tp::AssembleInput input = writeInput(dir, &ok);
    if (!ok)
        return {};
    const tp::AssembleResult r = tp::assembleDocxV5(input);
    const QString path = dir + QStringLiteral("/predlozhenie.docx");
    return r.ok && writeFile(path, r.docx) ? path : QString();
}

qint64 streamPass(const QString &path)
{
    const ZipReader zip(path);
    QXmlStreamReader reader(zip.read(QStringLiteral("word/document.xml")).data);
    qint64 elements = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    }
    return elements;
}

void line(const char *name, double value, const char *unit, double baseline)
{
    std::printf("%s %.1f %s %.1f %.2f\n", name, value, unit, baseline, baseline > 0 ? value / baseline : 0.0);
}

} // namespace tpdecomposeBench

int main(int argc, char **argv)
{
    using namespace tpdecomposeBench;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.isValid() ? benchmarkDocument(dir.path()) : QString();
    if (path.isEmpty()) {
        std::fprintf(stderr, "cannot prepare the document\n");
        return 1;
    }
    const int reps = 5;
    qint64 sink = 0;
    const double baseStart = bench::resetPeak();
    const double base = bench::medianMs(reps, [&] { sink += streamPass(path); });
    const double basePeak = bench::peakMb() - baseStart;
    tp::Decomposition last;
    const double start = bench::resetPeak();
    const double split = bench::medianMs(reps, [&] {
        last = {};
        last = tp::decomposeDocx(path, tp::DecomposeOptions());
    });
    const double peak = bench::peakMb() - start;
    if (!last.ok || last.images.size() != kChapters * kPicturesPerChapter) {
        std::fprintf(stderr, "decomposition failed: %s (%d pictures)\n", qPrintable(last.error),
                     int(last.images.size()));
        return 1;
    }
    line("decomposeDocx_12ch_300pic_120tab", split, "ms", base);
    line("decomposeDocx_peak", peak, "MB", basePeak);
    std::printf("# docx %.1f MB, %d chapters, %lld elements\n", double(QFileInfo(path).size()) / (1 << 20),
                int(last.chapters.size()), sink / reps);
    return 0;
}
