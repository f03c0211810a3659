// Benchmark of the rule-book search: ten generated books of about 1 MB each
// in the books' syntax (a head line, "## " sections, articles "Чл. N." with
// paragraphs, pipe tables), searched through the search_pipsmr tool with a
// phrase, two and three word stems and a query without a hit. The books'
// folded texts are made on the first search (reported as the cold figure)
// and kept. The baseline, measured in the same run, is one QString::contains
// pass of the query over the same folded texts, unit by unit. Prints:
// name value unit baseline ratio; the target is under 150 ms a query.
#include "bench/benchstats.h"
#include "domains/akt/rulebooks.h"
#include "domains/akt/rulebooktools.h"
#include "domains/akt/rulesearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString madeUpWord(QRandomGenerator &random)
{
    static const QString consonants = QStringLiteral("бвгдзклмнпрстфхчш");
    static const QString vowels = QStringLiteral("аеиоуъ");
    QString word;
    const int syllables = 2 + random.bounded(3);
    for (int s = 0; s < syllables; ++s)
        word += QString(consonants.at(random.bounded(consonants.size()))) + vowels.at(random.bounded(vowels.size()));
    return word;
}

QString sentence(QRandomGenerator &random)
{
    static const QStringList common{QStringLiteral("бетонът"),  QStringLiteral("стените"), QStringLiteral("мазилката"),
                                    QStringLiteral("и"),        QStringLiteral("на"),      QStringLiteral("се"),
                                    QStringLiteral("основата"), QStringLiteral("10 см"),   QStringLiteral("уплътняване")};
    QStringList words;
    const int n = 8 + random.bounded(10);
    for (int w = 0; w < n; ++w)
        words << (random.bounded(4) == 0 ? common.at(random.bounded(common.size())) : madeUpWord(random));
    return words.join(u' ') + u'.';
}

// One book of about `bytes` bytes of UTF-8.
QString book(int number, qsizetype bytes, QRandomGenerator &random)
{
    QString text = QStringLiteral("# К%1 — Генерирана книга %2\nИзточник: генериран текст\n")
                       .arg(number, 3, 10, QLatin1Char('0'))
                       .arg(number);
    int section = 0;
    int article = 0;
    while (text.toUtf8().size() < bytes) {
        text += QStringLiteral("## Раздел %1. %2\n").arg(++section).arg(sentence(random));
        text += sentence(random) + u'\n';
        for (int a = 0; a < 40; ++a) {
            text += QStringLiteral("Чл. %1. (1) %2\n").arg(++article).arg(sentence(random));
            for (int p = 2; p <= 1 + random.bounded(4); ++p)
                text += QStringLiteral("(%1) %2 %3\n").arg(p).arg(sentence(random), sentence(random));
            if (random.bounded(20) == 0)
                text += QStringLiteral("Таблица %1\n| Вид | Стойност |\n|---|---|\n| %2 | 10 см |\n")
                            .arg(article)
                            .arg(madeUpWord(random));
        }
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QRandomGenerator random(48);
    qsizetype total = 0;
    for (int b = 1; b <= 10; ++b) {
        QFile f(dir.filePath(QStringLiteral("k%1.md").arg(b, 3, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        total += f.write(book(b, 1024 * 1024, random).toUtf8());
    }
    pipsmr::setRoot(dir.path());
    std::printf("# corpus: %d books, %.1f MB; target under 150 ms a query\n", int(pipsmr::books().size()),
                double(total) / (1024.0 * 1024.0));

    SearchPipsmrTool tool;
    QElapsedTimer cold;
    cold.start();
    const ToolResult first = tool.run({{QStringLiteral("query"), QStringLiteral("бетонът")}}, {});
    const double coldMs = double(cold.nsecsElapsed()) / 1e6;

    // The folded text of every unit: what a plain scan sees.
    QStringList folded;
    for (const pipsmr::Book &b : pipsmr::books()) {
        for (const pipsmr::Unit &u : pipsmr::units(b))
            folded << pipsmr::normalize(u.lines.join(u' '));
    }
    std::printf("# cold first search (reading, splitting and folding the books): %.1f ms, %s\n", coldMs,
                qPrintable(first.detail));

    const QList<QPair<const char *, QString>> queries{
        {"search_pipsmr_phrase", QStringLiteral("мазилката се")},
        {"search_pipsmr_two_stems", QStringLiteral("стените основата")},
        {"search_pipsmr_three_stems", QStringLiteral("бетонът стените уплътняване")},
        {"search_pipsmr_no_hit", QStringLiteral("несъществуващадума")},
    };
    for (const auto &[name, query] : queries) {
        ToolResult r;
        const double ms = bench::medianMs(reps, [&] { r = tool.run({{QStringLiteral("query"), query}}, {}); });
        const QString phrase = pipsmr::normalize(query);
        volatile int sink = 0;
        const double baseMs = bench::medianMs(reps, [&] {
            int n = 0;
            for (const QString &text : std::as_const(folded))
                n += text.contains(phrase) ? 1 : 0;
            sink = n;
        });
        (void)sink;
        bench::printMs(name, ms, baseMs);
        std::printf("# %s: %s\n", name, qPrintable(r.detail));
    }
    return 0;
}
