// Benchmark of the order check without recording (tp::checkOrder with no
// roots, no template and the flag false) over an order of 20 generated
// chapters of about 30 000 characters, with requirements, a map, a bill of 40
// positions and an analyses book. Stages: gathering the input, the rule set,
// the scope findings, the order-level rules, and the whole check. Baseline,
// measured in the same run: reading the 20 chapters from the store and
// splitting them into lines. Prints one line per figure: name value unit
// baseline ratio; times are medians; the number of findings is a comment line.
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "domains/tp/checks/ordercheck.h"
#include "orders/orderstore.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kChapters = 20;
constexpr int kChapterChars = 30000;
constexpr int kPositions = 40;
constexpr int kReps = 5;

QString paragraph(int chapter, int n)
{
    return QStringLiteral("Работите по етап %1.%2 се изпълняват от бригада с багер и самосвал, с контрол на "
                          "всяка стъпка от техническия ръководител и запис в дневника; материалите се приемат "
                          "с декларации за съответствие съгласно Наредба № 3 от 2010 г.\n\n")
        .arg(chapter)
        .arg(n);
}

QString chapterText(int chapter)
{
    QString text = QStringLiteral("# Глава %1\n\n").arg(chapter);
    int n = 0;
    while (text.size() < kChapterChars) {
        if (n % 12 == 0) {
            const int position = 1 + (chapter * 3 + n / 12) % kPositions;
            text += QStringLiteral("#### Работа %1 (поз. %1)\n\n##### Технология на изпълнение\n\n").arg(position);
        }
        text += paragraph(chapter, ++n);
    }
    return text;
}

void write(OrderStore &store, const QString &order, const QString &docId, const QString &text)
{
    QString error;
    if (!store.writeUnblocked(order, docId, text, QStringLiteral("bench"), QString(),
                              store.version(order, docId), &error))
        std::fprintf(stderr, "%s: %s\n", qPrintable(docId), qPrintable(error));
}

void fillOrder(OrderStore &store, const QString &order, const QString &dir)
{
    QString requirements;
    QString map;
    for (int c = 1; c <= kChapters; ++c) {
        requirements += QStringLiteral("# Изискване %1\nатрибути: организация; контрол\n").arg(c);
        map += QStringLiteral("## Глава %1\nизискване: %1\n- Тема %1 → ново: текст\n").arg(c);
    }
    write(store, order, QStringLiteral("tp/iziskvania"), requirements);
    write(store, order, QStringLiteral("tp/karta"), map);
    for (int c = 1; c <= kChapters; ++c)
        write(store, order, QStringLiteral("tp/glava-%1").arg(c, 2, 10, QLatin1Char('0')), chapterText(c));
    QString csv = QStringLiteral("№;Наименование;Мярка;Количество\n");
    QString analyses = QStringLiteral("## Параметри\nЧасова ставка, €/ч.ч.: 15\n## Труд\n| Т01 | Работник | ч.ч. |\n"
                                      "## Механизация\n| Мх01 | Валяк | мсм | 90,00 |\n## Анализи\n");
    for (int p = 1; p <= kPositions; ++p) {
        csv += QStringLiteral("%1;Работа %1;м3;%2\n").arg(p).arg(10 * p);
        analyses += QStringLiteral("### [%1] Работа %1\nМярка: м3\n| Труд | Работник | 0,5 | | |\n"
                                   "| Механизация | Валяк | 0,01 | | |\n").arg(p);
    }
    write(store, order, QStringLiteral("ksa"), analyses);
    const QString path = dir + QStringLiteral("/КСС.csv");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(csv.toUtf8());
    f.close();
    QString error;
    if (store.addInput(order, path, &error).isEmpty())
        std::fprintf(stderr, "input: %s\n", qPrintable(error));
    store.waitForExtractions();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    OrderStore store(dir.path() + QStringLiteral("/orders"));
    wiring::wireOrderStore(store);
    const QString order = store.create(QStringLiteral("Пробна поръчка"));
    fillOrder(store, order, dir.path());

    const double base = bench::medianMs(kReps, [&] {
        qsizetype lines = 0;
        for (const QString &id : store.documentIds(order))
            lines += store.document(order, id).split(QLatin1Char('\n')).size();
        (void)lines;
    });
    tp::CheckInput input;
    bench::printMs("ordercheck_gather", bench::medianMs(kReps, [&] { input = tp::gatherCheckInput(&store, order, {}); }), base);
    tp::CheckReport report;
    bench::printMs("ordercheck_ruleset", bench::medianMs(kReps, [&] { report = tp::runCheck(input); }), base);
    bench::printMs("ordercheck_scope", bench::medianMs(kReps, [&] {
              tp::CheckReport r;
              tp::addScopeFindings(&store, order, input, r);
          }), base);
    bench::printMs("ordercheck_orderrules", bench::medianMs(kReps, [&] {
              tp::CheckReport r;
              tp::addOrderRules(&store, order, {}, input, tp::analysisAccess(), r);
          }), base);
    bench::printMs("ordercheck_whole", bench::medianMs(kReps, [&] {
              report = tp::checkOrder(&store, order, {}, QByteArray(), false);
          }), base);
    std::printf("# %lld findings\n", static_cast<long long>(report.issues.size()));
    return 0;
}
