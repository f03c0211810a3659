/*
 * Writes a computed cost distribution as a workbook of five linked sheets, where calculated cells
 * hold a live formula together with the value already computed. Register lines are summed per
 * material, those sums are split over the bill positions by share of need, and the position totals
 * flow into the summary sheet. The sheets are created first, in tab order, but filled in another
 * order, because formulas need row numbers that are known only once the sheets they point to are
 * laid out. Column letters are written out in the formulas, so moving a column means changing the
 * formulas that read it, on other sheets too.
 */
#include "domains/raz/workbook.h"

#include "domains/fak/register.h"
#include "domains/kss/bill.h"
#include "formats/xlsxbook.h"

#include <QDate>

namespace raz {

namespace {

// Compared exactly with the invoice kind. A match puts the minus into the register formulas for
// amount and quantity.
const QString kCreditKind = QStringLiteral("кредитно известие");
const QString kNoLines = QStringLiteral("(фактура без редове)");
// Serves as a lookup key as well as a label: the register writes it in column O and the summary
// sheet sums the rows whose column O equals it. Both uses must keep taking the text from here.
const QString kWithoutPositions = QStringLiteral("материалът е без позиции");
// First data row on all five sheets, directly under the headers that frame() puts in row 4.
// Formulas also rely on it to find a material: the one with index i is in row kFirstRow + i of its
// sheet, so index 3 is in row 8.
constexpr int kFirstRow = 5;

// Cell formats shared by the sheets. Most start as a copy of another one, so the order of the
// assignments matters: what is set on the source after the copy does not reach the copy.
struct Styles
{
    XlsxStyle title, note, header, text, wrapped, money, price, quantity, percent, date, group, position,
        positionQuantity, total, totalMoney, saving, alarm;

