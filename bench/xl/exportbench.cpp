// The check and the export of own workbooks: new books of 10 000, 100 000
// and 500 000 cells in rows of four (two numbers, a product and a running
// total), and a copy of a 100 000-cell base with 1 000 cells changed. The
// check's baseline is a plain loop computing the same values; the export's
// is the plain workbook writer with as many plain cells. A figure is the
// median of three runs.
#include "bench/benchstats.h"
#include "domains/xl/check.h"
#include "domains/xl/stored.h"
#include "domains/xl/workbook.h"
#include "formats/xlsxbook.h"

#include <QList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Rows run from 2 to cells / 4 + 1, so 10 000 cells give rows 2 to 2501. cellKey takes the row
// number as the formulas write it but the column from zero: 0 is A and 3 is D.
xl::Workbook newBook(int cells)
{
    xl::Workbook book;
    book.sheets.append(xl::Sheet{});
    xl::Sheet &s = book.sheets.first();
    s.name = QStringLiteral("Лист1");
    const int rows = cells / 4;
    for (int r = 2; r < rows + 2; ++r) {
        xl::TCell a;
        // Row 2 holds 2.25 and 3, so its product formula gives 6.75. plainLoop repeats these two
        // expressions and must change together with them.
        a.number = r % 97 + 0.25;
        xl::TCell b;
        b.number = r % 7 + 1;
        xl::TCell product;
        product.kind = xl::TCell::Formula;
        product.text = QStringLiteral("A%1*B%1").arg(r);
        xl::TCell total;
        total.kind = xl::TCell::Formula;
        // The first row has no total above it and takes C2 alone; row 3 gets D2+C3. Each later
        // total thus depends on the whole chain before it.
        total.text = r == 2 ? QStringLiteral("C2") : QStringLiteral("D%1+C%2").arg(r - 1).arg(r);
        s.cells.insert(xl::cellKey(r, 0), a);
        s.cells.insert(xl::cellKey(r, 1), b);
        s.cells.insert(xl::cellKey(r, 2), product);
        s.cells.insert(xl::cellKey(r, 3), total);
    }
    return book;
}

// Covers the same rows as newBook and adds up all four values of each: row 2 contributes 2.25 + 3
// + 6.75 + 6.75 = 18.75. Every term is positive, so the result is zero only when no row was
// computed.
double plainLoop(int cells)
{
    double total = 0;
    double check = 0;
    for (int r = 2; r < cells / 4 + 2; ++r) {
        const double a = r % 97 + 0.25;
        const double b = r % 7 + 1;
        total += a * b;
        check += a + b + a * b + total;
    }
    return check;
}

// Writes cells / 4 rows of four numbers as texts, with a header row on top that is not part of the
// count.
bool plainWorkbook(const QString &path, int cells)
{
    XlsxSheet sheet;
    sheet.name = QStringLiteral("Лист1");
    sheet.headers = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    for (int r = 0; r < cells / 4; ++r)
        sheet.rows.append({QString::number(r), QString::number(r + 1), QString::number(r * 2), QString::number(r * 3)});
    return writeXlsx(path, sheet);
}

} // namespace

void benchExport()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    const QString plain = dir.filePath(QStringLiteral("plain.xlsx"));
    for (const int cells : {10000, 100000, 500000}) {
        xl::Stored stored;
        stored.name = QStringLiteral("bench");
        stored.book = newBook(cells);
        const QByteArray k = QByteArray::number(cells / 1000) + "k";
        double want = 0;
        int formulas = 0;
        const double checkMs = bench::medianMs(3, [&] {
            formulas = xl::check(stored.book, nullptr, QString()).formulas;
        });
        const double loopMs = bench::medianMs(3, [&] { want = plainLoop(cells); });
        // Columns C and D are formulas, half of the cells: 5 000 of 10 000. Another count means
        // that the check did not see the whole book.
        if (formulas != cells / 2 || want == 0)
            std::printf("xl_check: %d formulas\n", formulas);
        bench::printMs(("xl_check_" + k).constData(), checkMs, loopMs);
        QString error;
        bool ok = true;
        // After a failed run && skips the remaining exports and the baseline's writes too, so the
        // times printed after a failure message say nothing.
        const double exportMs = bench::medianMs(3, [&] { ok = ok && xl::exportBook(stored, out, &error); });
        const double writeMs = bench::medianMs(3, [&] { ok = ok && plainWorkbook(plain, cells); });
        if (!ok)
            std::printf("xl_export failed: %s\n", qPrintable(error));
        bench::printMs(("xl_export_" + k).constData(), exportMs, writeMs);
    }

    // A copy over a base of 100 000 plain cells.
    const QString base = dir.filePath(QStringLiteral("base.xlsx"));
    XlsxBook book;
    book.notice = false;
    const int sheet = book.addSheet(QStringLiteral("Лист1"));
    // 25 000 rows of four columns make the 100 000 cells; rows and columns are both passed counted
    // from 1.
    for (int r = 1; r <= 25000; ++r)
        for (int c = 1; c <= 4; ++c)
            book.setNumber(sheet, r, c, r * c);
    QString error;
    if (!book.save(base, &error)) {
        std::printf("xl_copy base: %s\n", qPrintable(error));
        return;
    }
    xl::Stored stored;
    stored.name = QStringLiteral("copy");
    stored.basePath = base;
    stored.book = xl::parse(QStringLiteral("Основа: base.xlsx\n## Лист: Лист1\n"));
    // A thousand formulas go into column index 4, which is E, just right of the base's A to D.
    // Each one refers to column A of its row, which only the base fills.
    for (int r = 2; r <= 1001; ++r) {
        xl::TCell f;
        f.kind = xl::TCell::Formula;
        f.text = QStringLiteral("A%1*2").arg(r);
        stored.book.sheets.first().cells.insert(xl::cellKey(r, 4), f);
    }
    bool ok = true;
    const double copyMs = bench::medianMs(3, [&] { ok = ok && xl::exportBook(stored, out, &error); });
    const double writeMs = bench::medianMs(3, [&] { ok = ok && plainWorkbook(plain, 100000); });
    if (!ok)
        std::printf("xl_copy failed: %s\n", qPrintable(error));
    bench::printMs("xl_export_copy_100k", copyMs, writeMs);
}
