/*
 * Recalculates workbook formulas with the test evaluator and compares the results with the values
 * stored beside them. Checked-in golden texts are read from disk and parsed into a workbook, and
 * small books built by oneSheet() test the evaluator and its mismatch search in the same way. The
 * golden check is only as good as the evaluator, so a function newly used by an exporter needs a
 * row in evaluates_data() too.
 */
#include "support/formulaeval.h"
#include "support/testmain.h"

#include <QFile>
#include <QTest>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so callers must
// check for that. The directory macro has to be a string literal, as it is joined to the slash at
// compile time.
QByteArray readTestFile(const QString &relative)
{
    QFile f(QStringLiteral(ZMO_TESTS_DIR "/") + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A workbook of one sheet "Л" in the canonical text of a golden file.
QByteArray oneSheet(const QString &cells)
{
    // The cells replace %1 in the first sheet's single row. The second sheet is fixed, with
    // "Пясък" in B1 and 12.5 in C1, and serves the lookups and references to another sheet.
    return QStringLiteral(
               "=== xl/workbook.xml\n<workbook xmlns:r=\"r\"><sheets><sheet name=\"Л\" r:id=\"rId1\"/>"
               "<sheet name=\"Цени\" r:id=\"rId2\"/></sheets></workbook>\n"
               "=== xl/_rels/workbook.xml.rels\n<Relationships>"
               "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/></Relationships>\n"
               "=== xl/worksheets/sheet1.xml\n<worksheet><sheetData><row>%1</row></sheetData></worksheet>\n"
               "=== xl/worksheets/sheet2.xml\n<worksheet><sheetData>"
               "<row><c r=\"B1\" t=\"inlineStr\"><is><t>Пясък</t></is></c><c r=\"C1\"><v>12.5</v></c></row>"
               "</sheetData></worksheet>\n")
        .arg(cells)
        .toUtf8();
}

} // namespace

// The exporters' workbooks: every formula of each checked-in file
// recalculates to the value cached beside it, so a workbook opened without
// recalculation shows what the program computed.
class TestWorkbookFormulas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void goldenFilesRecalculate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("analyses workbook") << QStringLiteral("analyses/golden/ksa.xlsx.txt");
        QTest::newRow("priced bill workbook") << QStringLiteral("estimate/golden/ksc.xlsx.txt");
        QTest::newRow("comparison workbook") << QStringLiteral("estimate/golden/srv.xlsx.txt");
        QTest::newRow("filled client template") << QStringLiteral("estimate/golden/obrazec.fill.txt");
    }
    // A file that parses to no formulas would have no mismatches and pass, so the count is checked
    // first. All mismatches are reported together, one per line.
    void goldenFilesRecalculate()
    {
        QFETCH(QString, file);
        const QByteArray text = readTestFile(file);
        QVERIFY2(!text.isEmpty(), qPrintable(file));
        const formulaeval::Workbook book = formulaeval::fromGolden(text);
        QVERIFY(formulaeval::formulaCount(book) > 0);
        const QStringList wrong = formulaeval::mismatches(book);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // The evaluator itself: the functions the exporters use, as a
    // spreadsheet computes them.
    void evaluates_data()
    {
        // The rows use A1=2, B1=3, C1=2 and D1, a subtotal of 7. The first is 2*3 + 2/4 - 1 = 5.5.
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("value");
        QTest::newRow("products and sums") << QStringLiteral("A1*B1+A1/4-1") << QStringLiteral("5.5");
        // As a double 2.675 lies slightly below the half, so plain binary rounding would give
        // 2.67.
        QTest::newRow("ROUND halves away from zero") << QStringLiteral("ROUND(2.675,2)") << QStringLiteral("2.68");
        QTest::newRow("ROUND of a negative half") << QStringLiteral("ROUND(-0.125,2)") << QStringLiteral("-0.13");
        QTest::newRow("ROUND to tens") << QStringLiteral("ROUND(1234,-1)") << QStringLiteral("1230");
        QTest::newRow("SUM over a range") << QStringLiteral("SUM(A1:C1)") << QStringLiteral("7");
        // D1 is itself a subtotal and is left out; counted in, the result would be 14.
        QTest::newRow("SUBTOTAL skips subtotals") << QStringLiteral("SUBTOTAL(9,A1:D1)") << QStringLiteral("7");
        QTest::newRow("other sheet") << QStringLiteral("'Цени'!$C$1*2") << QStringLiteral("25");
        // The match ignores letter case, and column 2 of B:C is C, the price.
        QTest::newRow("VLOOKUP exact") << QStringLiteral("VLOOKUP(\"пясък\",'Цени'!$B:$C,2,FALSE)") << QStringLiteral("12.5");
        QTest::newRow("IFERROR on a miss") << QStringLiteral("IFERROR(VLOOKUP(\"Вар\",'Цени'!$B:$C,2,FALSE),0)") << QStringLiteral("0");
        QTest::newRow("IF with a comparison") << QStringLiteral("IF(A1=2,\"да\",\"не\")") << QStringLiteral("да");
        QTest::newRow("division by zero") << QStringLiteral("A1/(B1-3)") << QStringLiteral("#DIV/0!");
        QTest::newRow("unknown function") << QStringLiteral("AVERAGE(A1:B1)") << QStringLiteral("#UNSUPPORTED!");
        // The comparisons act as 1 or 0: 1*1*2 + 1*0*3 + 1*1*2 = 4.
        QTest::newRow("SUMPRODUCT of comparisons")
            << QStringLiteral("SUMPRODUCT((A1:C1>=2)*(A1:C1<=2)*(A1:C1))") << QStringLiteral("4");
        QTest::newRow("SUMPRODUCT of one range") << QStringLiteral("SUMPRODUCT(A1:C1)") << QStringLiteral("7");
        QTest::newRow("SUMPRODUCT of unequal ranges") << QStringLiteral("SUMPRODUCT(A1:B1,A1:C1)") << QStringLiteral("#VALUE!");
        // The criterion is joined to ">2", which 3 and 7 meet.
        QTest::newRow("COUNTIF above a cell") << QStringLiteral("COUNTIF(A1:D1,\">\"&A1)") << QStringLiteral("2");
        // E1 and F1 are blank. Taken as zeros they would raise the count from 3 to 5.
        QTest::newRow("COUNTIF skips blanks") << QStringLiteral("COUNTIF(A1:F1,\"<5\")") << QStringLiteral("3");
        QTest::newRow("MAX of a range and a number") << QStringLiteral("MAX(A1:C1,1)") << QStringLiteral("3");
        QTest::newRow("AND in IF") << QStringLiteral("IF(AND(A1=2,B1>2),\"да\",\"не\")") << QStringLiteral("да");
        QTest::newRow("ROUNDUP up") << QStringLiteral("ROUNDUP(2.01,0)") << QStringLiteral("3");
        QTest::newRow("ROUNDUP away from zero") << QStringLiteral("ROUNDUP(-2.5,0)") << QStringLiteral("-3");
        QTest::newRow("ROUNDUP of a whole number") << QStringLiteral("ROUNDUP(4/2,0)") << QStringLiteral("2");
        // The division is done before the joining: 3/2 gives 1.5, then ">1.5".
        QTest::newRow("concatenation after arithmetic") << QStringLiteral("\">\"&B1/2") << QStringLiteral(">1.5");
    }
    // Results are compared as text, so errors such as #DIV/0! are checked like any other value and
    // numbers must have the exact form.
    void evaluates()
    {
        QFETCH(QString, formula);
        QFETCH(QString, value);
        const formulaeval::Workbook book = formulaeval::fromGolden(oneSheet(QStringLiteral(
            "<c r=\"A1\"><v>2</v></c><c r=\"B1\"><v>3</v></c><c r=\"C1\"><v>2</v></c>"
            "<c r=\"D1\"><f>SUBTOTAL(9,A1:C1)</f><v>7</v></c>")));
        QCOMPARE(formulaeval::evaluate(book, QStringLiteral("Л"), formula), value);
    }

    // A cached value that its formula does not give is found, also through
    // a chain of formulas; a formula without a cached value is found too.
    void findsStaleCachedValues()
    {
        // B1 is right: 1.005*100 rounds to 100.5. C1 should be 201 but stores 201.1, D1 stores
        // nothing, and E1 holds a matching text. So exactly C1 and D1 are reported, in cell order.
        const formulaeval::Workbook book = formulaeval::fromGolden(oneSheet(QStringLiteral(
            "<c r=\"A1\"><v>1.005</v></c><c r=\"B1\"><f>ROUND(A1*100,2)</f><v>100.5</v></c>"
            "<c r=\"C1\"><f>B1*2</f><v>201.1</v></c><c r=\"D1\"><f>B1</f></c>"
            "<c r=\"E1\" t=\"str\"><f>VLOOKUP(\"Пясък\",'Цени'!$B:$C,1,FALSE)</f><v>Пясък</v></c>")));
        QCOMPARE(formulaeval::mismatches(book),
                 (QStringList{QStringLiteral("Л!C1: B1*2 = 201, cached 201.1"),
                              QStringLiteral("Л!D1: B1 = 100.5, cached (none)")}));
    }
};
// The moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
ZMO_TEST(TestWorkbookFormulas)

#include "tst_formulas.moc"
