// The priced bill as a new workbook: one sheet "КСС" with the positions
// under group headings built from their group paths, each group closed by a
// SUBTOTAL of its rows, and the totals with VAT at the foot. Rows here are
// those written; the notice that save() puts into row 1 moves everything
// one row down, formulas included.
#include "domains/kc/export.h"

#include "domains/an/money.h"
#include "formats/xlsxbook.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace kc {

namespace {

// Builds an XlsxStyle in one chained expression: each setter returns the builder itself, and the
// conversion operator hands over a copy when the chain initialises a constant.
struct Style
{
    XlsxStyle s;
    Style &bold() { s.bold = true; return *this; }
    Style &size(double v) { s.size = v; return *this; }
    Style &fill(const char *v) { s.fill = QLatin1String(v); return *this; }
    Style &format(const char *v) { s.numFmt = QLatin1String(v); return *this; }
    Style &align(int v) { s.align = v; return *this; }
    Style &wrap() { s.wrap = true; return *this; }
    Style &border() { s.border = true; return *this; }
    operator XlsxStyle() const { return s; }
};

constexpr int kLeft = 1;
constexpr int kCentre = 2;
constexpr int kRight = 3;

namespace st {
const XlsxStyle title = Style().bold().size(14);
const XlsxStyle bold = Style().bold();
const XlsxStyle header = Style().bold().fill("D9D9D9").align(kCentre).wrap().border();
const XlsxStyle number = Style().align(kLeft).border();
const XlsxStyle name = Style().align(kLeft).wrap().border();
const XlsxStyle unit = Style().align(kCentre).border();
const XlsxStyle quantity = Style().format("0.00##").align(kRight).border();
const XlsxStyle money = Style().format("0.00").align(kRight).border();
const XlsxStyle emptyNumber = Style().align(kRight).border();
const XlsxStyle group = Style().bold().fill("F2F2F2").align(kLeft).border();
const XlsxStyle groupName = Style().bold().fill("F2F2F2").align(kLeft).wrap().border();
const XlsxStyle groupMoney = Style().bold().format("0.00").align(kRight).fill("F2F2F2").border();
const XlsxStyle totalLabel = Style().bold().align(kRight);
const XlsxStyle totalMoney = Style().bold().format("0.00").align(kRight).border();
const XlsxStyle plain = Style();
} // namespace st

constexpr int kSheet = 0;
// Row 1 holds the title, row 2 the object if there is one, row 4 the column headings. The
// positions and the range of the grand total both start here, so a change to the head has to move
// this too.
constexpr int kFirstRow = 5;

// A heading whose subtotal is still pending. `row` is the heading's own row, where closeTo()
// writes the formula once the last row is known; `total` gathers the value stored with that
// formula.
struct OpenGroup
{
    QString name;
    int row = 0;
    double total = 0;
};

// The sheet being written: the next free row and the open groups, outermost
// first.
struct Writer
{
    XlsxBook book;
    int row = kFirstRow;
    QList<OpenGroup> groups;

    // Closes from the innermost group outwards, so that a child's total reaches its parent before
    // the parent's own is written. `row` is the next free row, which makes row - 1 the last one of
    // the group: a heading in row 5 with positions in 6 and 7 closes at row 8 with F6:F7.
    void closeTo(int depth)
    {
        while (groups.size() > depth) {
            const OpenGroup g = groups.takeLast();
            // SUBTOTAL skips other SUBTOTAL cells in its range, so an outer group counts nested
            // positions once; SUM would add the inner subtotals again. Without the max, a heading
            // in row 5 with nothing below would get F6:F5, a range that takes in its own cell.
            book.setFormula(kSheet, g.row, 6,
                            QStringLiteral("SUBTOTAL(9,F%1:F%2)").arg(g.row + 1).arg(std::max(row - 1, g.row + 1)),
                            an::round2(g.total), st::groupMoney);
            if (!groups.isEmpty())
                groups.last().total = an::round2(groups.last().total + g.total);
        }
    }

    void open(const QString &part)
    {
        const int depth = int(groups.size());
        // The whole row is styled first; the name below and the subtotal in closeTo() then replace
        // columns 2 and 6.
        for (int c = 1; c <= 6; ++c)
            book.setStyle(kSheet, row, c, st::group);
        book.setString(kSheet, row, 2, QString(3 * depth, QLatin1Char(' ')) + part, st::groupName);
        groups.append(OpenGroup{part, row, 0});
        ++row;
    }

    // Keeps the open groups the path shares, closes the rest and opens the
    // path's remaining parts.
    void enter(const QStringList &parts)
    {
        // With А and Б open, the path А, В gives k = 1: Б is closed and В opened under А. Only the
        // currently open groups are compared, so a group that comes back after another one gets a
        // second heading and its own subtotal.
        int k = 0;
        while (k < parts.size() && k < groups.size() && parts.at(k) == groups.at(k).name)
            ++k;
        // Closing has to come before opening, because closeTo() takes the row above the next free
        // one as the group's end; a new heading written first would fall into the closed group's
        // range.
        closeTo(k);
        for (qsizetype i = k; i < parts.size(); ++i)
            open(parts.at(i));
    }

