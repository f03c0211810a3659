// Time, rows per second and peak memory of an::writeXlsx on 5 000 generated
// analyses, against a plain XlsxBook of as many rows of 10 number cells and,
// for the rates, against libxlsxwriter (libxlsxwriter-dev, found with
// pkg-config) writing as many rows of 10 number cells; every baseline is
// measured in the same process as ours. Each run forks a child of this
// process, so that its peak memory is its own; the median of three runs is printed as
// "name value unit baseline ratio". Without libxlsxwriter its comparison is
// skipped with a message.
// Then the price list grows: an::check and an::compute of every analysis of
// the same 5 000 analyses over 40, 400 and 2 000 resources of each kind, the
// lines naming resources from all over the list, and an::writeXlsx at 400
// and 2 000. check and compute time ten calls in a child and give the time
// of one, as the median of nine such runs, the sizes taken in turn. At 40
// they are set against one bare pass pricing every line through a hash of
// the resource names; at 400 and 2 000 each figure is set against its own at
// 40 resources (writeXlsx: the first run above). Everything is measured in
// the same run, so that the ratio is the growth with the price list, which
// stays near 1 when look-ups do not scan it.
#include "bench/childrun.h"
#include "domains/an/export.h"
#include "domains/an/pricing.h"
#include "formats/xlsxbook.h"
#include "formats/zipreader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

#ifdef ZMO_HAVE_LIBXLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {

// The price lists of the growth runs: resources of each kind.
constexpr int kResourceCounts[] = {40, 400, 2000};

// `count` analyses over `resources` resources of each kind.
an::Book generatedBook(int count, int resources = 40)
{
    an::Book book;
    book.params.hourlyRate = 15;
    for (int i = 0; i < resources; ++i) {
        book.resources.append({an::Kind::Labour, {}, QStringLiteral("Работник %1").arg(i), QStringLiteral("ч.ч."), 0});
        book.resources.append({an::Kind::Materials, {}, QStringLiteral("Материал %1").arg(i), QStringLiteral("бр"),
                               0.5 + i});
        book.resources.append({an::Kind::Machinery, {}, QStringLiteral("Машина %1").arg(i), QStringLiteral("мсм"),
                               40.0 + i});
    }
    for (int i = 0; i < count; ++i) {
        an::Analysis a;
        a.code = QString::number(i + 1);
        a.name = QStringLiteral("Позиция %1 от сметката").arg(i + 1);
        a.unit = QStringLiteral("м2");
        a.group = QStringLiteral("Част %1 › Раздел %2").arg(i / 1000 + 1).arg(i / 100 + 1);
        a.quantity = 10 + i % 90;
        a.hasQuantity = true;
        a.lines.append({an::Kind::Labour, QStringLiteral("Работник %1").arg(i % resources), 0.5 + (i % 7) * 0.1, 1,
                        false});
        a.lines.append({an::Kind::Materials, QStringLiteral("Материал %1").arg(i % resources), 1.05, 1, false});
        if (i % 2)
            a.lines.append(
                {an::Kind::Machinery, QStringLiteral("Машина %1").arg(i % resources), 0.015, 1, false});
        book.analyses.append(a);
    }
    return book;
}

// The rows of every sheet of a saved workbook.
int rowsOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const ZipReader zip(f.readAll());
    int rows = 0;
    for (const ZipEntry &e : zip.entries()) {
        if (e.name.startsWith(QLatin1String("xl/worksheets/sheet")))
            rows += int(zip.read(e.name).data.count("<row "));
    }
    return rows;
}

bool plainBook(const QString &path, int rows)
{
    XlsxBook book;
    const int s = book.addSheet(QStringLiteral("Данни"));
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 10; ++c)
            book.setNumber(s, r, c, r * 0.25 + c);
    return book.save(path);
}

#ifdef ZMO_HAVE_LIBXLSXWRITER
// The plain book's rows written by libxlsxwriter in its default mode.
bool libxlsxwriterBook(const QString &path, int rows)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Данни");
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 10; ++c)
            worksheet_write_number(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), r * 0.25 + c, nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}
#endif

// The median of three runs of the work in children of their own.
bench::Run medianOf(const std::function<bool(QElapsedTimer &)> &work)
{
    std::vector<bench::Run> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(bench::runInChild(work));
    return bench::medianRun(runs);
}

// One bare pass over the lines: each priced through a hash of the names as written.
bool barePricing(const an::Book &book)
{
    QHash<QString, double> prices;
    for (const an::Resource &r : book.resources)
        prices.insert(QString::number(int(r.kind)) + r.name, r.price);
    double sum = 0;
    for (const an::Analysis &a : book.analyses) {
        for (const an::Line &line : a.lines) {
            const double price = line.kind == an::Kind::Labour
                                     ? book.params.hourlyRate
                                     : prices.value(QString::number(int(line.kind)) + line.resource);
            sum += an::round2(price * line.norm * line.coefficient);
        }
    }
    return sum > 0;
}

// Every analysis priced as a pass over the book does it: through one index.
bool computeAll(const an::Book &book)
{
    const an::BookIndex index(book);
    double sum = 0;
    for (const an::Analysis &a : book.analyses)
        sum += an::compute(index, a).unitPrice;
    return sum > 0;
}

void printGrowth(const char *name, int resources, const bench::Run &ours, const bench::Run &base)
{
    std::printf("an-%s-R%d-time %.4f s %.4f %.2f\n", name, resources, ours.seconds, base.seconds,
                base.seconds > 0 ? ours.seconds / base.seconds : 0);
}

