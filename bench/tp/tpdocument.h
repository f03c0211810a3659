// The proposal document of the DOCX benchmarks: 12 chapters of about 35 000
// characters each, with 300 pictures (JPEG, 1024 × 768) and 120 {{tablica}}
// tables between headings, paragraphs, lists, notes, pipe tables, boxes and
// measure cards, written into a folder and assembled on the built-in template.
#pragma once

#include "domains/tp/assembly/assembly.h"
#include "resources/shabloni/shabloni.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

namespace tpbenchdoc {

// Builds one AssembleInput for the benchmarks that use it: writeInput writes the pictures and
// table files, then composes chapter texts that refer to them by number. Two running counters pass
// through chapterText and section, so numbering goes on from chapter to chapter and each file is
// referred to once. Chapters must therefore be made in ascending order, with both counters
// starting at zero.
constexpr int kChapters = 12;
constexpr int kPicturesPerChapter = 25;
constexpr int kTablesPerChapter = 10;
// A lower bound in UTF-16 units: chapterText adds whole sections until it is reached.
constexpr qsizetype kChapterChars = 35000;

[[nodiscard]] inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The seed fixes the noise, so a picture has the same pixels on each run. Red and green are ramps
// that wrap at 256; blue is random from 96 to 159, which makes the JPEG larger than smooth ramps
// alone would.
inline QByteArray photo(int seed)
{
    QImage image(1024, 768, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(seed + 1));
    for (int y = 0; y < image.height(); ++y) {
        // RGB32 holds 32 bits a pixel, so a scan line can be written as an array of QRgb.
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

// Row 1 gets an empty separator and the others a leading comma, which keeps the JSON array valid.
// Quantities are written with a decimal point: 12.5 in row 1, 25 in row 2, 250 in row 20.
inline QByteArray tableFile(int n)
{
    QByteArray rows;
    for (int r = 1; r <= 20; ++r)
        rows += QStringLiteral(R"(%1["%2","Дейност %2 на етап %3",%4,"м³"])")
                    .arg(r == 1 ? QString() : QStringLiteral(",")).arg(r).arg(n).arg(r * 12.5).toUtf8();
    return QStringLiteral(R"({"koloni":["№","Дейност","Количество","Мярка"],"shirini":[1,6,2,1],)"
                          R"("zaglavie":"Етап %1","redove":[)").arg(n).toUtf8() + rows + "]}";
}

inline QString section(int chapter, int k, int *picture, int *table)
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
    // The limit is a running total: chapter 0 takes pictures 0 to 24, chapter 1 takes 25 to 49.
    // The counter moves on only after its number is used; tables work the same way, ten to a
    // chapter.
    if (*picture < (chapter + 1) * kPicturesPerChapter)
        s += QStringLiteral("Фигура 1: Изглед %1\n![](snimki/p%1.jpg)\n\n").arg((*picture)++);
    if (*table < (chapter + 1) * kTablesPerChapter)
        s += QStringLiteral("{{tablica: grafik/t%1.json}}\n\n").arg((*table)++);
    return s;
}

inline QString chapterText(int chapter, int *picture, int *table)
{
    QString text = QStringLiteral("# Глава %1\n\n").arg(chapter + 1);
    for (int k = 1; text.size() < kChapterChars; ++k)
        text += section(chapter, k, picture, table);
    // Makes up the chapter's share if the text grew long enough too early: after 20 sections, 5
    // pictures would still be due. Without these two loops the document could fall short of the
    // totals the benchmarks check.
    while (*picture < (chapter + 1) * kPicturesPerChapter)
        text += QStringLiteral("![Изглед](snimki/p%1.jpg){w=8}\n").arg((*picture)++);
    while (*table < (chapter + 1) * kTablesPerChapter)
        text += QStringLiteral("{{tablica: grafik/t%1.json}}\n").arg((*table)++);
    return text;
}

// The pictures and table files written into `dir` and the assembly input
// over them; `ok` is false when a file or the template could not be had.
inline tp::AssembleInput writeInput(const QString &dir, bool *ok)
{
    *ok = true;
    // The first failed write ends both loops. File numbers start at 0, like the counters given to
    // chapterText.
    for (int i = 0; *ok && i < kChapters * kPicturesPerChapter; ++i)
        *ok = writeFile(QStringLiteral("%1/snimki/p%2.jpg").arg(dir).arg(i), photo(i));
    for (int i = 0; *ok && i < kChapters * kTablesPerChapter; ++i)
        *ok = writeFile(QStringLiteral("%1/grafik/t%2.json").arg(dir).arg(i), tableFile(i));
    tp::AssembleInput input;
    QFile tpl(shabloni::builtinTemplatePath());
    // After a failed write the template is not opened. The input returned here is incomplete, so
    // callers must test ok before using it.
    if (!*ok || !tpl.open(QIODevice::ReadOnly)) {
        *ok = false;
        return input;
    }
    input.templateDocx = tpl.readAll();
    input.resolveFile = tp::fileResolver({dir});
    int picture = 0;
    int table = 0;
    // The id is padded to two digits, from tp/glava-01 to tp/glava-12, while chapterText gets the
    // zero-based number.
    for (int c = 0; c < kChapters; ++c)
        input.chapters.append({QStringLiteral("tp/glava-%1").arg(c + 1, 2, 10, QLatin1Char('0')), c + 1,
                               chapterText(c, &picture, &table)});
    return input;
}

} // namespace tpbenchdoc
