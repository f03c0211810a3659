// Benchmark of the template-V5 assembly (tp::assembleDocxV5) on the built-in
// template: 12 chapters of about 35 000 characters each, with 300 pictures
// (JPEG, 1024 × 768) and 120 {{tablica}} tables between headings, paragraphs,
// lists, notes, pipe tables, boxes and measure cards. The baseline reads the
// same chapter texts and picture files and zips them with QZipWriter (texts
// deflated, pictures stored). Prints one line per figure: name value unit
// baseline ratio; times are medians, memory is the peak above the start.
#include "bench/benchstats.h"
#include "domains/tp/docx/assembly.h"
#include "resources/shabloni/shabloni.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <private/qzipwriter_p.h>

#include <cstdio>

namespace tpassemblyBench {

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
    QRandomGenerator rng(quint32(seed + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + seed) & 0xff, (y * 2) & 0xff, int(rng.bounded(64)) + 96);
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
        rows += QStringLiteral(R"(%1["%2","Дейност %2 на етап %3",%4,"м³"])")
                    .arg(r == 1 ? QString() : QStringLiteral(",")).arg(r).arg(n).arg(r * 12.5).toUtf8();
    return QStringLiteral(R"({"koloni":["№","Дейност","Количество","Мярка"],"shirini":[1,6,2,1],)"
                          R"("zaglavie":"Етап %1","redove":[)").arg(n).toUtf8() + rows + "]}";
}

QString section(int chapter, int k, int *picture, int *table)
{
    QString s = QStringLiteral("## Раздел %1.%2\n\n").arg(chapter).arg(k);
    for (int p = 0; p < 3; ++p)
        s += QStringLiteral("Изпълнението на работите по раздела се организира от техническия ръководител, който "
                            "съгласува графика с **възложителя** и *надзора*, като спазва изискванията за "
                            "безопасност и качество на всеки етап от строителството.\n\n");
    s += QStringLiteral("- подготовка на площадката\n  и временното захранване\n- доставка на материали\n"
                        "а) първа стъпка\n> Забележка към раздела.\n\n");
    s += QStringLiteral("| Дейност | Срок | Бележка |\n|---|---|---|\n| Изкоп | 10 | ръчно |\n| Насип | 5 | машинно |\n\n");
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
    for (int i = 0; ok && i < pictures; ++i)
        ok = writeFile(QStringLiteral("%1/snimki/p%2.jpg").arg(dir.path()).arg(i), photo(i));
    for (int i = 0; ok && i < kChapters * kTablesPerChapter; ++i)
        ok = writeFile(QStringLiteral("%1/grafik/t%2.json").arg(dir.path()).arg(i), tableFile(i));
    QFile tpl(shabloni::builtinTemplatePath());
    if (!ok || !tpl.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot prepare the input\n");
        return 1;
    }
    tp::AssembleInput input;
    input.templateDocx = tpl.readAll();
    input.resolveFile = tp::fileResolver({dir.path()});
    int picture = 0;
    int table = 0;
    for (int c = 0; c < kChapters; ++c)
        input.chapters.append({QStringLiteral("tp/glava-%1").arg(c + 1, 2, 10, QLatin1Char('0')), c + 1,
                               chapterText(c, &picture, &table)});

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
