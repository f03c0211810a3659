// The offer form as built here, rows counted from 1; saving puts the notice
// on machine-generated content into row 1 and moves everything one row down,
// formula references included.
#include "domains/zap/offerform.h"

#include "domains/tp/assembly/assembly.h"
#include "domains/zap/inquiry.h"
#include "domains/zap/textform.h"
#include "formats/xlsxbook.h"

namespace zap {

namespace {

// Index of the one sheet that writeXlsx adds before any cell is written.
constexpr int kFormSheet = 0;
// Rows 1 to 4 hold the title, object, subcontractor and instruction, and row 5 stays blank.
// kFirstPositionRow has to remain one more than this, because writeHead freezes at kHeaderRow + 1.
constexpr int kHeaderRow = 6;
constexpr int kFirstPositionRow = 7;
// The widths and heads lists in writeHead need one entry for each of these columns; the width loop
// indexes its array up to this bound.
constexpr int kLastColumn = 7; // G
constexpr int kCentre = 2;

namespace form {

XlsxStyle cellStyle(bool bold, const char *fill, int align, bool wrap, bool border, const char *numFmt)
{
    XlsxStyle s;
    s.bold = bold;
    s.fill = QLatin1String(fill);
    s.align = align;
    s.wrap = wrap;
    s.border = border;
    s.numFmt = QLatin1String(numFmt);
    return s;
}

// The size is not a parameter of cellStyle, so a lambda called on the spot sets it while the
// constant is initialised.
const XlsxStyle title = [] {
    XlsxStyle s = cellStyle(true, "", 0, false, false, "");
    s.size = 13;
    return s;
}();
const XlsxStyle label = cellStyle(true, "", 0, false, false, "");
const XlsxStyle plain = XlsxStyle();
// Shares its fill with priceInput. The instruction in row 4 refers to the cells by this colour, so
// a change of fill has to be made in both styles and in that text.
const XlsxStyle input = cellStyle(false, "FFF2CC", 0, true, true, "");
const XlsxStyle header = cellStyle(true, "D9E2F3", kCentre, true, true, "");
const XlsxStyle group = cellStyle(true, "F2F2F2", 0, false, true, "");
const XlsxStyle text = cellStyle(false, "", 0, true, true, "");
const XlsxStyle centred = cellStyle(false, "", kCentre, true, true, "");
const XlsxStyle amount = cellStyle(false, "", 0, true, true, "#,##0.00");
// Quantities keep their third decimal (0,125, not 0,13).
const XlsxStyle quantity = cellStyle(false, "", 0, true, true, "#,##0.00#");
const XlsxStyle priceInput = cellStyle(false, "FFF2CC", 0, true, true, "#,##0.00");
const XlsxStyle total = cellStyle(true, "", 0, true, true, "#,##0.00");

} // namespace form

// A merged range of input cells, every cell styled so that the yellow box
// and its border cover the whole range.
void inputRange(XlsxBook &book, int row, int firstColumn)
{
    for (int c = firstColumn; c <= kLastColumn; ++c)
        book.setStyle(kFormSheet, row, c, form::input);
    book.merge(kFormSheet, row, firstColumn, row, kLastColumn);
}

void writeHead(XlsxBook &book, const Zapitvane &z, const QString &object)
{
    const int s = kFormSheet;
    // The array counts from 0 and the sheet columns from 1: widths[1], 62, goes to column B, which
    // holds the position names.
    const double widths[] = {9, 62, 9, 12, 13, 15, 32};
    for (int c = 0; c < kLastColumn; ++c)
        book.setWidth(s, c + 1, widths[c]);
    book.setString(s, 1, 1, QStringLiteral("ОФЕРТА по запитване: %1").arg(oneLine(z.predmet)), form::title);
    book.merge(s, 1, 1, 1, kLastColumn);
    book.setString(s, 2, 1, QStringLiteral("Обект:"), form::label);
    book.setString(s, 2, 2, object, form::plain);
    book.merge(s, 2, 2, 2, kLastColumn);
    book.setString(s, 3, 1, QStringLiteral("Подизпълнител:"), form::label);
    inputRange(book, 3, 2);
    book.setString(s, 4, 1,
                   QStringLiteral("Попълват се само жълтите клетки. Наименованията, мерките и "
                                  "количествата не се променят."),
                   form::plain);
    book.merge(s, 4, 1, 4, kLastColumn);
    const QStringList heads{QStringLiteral("№"),
                            QStringLiteral("Наименование"),
                            QStringLiteral("М-ка"),
                            QStringLiteral("К-во"),
                            QStringLiteral("Ед. цена, без ДДС"),
                            QStringLiteral("Стойност, без ДДС"),
                            QStringLiteral("Забележка")};
    for (int c = 0; c < heads.size(); ++c)
        book.setString(s, kHeaderRow, c + 1, heads.at(c), form::header);
    book.freeze(s, kHeaderRow + 1, 1);
}

// The position rows from row 7, each group opened by a row of its own;
// returns the row after the last.
int writePositions(XlsxBook &book, const QList<Pozicia> &positions)
{
    const int s = kFormSheet;
    int r = kFirstPositionRow;
    QString group;
    for (const Pozicia &p : positions) {
        // A heading is written when the group differs from that of the previous position and is
        // not empty. The list is not sorted here, so groups A, A, none, A give a heading before
        // the first and before the fourth position.
        if (p.grupa != group && !p.grupa.isEmpty()) {
            for (int c = 1; c <= kLastColumn; ++c)
                book.setStyle(s, r, c, form::group);
            book.setString(s, r, 2, p.grupa, form::group);
            ++r;
        }
        // Remembered even when empty, so that a group resuming after ungrouped positions gets its
        // heading again.
        group = p.grupa;
        book.setString(s, r, 1, p.nomer, form::centred);
        book.setString(s, r, 2, p.ime, form::text);
        book.setString(s, r, 3, p.mqrka, form::centred);
        // Stored as a number, not as text, because the formula in column F multiplies it.
        book.setNumber(s, r, 4, p.kolichestvo, form::quantity);
        // Only styled, with no value: the subcontractor enters the price here, and until then the
        // formula counts the blank cell as zero.
        book.setStyle(s, r, 5, form::priceInput);
        // One arg(r) replaces both %1 marks, so row 7 gets ROUND(D7*E7,2). Rounding in each row
        // makes the total equal the sum of the amounts shown: 0.125 at 9.99 is 1.24875 and enters
        // the sum as 1.25.
        book.setFormula(s, r, 6, QStringLiteral("ROUND(D%1*E%1,2)").arg(r), 0, form::amount);
        book.setStyle(s, r, 7, form::input);
        ++r;
    }
    return r;
}

// Expects the row that writePositions returned, directly below the last position, since both the
// total and the rows under it are placed from it.
void writeClosing(XlsxBook &book, int totalRow)
{
    const int s = kFormSheet;
    book.setString(s, totalRow, 2, QStringLiteral("Общо, без ДДС"), form::label);
    // With no positions totalRow is 7 and the range would be F7:F6, which includes the total's own
    // cell, so a constant 0 stands in. With one group heading and three positions the total is in
    // row 11 and sums F7:F10; the heading's blank F cell adds nothing.
    const QString sum = totalRow > kFirstPositionRow
                            ? QStringLiteral("SUM(F%1:F%2)").arg(kFirstPositionRow).arg(totalRow - 1)
                            : QStringLiteral("0");
    book.setFormula(s, totalRow, 6, sum, 0, form::total);
    const QString labels[] = {QStringLiteral("Срок за изпълнение, календарни дни:"),
                              QStringLiteral("Валидност на офертата:"),
                              QStringLiteral("Изключения и условия на подизпълнителя:"),
                              QStringLiteral("Дата, име и подпис:")};
    // Leaves one blank row under the total: with the total in row 11 the four terms take rows 13
    // to 16.
    int r = totalRow + 2;
    for (const QString &l : labels) {
        book.setString(s, r, 1, l, form::label);
        // The label covers columns A and B, as A alone is narrow, and the input box takes C to G.
        book.merge(s, r, 1, r, 2);
        inputRange(book, r, 3);
        ++r;
    }
}

} // namespace

bool writeXlsx(const OrderStore *store, const QString &orderId, const QString &name, const QString &path,
               QString *error)
{
    Stored stored;
    // The null check comes first, so loadOne is not called without a store. The caller may pass a
    // null error and still gets false.
    if (!store || !loadOne(store, orderId, name, &stored)) {
        if (error)
            *error = QStringLiteral("Няма такова запитване.");
        return false;
    }
    const Zapitvane &z = stored.zap;
    // The inquiry's own object takes precedence; one that is empty or only white space falls back
    // to the object on the order's cover.
    const QString object =
        oneLine(!z.obekt.trimmed().isEmpty() ? z.obekt : tp::orderCover(store, orderId).obekt);
    XlsxBook book;
    book.addSheet(QStringLiteral("Оферта"));
    writeHead(book, z, object);
    // The positions are written first, as the argument, and the row they end on decides where the
    // total and the terms go.
    writeClosing(book, writePositions(book, z.pozicii));
    return book.save(path, error);
}

} // namespace zap
