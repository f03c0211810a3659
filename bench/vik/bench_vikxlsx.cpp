// Speed of the water and sewer workbook: a generated book of 10 000 sections
// (100 placed routes of 101 points, a manhole at every fourth point) and 200
// counted items marked on the plan, computed once, then written with its
// live formulas. The baseline, measured in the same run, writes the same
// cells (texts, the formulas' cached numbers, the same styles) as plain
// values through the same workbook writer. Prints "name value unit
// baseline-value ratio".
#include "bench/benchstats.h"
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
    vik::Book book;
    book.scope << vik::ScopeEntry{vik::ScopeKind::Set, QStringLiteral("всички листове")};
    kol::Sheet sheet;
    sheet.id = QStringLiteral("В1");
    sheet.file = QStringLiteral("vik.pdf");
    sheet.page = 2;
    sheet.drawing = QStringLiteral("Ситуация");
    sheet.scale = 500;
    sheet.mpp = 0.1;
    book.sheets << sheet;
    for (const char *id : {"Т1", "Т2"}) {
        vik::Trench t;
        t.id = QString::fromUtf8(id);
        t.name = QStringLiteral("тръби");
        t.file = QStringLiteral("vik.pdf");
        t.width = 0.8;
        t.bedding = 0.1;
        t.sandOver = 0.2;
        t.manualPct = t.id == QStringLiteral("Т1") ? 10 : 0;
        t.backfillFromExcavation = t.id == QStringLiteral("Т2");
        book.trenches << t;
    }
    for (int r = 0; r < Routes; ++r) {
        vik::Route route;
        route.name = QStringLiteral("Клон %1").arg(r + 1);
        route.net = r % 2 ? vik::Net::Domestic : vik::Net::Water;
        route.file = QStringLiteral("vik.pdf");
        route.trench = r % 2 ? QStringLiteral("Т2") : QStringLiteral("Т1");
        route.stage = QString::number(1 + r % 3);
        const double y = 20.0 * r;
        vik::Part part;
        part.sheet = sheet.id;
        part.whole = true;
        part.axis = QPolygonF({QPointF(0, y), QPointF(10000, y)});
        route.parts << part;
        for (int k = 0; k < PointsPerRoute; ++k) {
            vik::Point p;
            p.name = QStringLiteral("%1-%2").arg(r + 1).arg(k + 1);
            p.station = 10.0 * k;
            p.hasTerrain = true;
            p.terrain = 100 + 0.013 * k;
            p.invert = vik::Pair{true, 98.5 - 0.01 * k, 98.5 - 0.01 * k};
            if (k + 1 < PointsPerRoute)
                p.pipe = r % 2 ? QStringLiteral("PVC DN%1").arg(160 + 40 * (r % 3))
                               : QStringLiteral("PE100 Ø%1").arg(90 + 20 * (r % 3));
            if (k % 4 == 0)
                p.structure = r % 2 ? QStringLiteral("РШ") : QStringLiteral("СК");
            p.setPlace(sheet.id, QPointF(100.0 * k, y));
            route.points << p;
        }
        book.routes << route;
    }
    for (int i = 0; i < Items; ++i) {
        vik::Item item;
        item.no = i + 1;
        item.net = i % 2 ? vik::Net::Domestic : vik::Net::Water;
        item.group = i % 3 ? QStringLiteral("fasonni") : QStringLiteral("armatura");
        item.name = QStringLiteral("Фасонна част %1").arg(i + 1);
        item.unit = QStringLiteral("бр.");
        item.qty = 2;
        item.basis = QStringLiteral("по ситуацията");
        item.file = QStringLiteral("vik.pdf");
        item.places << vik::ItemPlace{sheet.id, QString::number(1 + i % 3),
                                      QPolygonF({QPointF(5 + i, 2010), QPointF(5 + i, 2030)}), {}};
        book.items << item;
    }
    return book;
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