// check and compute time this many calls in one run and give the time of one.
constexpr int kCalls = 10;
// Their runs over every size, the sizes taken in turn so that a change in
// the machine's load falls on all of them alike.
constexpr int kRounds = 9;

bool checkBook(const an::Book &book)
{
    return an::check(book).errors.isEmpty();
}

// check, compute and writeXlsx as the price list grows; `writeAt40` is the
// writeXlsx run of 40 resources. False when a run failed.
bool growthRuns(const QString &path, const bench::Run &writeAt40)
{
    using Work = bool (*)(const an::Book &);
    const Work works[] = {checkBook, computeAll, barePricing};
    constexpr size_t kSizes = std::size(kResourceCounts);
    std::vector<bench::Run> runs[kSizes][std::size(works)];
    for (int round = 0; round < kRounds; ++round) {
        for (size_t size = 0; size < kSizes; ++size) {
            for (size_t w = 0; w < std::size(works); ++w) {
                // The bare pass is the baseline of the smallest list only.
                if (size > 0 && works[w] == barePricing)
                    continue;
                const int resources = kResourceCounts[size];
                const Work work = works[w];
                runs[size][w].push_back(bench::runInChild([resources, work](QElapsedTimer &t) {
                    const an::Book book = generatedBook(5000, resources);
                    t.start();
                    bool ok = true;
                    for (int i = 0; i < kCalls; ++i)
                        ok = work(book) && ok;
                    return ok;
                }));
            }
        }
    }
    const auto perCall = [&](size_t size, size_t w) {
        bench::Run m = bench::medianRun(runs[size][w]);
        m.seconds /= kCalls;
        return m;
    };
    const bench::Run check40 = perCall(0, 0), compute40 = perCall(0, 1), bare = perCall(0, 2);
    bool ok = writeAt40.ok && check40.ok && compute40.ok && bare.ok;
    printGrowth("check", kResourceCounts[0], check40, bare);
    printGrowth("compute", kResourceCounts[0], compute40, bare);
    for (size_t size = 1; size < kSizes; ++size) {
        const int resources = kResourceCounts[size];
        const bench::Run check = perCall(size, 0), compute = perCall(size, 1);
        const bench::Run write = medianOf([&](QElapsedTimer &t) {
            const an::Book book = generatedBook(5000, resources);
            t.start();
            QString error;
            return an::writeXlsx(book, an::ExportInfo{QStringLiteral("Обект"), {}, {}}, path, &error);
        });
        ok = ok && check.ok && compute.ok && write.ok;
        printGrowth("check", resources, check, check40);
        printGrowth("compute", resources, compute, compute40);
        printGrowth("writeXlsx-5000", resources, write, writeAt40);
    }
    return ok;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ksa.xlsx"));
    const QString plain = dir.filePath(QStringLiteral("plain.xlsx"));
    std::vector<bench::Run> ours, base;
    for (int i = 0; i < 3; ++i) {
        ours.push_back(bench::runInChild([&](QElapsedTimer &t) {
            const an::Book book = generatedBook(5000);
            t.start();
            QString error;
            return an::writeXlsx(book, an::ExportInfo{QStringLiteral("Обект"), {}, {}}, path, &error);
        }));
    }
    const int rows = rowsOf(path);
    for (int i = 0; i < 3; ++i)
        base.push_back(bench::runInChild([&](QElapsedTimer &t) {
            t.start();
            return plainBook(plain, rows);
        }));
    const bench::Run a = bench::medianRun(ours);
    const bench::Run b = bench::medianRun(base);
    const double rate = a.seconds > 0 ? rows / a.seconds : 0;
    const double baseRate = b.seconds > 0 ? rows / b.seconds : 0;
#ifdef ZMO_HAVE_LIBXLSXWRITER
    std::vector<bench::Run> lxw;
    const QString lxwPath = dir.filePath(QStringLiteral("libxlsxwriter.xlsx"));
    for (int i = 0; i < 3; ++i)
        lxw.push_back(bench::runInChild([&](QElapsedTimer &t) {
            t.start();
            return libxlsxwriterBook(lxwPath, rows);
        }));
    const bench::Run l = bench::medianRun(lxw);
    const double lxwRate = l.seconds > 0 ? rows / l.seconds : 0;
    const bool lxwOk = l.ok;
#else
    std::printf("libxlsxwriter (libxlsxwriter-dev) is missing: the rates are not compared with it\n");
    const double lxwRate = 0;
    const bool lxwOk = true;
#endif
    std::printf("an-writeXlsx-5000-time %.2f s %.2f %.2f\n", a.seconds, b.seconds,
                b.seconds > 0 ? a.seconds / b.seconds : 0);
    std::printf("an-writeXlsx-5000-rows %d rows - -\n", rows);
    std::printf("an-writeXlsx-5000-rate %.0f rows/s %.0f %.2f\n", rate, lxwRate,
                lxwRate > 0 ? rate / lxwRate : 0);
    std::printf("xlsxbook-plain-10col-rate %.0f rows/s %.0f %.2f\n", baseRate, lxwRate,
                lxwRate > 0 ? baseRate / lxwRate : 0);
    std::printf("an-writeXlsx-5000-peak %.0f MiB %.0f %.2f\n", a.peakMiB, b.peakMiB,
                b.peakMiB > 0 ? a.peakMiB / b.peakMiB : 0);
    const bool grown = growthRuns(path, a);
    std::printf("%s\n", a.ok && b.ok && lxwOk && grown ? "ok" : "FAILED");
    return a.ok && b.ok && lxwOk && grown ? 0 : 1;
}
