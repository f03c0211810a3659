// Time, positions per second and peak memory of the priced bill on a
// generated order: a bill of quantities of 5 000 positions (CSV) and an
// analyses book of 5 000 analyses of 3 to 8 lines. Measured: kc::loadPriced,
// kc::check, the pricing of every position from its analysis
// (kc::refreshAnalyses, one an::compute per position), kc::distribute and
// price_kss with a total (alone, and with adjust_analyses, which reconciles
// and writes every analysis). Each run is in a child process of its own that
// opens the store, so that its peak memory is its own. With a price list of
// 40 resources of each kind the baselines, run the same way in the same run,
// are the simplest honest forms of the same work: reading the document and
// splitting it into cells, one pass adding the values, one pass pricing
// every line through a hash of the resource names, one pass scaling the
// prices, and writing the rendered document with QSaveFile. The order is
// made again with 400 and 2 000 resources of each kind, the lines naming
// resources from all over the list, and check, the pricing and price_kss are
// measured on it against their own figure at 40 resources of this run: that
// ratio is the growth with the price list, which stays near 1 when look-ups
// do not scan it. A figure is the median of three runs, one measured at
// every size the median of five with the sizes taken in turn; check, the
// pricing and their baselines time ten calls in a run and give the time of
// one. Every line: "name value unit baseline ratio".
#include "app/wiring.h"
#include "bench/childrun.h"
#include "domains/an/book.h"
#include "domains/an/document.h"
#include "domains/an/loader.h"
#include "domains/kc/bill.h"
#include "domains/kc/document.h"
#include "domains/kc/tools.h"
#include "orders/orderstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>


#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kPositions = 5000;

QByteArray generatedCsv()
{
    QByteArray csv("№;Наименование;Мярка;Количество;Ед. цена\n");
    for (int i = 1; i <= kPositions; ++i)
        csv += QStringLiteral("%1;Позиция %1 от сметката;м2;%2;\n").arg(i).arg(5 + i % 400).toUtf8();
    return csv;
}

// The price lists of the order at each size: resources of each kind.
constexpr int kResourceCounts[] = {40, 400, 2000};

// Each kind's `resources` resources; the lines name them all over the list.
an::Book generatedBook(int resources)
{
    an::Book book;
    book.params.hourlyRate = 15;
    for (int i = 0; i < resources; ++i) {
        book.resources.append({an::Kind::Labour, {}, QStringLiteral("Работник %1").arg(i), QStringLiteral("ч.ч."), 0});
        book.resources.append({an::Kind::Materials, {}, QStringLiteral("Материал %1").arg(i), QStringLiteral("кг"),
                               0.5 + i});
        book.resources.append({an::Kind::Machinery, {}, QStringLiteral("Машина %1").arg(i), QStringLiteral("мсм"),
                               40.0 + i});
    }
    an::assignCodes(book);
    for (int i = 0; i < kPositions; ++i) {
        an::Analysis a;
        a.code = QString::number(i + 1);
        a.name = QStringLiteral("Позиция %1 от сметката").arg(i + 1);
        a.unit = QStringLiteral("м2");
        const int lines = 3 + i % 6;
        for (int l = 0; l < lines; ++l) {
            const an::Kind kind = l == 0 ? an::Kind::Labour : (l % 3 == 2 ? an::Kind::Machinery : an::Kind::Materials);
            const QString name = kind == an::Kind::Labour ? QStringLiteral("Работник %1").arg(i % resources)
                                 : kind == an::Kind::Materials
                                     ? QStringLiteral("Материал %1").arg((i + l) % resources)
                                     : QStringLiteral("Машина %1").arg((i + l) % resources);
            a.lines.append({kind, name, kind == an::Kind::Machinery ? 0.015 : 0.5 + l * 0.1, 1, false});
        }
        book.analyses.append(a);
    }
    return book;
}

// The order: the bill attached, the book written, the bill priced once.
QString prepare(const QString &root, const QString &csvPath, int resources)
{
    OrderStore store(root);
    wiring::wireOrderStore(store);
    const QString order = store.create(QStringLiteral("Бенчмарк"));
    const QString input = store.addInput(order, csvPath);
    QString status = QStringLiteral("extracting");
    for (int i = 0; i < 600 && status == QLatin1String("extracting"); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
        store.inputText(order, input, &status);
    }
    QString error;
    if (!store.write(order, QStringLiteral("ksa"), an::render(generatedBook(resources)), QStringLiteral("бенчмарк"),
                     QStringLiteral("анализи"), 0, &error)) {
        std::fprintf(stderr, "ksa: %s\n", qPrintable(error));
        return QString();
    }
    ToolContext context;
    context.orderId = order;
    context.store = &store;
    context.by = QStringLiteral("бенчмарк");
    const ToolResult r = PriceKssTool().run(QJsonObject{{QStringLiteral("base_version"), 0}}, context);
    if (r.isError) {
        std::fprintf(stderr, "price_kss: %s\n", qPrintable(r.text));
        return QString();
    }
    return order;
}

using bench::Run;

