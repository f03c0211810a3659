// Reading generated workbooks of 10 000, 1 000 000 and 3 000 000 cells
// (rows of ten cells as Excel writes them: numbers, shared strings and
// formulas with their results) with the full package read, against
// openpyxl's read-only mode (/usr/bin/python3) walking every value of the
// same file. Lines: the read time, the memory the read adds at its peak
// (baseline: the peak of the Python process), and the memory that six books
// held in xl::readBook's cache take (baseline: one book).
#include "bench/benchstats.h"
#include "domains/xl/book.h"
#include "formats/zipreader.h"
#include "formats/zipwriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <malloc.h>

namespace {

// The resident size once freed memory has gone back to the system.
double residentMb()
{
    // Without the trim, pages that the allocator keeps after a free would still count as resident
    // and blur the differences taken below.
    malloc_trim(0);
    return bench::statusMb("VmRSS:");
}

// Takes a zero-based column and builds the letters from the last to the first. There is no zero
// digit, hence the n - 1: column 0 is A, 25 is Z, and 26 starts with n = 27, gives A, goes on with
// n = 1 and gives AA.
QByteArray columnName(int col)
{
    QByteArray s;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        s.prepend(char('A' + (n - 1) % 26));
    return s;
}

// Builds the package by hand: the small parts are added whole, the sheet is streamed row by row.
// `cells` should be a multiple of ten, since benchRead expects exactly that many cells back.
bool writeBook(const QString &path, int cells)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    ZipWriter zip;
    QByteArray strings = "<sst " + ns + ">";
    // The strings get the indexes 0 to 999 by their order here; the cells below refer to them by
    // index, modulo 1000.
    for (int i = 0; i < 1000; ++i)
        strings += "<si><t>Позиция " + QByteArray::number(i) + "</t></si>";
    strings += "</sst>";
    zip.add(QStringLiteral("xl/sharedStrings.xml"), strings);
    // The parts every reader expects of a package, openpyxl's included.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QByteArray ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ct + "sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + ct + "worksheet+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + ct + "sharedStrings+xml\"/></Types>");
    zip.add(QStringLiteral("_rels/.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip.add(QStringLiteral("xl/workbook.xml"),
            "<workbook " + ns + "><sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // rId1 is the id that the sheet element in workbook.xml names, so the two must agree. The
    // targets are relative to the xl folder.
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
            "</Relationships>");
    // The writes up to end() form this one part, so no other part may be added in between.
    zip.begin(QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray head = "<worksheet " + ns + "><sheetData>";
    zip.write(head.constData(), head.size());
    QByteArray row;
    const int rows = cells / 10;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        row = "<row r=\"" + n + "\">";
        for (int c = 0; c < 10; ++c) {
            const QByteArray ref = columnName(c) + n;
            // Columns B and C hold an index into the shared strings, not a number: in row 1 column
            // B gets (7 + 1) % 1000 = 8, the text "Позиция 8".
            if (c == 1 || c == 2)
                row += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number((r * 7 + c) % 1000) + "</v></c>";
            else if (c == 9)
                row += "<c r=\"" + ref + "\"><f>SUM(A" + n + ":I" + n + ")</f><v>" + QByteArray::number(r * 3) + "</v></c>";
            else
                row += "<c r=\"" + ref + "\"><v>" + QByteArray::number(r % 977 + c * 0.25) + "</v></c>";
        }
        row += "</row>";
        zip.write(row.constData(), row.size());
    }
    const QByteArray tail = "</sheetData></worksheet>";
    zip.write(tail.constData(), tail.size());
    zip.end();
    QByteArray bytes;
    if (!zip.finish(&bytes))
        return false;
    QFile f(path);
    // A short write, on a full disk for example, counts as a failure too.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// openpyxl's read-only walk over every value: milliseconds and the peak of
// the process in MB; negative when Python or openpyxl is missing.
void openpyxlRead(const QString &path, double *ms, double *peakMb)
{
    // The clock starts after the import of openpyxl, so loading the module is not in the time,
    // while the peak covers the whole process with its interpreter. ru_maxrss is in kilobytes on
    // Linux, hence the division. The script prints time, peak and value count; only the first two
    // are used here.
    static const char *script =
        "import resource, sys, time\n"
        "import openpyxl\n"
        "t = time.perf_counter()\n"
        "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "n = 0\n"
        "for sheet in book.worksheets:\n"
        "    for row in sheet.iter_rows(values_only=True):\n"
        "        n += sum(1 for v in row if v is not None)\n"
        "print((time.perf_counter() - t) * 1000, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024, n)\n";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // Waits without a limit, as the largest book can take long. A missing interpreter makes the
    // wait fail, and a missing module ends the script with a nonzero exit code.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        *ms = -1;
        *peakMb = -1;
        return;
    }
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
    *ms = out.value(0).toDouble();
    *peakMb = out.value(1).toDouble();
}

} // namespace

