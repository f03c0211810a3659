// Benchmark of TpBridge::document for the viewer's two heaviest answers: the
// whole proposal ("tp") of an order with 30 chapters of about 8 000 characters
// (headings, lists, tables, pictures, generated tables), and the requirements
// document checked word for word against four inputs with 20 MB of text
// together. Baselines, measured in the same run: a bare tp::parseChapter of
// the joined text; reading the input texts, normalising them and searching
// every item with QString::contains. Prints one line per figure: name value
// unit baseline ratio; times are medians.
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/requirements.h"
#include "domains/tp/documents/verbatim.h"
#include "models/tpbridge.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The figure names printed at the end carry 30_chapters and 20mb as fixed text, so a change of
// these sizes needs the names changed as well.
constexpr int kChapters = 30;
// A lower bound: chapterText adds whole sections until it is reached, so a chapter ends up longer
// by less than one section.
constexpr int kChapterChars = 8000;
constexpr int kInputs = 4;
// Counted in QChars, not bytes; Cyrillic letters take two bytes each in UTF-8, so the same text is
// larger once encoded.
constexpr int kInputChars = 5 * 1024 * 1024; // per input: 20 MB together
constexpr int kRequirements = 12;
constexpr int kReps = 5;

QString chapterText(int number)
{
    QString text = QStringLiteral("# Глава %1 от предложението\n\n").arg(number);
    int n = 0;
    // The size is tested before a section is added, so no list or table is cut in the middle.
    while (text.size() < kChapterChars) {
        ++n;
        // The single arg(n) fills every %1, so the heading, the picture and the table file of a
        // section share one number. The benchmark creates none of the picture or table files named
        // here.
        text += QStringLiteral("## Раздел %1\n\nРаботите по **етап %1** се изпълняват от бригада с багер и "
                               "самосвал, с *контрол* на всяка стъпка и запис в дневника.\n\n"
                               "- изкоп и укрепване;\n- полагане на тръбите;\n  - изпитване.\n\n"
                               "| Дейност | Дни |\n|---|---|\n| Изкоп | %1 |\n| Засипка | 2 |\n\n"
                               "![Изкоп на етап %1](snimki/etap-%1.jpg)\n\n{{tablica: etap-%1.json}}\n\n")
                    .arg(n);
    }
    return text;
}

// Writes seven phrases per requirement: the title, three attributes, one risk, the subpoint's
// title and its aspect, 84 for twelve requirements. The third attribute carries no number and so
// repeats in all of them. inputText must contain the same phrases for seed 0, so the two texts
// change together.
QString requirementsText()
{
    QString text;
    for (int r = 1; r <= kRequirements; ++r)
        text += QStringLiteral("# Организация на изпълнението по показател %1\n"
                               "атрибути: Срок за изпълнение %1; Етапи на работа %1; Отговорни лица\n"
                               "рискове: Забава на доставките %1\n\n"
                               "## Подточка %1 за ресурсите\nаспекти: Механизация %1\n\n")
                    .arg(r);
    return text;
}

QString inputText(int seed)
{
    QString text;
    // The last line may pass the limit, since the size is tested before it is added; a line stays
    // under 200 characters, so the text never has to be moved to a larger buffer.
    text.reserve(kInputChars + 200);
    int n = 0;
    while (text.size() < kInputChars) {
        // n numbers the lines and makes each one different, while r runs round the requirements: n
        // = 1 gives r = 2, n = 11 gives 12 and n = 12 gives 1, so any twelve lines in a row cover
        // them all.
        ++n;
        // Seed 0 holds every item; the others hold none, so the search reads them whole.
        const int r = n % kRequirements + 1;
        // Most phrases start with a small letter here and with a capital in requirementsText, so
        // the plain search finds them only if normalizeForMatch evens out the case.
        text += seed == 0 ? QStringLiteral("Организация на изпълнението по показател %1: срок за изпълнение %1, "
                                           "етапи на работа %1, отговорни лица, забава на доставките %1, "
                                           "подточка %1 за ресурсите, механизация %1 (ред %2).\n")
                                .arg(r)
                                .arg(n)
                          : QStringLiteral("Участникът описва организацията по показател %1 и графика на "
                                           "работите (ред %2).\n")
                                .arg(r)
                                .arg(n);
    }
    return text;
}

// Passes the version the store reports at this moment along with the text. A refused write prints
// the document's id and the store's error, and main then stops with exit code 1.
bool write(OrderStore &store, const QString &order, const QString &docId, const QString &text)
{
    QString error;
    if (store.writeUnblocked(order, docId, text, QStringLiteral("bench"), QString(),
                             store.version(order, docId), &error))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(docId), qPrintable(error));
    return false;
}

} // namespace