// Runs the work in a child over a store of its own.
Run measured(const QString &root, const std::function<bool(OrderStore &, QElapsedTimer &)> &work)
{
    return bench::runInChild([&](QElapsedTimer &t) {
        OrderStore store(root);
        wiring::wireOrderStore(store);
        return work(store, t);
    });
}

Run median(const QString &root, const std::function<bool(OrderStore &, QElapsedTimer &)> &work)
{
    std::vector<Run> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(measured(root, work));
    return bench::medianRun(runs);
}

void print(const char *name, const Run &ours, const Run &base)
{
    if (!ours.ok || !base.ok) {
        std::printf("%s failed\n", name);
        return;
    }
    std::printf("kc-%s-time %.4f s %.4f %.2f\n", name, ours.seconds, base.seconds,
                base.seconds > 0 ? ours.seconds / base.seconds : 0);
    std::printf("kc-%s-rate %.0f positions/s - -\n", name, ours.seconds > 0 ? kPositions / ours.seconds : 0);
    std::printf("kc-%s-peak %.1f MiB %.1f %.2f\n", name, ours.peakMiB, base.peakMiB,
                base.peakMiB > 0 ? ours.peakMiB / base.peakMiB : 0);
}

// Every position of the bill priced from an estimate, for the distribution.
kc::Priced estimatedBill(const OrderStore &store, const QString &order)
{
    kc::Priced bill = kc::loadPriced(&store, order);
    for (kc::Position &p : bill.positions) {
        p.estimate = p.unitPrice;
        p.hasEstimate = p.hasUnitPrice;
        p.source = kc::Source::Estimate;
    }
    return bill;
}

ToolResult priceWithTotal(OrderStore &store, const QString &order, double total, bool adjust)
{
    ToolContext context;
    context.orderId = order;
    context.store = &store;
    context.by = QStringLiteral("бенчмарк");
    QJsonObject input{{QStringLiteral("base_version"), store.version(order, QStringLiteral("ksc"))},
                      {QStringLiteral("total"), total}};
    if (adjust)
        input.insert(QStringLiteral("adjust_analyses"), true);
    return PriceKssTool().run(input, context);
}

using Work = std::function<bool(OrderStore &, QElapsedTimer &)>;

// The short figures (check, the pricing and their baselines) time this many
// calls in one run and give the time of one.
constexpr int kCalls = 10;
// The runs of the figures measured at every size, the sizes taken in turn
// so that a change in the machine's load falls on all of them alike.
constexpr int kRounds = 5;

// kc::check of the order's bill against its book.
Work checkWork(const QString &order)
{
    return [order](OrderStore &s, QElapsedTimer &t) {
        const kc::Priced bill = kc::loadPriced(&s, order);
        const an::Sourced analyses = an::loadOrderAnalyses(&s, order);
        t.start();
        bool ok = true;
        for (int i = 0; i < kCalls; ++i)
            ok = kc::check(bill, &analyses.book).errors.isEmpty() && ok;
        return ok;
    };
}

// Every position of the order's bill priced from its analysis.
Work computeWork(const QString &order)
{
    return [order](OrderStore &s, QElapsedTimer &t) {
        kc::Priced bill = kc::loadPriced(&s, order);
        const an::Sourced analyses = an::loadOrderAnalyses(&s, order);
        t.start();
        for (int i = 0; i < kCalls; ++i)
            kc::refreshAnalyses(bill, &analyses.book);
        return bill.sum() > 0;
    };
}

// One pass adding the values of the bill.
Work onePass(const QString &order)
{
    return [order](OrderStore &s, QElapsedTimer &t) {
        const kc::Priced bill = kc::loadPriced(&s, order);
        t.start();
        bool ok = true;
        for (int i = 0; i < kCalls; ++i)
            ok = bill.sum() > 0 && ok;
        return ok;
    };
}

// The same pricing as one bare pass: each position's analysis by a hash of
// the codes, each line's price by a hash of the resource names as written.
bool barePass(const kc::Priced &bill, const an::Book &book)
{
    QHash<QString, double> prices;
    for (const an::Resource &r : book.resources)
        prices.insert(QString::number(int(r.kind)) + r.name, r.price);
    QHash<QString, int> codes;
    for (int i = 0; i < book.analyses.size(); ++i)
        codes.insert(book.analyses.at(i).code, i);
    double sum = 0;
    for (const kc::Position &p : bill.positions) {
        const int a = p.isGroup ? -1 : codes.value(p.number, -1);
        if (a < 0)
            continue;
        for (const an::Line &line : book.analyses.at(a).lines) {
            const double price = line.kind == an::Kind::Labour
                                     ? book.params.hourlyRate
                                     : prices.value(QString::number(int(line.kind)) + line.resource);
            sum += an::round2(price * line.norm * line.coefficient);
        }
    }
    return sum > 0;
}

Work barePricing(const QString &order)
{
    return [order](OrderStore &s, QElapsedTimer &t) {
        const kc::Priced bill = kc::loadPriced(&s, order);
        const an::Book book = an::loadOrderAnalyses(&s, order).book;
        t.start();
        bool ok = true;
        for (int i = 0; i < kCalls; ++i)
            ok = barePass(bill, book) && ok;
        return ok;
    };
}

