// Benchmark of the spelling corpus: 2 000 generated Markdown files of about
// 25 kB each (50 MB) are counted into the corpus, and a 50 kB chapter is
// searched for suspicious words without a limit, so that every word is
// tried. The baseline reads the same files plainly (read and decode, no
// counting). Prints one line per figure: name value unit baseline ratio;
// memory is the peak resident size.
#include "bench/benchstats.h"
#include "domains/tp/checks/spelling.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QStringList &stems()
{
    static const QStringList s{
        QStringLiteral("бетон"),     QStringLiteral("кофраж"),   QStringLiteral("армировк"),
        QStringLiteral("изпълнени"), QStringLiteral("качеств"),  QStringLiteral("материал"),
        QStringLiteral("площадк"),   QStringLiteral("доставк"),  QStringLiteral("контрол"),
        QStringLiteral("безопасн"),  QStringLiteral("покрив"),   QStringLiteral("хидроизолаци"),
        QStringLiteral("мазилк"),    QStringLiteral("настилк"),  QStringLiteral("отговорност"),
        QStringLiteral("технологи"), QStringLiteral("механизаци"), QStringLiteral("изкоп")};
    return s;
}

QString prose(QRandomGenerator &random, int bytes)
{
    static const QStringList endings{QStringLiteral("а"), QStringLiteral("и"), QStringLiteral("ът"),
                                     QStringLiteral("ите"), QStringLiteral("ен"), QStringLiteral("на"),
                                     QStringLiteral("ния"), QStringLiteral("ата")};
    QString text;
    while (text.size() * 2 < bytes) {
        text += stems().at(random.bounded(stems().size()))
            + endings.at(random.bounded(endings.size()));
        text += random.bounded(12) == 0 ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    return text;
}

void print(const char *name, double value, const char *unit, double baseline)
{
    std::printf("%s %.1f %s %.1f %.2f\n", name, value, unit, baseline,
                baseline > 0 ? value / baseline : 0.0);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        QFile f(dir.filePath(QStringLiteral("%1.md").arg(i)));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(prose(random, 25'000).toUtf8());
    }
    const double plainMs = bench::medianMs(1, [&] {
        const QStringList names = QDir(dir.path()).entryList({QStringLiteral("*.md")}, QDir::Files);
        qsizetype total = 0;
        for (const QString &name : names) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                total += QString::fromUtf8(f.readAll()).toLower().size();
        }
        std::printf("# plain read: %lld characters\n", static_cast<long long>(total));
    });
    const double plainPeak = bench::peakMb();
    const double buildMs = bench::medianMs(1, [&] { tp::setPravopisKorpus({dir.path()}); });
    const double buildPeak = bench::peakMb();
    // One word in five gets a wrong letter, so the search meets many rare words.
    QStringList words = prose(random, 50'000).split(QLatin1Char(' '));
    const QString letters = QStringLiteral("абвгдежзийклмнопрстуфхцчшщъьюя");
    for (QString &word : words) {
        if (word.size() > 3 && random.bounded(5) == 0)
            word[random.bounded(int(word.size()) - 1)] = letters.at(random.bounded(30));
    }
    const QString chapter = words.join(QLatin1Char(' '));
    int found = 0;
    const double searchMs = bench::medianMs(5, [&] {
        found = int(tp::podozritelniDumi(chapter, {dir.path()}, 1'000'000).size());
    });
    std::printf("# %d suspicious words in a %lld-character chapter\n", found,
                static_cast<long long>(chapter.size()));
    print("corpus_build_ms", buildMs, "ms", plainMs);
    print("corpus_peak_mb", buildPeak, "MB", plainPeak);
    print("chapter_search_ms", searchMs, "ms", 0);
    return 0;
}
