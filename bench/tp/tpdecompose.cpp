// Benchmark of splitting a finished proposal (tp::decomposeDocx). The
// document is the one of the assembly benchmark: 12 chapters of about 35 000
// characters each with 300 pictures (JPEG, 1024 × 768) and 120 tables,
// assembled on the built-in template. The baseline reads word/document.xml
// from the package and passes QXmlStreamReader over it. Prints one line per
// figure: name value unit baseline ratio; times are medians, memory is the
// peak above the start.
#include "bench/benchstats.h"
#include "domains/tp/docx/assembly.h"
#include "domains/tp/razlozhi/razlozhi.h"
#include "formats/zipreader.h"
#include "resources/shabloni/shabloni.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>

namespace tpdecomposeBench {

constexpr int kChapters = 12;
constexpr int kPicturesPerChapter = 25;
constexpr int kTablesPerChapter = 10;
constexpr qsizetype kChapterChars = 35000;

[[nodiscard]] bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray photo(int seed)
{
    QImage image(1024, 768, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + seed) & 0xff, (y * 2) & 0xff, ((x * y + seed) & 0x3f) + 96);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

QByteArray tableFile(int n)
{
    QByteArray rows;
    for (int r = 1; r <= 20; ++r)
        rows += QStringLiteral("%1[\"%2\",\"Дейност %2 на етап %3\",%4,\"м³\"]")
                    .arg(r == 1 ? QString() : QStringLiteral(","))
                    .arg(r)
                    .arg(n)
                    .arg(r * 12.5)
                    .toUtf8();
    return QStringLiteral("{\"koloni\":[\"№\",\"Дейност\",\"Количество\",\"Мярка\"],\"shirini\":[1,6,2,1],"
                          "\"zaglavie\":\"Етап %1\",\"redove\":[")
               .arg(n)
               .toUtf8()
           + rows + "]}";
}

QString section(int chapter, int k, int *picture, int *table)
{
    QString s = QStringLiteral("## Раздел %1.%2\n\n").arg(chapter).arg(k);
    for (int p = 0; p < 3; ++p)
        s += QStringLiteral("Изпълнението на работите по раздела се организира от техническия ръководител, който "
                            "съгласува графика с **възложителя** и *надзора*, като спазва изискванията за "
                            "безопасност и качество на всеки етап от строителството.\n\n");
    s += QStringLiteral("- подготовка на площадката\n- доставка на материали\n\n");
    s += QStringLiteral("| Дейност | Срок | Бележка |\n|---|---|---|\n| Изкоп | 10 | ръчно |\n\n");
    s += QStringLiteral("::: мярка МЯРКА %1: Контрол\n**Срок:** 10 дни\n**Отговорник:** техник\n:::\n\n").arg(k);
    s += QStringLiteral("::: каре Специфика\nОбектът е в населено място.\n:::\n\n");
    if (*picture < (chapter + 1) * kPicturesPerChapter)
        s += QStringLiteral("Фигура 1: Изглед %1\n![](snimki/p%1.jpg)\n\n").arg((*picture)++);
    if (*table < (chapter + 1) * kTablesPerChapter)
        s += QStringLiteral("{{tablica: grafik/t%1.json}}\n\n").arg((*table)++);
    return s;
}

QString chapterText(int chapter, int *picture, int *table)
{
    QString text = QStringLiteral("# Глава %1\n\n").arg(chapter + 1);
    for (int k = 1; text.size() < kChapterChars; ++k)
        text += section(chapter, k, picture, table);
    while (*picture < (chapter + 1) * kPicturesPerChapter)
        text += QStringLiteral("![Изглед](snimki/p%1.jpg){w=8}\n").arg((*picture)++);
    while (*table < (chapter + 1) * kTablesPerChapter)
        text += QStringLiteral("{{tablica: grafik/t%1.json}}\n").arg((*table)++);
    return text;
}

// The assembled benchmark document written into `dir`; empty on failure.
QString benchmarkDocument(const QString &dir)
{
    bool ok = true;
    for (int i = 0; ok && i < kChapters * kPicturesPerChapter; ++i)
        ok = writeFile(QStringLiteral("%1/snimki/p%2.jpg").arg(dir).arg(i), photo(i));
    for (int i = 0; ok && i < kChapters * kTablesPerChapter; ++i)
        ok = writeFile(QStringLiteral("%1/grafik/t%2.json").arg(dir).arg(i), tableFile(i));
    QFile tpl(shabloni::builtinTemplatePath());
    if (!ok || !tpl.open(QIODevice::ReadOnly))
        return {};
    tp::AssembleInput input;
    input.templateDocx = tpl.readAll();
    input.resolveFile = tp::fileResolver({dir});
    int picture = 0;
    int table = 0;
    for (int c = 0; c < kChapters; ++c)
        input.chapters.append({QStringLiteral("tp/glava-%1").arg(c + 1, 2, 10, QLatin1Char('0')), c + 1,
                               chapterText(c, &picture, &table)});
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