    Styles()
    {
        title.bold = true;
        title.size = 13;
        note.color = QStringLiteral("595959");
        // The border must be set before the copies below are taken, since they get theirs from
        // here.
        text.border = true;
        header = text;
        header.bold = true;
        header.fill = QStringLiteral("D9E2F3");
        header.align = 2;
        header.wrap = true;
        wrapped = text;
        wrapped.wrap = true;
        money = text;
        money.numFmt = QStringLiteral("#,##0.00");
        // At least two and at most five decimals, so a unit price of 1.5 shows as 1.50 and 1.23456
        // is shown in full.
        price = text;
        price.numFmt = QStringLiteral("#,##0.00###");
        quantity = text;
        quantity.numFmt = QStringLiteral("#,##0.####");
        percent = text;
        percent.numFmt = QStringLiteral("0.00%");
        date = text;
        date.numFmt = QStringLiteral("dd.mm.yyyy");
        group = text;
        group.bold = true;
        group.fill = QStringLiteral("EDEDED");
        position = text;
        position.bold = true;
        position.fill = QStringLiteral("F2F2F2");
        // Copied from the finished position style, so that the quantity cell keeps the bold face
        // and fill of its row.
        positionQuantity = position;
        positionQuantity.numFmt = QStringLiteral("#,##0.####");
        total = text;
        total.bold = true;
        total.fill = QStringLiteral("E2EFDA");
        totalMoney = total;
        totalMoney.numFmt = QStringLiteral("#,##0.00");
        saving = text;
        saving.color = QStringLiteral("375623");
        saving.fill = QStringLiteral("E2EFDA");
        alarm = text;
        alarm.color = QStringLiteral("C00000");
        alarm.fill = QStringLiteral("FCE4D6");
    }
};

// One header cell and its column width. The place in the list gives the column number, so the
// order of the list must agree with the numbers and letters used when the rows are written.
struct Column
{
    QString header;
    double width;
};

// Title, note, headers with their widths and the pane below them.
void frame(XlsxBook &book, int sheet, const QString &title, const QString &note, const QList<Column> &columns,
           const Styles &s)
{
    book.setString(sheet, 1, 1, title, s.title);
    book.setString(sheet, 2, 1, note, s.note);
    for (int c = 0; c < columns.size(); ++c) {
        // The list counts from 0 and the sheet from 1, hence c + 1. Row 3 stays empty between the
        // note and the headers.
        book.setString(sheet, 4, c + 1, columns.at(c).header, s.header);
        book.setWidth(sheet, c + 1, columns.at(c).width);
    }
    book.freeze(sheet, kFirstRow, 1);
}

// Style-only cells so that the border runs through.
void blank(XlsxBook &book, int sheet, int row, int first, int last, const XlsxStyle &style)
{
    for (int c = first; c <= last; ++c)
        book.setStyle(sheet, row, c, style);
}

// Absolute reference to one column from kFirstRow down to `last`, with the sheet name quoted.
// Column K with last = 12 gives $K$5:$K$12 after the sheet name. The ranges given to one SUMIF or
// SUMIFS must end in the same row, so that the tested and summed cells pair up.
QString range(const QString &sheet, const QString &col, int last)
{
    // The single arg() call with four texts replaces the markers in one pass, so a percent sign
    // inside a sheet name would not be taken for a marker.
    return QStringLiteral("%1!$%2$%3:$%2$%4").arg(XlsxBook::quoteSheet(sheet), col, QString::number(kFirstRow), QString::number(last));
}

// The formula that turns column H of register row r into the plan currency.
QString currencyFormula(const fak::Invoice &inv, const QString &planCurrency, int r)
{
    // The minus is put before the whole expression, so a credit note is converted and rounded like
    // an invoice and only then negated: 100 BGN in a EUR plan gives -51.13.
    const QString sign = inv.kind == kCreditKind ? QStringLiteral("-") : QString();
    // A plan currency other than BGN is treated as EUR here.
    const bool planBgn = planCurrency == QLatin1String("BGN");
    const QString plan = planBgn ? QStringLiteral("BGN") : QStringLiteral("EUR");
    // Same currency: the amount is taken over without rounding, for example H7, or -H7 on a credit
    // note.
    if (inv.currency == plan)
        return QStringLiteral("%1H%2").arg(sign).arg(r);
    // From leva to euro the fixed rate divides: 100 / 1.95583 = 51.129..., rounded to 51.13.
    if (!planBgn && inv.currency == QLatin1String("BGN"))
        return QStringLiteral("%1ROUND(H%2/1.95583,2)").arg(sign).arg(r);
    // From euro to leva the fixed rate multiplies: 100 * 1.95583 = 195.583, rounded to 195.58.
    if (planBgn && inv.currency == QLatin1String("EUR"))
        return QStringLiteral("%1ROUND(H%2*1.95583,2)").arg(sign).arg(r);
    // QString::number writes a point whatever the locale.
    return QStringLiteral("%1ROUND(H%2*%3%4,2)")
        .arg(sign)
        .arg(r)
        .arg(QString::number(inv.rate, 'g', 10), planBgn ? QStringLiteral("*1.95583") : QString());
}

// Division that gives 0 for a zero divisor. Callers can therefore test the result against 0 and
// catch a missing divisor and a zero numerator at once.
double ratio(double a, double b)
{
    return b == 0 ? 0.0 : a / b;
}

// A formula that gives an empty text when it has nothing to divide: the
// cached value is that empty text, so that a reader that does not
// recalculate shows what a spreadsheet would.
void setRatio(XlsxBook &book, int sheet, int row, int column, const QString &formula, bool empty, double cached,
              const XlsxStyle &style)
{
    // `empty` must be true in exactly the cases where the formula itself returns "", otherwise the
    // cached value and the recalculated one differ.
    if (empty)
        book.setFormulaText(sheet, row, column, formula, QString(), style);
    else
        book.setFormula(sheet, row, column, formula, cached, style);
}

} // namespace

// Lays out the whole workbook and saves it to `path`; the return value and `error` come from that
// save alone. The plan and the bill must be those the result was computed from, because the result
// refers to materials and positions by index and these indexes are used directly, for the most
// part without a range check. An empty register, plan or bill still gives a complete set of
// sheets, with totals of 0.
bool writeXlsx(const Plan &plan, const fak::Register &reg, const tp::Kss &kss, const Result &result,
               const QString &objectName, const QString &path, QString *error)
{
    Q_UNUSED(reg); // the line items point into it
    const Styles s;
    const QString sign = currencySign(plan.currency);
    // Decides whether the two columns for planned cost and deviation exist on the distribution and
    // summary sheets. The materials sheet has its planned columns in either case.
    const bool planned = result.anyPlanned;
    XlsxBook book;
    // The order of these calls is the order of the sheets in the book. It is independent of the
    // order in which they are filled below.
    const int bySmr = book.addSheet(QStringLiteral("По СМР"));
    const int dist = book.addSheet(QStringLiteral("Разпределение"));
    const int mats = book.addSheet(QStringLiteral("Материали"));
    const int regSheet = book.addSheet(QStringLiteral("Регистър"));
    const int unal = book.addSheet(QStringLiteral("Неразпределени"));

    // --- Регистър
    frame(book, regSheet, QStringLiteral("Редовете на фактурите и мястото им"),
          QStringLiteral("Стойностите — без ДДС, в %1; левовете — по курса 1,95583; кредитните известия — със знак минус.")
              .arg(sign),
          {{QStringLiteral("Ред"), 8},
           {QStringLiteral("Номер"), 13},
           {QStringLiteral("Дата"), 11},
           {QStringLiteral("Доставчик"), 24},
           {QStringLiteral("Наименование по фактура"), 40},
           {QStringLiteral("Мярка"), 7},
           {QStringLiteral("К-во"), 10},
           {QStringLiteral("Стойност"), 12},
           {QStringLiteral("Валута"), 7},
           {QStringLiteral("Стойност, %1").arg(sign), 12},
           {QStringLiteral("М"), 6},
           {QStringLiteral("Материал по проекта"), 34},
           {QStringLiteral("Коеф."), 7},
           {QStringLiteral("К-во в мярката на материала"), 12},
           {QStringLiteral("Място"), 30}},
          s);
    const int lineCount = int(result.lines.size());
    // With 3 lines the data is in rows 5 to 7 and the total in row 8. With none, lastReg stays at
    // 5, so that the ranges built from it remain valid; that row is then the totals row, whose
    // cells in K, N and O are blank, so the conditional sums find nothing there.
    const int lastReg = lineCount > 0 ? kFirstRow + lineCount - 1 : kFirstRow;
    const int regTotals = kFirstRow + lineCount;
    for (int i = 0; i < lineCount; ++i) {
        const LineItem &item = result.lines.at(i);
        const fak::Invoice &inv = *item.invoice;
        // Null for an invoice that was entered without lines. Such an invoice takes one row, with
        // a fixed text as its name and the invoice base as its value.
        const fak::Line *line = item.line;
        const int r = kFirstRow + i;
        // The quantity and value columns G and H show the figures without an added sign; the minus
        // enters only through the formulas in N and J.
        const QString credit = inv.kind == kCreditKind ? QStringLiteral("-") : QString();
        book.setString(regSheet, r, 1, item.key, s.text);
        book.setString(regSheet, r, 2, inv.number, s.text);
        // Spreadsheets store a date as a day count; counting from 30 December 1899 gives 61 for 1
        // March 1900, as they expect. An invalid date leaves a bordered empty cell.
        if (inv.date.isValid())
            book.setNumber(regSheet, r, 3, double(QDate(1899, 12, 30).daysTo(inv.date)), s.date);
        else
            book.setStyle(regSheet, r, 3, s.text);
        book.setString(regSheet, r, 4, inv.supplier, s.wrapped);
        book.setString(regSheet, r, 5, line ? line->name : kNoLines, s.wrapped);
        book.setString(regSheet, r, 6, line ? line->unit : QString(), s.text);
        if (line && line->hasQty)
            book.setNumber(regSheet, r, 7, line->qty, s.quantity);
        else
            book.setStyle(regSheet, r, 7, s.text);
        book.setNumber(regSheet, r, 8, line ? line->value : inv.base, s.money);
        book.setString(regSheet, r, 9, inv.currency, s.text);
        // The cached value is item.amount as it stands, so for a credit note it agrees with the
        // formula only if it is already negative.
        book.setFormula(regSheet, r, 10, currencyFormula(inv, plan.currency, r), item.amount, s.money);
        // A negative index means no material was assigned. With a reason the line was left out on
        // purpose and the reason is shown; without one it still waits for a place and is marked in
        // the alarm style. K stays blank in both cases, which keeps the line out of the sums per
        // material.
        if (item.material < 0) {
            blank(book, regSheet, r, 11, 14, s.text);
            if (!item.reason.isEmpty())
                book.setString(regSheet, r, 15, QStringLiteral("неразпределен: ") + item.reason, s.wrapped);
            else
                book.setString(regSheet, r, 15, QStringLiteral("БЕЗ МЯСТО"), s.alarm);
        } else {
            const Material &m = plan.materials.at(item.material);
            book.setString(regSheet, r, 11, m.id, s.text);
            book.setString(regSheet, r, 12, m.name, s.wrapped);
            book.setNumber(regSheet, r, 13, item.coef, s.quantity);
            // Converts the invoiced quantity to the unit of the material: 5 packs with a
            // coefficient of 20 give 100. Column N is what the materials sheet adds up as the
            // invoiced quantity.
            book.setFormula(regSheet, r, 14, QStringLiteral("%1G%2*M%2").arg(credit).arg(r), item.qty * item.coef,
                            s.quantity);
            // A material without shares has nowhere to pass its cost on to. The text written here
            // is what the summary sheet later uses to find that money. Reasons cannot be mistaken
            // for it, since they are written with a prefix.
            book.setString(regSheet, r, 15,
                           result.materials.at(item.material).shares.isEmpty() ? kWithoutPositions
                                                                               : QStringLiteral("по позициите на КСС"),
                           s.wrapped);
        }
    }
    book.setString(regSheet, regTotals, 1, QStringLiteral("Общо"), s.total);
    blank(book, regSheet, regTotals, 2, 9, s.total);
    // Without lines a SUM would run from row 5 back to row 4 and take in its own cell, so a plain
    // 0 is written instead.
    book.setFormula(regSheet, regTotals, 10,
                    lineCount > 0 ? QStringLiteral("SUM(J%1:J%2)").arg(kFirstRow).arg(lastReg) : QStringLiteral("0"),
                    lineCount > 0 ? result.invoiced : 0.0, s.totalMoney);
    blank(book, regSheet, regTotals, 11, 15, s.total);

    // --- Разпределение
    QList<Column> distColumns{{QStringLiteral("№ / М"), 9},
                              {QStringLiteral("Позиция / материал"), 52},
                              {QStringLiteral("Мярка"), 8},
                              {QStringLiteral("К-во / норма"), 12},
                              {QStringLiteral("Потребност"), 12},
                              {QStringLiteral("Дял"), 9},
                              {QStringLiteral("Разпр. к-во"), 12},
                              {QStringLiteral("Разпр. стойност, %1").arg(sign), 14}};
    if (planned)
        distColumns << Column{QStringLiteral("Заложено, %1").arg(sign), 13}
                    << Column{QStringLiteral("Отклонение, %1").arg(sign), 13};
    distColumns << Column{QStringLiteral("Ключ / основание"), 36};
    // The basis is the last column: 11 with the planned columns, 9 without them. Code that fills a
    // row to its end has to use this number.
    const int keyCol = int(distColumns.size());
    frame(book, dist, QStringLiteral("Разпределение на материалите по позициите на КСС"),
          QStringLiteral("Делът на позицията = потребността ÷ общата потребност от материала (по нормите); "
                         "разпределено = дял × фактурираното. Трудът и механизацията не са предмет на фактурите "
                         "за материали."),
          distColumns, s);
    const int posCount = int(kss.positions.size());
    // Shares of each position, in the order of the result.
    QList<QList<int>> sharesOf(posCount);
    // Groups the share indexes by position in one pass, so that the loop below need not search all
    // shares for each position. Shares whose position lies outside the bill are left out.
    for (int i = 0; i < result.shares.size(); ++i) {
        const int p = result.shares.at(i).position;
        if (p >= 0 && p < posCount)
            sharesOf[p].append(i);
    }
    // Row of the total of each position on this sheet, read later by the summary sheet. 0 means
    // the position has no block here, which is unambiguous because real rows start at kFirstRow.
    QList<int> totalsRow(posCount, 0);
    // Next free row. The variable is set back to kFirstRow and used again for the summary and
    // unallocated sheets.
    int r = kFirstRow;
    int lastDist = kFirstRow;
    // Writes one block per position with shares: a heading row, a row per share, then a total.
    // With two shares the first block takes row 5, rows 6 and 7, and row 8, and the next one
    // starts in row 9.
    for (int p = 0; p < posCount; ++p) {
        // Positions without shares get no block. The total would otherwise have no rows to add and
        // its range would turn back over the heading and the total itself.
        if (p >= result.positionShareCount.size() || result.positionShareCount.at(p) == 0)
            continue;
        const tp::KssPosition &pos = kss.positions.at(p);
        const QString label = positionLabel(kss, p);
        // The heading row is kept, because its column D holds the position quantity that the need
        // formulas of the block multiply by.
        const int pr = r;
        book.setString(dist, pr, 1, label, s.position);
        book.setString(dist, pr, 2, pos.name, s.position);
        book.setString(dist, pr, 3, pos.unit, s.position);
        if (pos.hasQty)
            book.setNumber(dist, pr, 4, pos.qty, s.positionQuantity);
        else
            book.setStyle(dist, pr, 4, s.position);
        blank(book, dist, pr, 5, keyCol, s.position);
        ++r;
        for (const int si : std::as_const(sharesOf.at(p))) {
            const Share &sh = result.shares.at(si);
            const Material &m = plan.materials.at(sh.material);
            // Row of the material on its own sheet, which is filled only later. It can be known
            // already because materials are written there in plan order without gaps.
            const int mr = kFirstRow + sh.material;
            book.setString(dist, r, 1, m.id, s.text);
            book.setString(dist, r, 2, m.name, s.wrapped);
            book.setString(dist, r, 3, m.unit, s.text);
            // Only a need that comes from a norm can be shown as a formula, norm times position
            // quantity: 0.25 * 120 = 30. For other keys the need is written as a plain number and
            // the norm cell stays empty.
            if (m.key == Key::Norm && sh.norm > 0) {
                book.setNumber(dist, r, 4, sh.norm, s.quantity);
                book.setFormula(dist, r, 5, QStringLiteral("D%1*D%2").arg(r).arg(pr), sh.need, s.quantity);
            } else {
                book.setStyle(dist, r, 4, s.text);
                book.setNumber(dist, r, 5, sh.need, s.quantity);
            }
            // Share of this position in the whole need for the material: a need of 30 out of 120
            // gives 0.25. The total in column E of the materials sheet is itself a sum of column E
            // here; this is no circular reference, as E does not depend on F.
            book.setFormula(dist, r, 6,
                            QStringLiteral("IF('Материали'!$E$%1=0,0,E%2/'Материали'!$E$%1)").arg(mr).arg(r),
                            sh.fraction, s.percent);
            // The same fraction splits both quantity and money. With 0.25, an invoiced quantity of
            // 80 gives 20 and an invoiced amount of 400.00 gives 100.00.
            book.setFormula(dist, r, 7, QStringLiteral("F%1*'Материали'!$F$%2").arg(r).arg(mr), sh.qty, s.quantity);
            book.setFormula(dist, r, 8, QStringLiteral("F%1*'Материали'!$G$%2").arg(r).arg(mr), sh.amount, s.money);
            if (planned) {
                // The planned cost is need times planned price. Where there is none, both cells
                // stay blank and not 0, so that the deviation column does not count the full cost
                // of the material as an overrun.
                if (sh.hasPlanned) {
                    book.setFormula(dist, r, 9, QStringLiteral("E%1*'Материали'!$J$%2").arg(r).arg(mr), sh.planned,
                                    s.money);
                    book.setFormula(dist, r, 10, QStringLiteral("H%1-I%1").arg(r), sh.amount - sh.planned, s.money);
                } else {
                    blank(book, dist, r, 9, 10, s.text);
                }
            }
            book.setString(dist, r, keyCol,
                           sh.basis.isEmpty() ? keyName(m.key) : keyName(m.key) + QStringLiteral(" — ") + sh.basis,
                           s.wrapped);
            ++r;
        }
        const int t = r;
        // The whole row is styled first and the cells with content are written afterwards. Column
        // A stays without text, so that the total is not matched as a material.
        blank(book, dist, t, 1, keyCol, s.total);
        book.setString(dist, t, 2, QStringLiteral("Общо за поз. %1").arg(label), s.total);
        book.setFormula(dist, t, 8, QStringLiteral("SUM(H%1:H%2)").arg(pr + 1).arg(t - 1), result.positionCost.at(p),
                        s.totalMoney);
        if (planned) {
            book.setFormula(dist, t, 9, QStringLiteral("SUM(I%1:I%2)").arg(pr + 1).arg(t - 1),
                            result.positionPlanned.at(p), s.totalMoney);
            // The deviation compares the plan only with the cost of materials that have a planned
            // cost. If a position cost 500, of which 300 for such materials, and 280 was planned,
            // the deviation is 20 and not 220.
            book.setFormula(dist, t, 10, QStringLiteral("SUM(J%1:J%2)").arg(pr + 1).arg(t - 1),
                            result.positionCostOfPlanned.at(p) - result.positionPlanned.at(p), s.totalMoney);
        }
        totalsRow[p] = t;
        lastDist = t;
        r = t + 1;
    }

    // --- Материали
    frame(book, mats, QStringLiteral("Материалите — фактурирано срещу заложено"),
          QStringLiteral("Отклонение = фактурирано − заложено: минус — икономия, плюс — преразход. Заложеното — по "
                         "нормите и количествата по КСС."),
          {{QStringLiteral("М"), 6},
           {QStringLiteral("Материал"), 40},
           {QStringLiteral("Мярка"), 8},
           {QStringLiteral("Ключ"), 11},
           {QStringLiteral("Потребност по позициите"), 13},
           {QStringLiteral("Фактурирано к-во"), 12},
           {QStringLiteral("Фактурирано, %1").arg(sign), 14},
           {QStringLiteral("Ср. цена, %1").arg(sign), 11},
           {QStringLiteral("Заложено к-во"), 12},
           {QStringLiteral("Заложена цена, %1").arg(sign), 11},
           {QStringLiteral("Заложено, %1").arg(sign), 13},
           {QStringLiteral("Откл. к-во"), 11},
           {QStringLiteral("Откл. стойност, %1").arg(sign), 13},
           {QStringLiteral("Резултат"), 16},
           {QStringLiteral("Фактури"), 18},
           {QStringLiteral("Източник"), 32}},
          s);
    // The range covers heading and total rows too. They do not disturb the need per material,
    // since their cells in column E are blank.
    const QString distA = range(QStringLiteral("Разпределение"), QStringLiteral("A"), lastDist);
    const QString distE = range(QStringLiteral("Разпределение"), QStringLiteral("E"), lastDist);
    const QString regK = range(QStringLiteral("Регистър"), QStringLiteral("K"), lastReg);
    const QString regN = range(QStringLiteral("Регистър"), QStringLiteral("N"), lastReg);
    const QString regJ = range(QStringLiteral("Регистър"), QStringLiteral("J"), lastReg);
    const int matCount = int(plan.materials.size());
    // Collected over the materials with a planned cost only, to match what the formulas in columns
    // K and M add up; the other materials have blank cells there.
    double plannedSum = 0, deviationSum = 0;
    for (int i = 0; i < matCount; ++i) {
        const Material &m = plan.materials.at(i);
        const MaterialResult &R = result.materials.at(i);
        const int mr = kFirstRow + i;
        book.setString(mats, mr, 1, m.id, s.text);
        book.setString(mats, mr, 2, m.name, s.wrapped);
        book.setString(mats, mr, 3, m.unit, s.text);
        book.setString(mats, mr, 4, keyName(m.key), s.text);
        // Adds up the rows that carry the id of this material in their first or K column. The id
        // is the only link between the sheets, so two materials with the same id would each
        // receive the sum of both.
        const QString sumif = QStringLiteral("SUMIF(%1,A%2,%3)");
        book.setFormula(mats, mr, 5, sumif.arg(distA).arg(mr).arg(distE), R.need, s.quantity);
        book.setFormula(mats, mr, 6, sumif.arg(regK).arg(mr).arg(regN), R.qty, s.quantity);
        book.setFormula(mats, mr, 7, sumif.arg(regK).arg(mr).arg(regJ), R.amount, s.money);
        setRatio(book, mats, mr, 8, QStringLiteral("IF(F%1=0,\"\",G%1/F%1)").arg(mr), R.qty == 0,
                 ratio(R.amount, R.qty), s.price);
        // The planned quantity is the need by norms, so the cell simply points to column E.
        if (R.hasPlannedQty)
            book.setFormula(mats, mr, 9, QStringLiteral("E%1").arg(mr), R.plannedQty, s.quantity);
        else
            book.setStyle(mats, mr, 9, s.text);
        if (m.hasPlannedPrice)
            book.setNumber(mats, mr, 10, m.plannedPrice, s.price);
        else
            book.setStyle(mats, mr, 10, s.text);
        // Three cases follow. With a planned cost, quantity, money and verdict are compared; with
        // only a planned quantity, the quantity alone; with neither, the cells keep just their
        // border.
        if (R.hasPlannedCost) {
            const double deviation = R.amount - R.plannedCost;
            plannedSum += R.plannedCost;
            deviationSum += deviation;
            book.setFormula(mats, mr, 11, QStringLiteral("I%1*J%1").arg(mr), R.plannedCost, s.money);
            book.setFormula(mats, mr, 12, QStringLiteral("F%1-I%1").arg(mr), R.qty - R.plannedQty, s.quantity);
            book.setFormula(mats, mr, 13, QStringLiteral("G%1-K%1").arg(mr), deviation, s.money);
            // Differences up to half a cent count as no deviation, so that leftovers of binary
            // fractions give no verdict. The formula below repeats the limits and the texts, and
            // they must be changed together.
            const QString verdict = deviation < -0.005 ? QStringLiteral("ИКОНОМИЯ")
                : deviation > 0.005                    ? QStringLiteral("ПРЕРАЗХОД")
                                                       : QStringLiteral("БЕЗ ОТКЛОНЕНИЕ");
            // The colour is chosen here from the cached deviation and is a fixed cell style, so it
            // does not follow the text if someone edits the figures in the workbook.
            book.setFormulaText(
                mats, mr, 14,
                QStringLiteral("IF(M%1<-0.005,\"ИКОНОМИЯ\",IF(M%1>0.005,\"ПРЕРАЗХОД\",\"БЕЗ ОТКЛОНЕНИЕ\"))").arg(mr),
                verdict, deviation < -0.005 ? s.saving : deviation > 0.005 ? s.alarm : s.text);
        } else if (R.hasPlannedQty) {
            book.setStyle(mats, mr, 11, s.text);
            book.setFormula(mats, mr, 12, QStringLiteral("F%1-I%1").arg(mr), R.qty - R.plannedQty, s.quantity);
            blank(book, mats, mr, 13, 14, s.text);
        } else {
            blank(book, mats, mr, 11, 14, s.text);
        }
        book.setString(mats, mr, 15, R.invoices.join(QStringLiteral(", ")), s.wrapped);
        book.setString(mats, mr, 16, m.source, s.wrapped);
    }
    {
        const int tr = kFirstRow + matCount;
        const int last = tr - 1;
        blank(book, mats, tr, 1, 16, s.total);
        book.setString(mats, tr, 1, QStringLiteral("Общо"), s.total);
        // Total of one column over the material rows. An empty plan gets a plain 0, because the
        // range would otherwise run upwards from the total row into the headers.
        const auto sum = [&](int col, const QString &letter, double cached) {
            if (matCount > 0)
                book.setFormula(mats, tr, col, QStringLiteral("SUM(%1%2:%1%3)").arg(letter).arg(kFirstRow).arg(last),
                                cached, s.totalMoney);
            else
                book.setFormula(mats, tr, col, QStringLiteral("0"), 0, s.totalMoney);
        };
        sum(7, QStringLiteral("G"), result.toMaterials);
        sum(11, QStringLiteral("K"), fak::cents(plannedSum));
        sum(13, QStringLiteral("M"), fak::cents(deviationSum));
    }

    // --- По СМР
    QList<Column> smrColumns{{QStringLiteral("№"), 9},
                             {QStringLiteral("Наименование на СМР"), 56},
                             {QStringLiteral("Мярка"), 8},
                             {QStringLiteral("К-во"), 11},
                             {QStringLiteral("Ед. цена, %1").arg(sign), 11},
                             {QStringLiteral("Стойност по КСС, %1").arg(sign), 15},
                             {QStringLiteral("Разпределени разходи, %1").arg(sign), 16},
                             {QStringLiteral("Разход за единица, %1").arg(sign), 14},
                             {QStringLiteral("Дял от стойността"), 11}};
    if (planned)
        smrColumns << Column{QStringLiteral("Заложени материали, %1").arg(sign), 15}
                   << Column{QStringLiteral("Отклонение по тях, %1").arg(sign), 14};
    const int lastSmrCol = int(smrColumns.size());
    frame(book, bySmr,
          objectName.isEmpty() ? QStringLiteral("Разпределени разходи по СМР")
                               : QStringLiteral("Разпределени разходи по СМР — ") + objectName,
          QStringLiteral("Разходите по фактурите (без ДДС, в %1), разпределени по позициите на КСС пропорционално на "
                         "потребността от материалите; подробно — „Разпределение“.%2")
              .arg(sign, planned ? QStringLiteral(" Заложеното и отклонението — само за материалите със заложена "
                                                  "цена (минус — икономия).")
                                 : QString()),
          smrColumns, s);
    r = kFirstRow;
    QString lastGroup;
    int firstPosRow = 0, lastPosRow = 0;
    double kssValue = 0, plannedTotal = 0, costOfPlannedTotal = 0;
    for (int p = 0; p < posCount; ++p) {
        const tp::KssPosition &pos = kss.positions.at(p);
        // A group heading is written when a non-empty group differs from the last one written. A
        // position without a group stays under the previous heading, and a group that returns
        // after another one gets its heading again.
        if (!pos.group.isEmpty() && pos.group != lastGroup) {
            blank(book, bySmr, r, 1, lastSmrCol, s.group);
            book.setString(bySmr, r, 1, QString(), s.group);
            book.setString(bySmr, r, 2, pos.group, s.group);
            lastGroup = pos.group;
            ++r;
        }
        // First and last position rows bound the column totals. Group headings in between are
        // blank in the summed columns and add nothing.
        if (firstPosRow == 0)
            firstPosRow = r;
        lastPosRow = r;
        const int t = totalsRow.at(p);
        const double cost = p < result.positionCost.size() ? result.positionCost.at(p) : 0.0;
        book.setString(bySmr, r, 1, positionLabel(kss, p), s.text);
        book.setString(bySmr, r, 2, pos.name, s.wrapped);
        book.setString(bySmr, r, 3, pos.unit, s.text);
        if (pos.hasQty)
            book.setNumber(bySmr, r, 4, pos.qty, s.quantity);
        else
            book.setStyle(bySmr, r, 4, s.text);
        if (pos.hasPrice)
            book.setNumber(bySmr, r, 5, pos.price, s.price);
        else
            book.setStyle(bySmr, r, 5, s.text);
        double value = 0;
        if (pos.hasQty && pos.hasPrice) {
            // Rounded per position, like the formula, so that the total is a sum of rounded
            // values: 3.5 * 1.33 = 4.655 enters it as a whole number of cents.
            value = fak::cents(pos.qty * pos.price);
            book.setFormula(bySmr, r, 6, QStringLiteral("ROUND(D%1*E%1,2)").arg(r), value, s.money);
        } else {
            book.setStyle(bySmr, r, 6, s.text);
        }
        kssValue += value;
        // Points to the total of the position's block on the distribution sheet. A position
        // without a block gets a plain 0.
        if (t > 0)
            book.setFormula(bySmr, r, 7, QStringLiteral("'Разпределение'!H%1").arg(t), cost, s.money);
        else
            book.setNumber(bySmr, r, 7, 0, s.money);
        const double perUnit = pos.hasQty ? ratio(cost, pos.qty) : 0.0;
        // perUnit is 0 when the quantity is missing or zero and also when the cost is zero, the
        // same cases in which the formula returns an empty text. A cost of 250 for 100 units gives
        // 2.50.
        setRatio(book, bySmr, r, 8, QStringLiteral("IF(OR(D%1=0,G%1=0),\"\",G%1/D%1)").arg(r), perUnit == 0,
                 perUnit, s.price);
        setRatio(book, bySmr, r, 9, QStringLiteral("IF(OR(F%1=0,G%1=0),\"\",G%1/F%1)").arg(r),
                 ratio(cost, value) == 0, ratio(cost, value), s.percent);
        if (planned) {
            // Read by position index, so when there are planned figures both lists need an entry
            // for each position of the bill, including those without shares.
            const double plannedHere = result.positionPlanned.at(p);
            const double costOfPlanned = result.positionCostOfPlanned.at(p);
            plannedTotal += plannedHere;
            costOfPlannedTotal += costOfPlanned;
            if (t > 0) {
                book.setFormula(bySmr, r, 10, QStringLiteral("'Разпределение'!I%1").arg(t), plannedHere, s.money);
                book.setFormula(bySmr, r, 11, QStringLiteral("'Разпределение'!J%1").arg(t),
                                costOfPlanned - plannedHere, s.money);
            } else {
                book.setNumber(bySmr, r, 10, 0, s.money);
                book.setNumber(bySmr, r, 11, 0, s.money);
            }
        }
        ++r;
    }
    // Four closing rows start here: the positions' total in u, materials without positions in u +
    // 1, unallocated lines in u + 2 and the sum of these three in u + 3.
    const int u = r;
    blank(book, bySmr, u, 1, lastSmrCol, s.total);
    book.setString(bySmr, u, 2, QStringLiteral("Общо по позициите на КСС"), s.total);
    const auto columnSum = [&](int col, double cached) {
        const QString letter = XlsxBook::colName(col);
        if (firstPosRow > 0)
            book.setFormula(bySmr, u, col,
                            QStringLiteral("SUM(%1%2:%1%3)").arg(letter).arg(firstPosRow).arg(lastPosRow), cached,
                            s.totalMoney);
        else
            book.setFormula(bySmr, u, col, QStringLiteral("0"), 0, s.totalMoney);
    };
    columnSum(6, fak::cents(kssValue));
    columnSum(7, result.allocated);
    if (planned) {
        columnSum(10, plannedTotal);
        columnSum(11, costOfPlannedTotal - plannedTotal);
    }
    book.setString(bySmr, u + 1, 2, QStringLiteral("Материали без позиции (съпоставени, но неразпределени)"),
                   s.wrapped);
    // Collects the amounts of the register rows marked with kWithoutPositions: their lines have a
    // material, but the cost reaches no position and would otherwise be absent from the closing
    // sum.
    book.setFormula(bySmr, u + 1, 7, QStringLiteral("SUMIFS(%1,%2,\"%3\")").arg(regJ, range(QStringLiteral("Регистър"), QStringLiteral("O"), lastReg), kWithoutPositions),
                    result.notDistributed, s.money);
    book.setString(bySmr, u + 2, 2, QStringLiteral("Неразпределени разходи (лист „Неразпределени“)"), s.wrapped);
    book.setString(bySmr, u + 3, 2, QStringLiteral("Всичко по фактурите (без ДДС)"), s.total);
    book.setFormula(bySmr, u + 3, 7, QStringLiteral("SUM(G%1:G%2)").arg(u).arg(u + 2), result.invoiced, s.totalMoney);
    // The register's own total stands next to the sum built from the three parts, so that a reader
    // can see whether any invoiced money got lost on the way.
    book.setFormula(bySmr, u + 3, 8, QStringLiteral("'Регистър'!J%1").arg(regTotals), result.invoiced, s.money);
    book.setString(bySmr, u + 3, 9, QStringLiteral("← регистърът"), s.note);

    // --- Неразпределени
    frame(book, unal, QStringLiteral("Неразпределени редове"),
          QStringLiteral("Редове, които не са разход по СМР на обекта (с причина), и редовете без място."),
          {{QStringLiteral("Ред"), 8},
           {QStringLiteral("Доставчик"), 26},
           {QStringLiteral("Наименование"), 46},
           {QStringLiteral("Стойност, %1").arg(sign), 14},
           {QStringLiteral("Причина"), 44}},
          s);
    r = kFirstRow;
    double outside = 0;
    // Takes the lines without a material, with or without a reason; the lines with one are covered
    // by the first two closing rows of the summary.
    for (const LineItem &item : result.lines) {
        if (item.material >= 0)
            continue;
        book.setString(unal, r, 1, item.key, s.text);
        book.setString(unal, r, 2, item.invoice->supplier, s.wrapped);
        book.setString(unal, r, 3, item.line ? item.line->name : kNoLines, s.wrapped);
        book.setNumber(unal, r, 4, item.amount, s.money);
        if (!item.reason.isEmpty())
            book.setString(unal, r, 5, item.reason, s.wrapped);
        else
            book.setString(unal, r, 5, QStringLiteral("БЕЗ МЯСТО — не е съпоставен"), s.alarm);
        outside += item.amount;
        ++r;
    }
    const int k = r;
    outside = fak::cents(outside);
    blank(book, unal, k, 1, 5, s.total);
    book.setString(unal, k, 1, QStringLiteral("Общо"), s.total);
    // If no line was listed, k equals kFirstRow and there is no range to add, so the total is a
    // plain 0.
    book.setFormula(unal, k, 4,
                    k > kFirstRow ? QStringLiteral("SUM(D%1:D%2)").arg(kFirstRow).arg(k - 1) : QStringLiteral("0"),
                    k > kFirstRow ? outside : 0.0, s.totalMoney);

    // The link to the unallocated total, once that sheet is filled.
    book.setFormula(bySmr, u + 2, 7, QStringLiteral("'Неразпределени'!D%1").arg(k), outside, s.money);
    // Must stay after the last cell is set, including the link above, which had to wait until the
    // row k was known.
    return book.save(path, error);
}

} // namespace raz
