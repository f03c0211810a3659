// Time, rows per second and peak memory of an::writeXlsx on 5 000 generated
// analyses, against a plain XlsxBook of as many rows of 10 number cells and,
// for the rates, against libxlsxwriter (libxlsxwriter-dev, found with
// pkg-config) writing as many rows of 10 number cells; every baseline is
// measured in the same process as ours. Each run forks a child of this
// process, so that its peak memory is its own; the median of three runs is printed as
// "name value unit baseline ratio". Without libxlsxwriter its comparison is
// skipped with a message.
#include "bench/childrun.h"
#include "domains/an/export.h"
#include "formats/xlsxbook.h"
#include "formats/zipreader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#ifdef ZMO_HAVE_LIBXLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {

an::Book generatedBook(int count)
{
    an::Book book;
    book.params.hourlyRate = 15;
    for (int i = 0; i < 40; ++i) {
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
        a.lines.append({an::Kind::Labour, QStringLiteral("Работник %1").arg(i % 40), 0.5 + (i % 7) * 0.1, 1, false});
        a.lines.append({an::Kind::Materials, QStringLiteral("Материал %1").arg(i % 40), 1.05, 1, false});
        if (i % 2)
            a.lines.append({an::Kind::Machinery, QStringLiteral("Машина %1").arg(i % 40), 0.015, 1, false});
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
    std::printf("%s\n", a.ok && b.ok && lxwOk ? "ok" : "FAILED");
    return a.ok && b.ok && lxwOk ? 0 : 1;
}
