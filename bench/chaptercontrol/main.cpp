// Benchmark of tp::chapterControlInOrder over one chapter of about 40 000
// characters (technology cards, designations, includes) in an order of the
// fast variant with five more chapters, requirements and a map. Cold: a
// parameter line written before each run, so that the quiet full check runs
// again; warm: the same order unchanged, the full check from its cache.
// Baseline, measured in the same run: reading the chapter from the store and
// parsing it. Prints one line per figure: name value unit baseline ratio;
// times are medians; the chapter's size and the findings are comment lines.
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/checks/fullcheck.h"
#include "domains/tp/writing/positionblocks.h"
#include "orders/orderstore.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kChapterChars = 40000;
constexpr int kOtherChapters = 5;
constexpr int kReps = 7;

QString paragraph(int n)
{
    return QStringLiteral("Работите по етап %1 се изпълняват от бригада с багер и самосвал, с контрол на всяка "
                          "стъпка от техническия ръководител и запис в дневника; материалите се приемат с "
                          "декларации за съответствие.\n\n")
        .arg(n);
}

// Technology cards with every part, a designation now and then.
QString chapterText(int chars)
{
    QString text = QStringLiteral("# Организация на изпълнението\n\n{{tablica: etap-1.json}}\n\n");
    int n = 0;
    while (text.size() < chars) {
        text += QStringLiteral("## Изкоп на траншеи %1 (поз. %1)\n\n").arg(++n);
        for (const tp::CardPart &part : tp::cardParts())
            text += QStringLiteral("### ") + part.title + QStringLiteral("\n\n") + paragraph(n);
        text += QStringLiteral("[УЧАСТНИК] изпълнява етап %1.\n\n").arg(n);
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

void fillOrder(OrderStore &store, const QString &order)
{
    QString requirements;
    QString map;
    for (int c = 1; c <= kOtherChapters + 1; ++c) {
        requirements += QStringLiteral("# Изискване %1\n").arg(c);
        map += QStringLiteral("## Глава %1\nизискване: %1\n- Тема %1 → ново: текст\n").arg(c);
    }
    write(store, order, QStringLiteral("tp/iziskvania"), requirements);
    write(store, order, QStringLiteral("tp/karta"), map);
    write(store, order, QStringLiteral("tp/glava-01"), chapterText(kChapterChars));
    for (int c = 2; c <= kOtherChapters + 1; ++c)
        write(store, order, QStringLiteral("tp/glava-%1").arg(c, 2, 10, QLatin1Char('0')), chapterText(8000));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    OrderStore store(dir.path() + QStringLiteral("/orders"));
    wiring::wireOrderStore(store);
    const QString order = store.create(QStringLiteral("Пробна поръчка"));
    fillOrder(store, order);
    const QString id = QStringLiteral("tp/glava-01");

    const double base = bench::medianMs(kReps, [&] {
        const tp::Chapter chapter = tp::parseChapter(store.document(order, id), 1);
        (void)chapter;
    });
    tp::ChapterControl control;
    QList<double> cold;
    for (int r = 0; r < kReps; ++r) {
        write(store, order, QStringLiteral("params"),
              QStringLiteral("# Параметри на поръчката\n\nВид на ТП: вариант Б\nСрок за изпълнение, дни: %1\n").arg(100 + r));
        cold << bench::medianMs(1, [&] { control = tp::chapterControlInOrder(&store, order, id, false); });
    }
    bench::printMs("chaptercontrol_cold", bench::median(cold), base);
    bench::printMs("chaptercontrol_warm",
          bench::medianMs(kReps, [&] { control = tp::chapterControlInOrder(&store, order, id, false); }), base);
    std::printf("# %d characters, %lld findings, %d quiet full checks\n", control.chars,
        static_cast<long long>(control.issues.size()), tp::palnaProverkaTihoPuskania());
    return 0;
}
