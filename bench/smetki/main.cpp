// Benchmark of the price library at 200 000 price lines in 200 generated
// estimate files. Figures: loading a folder's price cache (JSON parse and
// library build), the build alone, and p50/p99 of ranked searches. The
// baselines are measured in the same run: a bare QJsonDocument parse of the
// same cache file, and a linear scan of every line's words for the query's
// words. Prints one line per figure: name value unit baseline ratio.
#include "bench/benchstats.h"
#include "domains/smetki/pricestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The two counts multiply to the 200 000 lines that the cache check in main compares against and
// that the figures' names state, so a change here must be carried into those names.
constexpr int kFiles = 200;
constexpr int kLinesPerFile = 1000;
constexpr int kQueries = 300;

const QStringList kWorks{QStringLiteral("Изкоп"), QStringLiteral("Насип"), QStringLiteral("Полагане"),
                         QStringLiteral("Доставка и монтаж"), QStringLiteral("Демонтаж"), QStringLiteral("Направа"),
                         QStringLiteral("Кофраж"), QStringLiteral("Армиране"), QStringLiteral("Боядисване"),
                         QStringLiteral("Шпакловка"), QStringLiteral("Облицовка"), QStringLiteral("Изолация")};
const QStringList kThings{QStringLiteral("бетон"),   QStringLiteral("тухлена зидария"), QStringLiteral("PVC тръба"),
                          QStringLiteral("гипсокартон"), QStringLiteral("теракот"), QStringLiteral("фаянс"),
                          QStringLiteral("мазилка"), QStringLiteral("хидроизолация"), QStringLiteral("топлоизолация"),
                          QStringLiteral("ламинат"),  QStringLiteral("бордюр"), QStringLiteral("паваж"),
                          QStringLiteral("кабел"),    QStringLiteral("ключ"), QStringLiteral("контакт"),
                          QStringLiteral("радиатор"), QStringLiteral("врата"), QStringLiteral("прозорец")};
const QStringList kPlaces{QStringLiteral("стени"), QStringLiteral("таван"), QStringLiteral("под"),
                          QStringLiteral("покрив"), QStringLiteral("фасада"), QStringLiteral("стълбище"),
                          QStringLiteral("баня"), QStringLiteral("кухня")};
const QStringList kUnits{QStringLiteral("м2"), QStringLiteral("м3"), QStringLiteral("м"), QStringLiteral("бр"),
                         QStringLiteral("кг"), QStringLiteral("т")};

// The bound is exclusive, so the index runs from 0 to size - 1; the list must not be empty,
// because at() needs an existing element.
QString pick(QRandomGenerator &rng, const QStringList &list)
{
    return list.at(int(rng.bounded(qint64(list.size()))));
}

// Both the price lines and the queries come from here, so a query's words are drawn from the same
// vocabulary as the library's. The three-argument arg() fills %1 to %3 in one pass and leaves %4
// for the size, a multiple of 5 from 5 to 200.
QString name(QRandomGenerator &rng)
{
    return QStringLiteral("%1 %2 %3 %4 мм").arg(pick(rng, kWorks), pick(rng, kThings), pick(rng, kPlaces))
        .arg(5 * (1 + rng.bounded(40)));
}

QList<smetki::Parsed> files(QRandomGenerator &rng)
{
    QList<smetki::Parsed> out;
    for (int f = 0; f < kFiles; ++f) {
        smetki::Parsed p;
        // Four consecutive files share one object and differ in revision: f = 7 gives object 1,
        // revision 3.
        p.path = QStringLiteral("Обект %1/КСС рев %2.xlsx").arg(f / 4).arg(f % 4);
        // Day 1 exists in every month, so the date is valid for every f; f = 13 gives 1 February
        // 2021.
        p.date = QDate(2020 + f % 6, 1 + f % 12, 1);
        p.mtime = 1700000000000LL + f;
        for (int i = 0; i < kLinesPerFile; ++i) {
            smetki::Entry e;
            e.name = name(rng);
            e.unit = pick(rng, kUnits);
            e.kind = smetki::Kind(rng.bounded(4));
            e.price = 1 + rng.bounded(500.0);
            e.hasQty = rng.bounded(2) == 0;
            e.qty = double(1 + rng.bounded(300));
            e.place = QStringLiteral("лист „КСС“, ред %1").arg(i + 5);
            p.entries.append(e);
        }
        out.append(p);
    }
    return out;
}