// Fills a temporary store with the chapters, the requirements and the inputs, then times each
// bridge answer next to its baseline. The store is wired before the order is created, and all
// writing is done before the first timing.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Declared before the store and the bridge, so it is destroyed after them and the folder is
    // removed only when nobody uses it any more.
    QTemporaryDir dir;
    OrderStore store(dir.path() + QStringLiteral("/orders"));
    wiring::wireOrderStore(store);
    const QString order = store.create(QStringLiteral("Пробна поръчка"));
    QStringList chapters;
    for (int c = 1; c <= kChapters; ++c) {
        chapters << chapterText(c);
        // The number is padded to two digits, tp/glava-01 to tp/glava-30, so sorting by name keeps
        // the chapter order.
        if (!write(store, order, QStringLiteral("tp/glava-%1").arg(c, 2, 10, QLatin1Char('0')), chapters.last()))
            return 1;
    }
    const QString requirements = requirementsText();
    if (!write(store, order, QStringLiteral("tp/iziskvania"), requirements))
        return 1;
    for (int i = 0; i < kInputs; ++i) {
        const QString src = dir.path() + QStringLiteral("/vhod-%1.txt").arg(i);
        QFile f(src);
        // The source file holds a single byte; the 5 MB of text reach the store through
        // finishExtraction below, without a real document to extract.
        if (!f.open(QIODevice::WriteOnly) || f.write("x") != 1)
            return 1;
        // Closing flushes the buffered byte to disk before the store is given the path.
        f.close();
        QString error;
        const QString id = store.addInput(order, src, &error);
        // Waits for any extraction still running, so that its result cannot arrive after the
        // generated text and replace it.
        store.waitForExtractions();
        store.finishExtraction(order, id, inputText(i), true, QString(), 0, QString(), {});
    }

    TpBridge bridge({&store, {}, {}});

    // The whole proposal against a bare parse of the same joined text.
    QStringList trimmed;
    for (const QString &c : std::as_const(chapters))
        trimmed << c.trimmed();
    // Trimmed chapters, one blank line between them and a newline at the end: this has to be the
    // text the bridge parses for "tp", or the ratio compares different work. The block counts
    // below check it.
    const QString joined = trimmed.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
    int blocks = 0;
    const double wholeMs = bench::medianMs(kReps, [&] {
        blocks = int(bridge.document(order, QStringLiteral("tp")).value(QStringLiteral("parsed")).toMap()
                         .value(QStringLiteral("blocks")).toList().size());
    });
    int parsedBlocks = 0;
    const double parseMs = bench::medianMs(kReps, [&] { parsedBlocks = int(tp::parseChapter(joined, 1).blocks.size()); });
    if (blocks != parsedBlocks)
        std::fprintf(stderr, "block counts differ: %d and %d\n", blocks, parsedBlocks);
    bench::printMs("tpbridge_document_whole_30_chapters", wholeMs, parseMs);

    // The requirements against 20 MB of inputs, against a plain search.
    int total = 0;
    const double reqMs = bench::medianMs(kReps, [&] {
        total = bridge.document(order, QStringLiteral("tp/iziskvania")).value(QStringLiteral("parsed")).toMap()
                    .value(QStringLiteral("verbatimTotal")).toInt();
    });
    int plainFound = 0;
    const double plainMs = bench::medianMs(kReps, [&] {
        // Parsing, reading the inputs and normalising them all stay inside the timed part, so the
        // baseline starts from the store in every repetition.
        const tp::Requirements parsed = tp::parseRequirements(requirements);
        QStringList texts;
        for (const tp::NamedText &t : tp::inputTexts(&store, order))
            texts << tp::normalizeForMatch(t.text);
        QStringList items;
        for (const tp::Requirement &r : parsed.items) {
            items << r.title << r.attributes << r.risks << r.aspects;
            for (const tp::Requirement &s : r.subpoints)
                items << s.title << s.attributes << s.risks << s.aspects;
        }
        // The lambda runs several times; without the reset the count would add up over the
        // repetitions.
        plainFound = 0;
        for (const QString &item : std::as_const(items)) {
            const QString needle = tp::normalizeForMatch(item);
            for (const QString &t : std::as_const(texts)) {
                if (t.contains(needle)) {
                    ++plainFound;
                    // An item counts once, however many inputs hold it. An item found nowhere
                    // costs a search through all four texts.
                    break;
                }
            }
        }
    });
    // A missing "parsed" or "verbatimTotal" also reads as 0 through the empty QVariant, so this
    // catches an answer without the check as well.
    if (total == 0)
        std::fprintf(stderr, "the requirements were not checked\n");
    bench::printMs("tpbridge_document_requirements_20mb", reqMs, plainMs);
    std::printf("# whole: %d chapters, %lld characters, %d blocks; requirements: %d items checked, %d found "
                "by the plain search\n",
                kChapters, qint64(joined.size()), blocks, total, plainFound);
    return 0;
}
