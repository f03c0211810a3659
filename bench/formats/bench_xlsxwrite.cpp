// Saving a workbook of 100 000 rows × 10 cells (a text, eight numbers in a
// number format and a SUM formula per row, the notice in row 1) with
// XlsxBook::save. The baseline is libxlsxwriter (libxlsxwriter-dev, found
// with pkg-config) building and closing the same workbook in its default
// mode, measured in the same process as ours: both sides alternate, each
// run in a forked child of this process so that its peak memory is its own,
// and the median of five runs of each is printed as "name value unit
// baseline ratio". Without libxlsxwriter the comparison is skipped with a
// message. Then the fill of a template sheet of about 20 MB with 5 000
// edits, against a bare unzip and re-zip of the same template, measured the
// same way.
#include "bench/childrun.h"
#include "formats/ainotice.h"
#include "formats/xf.h"
#include "formats/xlsxbook.h"
#include "formats/zipreader.h"
#include "formats/zipwriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#ifdef ZMO_HAVE_LIBXLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;

bool saveBig(const QString &path)
{
    XlsxBook book;
    const int s = book.addSheet(QStringLiteral("Данни"));
    XlsxStyle money;
    money.numFmt = QStringLiteral("#,##0.00");
    for (int r = 1; r <= kRows; ++r) {
        book.setString(s, r, 1, QStringLiteral("Позиция %1").arg(r));
        for (int c = 2; c <= 9; ++c)
            book.setNumber(s, r, c, r * 0.25 + c, money);
        book.setFormula(s, r, 10, QStringLiteral("SUM(B%1:I%1)").arg(r), 1, money);
    }
    return book.save(path);
}

#ifdef ZMO_HAVE_LIBXLSXWRITER
// The same workbook: the notice in row 1, the data from row 2.
bool saveBigLibxlsxwriter(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Данни");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_format *notice = workbook_add_format(wb);
    format_set_bold(notice);
    format_set_font_size(notice, 11);
    format_set_font_color(notice, 0xC00000);
    worksheet_write_string(ws, 0, 0, ainotice::text().toUtf8().constData(), notice);
    char text[64];
    for (int r = 1; r <= kRows; ++r) {
        std::snprintf(text, sizeof text, "Позиция %d", r);
        worksheet_write_string(ws, lxw_row_t(r), 0, text, nullptr);
        for (int c = 2; c <= 9; ++c)
            worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c - 1), r * 0.25 + c, money);
        std::snprintf(text, sizeof text, "SUM(B%d:I%d)", r + 1, r + 1);
        worksheet_write_formula_num(ws, lxw_row_t(r), 9, text, money, 1);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}
#endif

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool makeTemplate(const QString &path)
{
    XlsxBook book;
    book.notice = false;
    const int s = book.addSheet(QStringLiteral("Образец"));
    for (int r = 1; r <= 35000; ++r)
        for (int c = 1; c <= 10; ++c)
            book.setString(s, r, c, QStringLiteral("клетка %1-%2").arg(r).arg(c));
    return book.save(path);
}

bool fillBig(const QString &dir)
{
    QList<xf::Edit> edits;
    for (int i = 0; i < 5000; ++i) {
        xf::Edit e;
        e.row = 2 + i * 7;
        e.col = i % 10;
        e.kind = 0;
        e.number = i;
        edits.append(e);
    }
    return xf::fill(dir + QStringLiteral("/template.xlsx"), dir + QStringLiteral("/filled.xlsx"),
                    QStringLiteral("Образец"), edits);
}

// Every part of the template read and written again as it is.
bool rezip(const QString &dir)
{
    const ZipReader zip(fileBytes(dir + QStringLiteral("/template.xlsx")));
    if (!zip.isOpen())
        return false;
    ZipWriter out;
    for (const ZipEntry &e : zip.entries())
        out.add(e.name, zip.read(e.name).data);
    QByteArray bytes;
    if (!out.finish(&bytes))
        return false;
    QFile f(dir + QStringLiteral("/rezipped.xlsx"));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("big.xlsx"));
    const QString theirs = dir.filePath(QStringLiteral("big-libxlsxwriter.xlsx"));
    std::vector<bench::Run> a, b;
    for (int i = 0; i < kRuns; ++i) {
        a.push_back(bench::runInChild([&](QElapsedTimer &t) { t.start(); return saveBig(ours); }));
#ifdef ZMO_HAVE_LIBXLSXWRITER
        b.push_back(bench::runInChild([&](QElapsedTimer &t) { t.start(); return saveBigLibxlsxwriter(theirs); }));
#endif
    }
    const bench::Run x = bench::medianRun(a);
    const double rate = x.seconds > 0 ? kRows / x.seconds : 0;
    const double size = fileBytes(ours).size() / 1048576.0;
    bool ok = x.ok;
    if (b.empty()) {
        std::printf("libxlsxwriter (libxlsxwriter-dev) is missing: the comparison with it is skipped\n");
        std::printf("xlsx-save-100000x10-time %.2f s - -\n", x.seconds);
        std::printf("xlsx-save-100000x10-rate %.0f rows/s - -\n", rate);
        std::printf("xlsx-save-100000x10-peak %.0f MiB - -\n", x.peakMiB);
        std::printf("xlsx-save-100000x10-size %.1f MiB - -\n", size);
    } else {
        const bench::Run y = bench::medianRun(b);
        const double baseRate = y.seconds > 0 ? kRows / y.seconds : 0;
        const double baseSize = fileBytes(theirs).size() / 1048576.0;
        std::printf("xlsx-save-100000x10-time %.2f s %.2f %.2f\n", x.seconds, y.seconds, ratio(x.seconds, y.seconds));
        std::printf("xlsx-save-100000x10-rate %.0f rows/s %.0f %.2f\n", rate, baseRate, ratio(rate, baseRate));
        std::printf("xlsx-save-100000x10-peak %.0f MiB %.0f %.2f\n", x.peakMiB, y.peakMiB, ratio(x.peakMiB, y.peakMiB));
        std::printf("xlsx-save-100000x10-size %.1f MiB %.1f %.2f\n", size, baseSize, ratio(size, baseSize));
        ok = ok && y.ok;
    }
    std::fflush(stdout);

    const bench::Run made = bench::runInChild([&](QElapsedTimer &) { return makeTemplate(dir.filePath("template.xlsx")); });
    std::vector<bench::Run> f, z;
    for (int i = 0; i < 3; ++i) {
        f.push_back(bench::runInChild([&](QElapsedTimer &t) { t.start(); return fillBig(dir.path()); }));
        z.push_back(bench::runInChild([&](QElapsedTimer &t) { t.start(); return rezip(dir.path()); }));
    }
    const bench::Run fill = bench::medianRun(f);
    const bench::Run copy = bench::medianRun(z);
    std::printf("xlsx-fill-5000-edits-time %.2f s %.2f %.2f\n", fill.seconds, copy.seconds,
                ratio(fill.seconds, copy.seconds));
    std::printf("xlsx-fill-5000-edits-peak %.0f MiB %.0f %.2f\n", fill.peakMiB, copy.peakMiB,
                ratio(fill.peakMiB, copy.peakMiB));
    ok = ok && made.ok && fill.ok && copy.ok;
    std::printf("%s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
