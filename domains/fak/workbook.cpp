/*
 * Builds the register workbook sheet by sheet and saves it at the end. writeXlsx drives it all,
 * and the small helpers write headers, dates, optional cells and formulas. Formula cells also get
 * a value computed here, so a formula and its C++ counterpart have to change together. The
 * documents sheet comes first because its last row and its supplier codes feed the supplier
 * formulas, and the pass over the lines also gathers the totals for the items sheet.
 */
#include "domains/fak/workbook.h"

#include "domains/an/money.h"
#include "domains/fak/checks.h"
#include "domains/fak/log.h"
#include "formats/xlsxbook.h"

#include <QHash>

namespace fak {

namespace {

const QString kCreditKind = QStringLiteral("кредитно известие");

// The cell styles of the whole workbook. Most start as a copy of an earlier one, so a base must be
// complete before it is copied: a border set on `plain` after the copies would not reach `money`
// or `date`.
struct Styles
{
    XlsxStyle title, note, header, plain, wrapped, money, quantity, price, date, warning, totalLabel, totalMoney;

    Styles()
    {
        title.size = 13;
        title.bold = true;
        note.color = QStringLiteral("595959");
        header.bold = true;
        header.fill = QStringLiteral("D9E2F3");
        header.align = 2;
        header.wrap = true;
        header.border = true;
        plain.border = true;
        wrapped = plain;
        wrapped.wrap = true;
        money = plain;
        money.numFmt = QStringLiteral("#,##0.00");
        quantity = plain;
        // Shows up to five decimals and drops trailing zeros, so 2.5 stays 2.5, while the price
        // format below keeps at least two and shows 2.50.
        quantity.numFmt = QStringLiteral("#,##0.#####");
        price = plain;
        price.numFmt = QStringLiteral("#,##0.00###");
        date = plain;
        date.numFmt = QStringLiteral("dd.mm.yyyy");
        date.align = 2;
        warning = wrapped;
        warning.color = QStringLiteral("C00000");
        totalLabel = plain;
        totalLabel.bold = true;
        totalLabel.fill = QStringLiteral("F2F2F2");
        totalMoney = totalLabel;
        totalMoney.numFmt = QStringLiteral("#,##0.00");
    }
};

struct Column
{
    QString header;
    double width;
};

// Header row with widths and the pane frozen below it.
void headers(XlsxBook &book, int sheet, int row, const QList<Column> &columns, const XlsxStyle &style)
{
    // The list counts from 0 and the sheet's columns from 1, hence c + 1.
    for (int c = 0; c < columns.size(); ++c) {
        book.setString(sheet, row, c + 1, columns.at(c).header, style);
        book.setWidth(sheet, c + 1, columns.at(c).width);
    }
    book.freeze(sheet, row + 1, 1);
}

// The euro formula of one amount cell of the invoice.
QString euroFormula(const Invoice &inv, const QString &ref)
{
    // Amounts stand unsigned in the document's own columns, so the minus of a credit note enters
    // here, in front of the whole expression.
    const QString sign = inv.kind == kCreditKind ? QStringLiteral("-") : QString();
    // Euro amounts need no conversion or rounding: the result is just the cell, "I5", or "-I5" for
    // a credit note.
    if (inv.currency == QLatin1String("EUR"))
        return sign + ref;
    // The fixed lev rate divides: 195.58 leva give ROUND(195.58/1.95583,2) = 100.00.
    if (inv.currency == QLatin1String("BGN"))
        return QStringLiteral("%1ROUND(%2/1.95583,2)").arg(sign, ref);
    // Other currencies multiply, so `rate` is euros for one unit: at 0.92 the text is
    // ROUND(I5*0.92,2). asprintf writes a decimal point whatever the user's locale, which a stored
    // formula requires.
    return QStringLiteral("%1ROUND(%2*%3,2)").arg(sign, ref, QString::asprintf("%.10g", inv.rate));
}

// A date as Excel's day number, or an empty plain cell.
void setDate(XlsxBook &book, int sheet, int row, int column, const QDate &date, const Styles &s)
{
    // Counting from 30 December 1899 matches Excel's day numbers from March 1900 on, as Excel
    // counts a 29 February 1900 that never was. 1 January 2024 becomes 45292.
    if (date.isValid())
        book.setNumber(sheet, row, column, double(QDate(1899, 12, 30).daysTo(date)), s.date);
    else
        book.setStyle(sheet, row, column, s.plain);
}

// A number, or an empty plain cell.
void setOptional(XlsxBook &book, int sheet, int row, int column, bool has, double value, const XlsxStyle &style,
                 const Styles &s)
{
    // The flag, not the value, decides, so a real zero is written while a missing number stays
    // blank. The blank cell still gets its border.
    if (has)
        book.setNumber(sheet, row, column, value, style);
    else
        book.setStyle(sheet, row, column, s.plain);
}

// "SUM(L5:L9)", or "0" for an empty range.
QString sumFormula(const QString &col, int first, int last)
{
    // With no data rows the total row itself stands at `first`, so a range such as L5:L4 would
    // take in the total's own cell and become circular; "0" avoids that.
    return last < first ? QStringLiteral("0") : QStringLiteral("SUM(%1%2:%1%3)").arg(col).arg(first).arg(last);
}

// Running totals of one item over all invoices. `qty` and `eur` both go down with credit notes,
// and `invoices` holds each document id once, in order of appearance.
struct Item
{
    QString name;
    QString unit;
    double qty = 0;
    double eur = 0;
    QStringList invoices {};
};

} // namespace

// `path` and `error` are used only by the save at the end; no earlier step reports a failure.
bool writeXlsx(const Register &reg, const QString &objectName, const QString &path, QString *error)
{
    const Styles s;
    XlsxBook book;

    // Supplier codes, decided by the first invoice of each supplier key.
    QHash<QString, QString> codes;
    // Later invoices with the same key reuse the first one's code, so a supplier whose name is
    // spelled in two ways still has one code and one set of totals.
    for (const Invoice &inv : reg.invoices) {
        const QString key = supplierKey(inv);
        if (codes.contains(key))
            continue;
        // A number that checkEik accepts gives a code from the key, else the name with its spaces
        // tidied. The prefix keeps the code from being bare digits, which COUNTIFS and SUMIFS
        // would compare as a number.
        codes.insert(key, checkEik(inv.eik) >= 0 ? QStringLiteral("ЕИК ") + key : inv.supplier.simplified());
    }

    // Documents.
    const int inv = book.addSheet(QStringLiteral("Фактури"));
    QString title = QStringLiteral("Регистър на фактурите");
    if (!objectName.isEmpty())
        title += QStringLiteral(" — ") + objectName;
    book.setString(inv, 1, 1, title, s.title);
    book.setString(inv, 2, 1,
                   QStringLiteral("Сумите в евро: левовете по фиксирания курс 1,95583, другите валути — по курса на "
                                  "документа; кредитните известия — със знак минус."),
                   s.note);
    // The column order is fixed by letters used further down: I, J and K are the amounts, L, M and
    // N their euro values, S the supplier code. Inserting or moving a column means changing those
    // formulas too.
    headers(book, inv, 4,
            {{QStringLiteral("Ф"), 6},           {QStringLiteral("Вид"), 13},       {QStringLiteral("Номер"), 14},
             {QStringLiteral("Дата"), 11},       {QStringLiteral("Доставчик"), 30}, {QStringLiteral("ЕИК"), 13},
             {QStringLiteral("Получател"), 24},  {QStringLiteral("Валута"), 7},     {QStringLiteral("Основа"), 12},
             {QStringLiteral("ДДС"), 11},        {QStringLiteral("Общо"), 12},      {QStringLiteral("Основа, €"), 12},
             {QStringLiteral("ДДС, €"), 11},     {QStringLiteral("Общо, €"), 12},   {QStringLiteral("Файл"), 22},
             {QStringLiteral("Стр."), 6},        {QStringLiteral("Бележка"), 24},   {QStringLiteral("Проверка"), 40},
             {QStringLiteral("Код на доставчика"), 16}},
            s.header);
    // Data starts right below the header in row 4. The 5 in the sum formulas and in the supplier
    // ranges repeats this number.
    int row = 5;
    for (const Invoice &d : reg.invoices) {
        book.setString(inv, row, 1, d.id, s.plain);
        book.setString(inv, row, 2, d.kind, s.plain);
        book.setString(inv, row, 3, d.number, s.plain);
        setDate(book, inv, row, 4, d.date, s);
        book.setString(inv, row, 5, d.supplier, s.wrapped);
        book.setString(inv, row, 6, d.eik, s.plain);
        book.setString(inv, row, 7, d.recipient, s.wrapped);
        book.setString(inv, row, 8, d.currency, s.plain);
        book.setNumber(inv, row, 9, d.base, s.money);
        book.setNumber(inv, row, 10, d.vat, s.money);
        book.setNumber(inv, row, 11, d.total, s.money);
        // The formula and toEur state the same conversion twice, once for Excel and once for
        // readers that show the stored value without recalculating. If sign or rounding differed,
        // the figure would change on recalculation.
        book.setFormula(inv, row, 12, euroFormula(d, QStringLiteral("I%1").arg(row)), d.toEur(d.base), s.money);
        book.setFormula(inv, row, 13, euroFormula(d, QStringLiteral("J%1").arg(row)), d.toEur(d.vat), s.money);
        book.setFormula(inv, row, 14, euroFormula(d, QStringLiteral("K%1").arg(row)), d.toEur(d.total), s.money);
        book.setString(inv, row, 15, d.file, s.wrapped);
        book.setString(inv, row, 16, d.pages, s.plain);
        book.setString(inv, row, 17, d.note, s.wrapped);
        // The checks run again while writing, so the column reflects the register as given. An
        // invoice without findings gets a bordered blank cell.
        const QStringList findings = checkInvoice(d);
        if (findings.isEmpty())
            book.setStyle(inv, row, 18, s.plain);
        else
            book.setString(inv, row, 18, findings.join(QStringLiteral("; ")), s.warning);
        // Found with the same supplierKey that filled the table, so each invoice has its entry.
        // The supplier sheet matches on this column.
        book.setString(inv, row, 19, codes.value(supplierKey(d)), s.plain);
        ++row;
    }
    // Is 4 when there are no invoices, which sumFormula and rangeEnd below both allow for.
    const int lastInvoice = row - 1;
    book.setString(inv, row, 1, QStringLiteral("Общо"), s.totalLabel);
    // Columns 12 to 14 are left out because they get totals next. The amounts in the document's
    // own currency have no total, since different currencies cannot be added.
    for (int c = 2; c <= 19; ++c) {
        if (c < 12 || c > 14)
            book.setStyle(inv, row, c, s.totalLabel);
    }
    book.setFormula(inv, row, 12, sumFormula(QStringLiteral("L"), 5, lastInvoice), reg.totalEur(&Invoice::base),
                    s.totalMoney);
    book.setFormula(inv, row, 13, sumFormula(QStringLiteral("M"), 5, lastInvoice), reg.totalEur(&Invoice::vat),
                    s.totalMoney);
    book.setFormula(inv, row, 14, sumFormula(QStringLiteral("N"), 5, lastInvoice), reg.totalEur(&Invoice::total),
                    s.totalMoney);

    // Lines.
    const int ln = book.addSheet(QStringLiteral("Редове"));
    book.setString(ln, 1, 1, QStringLiteral("Редовете на фактурите"), s.title);
    book.setString(ln, 2, 1, QStringLiteral("ДДС по ред може да се разминава с ±0,01 със закръгления ДДС на фактурата."),
                   s.note);
    headers(book, ln, 4,
            {{QStringLiteral("Ф"), 6},        {QStringLiteral("Номер"), 14},    {QStringLiteral("Дата"), 11},
             {QStringLiteral("Доставчик"), 26}, {QStringLiteral("№"), 5},      {QStringLiteral("Наименование"), 44},
             {QStringLiteral("Мярка"), 8},    {QStringLiteral("К-во"), 11},     {QStringLiteral("Ед. цена"), 11},
             {QStringLiteral("Отст., %"), 8}, {QStringLiteral("Стойност"), 12}, {QStringLiteral("ДДС, %"), 7},
             {QStringLiteral("ДДС"), 11},     {QStringLiteral("Общо"), 12},     {QStringLiteral("Валута"), 7},
             {QStringLiteral("Стойност, €"), 12}, {QStringLiteral("Бележка"), 24}},
            s.header);
    row = 5;
    an::CentSum linesEur;
    QList<Item> items;
    // Holds positions in `items` rather than pointers, because appending may move the list's
    // elements. The list itself keeps the order of first appearance, which a hash would lose.
    QHash<QString, qsizetype> itemAt;
    for (const Invoice &d : reg.invoices) {
        for (const Line &l : d.lines) {
            book.setString(ln, row, 1, d.id, s.plain);
            book.setString(ln, row, 2, d.number, s.plain);
            setDate(book, ln, row, 3, d.date, s);
            book.setString(ln, row, 4, d.supplier, s.wrapped);
            book.setNumber(ln, row, 5, l.no, s.plain);
            book.setString(ln, row, 6, l.name, s.wrapped);
            book.setString(ln, row, 7, l.unit, s.plain);
            setOptional(book, ln, row, 8, l.hasQty, l.qty, s.quantity, s);
            setOptional(book, ln, row, 9, l.hasPrice, l.price, s.price, s);
            // A zero discount is shown as blank, unlike a zero quantity or price, which have flags
            // of their own.
            setOptional(book, ln, row, 10, l.discount != 0, l.discount, s.quantity, s);
            book.setNumber(ln, row, 11, l.value, s.money);
            book.setNumber(ln, row, 12, l.vatRate, s.quantity);
            // Mirrors the ROUND in the next formula: 12.34 at 20 % gives 2.468, so 2.47 VAT and a
            // total of 14.81. Because each line is rounded by itself, the sum can differ from the
            // invoice's VAT.
            const double vat = cents(l.value * l.vatRate / 100);
            book.setFormula(ln, row, 13, QStringLiteral("ROUND(K%1*L%1/100,2)").arg(row), vat, s.money);
            book.setFormula(ln, row, 14, QStringLiteral("K%1+M%1").arg(row), cents(vat + l.value), s.money);
            book.setString(ln, row, 15, d.currency, s.plain);
            const double eur = d.toEur(l.value);
            book.setFormula(ln, row, 16, euroFormula(d, QStringLiteral("K%1").arg(row)), eur, s.money);
            book.setString(ln, row, 17, l.note, s.wrapped);
            linesEur.add(eur);
            ++row;

            // Items meet only when written alike (case aside) with the same unit.
            const QString key = l.name.toLower() + QLatin1Char('|') + l.unit.toLower();
            // The spelling met first is the one shown; later lines only add to it. The separator
            // keeps name and unit apart within the key.
            auto it = itemAt.constFind(key);
            if (it == itemAt.cend()) {
                it = itemAt.insert(key, items.size());
                items.append({l.name, l.unit});
            }
            Item &item = items[it.value()];
            // A line's quantity is unsigned, so a credit note is subtracted here, while `eur`
            // already has its sign from toEur. Ten bought and two credited leave eight.
            item.qty += d.kind == kCreditKind ? -l.qty : l.qty;
            item.eur += eur;
            if (!item.invoices.contains(d.id))
                item.invoices << d.id;
        }
    }
    const int lastLine = row - 1;
    book.setString(ln, row, 1, QStringLiteral("Общо"), s.totalLabel);
    // Only the euro column is summed; value, VAT and total stand in each document's currency.
    for (int c = 2; c <= 17; ++c) {
        if (c != 16)
            book.setStyle(ln, row, c, s.totalLabel);
    }
    book.setFormula(ln, row, 16, sumFormula(QStringLiteral("P"), 5, lastLine), cents(linesEur.value()), s.totalMoney);

    // Suppliers, linked to the document sheet by their codes.
    const int sup = book.addSheet(QStringLiteral("Доставчици"));
    book.setString(sup, 1, 1, QStringLiteral("По доставчици"), s.title);
    headers(book, sup, 3,
            {{QStringLiteral("Доставчик"), 36}, {QStringLiteral("ЕИК / код"), 16}, {QStringLiteral("Документи"), 11},
             {QStringLiteral("Основа, €"), 14}, {QStringLiteral("ДДС, €"), 13},    {QStringLiteral("Общо, €"), 14}},
            s.header);
    // Without invoices the last row would be 4 and the range would run back into the header; this
    // keeps it at row 5 at least.
    const int rangeEnd = std::max(lastInvoice, 5);
    // Gives an absolute range on the documents sheet, such as 'Фактури'!$S$5:$S$9 for five
    // invoices. The sheet name must stay equal to the one given to addSheet above.
    const auto range = [rangeEnd](const QString &col) {
        return QStringLiteral("'Фактури'!$%1$%2:$%1$%3").arg(col).arg(5).arg(rangeEnd);
    };
    row = 4;
    for (const SupplierTotal &t : bySupplier(reg)) {
        // supplierKey takes an invoice, so one is made up from the total's name and number to
        // reach the same code. A pair that gave another key would find an empty code and match
        // none of the supplier's documents.
        Invoice probe;
        probe.supplier = t.name;
        probe.eik = t.eik;
        const QString b = QStringLiteral("B%1").arg(row);
        book.setString(sup, row, 1, t.name, s.wrapped);
        book.setString(sup, row, 2, codes.value(supplierKey(probe)), s.plain);
        // Counts the documents whose code in column S equals the code in this row's column B; the
        // three SUMIFS below pick their rows the same way.
        book.setFormula(sup, row, 3, QStringLiteral("COUNTIFS(%1,%2)").arg(range(QStringLiteral("S")), b), t.count,
                        s.plain);
        const QString s_ = range(QStringLiteral("S"));
        book.setFormula(sup, row, 4, QStringLiteral("SUMIFS(%1,%2,%3)").arg(range(QStringLiteral("L")), s_, b), t.base,
                        s.money);
        book.setFormula(sup, row, 5, QStringLiteral("SUMIFS(%1,%2,%3)").arg(range(QStringLiteral("M")), s_, b), t.vat,
                        s.money);
        book.setFormula(sup, row, 6, QStringLiteral("SUMIFS(%1,%2,%3)").arg(range(QStringLiteral("N")), s_, b),
                        t.total, s.money);
        ++row;
    }
    const int lastSupplier = row - 1;
    book.setString(sup, row, 1, QStringLiteral("Общо"), s.totalLabel);
    book.setStyle(sup, row, 2, s.totalLabel);
    // The stored totals come from the register, not from adding up the rows above. Data starts in
    // row 4 on this sheet, one row earlier than on the first two.
    book.setFormula(sup, row, 3, sumFormula(QStringLiteral("C"), 4, lastSupplier), double(reg.invoices.size()),
                    s.totalLabel);
    book.setFormula(sup, row, 4, sumFormula(QStringLiteral("D"), 4, lastSupplier), reg.totalEur(&Invoice::base),
                    s.totalMoney);
    book.setFormula(sup, row, 5, sumFormula(QStringLiteral("E"), 4, lastSupplier), reg.totalEur(&Invoice::vat),
                    s.totalMoney);
    book.setFormula(sup, row, 6, sumFormula(QStringLiteral("F"), 4, lastSupplier), reg.totalEur(&Invoice::total),
                    s.totalMoney);

    // Items.
    const int art = book.addSheet(QStringLiteral("Артикули"));
    book.setString(art, 1, 1, QStringLiteral("По наименования (еднакво изписаните с една мярка)"), s.title);
    headers(book, art, 3,
            {{QStringLiteral("Наименование"), 48}, {QStringLiteral("Мярка"), 8},        {QStringLiteral("К-во"), 12},
             {QStringLiteral("Стойност, €"), 14},  {QStringLiteral("Ср. цена, €"), 12}, {QStringLiteral("Фактури"), 30}},
            s.header);
    row = 4;
    for (const Item &item : items) {
        book.setString(art, row, 1, item.name, s.wrapped);
        book.setString(art, row, 2, item.unit, s.plain);
        book.setNumber(art, row, 3, item.qty, s.quantity);
        // Rounding removes the residue of adding many fractions. The average formula beside it
        // divides this rounded cell.
        book.setNumber(art, row, 4, cents(item.eur), s.money);
        // Purchases and credits can cancel out to zero, so the division is guarded here and by the
        // IF in the formula, which then shows an empty text. Otherwise 100.10 € over 8 gives
        // 12.5125.
        const double average = item.qty == 0 ? 0.0 : an::round4(item.eur / item.qty);
        book.setFormula(art, row, 5, QStringLiteral("IF(C%1=0,\"\",ROUND(D%1/C%1,4))").arg(row), average, s.price);
        book.setString(art, row, 6, item.invoices.join(QStringLiteral(", ")), s.wrapped);
        ++row;
    }

    // Attached files that are not invoices.
    if (!reg.skips.isEmpty()) {
        const int sk = book.addSheet(QStringLiteral("Не са фактури"));
        book.setString(sk, 1, 1, QStringLiteral("Прикачени файлове, които не са фактури"), s.title);
        headers(book, sk, 3, {{QStringLiteral("Файл"), 36}, {QStringLiteral("Стр."), 8}, {QStringLiteral("Причина"), 50}},
                s.header);
        row = 4;
        for (const Skip &k : reg.skips) {
            book.setString(sk, row, 1, k.file, s.wrapped);
            book.setString(sk, row, 2, k.pages, s.plain);
            book.setString(sk, row, 3, k.reason, s.wrapped);
            ++row;
        }
    }

    // The caller gets the reason through `error`; the log only records which path failed.
    const bool ok = book.save(path, error);
    if (!ok)
        qCWarning(lcFak) << "register workbook not saved:" << path;
    return ok;
}

} // namespace fak
