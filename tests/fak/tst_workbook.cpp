// The register workbook as saved (everything one row below the built rows,
// under the notice), read back with openpyxl: sheets, formulas and their
// cached values.
#include "domains/fak/workbook.h"
#include "support/testmain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace fak;

namespace {

// Runs the script on the workbook with `wb` (formulas) and `wv` (cached
// values) loaded; an assert that fails fails the test with its message.
void checkWith(const QString &path, const char *script)
{
    // openpyxl does not calculate formulas; with data_only it returns the results stored in the
    // file. The checks on wv therefore require the writer to store a result beside the formula.
    const QString prelude = QStringLiteral("import sys, openpyxl\n"
                                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                           "wv = openpyxl.load_workbook(sys.argv[1], data_only=True)\n");
    QProcess python;
    // With -c, the argument after the script becomes sys.argv[1], the path that the prelude opens.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), prelude + QString::fromUtf8(script), path});
    // The wait, given in milliseconds, also fails when the interpreter cannot be started. A
    // failing check returns from this helper alone, so the calling test goes on, though it is
    // already marked as failed.
    QVERIFY(python.waitForFinished(120000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
}

// The number is the key without its first letter, so Ф1 gives 1. The date is fixed so that the
// script can test its day, and the unset kind counts with a positive sign.
Invoice invoice(const QString &id, const QString &currency, double base, double vat, double total)
{
    Invoice inv;
    inv.id = id;
    inv.number = id.mid(1);
    inv.date = QDate(2025, 3, 5);
    inv.currency = currency;
    inv.base = base;
    inv.vat = vat;
    inv.total = total;
    return inv;
}

// Price and discount stay unset, and the VAT rate keeps its default of 20, under which a value of
// 195.58 gives 39.12 of VAT.
Line line(int no, const QString &name, const QString &unit, double qty, double value)
{
    Line l;
    l.no = no;
    l.name = name;
    l.unit = unit;
    l.qty = qty;
    l.hasQty = true;
    l.value = value;
    return l;
}

} // namespace

// Saves small registers with writeXlsx into a temporary folder and has a Python script check the
// file, so the result is judged by a separate reader of the format. The helpers invoice and line
// give plain records, which the tests then change to reach one special case each. The scripts
// address cells by fixed row and column, so they depend on the order and number of the records
// built before them. Each QTemporaryDir removes its folder when the slot ends.
class TestFakWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void empty()
    {
        // Without rows the total stands in the first data row and is written as =0, since there is
        // no range to sum. The list of articles has no total, so its first data row stays empty.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("фактури.xlsx"));
        QString error;
        QVERIFY2(writeXlsx(Register(), QString(), path, &error), qPrintable(error));
        checkWith(path, R"py(
assert wb.sheetnames == ["Фактури", "Редове", "Доставчици", "Артикули"], wb.sheetnames
f, r, d, a = (wb[n] for n in wb.sheetnames)
assert f["A2"].value == "Регистър на фактурите", f["A2"].value
assert f["S5"].value == "Код на доставчика" and f["A6"].value == "Общо"
for ws, cell in ((f, "L6"), (f, "N6"), (r, "P6"), (d, "C5"), (d, "F5")):
    assert ws[cell].value == "=0", (ws.title, cell, ws[cell].value)
    assert wv[ws.title][cell].value == 0, (ws.title, cell)
assert f.freeze_panes == "A6", f.freeze_panes
assert d.freeze_panes == "A5", d.freeze_panes
assert a["A4"].value == "Наименование" and a["A5"].value is None
)py");

        // A skip alone adds its sheet.
        Register skips;
        skips.skips << Skip{QStringLiteral("договор.pdf"), QStringLiteral("2-3"), QStringLiteral("договор")};
        // A second argument that is not empty is added to the title after a dash. The error
        // pointer may be left out.
        QVERIFY(writeXlsx(skips, QStringLiteral("Обект"), path));
        checkWith(path, R"py(
assert wb.sheetnames[-1] == "Не са фактури", wb.sheetnames
s = wb["Не са фактури"]
assert [s.cell(5, c).value for c in (1, 2, 3)] == ["договор.pdf", "2-3", "договор"]
assert wb["Фактури"]["A2"].value == "Регистър на фактурите — Обект"
)py");
    }

    void invoices()
    {
        Register reg;
        // The formulas carry the minus of a credit note: 195.58 and 234.70 leva become -100.00 and
        // -120.00 euro. The EIK, given with prefix and blanks, is reduced to its digits for the
        // supplier key.
        Invoice credit = invoice(QStringLiteral("Ф1"), QStringLiteral("BGN"), 195.58, 39.12, 234.70);
        credit.kind = QStringLiteral("кредитно известие");
        credit.supplier = QStringLiteral("Доставчик ЕООД");
        credit.eik = QStringLiteral("BG 123 456 786");
        credit.lines << line(1, QStringLiteral("Тухли"), QStringLiteral("бр"), 10, 195.58);
        Invoice euro = invoice(QStringLiteral("Ф2"), QStringLiteral("EUR"), 100, 20, 120);
        // Without an EIK the supplier key is the name with its blanks tidied, while the list of
        // suppliers shows the name as entered.
        euro.supplier = QStringLiteral("Друг  ООД ");
        // Articles are grouped without regard to case, so тухли in БР joins the Тухли of the
        // credit note, and -10 and 10 cancel to 0. The next name differs by its trailing blank and
        // is expected in a row of its own.
        euro.lines << line(1, QStringLiteral("тухли"), QStringLiteral("БР"), 10, 100)
                   << line(2, QStringLiteral("Тухли "), QStringLiteral("бр"), 1, 10);
        // The helper's figures are replaced so that the invoice agrees with its two lines: 100 +
        // 10 = 110, without VAT.
        euro.base = euro.total = 110;
        euro.vat = 0;
        euro.lines[0].vatRate = euro.lines[1].vatRate = 0;
        Invoice dollar = invoice(QStringLiteral("Ф3"), QStringLiteral("USD"), 100, 20, 120);
        // At this rate the total is 110.40 euro, just above the 110 of Ф2, which puts US Inc first
        // in a supplier list expected in falling order of total.
        dollar.rate = 0.92;
        dollar.supplier = QStringLiteral("US Inc");
        dollar.lines << line(1, QStringLiteral("Цимент"), QStringLiteral("т"), 2, 100);
        Invoice same = invoice(QStringLiteral("Ф4"), QStringLiteral("EUR"), 50, 10, 60);
        // The same EIK in another form and under another name must join the first supplier: two
        // invoices, -120 + 60 = -60, listed under the name met first.
        same.supplier = QStringLiteral("Доставчик");
        same.eik = QStringLiteral("123456786");
        // Here 10 + 2 = 12 differs from the total of 13, so the row gets a remark, while Ф1, which
        // adds up, gets none. The invalid date set below must leave its cell blank.
        Invoice odd = invoice(QStringLiteral("Ф5"), QStringLiteral("EUR"), 10, 2, 13);
        odd.supplier = QStringLiteral("Трети");
        odd.date = QDate();
        reg.invoices << credit << euro << dollar << same << odd;
        reg.skips << Skip{QStringLiteral("оферта.pdf"), QString(), QStringLiteral("оферта")};

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("фактури.xlsx"));
        QVERIFY(writeXlsx(reg, QStringLiteral("Обект"), path));
        // Five invoices fill rows 6 to 10, so their total is in row 11: -100 + 110 + 92 + 50 + 10
        // = 162. The four lines fill rows 6 to 9, with the total in row 10. Adding or removing a
        // record above moves these addresses and the ranges inside the expected formulas.
        checkWith(path, R"py(
assert wb.sheetnames == ["Фактури", "Редове", "Доставчици", "Артикули", "Не са фактури"], wb.sheetnames
f, fv = wb["Фактури"], wv["Фактури"]
assert f["L6"].value == "=-ROUND(I6/1.95583,2)", f["L6"].value
assert fv["L6"].value == -100 and fv["N6"].value == -120, (fv["L6"].value, fv["N6"].value)
assert f["L7"].value == "=I7", f["L7"].value
assert f["L8"].value == "=ROUND(I8*0.92,2)" and fv["L8"].value == 92, f["L8"].value
assert f["L11"].value == "=SUM(L6:L10)", f["L11"].value
assert abs(fv["L11"].value - 162) < 1e-9, fv["L11"].value
assert f["S6"].value == f["S9"].value == "ЕИК 123456786", (f["S6"].value, f["S9"].value)
assert f["S7"].value == "Друг ООД", f["S7"].value
assert f["R6"].value is None
assert f["R10"].value == "основа + ДДС = 12,00, а общото е 13,00", f["R10"].value
assert f["D10"].value is None and fv["D6"].value.day == 5

d, dv = wb["Доставчици"], wv["Доставчици"]
assert d["C5"].value == "=COUNTIFS('Фактури'!$S$6:$S$10,B5)", d["C5"].value
assert d["D5"].value == "=SUMIFS('Фактури'!$L$6:$L$10,'Фактури'!$S$6:$S$10,B5)", d["D5"].value
names = [d.cell(r, 1).value for r in range(5, 9)]
assert names == ["US Inc", "Друг  ООД ", "Трети", "Доставчик ЕООД"], names
assert d["B8"].value == "ЕИК 123456786" and dv["C8"].value == 2 and dv["F8"].value == -60, dv["F8"].value
assert d["C9"].value == "=SUM(C5:C8)" and dv["C9"].value == 5

r, rv = wb["Редове"], wv["Редове"]
assert r["M6"].value == "=ROUND(K6*L6/100,2)" and rv["M6"].value == 39.12, rv["M6"].value
assert r["N6"].value == "=K6+M6" and rv["N6"].value == 234.7
assert r["P6"].value == "=-ROUND(K6/1.95583,2)" and rv["P6"].value == -100
assert r["I6"].value is None and r["J6"].value is None
assert r["P10"].value == "=SUM(P6:P9)", r["P10"].value

a, av = wb["Артикули"], wv["Артикули"]
rows = [[a.cell(row, c).value for c in (1, 2, 3, 4, 6)] for row in range(5, 8)]
assert rows == [["Тухли", "бр", 0, 0, "Ф1, Ф2"], ["Тухли ", "бр", 1, 10, "Ф2"], ["Цимент", "т", 2, 92, "Ф3"]], rows
assert a["E5"].value == '=IF(C5=0,"",ROUND(D5/C5,4))', a["E5"].value
assert av["E5"].value == 0 and av["E7"].value == 46, (av["E5"].value, av["E7"].value)
)py");
    }

    void unwritable()
    {
        QTemporaryDir dir;
        QString error;
        // The folder in this path does not exist and the writer must not create it: the call has
        // to return false and fill in the error text.
        QVERIFY(!writeXlsx(Register(), QString(), dir.filePath(QStringLiteral("няма/фактури.xlsx")), &error));
        QVERIFY(!error.isEmpty());
    }
};

ZMO_TEST(TestFakWorkbook)
#include "tst_workbook.moc"
