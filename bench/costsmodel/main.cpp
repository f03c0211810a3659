// Benchmark of OrdersModel::workbookSheet and OrdersModel::workbooks on
// generated own workbooks stored in an order of a temporary data folder.
//
// The sheet: a new workbook of rows 2 to 4 001 by 80 columns (a text, numbers
// and every tenth column a formula), shown at the grid's bound of 4 000 by
// 80. Its baseline builds a QVariantList of rows, each a QVariantList of
// the same 80 display texts, taken from the grid beforehand: what a view
// would get at the least. The list: ten books of 200 rows by 20 columns
// with formulas, asked once per revision; with the cache of book maps the
// books are only loaded, without it they are checked and laid out again.
// Its baseline is xl::loadBooks alone. Each figure is the median of several
// calls, printed as "name value unit baseline ratio"; the peak memory of one
// call as "name MB baseline-MB ratio" against the same
// baseline. Lines that
// start with "#" are notes.
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "domains/xl/refs.h"
#include "domains/xl/stored.h"
#include "models/ordersmodel.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <malloc.h>

namespace {

// Rows from 2 (row 1 is the notice's) to rows + 1, `cols` values each:
// a text in A, numbers, and a formula in every tenth column.
QString bookText(const QString &title, int rows, int cols)
{
    QString t = QStringLiteral("# Таблица: %1\n\n## Лист: Данни\n").arg(title);
    t.reserve(rows * cols * 8);
    for (int r = 2; r <= rows + 1; ++r) {
        t += QStringLiteral("A%1 | Позиция %1").arg(r);
        for (int c = 1; c < cols; ++c) {
            t += QStringLiteral(" | ");
            if (c % 10 == 0)
                t += QStringLiteral("=%1%2*2").arg(xl::colLetters(c - 1)).arg(r);
            else
                t += QString::number(r * 0.25 + c, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
        }
        t += QLatin1Char('\n');
    }
    return t;
}

bool writeDoc(OrderStore &store, const QString &id, const QString &docId, const QString &text)
{
    QString error;
    if (store.write(id, docId, text, QStringLiteral("бенчмарк"), QStringLiteral("таблица"), 0, &error))
        return true;
    std::fprintf(stderr, "%s cannot be written: %s\n", qPrintable(docId), qPrintable(error));
    return false;
}

// The display texts of the grid, row by row, as the baseline rebuilds them.
QList<QStringList> displayTexts(const QVariantMap &grid)
{
    QList<QStringList> out;
    for (const QVariant &row : grid.value(QStringLiteral("rows")).toList()) {
        QStringList texts;
        for (const QVariant &cell : row.toMap().value(QStringLiteral("c")).toList())
            texts << cell.toMap().value(QStringLiteral("t")).toString();
        out << texts;
    }
    return out;
}

QVariantList plainList(const QList<QStringList> &texts)
{
    QVariantList rows;
    rows.reserve(texts.size());
    for (const QStringList &row : texts) {
        QVariantList cells;
        cells.reserve(row.size());
        for (const QString &t : row)
            cells << t;
        rows << QVariant(cells);
    }
    return rows;
}

// The peak memory above the present size while `work` runs once, in MB.
// Free pages of earlier work are given back first: reused, they would not
// show in the resident size.
template<typename F>
double peakOf(F &&work)
{
    malloc_trim(0);
    const double before = bench::resetPeak();
    work();
    return std::max(0.0, bench::peakMb() - before);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toUtf8());
    OrdersModel model(OrdersModelDeps{dir.path() + QStringLiteral("/orders"), &wiring::wireOrderStore, nullptr});
    OrderStore &store = *model.store();
    const QString sheetOrder = store.create(QStringLiteral("Лист"));
    const QString listOrder = store.create(QStringLiteral("Книги"));
    if (!writeDoc(store, sheetOrder, QStringLiteral("tablica/big"), bookText(QStringLiteral("Голяма"), 4000, 80)))
        return 1;
    for (int b = 0; b < 10; ++b) {
        if (!writeDoc(store, listOrder, QStringLiteral("tablica/k%1").arg(b),
                      bookText(QStringLiteral("Книга %1").arg(b), 200, 20)))
            return 1;
    }

    const QVariantMap grid = model.workbookSheet(sheetOrder, QStringLiteral("big"), 0);
    const QList<QStringList> texts = displayTexts(grid);
    std::printf("# grid of %lld rows by %lld columns (%s); median of %d calls\n",
                qlonglong(grid.value(QStringLiteral("rows")).toList().size()),
                qlonglong(grid.value(QStringLiteral("cols")).toList().size()),
                qPrintable(grid.value(QStringLiteral("note")).toString()), reps);

    qsizetype sink = 0;
    const double sheetMs = bench::medianMs(reps, [&] {
        sink += model.workbookSheet(sheetOrder, QStringLiteral("big"), 0).size();
    });
    const double plainMs = bench::medianMs(reps, [&] { sink += plainList(texts).size(); });
    bench::printMs("workbook_sheet_4000x80", sheetMs, plainMs);
    const double bookMs = bench::medianMs(reps, [&] {
        xl::Stored stored;
        sink += xl::loadBook(&store, sheetOrder, QStringLiteral("big"), &stored) ? stored.book.cellCount() : 0;
    });
    std::printf("# of which loading and parsing the book's text: %.1f ms\n", bookMs);
    const double sheetMb = peakOf([&] { sink += model.workbookSheet(sheetOrder, QStringLiteral("big"), 0).size(); });
    const double plainMb = peakOf([&] { sink += plainList(texts).size(); });
    std::printf("workbook_sheet_4000x80_peak %.1f MB %.1f %.1f\n", sheetMb, plainMb, plainMb > 0 ? sheetMb / plainMb : 0.0);

    std::printf("# ten books of 200 rows by 20 columns, one call per revision\n");
    const double loadMs = bench::medianMs(reps, [&] { sink += xl::loadBooks(&store, listOrder).size(); });
    OrdersModel::setWorkbookCache(true);
    sink += model.workbooks(listOrder).size(); // fills the cache
    const double cachedMs = bench::medianMs(reps, [&] { sink += model.workbooks(listOrder).size(); });
    const double cachedMb = peakOf([&] { sink += model.workbooks(listOrder).size(); });
    OrdersModel::setWorkbookCache(false);
    const double uncachedMs = bench::medianMs(reps, [&] { sink += model.workbooks(listOrder).size(); });
    const double uncachedMb = peakOf([&] { sink += model.workbooks(listOrder).size(); });
    const double loadMb = peakOf([&] { sink += xl::loadBooks(&store, listOrder).size(); });
    bench::printMs("workbooks_10_cached", cachedMs, loadMs);
    bench::printMs("workbooks_10_uncached", uncachedMs, loadMs);
    std::printf("workbooks_10_cached_peak %.1f MB %.1f %.1f\n", cachedMb, loadMb, loadMb > 0 ? cachedMb / loadMb : 0.0);
    std::printf("workbooks_10_uncached_peak %.1f MB %.1f %.1f\n", uncachedMb, loadMb,
                loadMb > 0 ? uncachedMb / loadMb : 0.0);
    return sink > 0 ? 0 : 1;
}