// The first loop writes one book of each size and leaves it in the temporary folder; the second
// loop copies the two smaller ones from there, so it depends on the first.
void benchRead()
{
    QTemporaryDir dir;
    for (const int cells : {10000, 1000000, 3000000}) {
        const QString path = dir.filePath(QStringLiteral("book-%1.xlsx").arg(cells));
        if (!writeBook(path, cells)) {
            std::printf("xl_read: the book of %d cells could not be written\n", cells);
            return;
        }
        const QByteArray name = "xl_read_" + (cells >= 1000000 ? QByteArray::number(cells / 1000000) + "m"
                                                                : QByteArray::number(cells / 1000) + "k");
        const int reps = cells >= 3000000 ? 3 : 5;
        qsizetype read = 0;
        // Taken just before the reads, so that the peak below counts only what they add to the
        // process.
        const double before = bench::resetPeak();
        const double ms = bench::medianMs(reps, [&] {
            const ZipReader zip(path);
            // The package is a temporary and goes before the next run, so runs do not pile up in
            // the peak. A package without sheets gives a count of 0, which the comparison below
            // reports.
            read = xl::readPackage(zip).sheets.value(0).cells.size();
        });
        const double peak = bench::peakMb() - before;
        if (read != cells)
            std::printf("%s: read %lld cells of %d\n", name.constData(), qlonglong(read), cells);
        QList<double> baseTimes;
        double basePeak = 0;
        // One Python run is enough for the largest book, three for the others. basePeak keeps the
        // value of the last run.
        for (int r = 0; r < (cells >= 3000000 ? 1 : 3); ++r) {
            double t = 0;
            openpyxlRead(path, &t, &basePeak);
            baseTimes.append(t);
        }
        bench::printMs(name.constData(), ms, bench::median(baseTimes));
        // The ratio is printed as 0.00 when the baseline failed and left a peak of -1.
        std::printf("%s_peak %.1f MB %.1f %.2f\n", name.constData(), peak, basePeak, basePeak > 0 ? peak / basePeak : 0.0);
    }
    // Six copies held by the cache, against one book; after the reads above,
    // so that the cached books do not weigh on their peaks.
    for (const int cells : {10000, 1000000}) {
        const QString path = dir.filePath(QStringLiteral("book-%1.xlsx").arg(cells));
        const QByteArray name = "xl_read_" + (cells >= 1000000 ? QByteArray::number(cells / 1000000) + "m"
                                                                : QByteArray::number(cells / 1000) + "k");
        // Whatever the process already holds, books of the previous size included, is subtracted
        // from both figures.
        const double empty = residentMb();
        double one = 0;
        for (int i = 0; i < 6; ++i) {
            // Each copy has its own path, because repeated reads of one path could be served by a
            // single cached book.
            const QString copy = dir.filePath(QStringLiteral("copy-%1-%2.xlsx").arg(cells).arg(i));
            QFile::copy(path, copy);
            (void)xl::readBook(copy);
            if (i == 0)
                one = residentMb() - empty;
        }
        const double six = residentMb() - empty;
        // With 100 MB after the first book and 600 MB after the sixth the ratio is 6.00; a lower
        // one means that the later books added less than the first.
        std::printf("%s_cached6 %.1f MB %.1f %.2f\n", name.constData(), six, one, one > 0 ? six / one : 0.0);
    }
}