    void position(const Position &p)
    {
        book.setString(kSheet, row, 1, p.number, st::number);
        book.setString(kSheet, row, 2, p.name, st::name);
        book.setString(kSheet, row, 3, p.unit, st::unit);
        // A missing quantity or price leaves a bordered blank cell instead of a 0. The value
        // formula reads a blank as 0, which agrees with Position::value().
        if (p.hasQuantity)
            book.setNumber(kSheet, row, 4, p.quantity, st::quantity);
        else
            book.setStyle(kSheet, row, 4, st::emptyNumber);
        if (p.hasUnitPrice)
            book.setNumber(kSheet, row, 5, p.unitPrice, st::money);
        else
            book.setStyle(kSheet, row, 5, st::emptyNumber);
        book.setFormula(kSheet, row, 6, QStringLiteral("ROUND(D%1*E%1,2)").arg(row), p.value(), st::money);
        // Only the innermost group is credited here; closeTo() passes the amount on to the outer
        // ones. Adding it to each open group as well would count it twice.
        if (!groups.isEmpty())
            groups.last().total = an::round2(groups.last().total + p.value());
        ++row;
    }
};

void head(XlsxBook &book, const an::ExportInfo &info)
{
    book.setString(kSheet, 1, 1, QStringLiteral("КОЛИЧЕСТВЕНО-СТОЙНОСТНА СМЕТКА"), st::title);
    if (!info.object.isEmpty())
        book.setString(kSheet, 2, 1, info.object, st::bold);
    static const char *const headers[] = {"№", "Наименование на СМР", "Мярка", "Количество", "Ед. цена, €",
                                          "Стойност, €"};
    static const double widths[] = {9, 58, 8, 11, 12, 14};
    for (int c = 1; c <= 6; ++c) {
        book.setString(kSheet, 4, c, QString::fromUtf8(headers[c - 1]), st::header);
        book.setWidth(kSheet, c, widths[c - 1]);
    }
    book.freeze(kSheet, kFirstRow, 1);
}

// The total without VAT, the VAT and the total with VAT from row t.
void totals(XlsxBook &book, const Priced &bill, int lastRow, int t)
{
    book.setString(kSheet, t, 5, QStringLiteral("Общо без ДДС:"), st::totalLabel);
    // The range runs over the group headings too, whose subtotals SUBTOTAL leaves out. With no
    // positions lastRow is 4, and the max keeps the range at F5:F5 instead of reaching back into
    // the column headings.
    book.setFormula(kSheet, t, 6, QStringLiteral("SUBTOTAL(9,F%1:F%2)").arg(kFirstRow).arg(std::max(lastRow, kFirstRow)),
                    bill.sum(), st::totalMoney);
    book.setString(kSheet, t + 1, 5, QStringLiteral("ДДС %1 %:").arg(num(bill.vatPercent, -1)), st::totalLabel);
    // Formula text in a workbook needs a decimal point whatever the label shows, hence a different
    // conversion from the label's. A total of 100 in row 9 at 20 % gives ROUND(F9*20/100,2), that
    // is 20.
    book.setFormula(kSheet, t + 1, 6,
                    QStringLiteral("ROUND(F%1*%2/100,2)").arg(t).arg(xlsxtext::number(bill.vatPercent)),
                    bill.vatSum(), st::totalMoney);
    book.setString(kSheet, t + 2, 5, QStringLiteral("Общо с ДДС:"), st::totalLabel);
    book.setFormula(kSheet, t + 2, 6, QStringLiteral("F%1+F%2").arg(t).arg(t + 1),
                    an::round2(bill.sum() + bill.vatSum()), st::totalMoney);
}

// The pricing indicators as texts under the totals, from row r.
void indicators(XlsxBook &book, const Priced &bill, int r)
{
    book.setString(kSheet, r, 2, QStringLiteral("Показатели за ценообразуване"), st::bold);
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Часова ставка, €/ч.ч."), num(bill.hourlyRate, 2)},
        {QStringLiteral("Допълнителни разходи върху труда, %"), num(bill.labourPercent, -1)},
        {QStringLiteral("Доставно-складови разходи върху материалите, %"), num(bill.materialsPercent, -1)},
        {QStringLiteral("Допълнителни разходи върху механизацията, %"), num(bill.machineryPercent, -1)},
        {QStringLiteral("Печалба, %"), num(bill.profitPercent, -1)},
    };
    for (const auto &[label, value] : rows) {
        ++r;
        book.setString(kSheet, r, 2, label, st::plain);
        book.setString(kSheet, r, 4, value, st::plain);
    }
}

} // namespace

bool writeNewXlsx(const Priced &bill, const an::ExportInfo &info, const QString &path, QString *error)
{
    Writer w;
    w.book.addSheet(QStringLiteral("КСС"));
    head(w.book, info);
    for (const Position &p : bill.positions) {
        // Headings come from the positions' group paths, so a group row without positions under it
        // does not appear in the workbook.
        if (p.isGroup)
            continue;
        w.enter(an::groupParts(p.group));
        w.position(p);
    }
    // The groups still open get their subtotals only here, and `row` must still be the row after
    // the last position.
    w.closeTo(0);
    // Leaves one blank row before the totals, which also keeps them outside their own range. Two
    // ungrouped positions fill rows 5 and 6, the totals 8 to 10, and the indicators start at 12.
    const int t = w.row + 1;
    totals(w.book, bill, w.row - 1, t);
    if (bill.hasIndicators)
        indicators(w.book, bill, t + 4);
    return w.book.save(path, error);
}

} // namespace kc
