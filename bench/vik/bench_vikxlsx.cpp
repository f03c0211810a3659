// Speed of the water and sewer workbook: a generated book of 10 000 sections
// (100 placed routes of 101 points, a manhole at every fourth point) and 200
// counted items marked on the plan, computed once, then written with its
// live formulas. The baseline, measured in the same run, writes the same
// cells (texts, the formulas' cached numbers, the same styles) as plain
// values through the same workbook writer. Prints "name value unit
// baseline-value ratio".
#include "bench/benchstats.h"
#include "bench/vik/network.h"
#include "domains/vik/compute.h"
#include "domains/vik/xlsx.h"
#include "domains/vik/xlsxparts.h"

#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Routes = 100;
constexpr int PointsPerRoute = 101;
constexpr int Items = 200;
constexpr int Runs = 5;

vik::Book makeBook()
{
    return benchvik::network({Routes, PointsPerRoute, Items, 20, true, 0});
}

// One cell of the built workbook as a plain value.
struct PlainCell
{
    int sheet = 0;
    int row = 0;
    int column = 0;
    int kind = 0; // 0 style only, 1 text, 2 number
    QString text;
    double number = 0;
    int style = 0;
};

QString unescaped(QString text)
{
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

} // namespace

int main()
{
    const vik::Book book = makeBook();
    const vik::Result result = vik::compute(book);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vik.xlsx"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.xlsx"));

    bool ok = true;
    const double ms = bench::medianMs(Runs, [&] {
        ok = vik::writeXlsx(book, result, QStringLiteral("Обект"), path) && ok;
    });

    // The same cells as plain values, taken once from the built workbook.
    const XlsxBook built = vik::buildXlsx(book, result, QStringLiteral("Обект"));
    QList<PlainCell> cells;
    int formulas = 0;
    for (int s = 0; s < built.sheets.size(); ++s) {
        for (const auto &[row, line] : built.sheets.at(s).cells.rows()) {
            for (const XlsxCells::Slot &slot : line) {
                const XlsxBook::Cell cell = built.cellAt(s, row, slot.column);
                PlainCell plain{s, row, slot.column, 0, {}, cell.number, cell.style};
                if (cell.kind == 1) {
                    plain.kind = 1;
                    plain.text = unescaped(cell.text);
                } else if (cell.kind >= 2) {
                    plain.kind = 2;
                    formulas += cell.kind == 3 ? 1 : 0;
                }
                cells << plain;
            }
        }
    }
    const double baseMs = bench::medianMs(Runs, [&] {
        XlsxBook plain;
        for (const XlsxBook::Sheet &sheet : built.sheets) {
            const int s = plain.addSheet(sheet.name);
            plain.sheets[s].widths = sheet.widths;
            plain.sheets[s].merges = sheet.merges;
            plain.freeze(s, sheet.freezeRow, sheet.freezeCol);
        }
        for (const PlainCell &c : std::as_const(cells)) {
            const XlsxStyle &style = built.styles.at(c.style);
            if (c.kind == 1)
                plain.setString(c.sheet, c.row, c.column, c.text, style);
            else if (c.kind == 2)
                plain.setNumber(c.sheet, c.row, c.column, c.number, style);
            else
                plain.setStyle(c.sheet, c.row, c.column, style);
        }
        ok = plain.save(plainPath) && ok;
    });

    std::printf("# %d routes of %d points: %lld sections, %lld manholes, %d items, %lld bill rows; "
                "%lld cells, %d formulas; %s\n",
                Routes, PointsPerRoute, static_cast<long long>(result.spans.size()),
                static_cast<long long>(result.structures.size()), Items,
                static_cast<long long>(result.rows.size()), static_cast<long long>(cells.size()), formulas,
                ok ? "written" : "WRITE FAILED");
    std::printf("# target: under 3000 ms; baseline: the same cells as plain values\n");
    std::printf("vik_xlsx_10000_sections %.1f ms %.1f %.2f\n", ms, baseMs, baseMs > 0 ? ms / baseMs : 0.0);
    return ok ? 0 : 1;
}