Work priceWork(const QString &order, bool adjust)
{
    return [order, adjust](OrderStore &s, QElapsedTimer &t) {
        const double total = an::round2(kc::loadPriced(&s, order).sum() * 1.1) + 0.37;
        t.start();
        return !priceWithTotal(s, order, total, adjust).isError;
    };
}

// The median run of each work, kRounds runs of each with the works taken in
// turn; the time is divided by the calls a run makes.
std::vector<Run> inTurn(const QString &root, const std::vector<Work> &works, int calls)
{
    std::vector<std::vector<Run>> runs(works.size());
    for (int round = 0; round < kRounds; ++round) {
        for (size_t w = 0; w < works.size(); ++w)
            runs[w].push_back(measured(root, works[w]));
    }
    std::vector<Run> out;
    for (const std::vector<Run> &r : runs) {
        Run m = bench::medianRun(r);
        m.seconds /= calls;
        out.push_back(m);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("orders"));
    const QString csvPath = dir.filePath(QStringLiteral("КСС.csv"));
    QFile csv(csvPath);
    if (!csv.open(QIODevice::WriteOnly) || csv.write(generatedCsv()) < 0)
        return 1;
    csv.close();
    QStringList orders;
    for (const int resources : kResourceCounts) {
        orders << prepare(root, csvPath, resources);
        if (orders.last().isEmpty())
            return 1;
    }
    const QString order = orders.first();
    OrderStore wired(root);
    wiring::wireOrderStore(wired);
    const QString kscPath = wired.docPath(order, QStringLiteral("ksc"));

    const auto readCells = [&](OrderStore &, QElapsedTimer &t) {
        t.start();
        QFile f(kscPath);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        qsizetype cells = 0;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            cells += line.split(QLatin1Char('|')).size();
        return cells > kPositions;
    };
    print("loadPriced", median(root, [&](OrderStore &s, QElapsedTimer &t) {
              t.start();
              return kc::loadPriced(&s, order).positions.size() == kPositions;
          }),
          median(root, readCells));

    // check and the pricing at every size, and their baselines: works
    // 2i and 2i + 1 are those of size i.
    std::vector<Work> shortWorks;
    for (const QString &o : orders) {
        shortWorks.push_back(checkWork(o));
        shortWorks.push_back(computeWork(o));
    }
    shortWorks.push_back(onePass(order));
    shortWorks.push_back(barePricing(order));
    const std::vector<Run> shortRuns = inTurn(root, shortWorks, kCalls);
    const size_t bases = 2 * size_t(orders.size());
    print("check", shortRuns[0], shortRuns[bases]);
    print("compute", shortRuns[1], shortRuns[bases + 1]);

    print("distribute", median(root, [&](OrderStore &s, QElapsedTimer &t) {
              kc::Priced bill = estimatedBill(s, order);
              const double total = an::round2(bill.sum() * 1.1) + 0.37;
              t.start();
              kc::distribute(bill, total, nullptr);
              return true;
          }),
          median(root, [&](OrderStore &s, QElapsedTimer &t) {
              kc::Priced bill = estimatedBill(s, order);
              t.start();
              for (kc::Position &p : bill.positions)
                  p.unitPrice = an::round2(p.estimate * 1.1);
              return bill.sum() > 0;
          }));

    const auto saveText = [&](OrderStore &s, QElapsedTimer &t) {
        const QString text = kc::render(kc::loadPriced(&s, order));
        t.start();
        QSaveFile f(dir.filePath(QStringLiteral("plain.md")));
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0 && f.commit();
    };
    const Run plainSave = median(root, saveText);
    // price_kss at every size, alone and then with adjust_analyses.
    std::vector<Work> priceWorks, adjustWorks;
    for (const QString &o : orders) {
        priceWorks.push_back(priceWork(o, false));
        adjustWorks.push_back(priceWork(o, true));
    }
    const std::vector<Run> priceRuns = inTurn(root, priceWorks, 1);
    const std::vector<Run> adjustRuns = inTurn(root, adjustWorks, 1);
    print("price_kss-total", priceRuns[0], plainSave);
    print("price_kss-total-adjust", adjustRuns[0], plainSave);

    // The larger price lists, each figure against its own at 40 resources.
    for (qsizetype i = 1; i < orders.size(); ++i) {
        const QByteArray r = QByteArray("-R") + QByteArray::number(kResourceCounts[i]);
        print(QByteArray("check" + r).constData(), shortRuns[2 * size_t(i)], shortRuns[0]);
        print(QByteArray("compute" + r).constData(), shortRuns[2 * size_t(i) + 1], shortRuns[1]);
        print(QByteArray("price_kss-total" + r).constData(), priceRuns[size_t(i)], priceRuns[0]);
        print(QByteArray("price_kss-total-adjust" + r).constData(), adjustRuns[size_t(i)], adjustRuns[0]);
    }
    return 0;
}
