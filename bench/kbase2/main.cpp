// Benchmark of the variant corpus and the selection over a generated library
// of 10 000 variants (100 theme files of 100 variants, 1 000–2 400
// characters each). Baseline, measured in the same run: reading every base
// file whole as UTF-8. Figures: the corpus built cold, the corpus found warm
// (listing and file status only) and izberi of 30 requirements over the
// warm corpus. Prints one line per figure: name value unit baseline ratio;
// medians of several runs.
#include "bench/benchstats.h"
#include "domains/tp/knowledge/variantselection.h"
#include "domains/tp/knowledge/corpus.h"
#include "domains/tp/knowledge/varianttexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kFiles = 100;
constexpr int kVariants = 100;

const char *const kWords[] = {
    "хидроизолация", "покрив", "бетон", "армировка", "кофраж", "изкоп", "насип", "тръби",
    "водопровод", "канализация", "улица", "тротоар", "асфалт", "фасада", "топлоизолация",
    "дограма", "мазилка", "боядисване", "контрол", "качество", "безопасност", "организация",
    "площадка", "механизация", "материали", "доставка", "монтаж", "изпитване", "приемане",
    "документация"};
// Taken from the table itself, so words can be added freely, but any change to the count shifts
// every generated text and with it the figures.
constexpr int kWordCount = int(std::size(kWords));

// Wraps around the table, so callers may pass any non-negative number: with 30 words, 38 gives the
// word at index 8. A negative one would index before the table.
QString word(int i)
{
    return QString::fromUtf8(kWords[i % kWordCount]);
}

// Builds one variant purely from its number, with no randomness, so every run measures the same
// library. For f = 2 and v = 5, n is 205: source 20, order 205, kind "сграда", format "PDF" and a
// target length of 1585.
QString variant(int f, int v)
{
    const int n = f * kVariants + v;
    QString text = QStringLiteral("**ИЗТОЧНИК: Разработка %1.docx | поръчка: Обект %2 | вид: %3 | "
                                  "формат: %4**\n\n## %5 на %6 и %7\n\n")
                       .arg(n % 37)
                       .arg(n % 211)
                       .arg(n % 3 ? QStringLiteral("сграда") : QStringLiteral("водопровод"))
                       .arg(n % 5 ? QStringLiteral("Word") : QStringLiteral("PDF"))
                       .arg(word(n), word(n * 7 + 3), word(n * 13 + 5));
    // Gives targets from 1000 to 2399. As 37 and 1400 share no factor, 1400 consecutive variants
    // all get different lengths.
    const int length = 1000 + (n * 37) % 1400;
    // The header counts towards the length, and the last sentence is never cut, so a text ends
    // slightly past its target.
    for (int k = 0; text.size() < length; ++k) {
        text += QStringLiteral("Работите по %1 се изпълняват с %2 и %3 съгласно технологията. ")
                    .arg(word(n + k), word(n * 3 + k), word(n * 5 + 2 * k));
        // A subheading follows every sixth sentence, first at k = 5.
        if (k % 6 == 5)
            text += QStringLiteral("\n\n### %1\n\n").arg(word(n + 11 * k));
    }
    // The blank line keeps the next variant's header from running into this text.
    return text + QStringLiteral("\n\n");
}

bool makeLibrary(const QString &root)
{
    if (!QDir().mkpath(root))
        return false;
    for (int f = 0; f < kFiles; ++f) {
        QString text = QStringLiteral("# Тема %1\n\n").arg(f);
        for (int v = 0; v < kVariants; ++v)
            text += variant(f, v);
        // Zero-padded to three digits, from 002-tema.md to 101-tema.md, so that order by name is
        // also order by number.
        QFile file(QStringLiteral("%1/%2-tema.md").arg(root).arg(f + 2, 3, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            return false;
    }
    return true;
}

QList<tp::varianti::Iziskvane> requirements()
{
    QList<tp::varianti::Iziskvane> list;
    for (int i = 0; i < 30; ++i) {
        // The offsets differ so that one requirement mixes several words; those past the end of
        // the table wrap in word().
        list.append({QStringLiteral("%1 и %2 на обекта").arg(word(i), word(i + 9)),
                     {QStringLiteral("Технология на %1").arg(word(i + 3)),
                      QStringLiteral("Контрол на %1").arg(word(i + 17))},
                     {word(i + 21), word(i + 5)}});
    }
    return list;
}

double readAll(const QList<tp::varianti::BaseFile> &files)
{
    qint64 chars = 0;
    for (const tp::varianti::BaseFile &f : files)
        chars += tp::varianti::readUtf8File(f.path).size();
    return double(chars);
}

void line(const char *name, double value, const char *unit, double baseline)
{
    // A zero baseline prints a ratio of 0.0 instead of dividing by it.
    std::printf("%s %.1f %s %.1f %.2f\n", name, value, unit, baseline, baseline > 0 ? value / baseline : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/reference");
    if (!makeLibrary(root)) {
        std::fprintf(stderr, "cannot write the library\n");
        return 1;
    }
    const QList<QString> roots{root};
    const QList<tp::varianti::BaseFile> files = tp::varianti::baseFiles(roots, {});
    const double readMs = bench::medianMs(5, [&] { readAll(files); });
    // Cold means the corpus cache alone, as nothing here drops the system's file cache. The last
    // pass ends with the real roots prepared, which the warm figure below relies on, so this order
    // must stay.
    const double coldMs = bench::medianMs(3, [&] {
        tp::varianti::prepare({}); // displaces the cached corpus
        tp::varianti::prepare(roots);
    });
    const tp::varianti::CorpusPtr corpus = tp::varianti::loadCorpus(roots, {});
    const double warmMs = bench::medianMs(9, [&] { (void)tp::varianti::loadCorpus(roots, {}); });
    tp::varianti::IzberiOptions options;
    // This is the kind that variant() writes wherever n is divisible by 3, a third of the library.
    options.kindWords = {QStringLiteral("водопровод")};
    options.kssText = QStringLiteral("Изкоп\nПолагане на тръби\nОбратен насип\nАсфалт");
    const QList<tp::varianti::Iziskvane> reqs = requirements();
    qsizetype reportChars = 0;
    const double izberiMs = bench::medianMs(3, [&] {
        reportChars = tp::varianti::izberi(roots, reqs, options).size();
    });
    std::printf("# %lld variants in %lld files, report of %lld characters\n",
                qlonglong(corpus->variants.size()), qlonglong(files.size()), qlonglong(reportChars));
    line("corpus_cold", coldMs, "ms", readMs);
    line("corpus_warm", warmMs, "ms", readMs);
    line("izberi_30", izberiMs, "ms", readMs);
    return 0;
}
