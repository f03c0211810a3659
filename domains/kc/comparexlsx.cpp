// The comparison as a one-sheet workbook: the sources side by side, the
// differences from the base as formulas with their computed values, the
// deviations coloured by the threshold, the totals and the forecast. Rows
// here are those written; the notice that save() puts into row 1 moves
// everything one row down, formulas included.
#include "domains/kc/compare.h"

#include "domains/an/money.h"
#include "domains/kc/log.h"
#include "formats/xlsxbook.h"
#include "orders/orderstore.h"

namespace cmp {

namespace {

XlsxStyle style(bool bold, const char *numFmt, int align, bool border)
{
    XlsxStyle s;
    s.bold = bold;
    s.numFmt = QLatin1String(numFmt);
    s.align = align;
    s.border = border;
    return s;
}

// Takes the style by value, so the shared constants in st can be passed in and stay unchanged.
XlsxStyle filled(XlsxStyle s, const char *fill)
{
    s.fill = QLatin1String(fill);
    return s;
}

constexpr int kLeft = 1;
constexpr int kCentre = 2;
constexpr int kRight = 3;
constexpr int kSheet = 0;
// Row 1 holds the title, row 2 the source names, row 3 stays empty and row 4 has the column heads.
// writeHead() uses these numbers directly, so a change here has to be matched there.
constexpr int kFirstRow = 5;

namespace st {
const XlsxStyle title = [] {
    XlsxStyle s = style(true, "", 0, false);
    s.size = 14;
    return s;
}();
const XlsxStyle plain = XlsxStyle();
const XlsxStyle header = [] {
    XlsxStyle s = filled(style(true, "", kCentre, true), "D9D9D9");
    s.wrap = true;
    return s;
}();
const XlsxStyle left = style(false, "", kLeft, true);
const XlsxStyle wrapped = [] {
    XlsxStyle s = style(false, "", kLeft, true);
    s.wrap = true;
    return s;
}();
const XlsxStyle centred = style(false, "", kCentre, true);
// Shows at least two and at most four decimals: 2.5 appears as 2.50, 1.2345 in full.
const XlsxStyle quantity = style(false, "0.00##", kRight, true);
const XlsxStyle number = style(false, "", kRight, true);
const XlsxStyle money = style(false, "0.00", kRight, true);
const XlsxStyle moneyBold = style(true, "0.00", kRight, true);
const XlsxStyle percentBold = style(true, "0.0", kRight, true);
const XlsxStyle label = style(true, "", kRight, false);
} // namespace st

// Columns of source k (0-based here): price, value; of a later source its
// money and percent differences.
int priceCol(int k)
{
    // Columns 1 to 4 are number, name, unit and quantity, so the base gets E and F and the next
    // source G and H.
    return 2 * k + 5;
}
int valueCol(int k)
{
    return 2 * k + 6;
}
int moneyCol(int n, int k)
{
    // The difference columns follow the last value column, 2n + 4. With two sources, k = 1 gives
    // column 9 (I) for money and 10 (J) for percent. k must be at least 1, since k = 0 would land
    // on the last source's columns.
    return 2 * n + 2 * k + 3;
}
int percentCol(int n, int k)
{
    return 2 * n + 2 * k + 4;
}

QString ref(int col, int row)
{
    return XlsxBook::colName(col) + QString::number(row);
}

QString percentFormula(const QString &base, const QString &other)
{
    // Gives 0 for a zero base instead of a division error in the sheet. For E5 = 10 and G5 = 12
    // the result is 20.
    return QStringLiteral("IF(%1=0,0,ROUND((%2-%1)/%1*100,1))").arg(base, other);
}

void writeHead(XlsxBook &book, const Table &t)
{
    const int n = int(t.sources.size());
    book.setString(kSheet, 1, 1, QStringLiteral("СРАВНИТЕЛНА ТАБЛИЦА"), st::title);
    QStringList names;
    // All three values go through one arg() call, so a label that itself contains something like
    // %3 is not taken for a placeholder.
    for (int k = 0; k < n; ++k)
        names << QStringLiteral("%1. %2%3")
                     .arg(QString::number(k + 1), t.sources.at(k).label,
                         k == 0 ? QStringLiteral(" (база)") : QString());
    book.setString(kSheet, 2, 1, names.join(QStringLiteral("   ")), st::plain);
    QStringList heads { QStringLiteral("№"), QStringLiteral("Наименование"), QStringLiteral("м-ка"),
        QStringLiteral("к-во") };
    // The order of the heads must match priceCol(), valueCol(), moneyCol() and percentCol(): all
    // price and value pairs first, then the difference pairs from the second source on. The
    // numbers here count from 1, the column functions from 0.
    for (int k = 1; k <= n; ++k)
        heads << QStringLiteral("%1: ед. цена").arg(k) << QStringLiteral("%1: стойност").arg(k);
    for (int k = 2; k <= n; ++k)
        heads << QStringLiteral("Δ%1, €").arg(k) << QStringLiteral("Δ%1, %").arg(k);
    for (int c = 0; c < heads.size(); ++c) {
        book.setString(kSheet, 4, c + 1, heads.at(c), st::header);
        book.setWidth(kSheet, c + 1, c == 0 ? 8 : c == 1 ? 50 : 12);
    }
    book.freeze(kSheet, kFirstRow, 3);
}

// An empty text still gets a styled cell, so the table's borders have no gaps.
void writeText(XlsxBook &book, int row, int col, const QString &text, const XlsxStyle &s)
{
    if (text.isEmpty())
        book.setStyle(kSheet, row, col, s);
    else
        book.setString(kSheet, row, col, text, s);
}

void writeDiffs(XlsxBook &book, const Table &t, int r, int row)
{
    const int n = int(t.sources.size());
    for (int k = 1; k < n; ++k) {
        double money = 0;
        double pct = 0;
        // Where no difference can be given, both cells stay empty but bordered, so they cannot be
        // read as a difference of zero.
        if (!t.diff(r, k, &money, &pct)) {
            book.setStyle(kSheet, row, moneyCol(n, k), st::number);
            book.setStyle(kSheet, row, percentCol(n, k), st::number);
            continue;
        }
        // A deviation exactly at the threshold is already coloured, reddish upwards and green
        // downwards. The test uses the percentage before rounding, so 14.96 is shown as 15.0 but
        // stays uncoloured at a threshold of 15.
        const char *fill = pct >= t.threshold ? "F8CBAD" : pct <= -t.threshold ? "C6EFCE" : "";
        // The money difference compares the values, for example H5-F5.
        book.setFormula(kSheet, row, moneyCol(n, k),
            ref(valueCol(k), row) + QLatin1Char('-') + ref(valueCol(0), row), money,
            filled(st::money, fill));
        // The percentage compares the unit prices, for example G5 against E5, not the values used
        // by the money difference.
        book.setFormula(kSheet, row, percentCol(n, k),
            percentFormula(ref(priceCol(0), row), ref(priceCol(k), row)), round1(pct),
            filled(st::percentBold, fill));
    }
}

void writeRow(XlsxBook &book, const Table &t, int r)
{
    const int row = kFirstRow + r;
    const Row &x = t.rows.at(r);
    writeText(book, row, 1, x.number, st::left);
    writeText(book, row, 2, x.name, st::wrapped);
    writeText(book, row, 3, x.unit, st::centred);
    if (x.hasQuantity)
        book.setNumber(kSheet, row, 4, x.quantity, st::quantity);
    else
        book.setStyle(kSheet, row, 4, st::number);
    for (int k = 0; k < t.sources.size(); ++k) {
        // A negative index means that this source has no item for the row.
        const int i = x.itemIndex.at(k);
        const Item *item = i < 0 ? nullptr : &t.sources.at(k).items.at(i);
        if (item && item->hasUnitPrice) {
            book.setNumber(kSheet, row, priceCol(k), item->unitPrice, st::money);
            // The value is written as a plain number, not as price times quantity, so editing a
            // price in the workbook updates the percentage but not the value or the totals.
            book.setNumber(kSheet, row, valueCol(k), item->value(), st::money);
        } else {
            // Grey marks a position absent from the source; an item that is there but has no unit
            // price gets an ordinary empty cell.
            const XlsxStyle s = item ? st::money : filled(st::money, "EDEDED");
            book.setStyle(kSheet, row, priceCol(k), s);
            book.setStyle(kSheet, row, valueCol(k), s);
        }
    }
    writeDiffs(book, t, r, row);
}

// Computes the result stored beside the percentage formulas, so its zero case and rounding must
// stay the same as in percentFormula().
double percentOf(double total, double of)
{
    return of == 0 ? 0.0 : round1((total - of) / of * 100);
}

void writeTotals(XlsxBook &book, const Table &t)
{
    const int n = int(t.sources.size());
    const int rows = int(t.rows.size());
    // Leaves one empty row below the data: three rows fill 5 to 7, and the totals go to row 9.
    const int total = rows + kFirstRow + 1;
    // With no rows the plain calculation would give 4, above the first data row; the range then
    // stays on row 5 alone.
    const int last = rows < 2 ? kFirstRow : rows + kFirstRow - 1;
    book.setString(kSheet, total, 2, QStringLiteral("Общо без ДДС"), st::label);
    const double base = n > 0 ? t.sources.at(0).total() : 0.0;
    for (int k = 0; k < n; ++k) {
        const QString col = XlsxBook::colName(valueCol(k));
        // The first argument fills both column places, giving for example SUM(F5:F7).
        book.setFormula(kSheet, total, valueCol(k),
            QStringLiteral("SUM(%1%2:%1%3)").arg(col).arg(kFirstRow).arg(last),
            t.sources.at(k).total(), st::moneyBold);
        if (k == 0)
            continue;
        const double sum = t.sources.at(k).total();
        book.setFormula(kSheet, total, moneyCol(n, k),
            ref(valueCol(k), total) + QLatin1Char('-') + ref(valueCol(0), total),
            an::round2(sum - base), st::moneyBold);
        // The total's percentage compares the summed values, unlike the rows above, which compare
        // unit prices.
        book.setFormula(kSheet, total, percentCol(n, k),
            percentFormula(ref(valueCol(0), total), ref(valueCol(k), total)), percentOf(sum, base),
            st::percentBold);
    }
    if (t.prognozna <= 0)
        return;
    const int p = total + 1;
    book.setString(
        kSheet, p, 2, QStringLiteral("Прогнозна стойност (отклонение спрямо нея, %)"), st::label);
    // Column 4 is the D written out in the formula below, so the forecast cannot move without
    // changing that formula.
    book.setNumber(kSheet, p, 4, t.prognozna, st::moneyBold);
    for (int k = 0; k < n; ++k) {
        const QString col = XlsxBook::colName(valueCol(k));
        // Needs no guard against zero, because the function has returned already unless the
        // forecast is positive. A total of 1200 against a forecast of 1000 gives 20.
        book.setFormula(kSheet, p, valueCol(k),
            QStringLiteral("ROUND((%1%2-D%3)/D%3*100,1)").arg(col).arg(total).arg(p),
            percentOf(t.sources.at(k).total(), t.prognozna), st::percentBold);
    }
}

} // namespace

bool writeXlsx(const Table &table, const QString &path, QString *error)
{
    XlsxBook book;
    book.addSheet(QStringLiteral("Сравнение"));
    writeHead(book, table);
    for (int r = 0; r < table.rows.size(); ++r)
        writeRow(book, table, r);
    writeTotals(book, table);
    return book.save(path, error);
}

// Checks the order, then the stored table, and only then touches the file, so the first two
// failures leave nothing on disk and an empty result path.
an::SaveResult saveComparison(const OrderStore &store, const QString &orderId, const QString &path)
{
    an::SaveResult result;
    if (!store.hasOrder(orderId)) {
        result.error = QStringLiteral("Няма такава поръчка.");
        return result;
    }
    int version = 0;
    const Table table = loadTable(store, orderId, &version);
    // A version below 1 means the order has no comparison stored yet; without this test an empty
    // workbook would be written.
    if (version < 1) {
        result.error = QStringLiteral("Още няма сравнителна таблица.");
        return result;
    }
    // The suffix test ignores case, so "a.XLSX" is kept and "a" becomes "a.xlsx". The caller
    // should use result.path, which may differ from the path it passed.
    result.path = path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
        ? path
        : path + QStringLiteral(".xlsx");
    result.ok = writeXlsx(table, result.path, &result.error);
    if (!result.ok)
        qCWarning(lcKc) << "comparison not saved:" << result.error;
    return result;
}

} // namespace cmp
