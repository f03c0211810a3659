// Benchmark of the spelling corpus: 2 000 generated Markdown files of about
// 25 kB each (50 MB) are counted into the corpus, and a 50 kB chapter is
// searched for suspicious words without a limit, so that every word is tried.
// Baselines, measured in the same run: for the corpus, reading the same files
// plainly (read and decode, no counting); for the search, the chapter's words,
// lower-cased, looked up one by one in a plain set of the corpus's words.
// Prints one line per figure: name value unit baseline ratio; memory is the
// peak resident size.
#include "bench/benchstats.h"
#include "domains/tp/checks/spelling.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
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

// The words of a text, lower-cased: runs of letters.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isLetter()) {
            word += c.toLower();
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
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
    QSet<QString> known;
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("*.md")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            for (const QString &word : wordsOf(QString::fromUtf8(f.readAll())))
                known.insert(word);
    }
    int unknown = 0;
    const double lookupMs = bench::medianMs(5, [&] {
        unknown = 0;
        for (const QString &word : wordsOf(chapter))
            unknown += known.contains(word) ? 0 : 1;
    });
    std::printf("# %d suspicious words in a %lld-character chapter, %d not in the corpus\n", found,
                static_cast<long long>(chapter.size()), unknown);
    print("corpus_build_ms", buildMs, "ms", plainMs);
    print("corpus_peak_mb", buildPeak, "MB", plainPeak);
    print("chapter_search_ms", searchMs, "ms", lookupMs);
    return 0;
}