// Takes the list by value, so sorting leaves the caller's samples in their order. The index is q
// times the size, cut to a whole number: with 300 samples, 0.5 reads index 150 and 0.99 reads
// index 297. The min() keeps q = 1 on the last element; the list must not be empty.
double percentile(QList<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.at(std::min<qsizetype>(v.size() - 1, qsizetype(q * double(v.size()))));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    // The fixed seed repeats the same sequence on each run. The files are drawn before the queries
    // from this one generator, so changing how many values a line draws also changes the queries.
    QRandomGenerator rng(2026);
    // An empty folder: each store's refresh finds nothing, and its result
    // is never delivered, since no event loop runs.
    const QString folder = tmp.path() + QStringLiteral("/Сметки");
    QDir().mkpath(folder);

    // A cache of 200 000 lines, written by a store as after a refresh.
    {
        smetki::Store writer(tmp.path());
        writer.setFolder(folder);
        writer.publish(files(rng));
        writer.save();
    }
    const QString cachePath = [&] {
        smetki::Store s(tmp.path());
        s.setFolder(folder);
        return s.cachePath();
    }();
    QFile f(cachePath);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no cache written\n");
        return 1;
    }
    // The bytes are read before timing starts, so the parse baseline contains no file reading.
    const QByteArray bytes = f.readAll();
    std::printf("# cache %.1f MB\n", double(bytes.size()) / 1048576.0);

    const double parseMs = bench::medianMs(3, [&] {
        if (QJsonDocument::fromJson(bytes).object().isEmpty())
            std::fprintf(stderr, "bad cache\n");
    });
    std::shared_ptr<const smetki::Library> library;
    // Each repetition creates a new store, so no repetition can reuse a library held by the
    // previous one. A wrong entry count is only reported on stderr; the figure is still printed.
    const double loadMs = bench::medianMs(3, [&] {
        smetki::Store store(tmp.path());
        store.setFolder(folder);
        if (store.library()->entries.size() != kFiles * kLinesPerFile)
            std::fprintf(stderr, "cache load lost lines\n");
        store.stop();
    });
    std::printf("cache_load_200k %.0f ms %.0f %.2f\n", loadMs, parseMs, loadMs / parseMs);

    smetki::Store store(tmp.path());
    store.setFolder(folder);
    QList<double> builds;
    // Each round fills a fresh library, and the sample is the library's own buildMs, not a clock
    // around the round. The last round's library stays in the outer pointer for the searches
    // below.
    for (int r = 0; r < 3; ++r) {
        auto lib = std::make_shared<smetki::Library>();
        store.appendTo(*lib, QStringLiteral("Сметки"));
        lib->build();
        builds.append(double(lib->buildMs));
        library = lib;
    }
    const double buildMs = bench::median(builds);
    std::printf("build_200k %.0f ms %.0f %.2f\n", buildMs, parseMs, buildMs / parseMs);

    QStringList queries;
    for (int q = 0; q < kQueries; ++q)
        queries.append(name(rng));
    QList<double> findTimes;
    QList<double> scanTimes;
    // Collects the result of both searches, so the compiler cannot drop the timed work as unused.
    qint64 sink = 0;
    for (const QString &q : std::as_const(queries)) {
        QElapsedTimer t;
        t.start();
        sink += library->find(q, QStringLiteral("м2"), {}, 20, 25).size();
        findTimes.append(double(t.nsecsElapsed()) / 1e6);

        // The query is split before the clock restarts, so the scan's time leaves out the
        // splitting, while find() is timed from the raw query text.
        const QStringList words = smetki::words(q);
        t.restart();
        for (const smetki::Entry &e : library->entries) {
            for (const QString &w : words) {
                if (e.words.contains(w)) {
                    ++sink;
                    // One shared word is enough: the line counts once and its remaining query
                    // words are not tried.
                    break;
                }
            }
        }
        scanTimes.append(double(t.nsecsElapsed()) / 1e6);
    }
    // The two lists are sorted separately, so a ratio below compares percentiles, not the two
    // times of one query; under 1 means find() was faster.
    const double f50 = percentile(findTimes, 0.5);
    const double f99 = percentile(findTimes, 0.99);
    const double s50 = percentile(scanTimes, 0.5);
    const double s99 = percentile(scanTimes, 0.99);
    std::printf("find_p50_200k %.2f ms %.2f %.2f\n", f50, s50, f50 / s50);
    std::printf("find_p99_200k %.2f ms %.2f %.2f\n", f99, s99, f99 / s99);
    if (sink < 0)
        std::printf("# %lld\n", static_cast<long long>(sink));
    return 0;
}
