// The worksheet functions, one formula a row, and the frame they share:
// numbers stored as text, SUBTOTAL over SUBTOTAL, references cut to the used
// area, and unknown names.
#include "domains/xl/calc.h"
#include "memsource.h"
#include "support/testmain.h"

#include <QTest>

using namespace xl;
using xltest::MemSource;

// Checks the calculator end to end: a test puts cells into an in-memory source, points a Calc at
// it and compares the value it gives back. In the table tests a _data method supplies the rows and
// its namesake runs once per row with a fresh source and calculator, so nothing carries over
// between rows. The other tests ask one calculator several questions and also read the notes it
// gathers, and there the order of calls matters, because unknownFunctions grows from one call to
// the next.
class TestXlFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The column names and types here must match the QFETCH calls in functions(). A cell entry is
    // an address, a colon and the content: an apostrophe starts a text, an equals sign a formula,
    // and the rest are numbers, TRUE or error codes.
    void functions_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        const int N = Value::Number, B = Value::Bool, T = Value::Text, X = Value::Error;
        const QStringList none;
        const QStringList texts{"A1:'a", "A2:'b"};
        // The default empty text is what number and boolean rows expect; error rows put the error
        // code there, and not computed rows the reason.
        auto row = [&](const char *name, const char *formula, const QStringList &cells, int kind, double number,
                       const QString &text = {}) {
            QTest::newRow(name) << QString::fromUtf8(formula) << cells << kind << number << text;
        };
        // Aggregates.
        row("SUM plain numeric text", "SUM(\"5\", 1)", none, N, 6);
        // The text 5 counts when it is written in the formula, as in the row above, but not when
        // it stands in a cell, so only the 1 is left. The two boolean rows below draw the same
        // line.
        row("SUM cell text", "SUM(A1, 1)", {"A1:'5"}, N, 1);
        row("SUM plain bool", "SUM(TRUE, 1)", none, N, 2);
        row("SUM cell bool", "SUM(A1, 1)", {"A1:TRUE"}, N, 1);
        row("SUM plain text", "SUM(\"abc\", 1)", none, X, 0, "#VALUE!");
        // The failing cell decides the result; passing over it would give 1 + 3 = 4.
        row("SUM range error", "SUM(A1:A3)", {"A1:1", "A2:=1/0", "A3:3"}, X, 0, "#DIV/0!");
        row("SUM whole column", "SUM(A:A)", {"A1:1", "A5:2", "B9:100"}, N, 3);
        // An unusable argument turns the whole count into 0, neither an error nor a partial count:
        // the 1 beside it is lost. The failing cell in the next row does the same to the 1 and the
        // 3, while a text cell in a range is merely passed over.
        row("COUNT text", "COUNT(1, \"abc\")", none, N, 0);
        row("COUNT range error", "COUNT(A1:A3)", {"A1:1", "A2:=1/0", "A3:3"}, N, 0);
        row("COUNT range", "COUNT(A1:B3)", {"A1:1", "A2:'x", "B3:3"}, N, 2);
        row("MEDIAN even", "MEDIAN(1, 3, 2, 4)", none, N, 2.5);
        row("MEDIAN odd", "MEDIAN(5, 1, 3)", none, N, 3);
        // With no numbers to work on, AVERAGE divides by a count of zero and fails, but MIN, MAX
        // and PRODUCT below give 0.
        row("AVERAGE of texts", "AVERAGE(A1:A2)", texts, X, 0, "#DIV/0!");
        row("AVERAGE", "AVERAGE(A1:A3, 6)", {"A1:1", "A3:2"}, N, 3);
        row("MIN of texts", "MIN(A1:A2)", texts, N, 0);
        row("MAX of texts", "MAX(A1:A2)", texts, N, 0);
        // Both numbers are negative, so a maximum that started from 0 would be caught here.
        row("MAX", "MAX(-3, A1)", {"A1:-2"}, N, -2);
        row("PRODUCT of texts", "PRODUCT(A1:A2)", texts, N, 0);
        row("PRODUCT", "PRODUCT(2, A1:A2)", {"A1:3", "A2:4"}, N, 24);
        // Three of the four cells count: the error and TRUE do, the empty text in A2 does not.
        row("COUNTA", "COUNTA(A1:A4)", {"A1:1", "A2:'", "A3:#N/A", "A4:TRUE"}, N, 3);
        row("COUNTBLANK plain empty text", "COUNTBLANK(\"\")", none, N, 1);
        row("COUNTA plain empty text", "COUNTA(\"\")", none, N, 0);
        // Rounding and mathematics.
        row("ROUND half up", "ROUND(2.675, 2)", none, N, 2.68);
        // A half goes away from zero, so -2.5 gives -3; rounding it upwards would give -2.
        row("ROUND half away", "ROUND(-2.5, 0)", none, N, -3);
        row("ROUND hundreds", "ROUND(1234.5, -2)", none, N, 1200);
        row("ROUND no digits", "ROUND(2.5)", none, N, 3);
        // 1e10 does not fit a 32-bit int, so the digits must be limited before any such
        // conversion. Far to the right the number stays as it is; far to the left nothing remains
        // but 0.
        row("ROUND far digits", "ROUND(2.5, 1e10)", none, N, 2.5);
        row("ROUND far negative digits", "ROUND(2.5, -1e10)", none, N, 0);
        // The sum is stored as 0.30000000000000004, and a plain round up would make it 0.4. In the
        // next row 0.29 * 100 comes out just under 29, and a plain cut would give 0.28.
        row("ROUNDUP representation", "ROUNDUP(0.1+0.2, 1)", none, N, 0.3);
        row("ROUNDDOWN representation", "ROUNDDOWN(0.29, 2)", none, N, 0.29);
        // Up means away from zero, whatever the sign: -1.21 becomes -1.3, not -1.2.
        row("ROUNDUP negative", "ROUNDUP(-1.21, 1)", none, N, -1.3);
        row("ROUNDUP hundreds", "ROUNDUP(1234, -2)", none, N, 1300);
        row("TRUNC", "TRUNC(-2.97, 1)", none, N, -2.9);
        // INT goes down to the next lower whole number, where cutting the decimals would give 0.
        row("INT negative", "INT(-0.5)", none, N, -1);
        // The number is 1e-13 short of 3, close enough to count as 3 instead of being cut to 2.
        row("INT tolerance", "INT(2.9999999999999)", none, N, 3);
        // The result takes the sign of the divisor: -1 - 3 * floor(-1/3) = -1 + 3 = 2, and in the
        // next row 1 - 3 = -2. The % operator and fmod of C++ would give -1 and 1.
        row("MOD negative dividend", "MOD(-1, 3)", none, N, 2);
        row("MOD negative divisor", "MOD(1, -3)", none, N, -2);
        row("MOD by zero", "MOD(5, 0)", none, X, 0, "#DIV/0!");
        row("CEILING", "CEILING(2.5, 1)", none, N, 3);
        // CEILING moves towards plus infinity and FLOOR towards minus infinity for negative
        // numbers too, so -2.5 gives -2 here and -3 below.
        row("CEILING negative", "CEILING(-2.5, 1)", none, N, -2);
        row("FLOOR negative", "FLOOR(-2.5, 1)", none, N, -3);
        row("FLOOR by zero", "FLOOR(7, 0)", none, N, 0);
        row("MROUND", "MROUND(10, 3)", none, N, 9);
        // 7.5 / 5 = 1.5 rounds to 2 steps, which is 10; the negative half below mirrors it to -10.
        row("MROUND half", "MROUND(7.5, 5)", none, N, 10);
        row("MROUND negative half", "MROUND(-7.5, 5)", none, N, -10);
        row("SQRT negative", "SQRT(-1)", none, X, 0, "#NUM!");
        row("LN zero", "LN(0)", none, X, 0, "#NUM!");
        row("LOG10", "LOG10(1000)", none, N, 3);
        // A negative base with a fractional exponent is an error, even though -8 has the real cube
        // root -2.
        row("POWER complex", "POWER(-8, 1/3)", none, X, 0, "#NUM!");
        row("EXP overflow", "EXP(1000)", none, X, 0, "#NUM!");
        row("ROUND text", "ROUND(\"abc\", 1)", none, X, 0, "#VALUE!");
        // The error in the digits argument comes through unchanged; DATE below turns the same
        // error into #VALUE!.
        row("ROUND error digits", "ROUND(1, 1/0)", none, X, 0, "#DIV/0!");
        row("DEGREES of PI", "DEGREES(PI())", none, N, 180);
        row("SIGN", "SIGN(-0.1)", none, N, -1);
        // Logical and information.
        row("IF text FALSE", "IF(\"FALSE\", 1, 2)", none, N, 1);
        // A text condition holds when it is not empty. The word FALSE in the row above is
        // therefore true and picks 1, and the empty text picks 2.
        row("IF empty text", "IF(\"\", 1, 2)", none, N, 2);
        // A missing branch yields the condition's own truth value: TRUE here, FALSE in the next
        // row.
        row("IF alone", "IF(1)", none, B, 1);
        row("IF no else", "IF(0, 1)", none, B, 0);
        // A1 is empty and equals 0, so the division by it in the branch not taken must not spoil
        // the result.
        row("IF guards division", "IF(A1=0, 0, 1/A1)", none, N, 0);
        row("IF error condition", "IF(1/0, 1, 2)", none, X, 0, "#DIV/0!");
        row("IF returns a cell", "IF(TRUE, A1)", {"A1:'x"}, T, 0, "x");
        // IFNA replaces errors other than #N/A too, here #DIV/0!; ISNA below is as wide.
        row("IFNA any error", "IFNA(1/0, 0)", none, N, 0);
        // Not computed is no error: IFERROR must let it through, or the 0 would pass for a real
        // result.
        row("IFERROR not computed", "IFERROR(XYZ(1), 0)", none, int(Value::NotComputed), 0, "функцията XYZ");
        row("AND none", "AND()", none, B, 1);
        row("OR none", "OR()", none, B, 0);
        row("AND text passed over", "AND(1, \"x\")", none, B, 1);
        // The error wins although the 0 in A2 would be enough to make the answer FALSE.
        row("AND range error", "AND(A1:A2)", {"A1:=1/0", "A2:0"}, X, 0, "#DIV/0!");
        row("OR range", "OR(A1:A2)", {"A1:0", "A2:TRUE"}, B, 1);
        // NOT does not take a non-empty text as true, unlike the condition of IF.
        row("NOT text", "NOT(\"abc\")", none, B, 1);
        row("NOT number", "NOT(2)", none, B, 0);
        row("ISNUMBER text", "ISNUMBER(\"5\")", none, B, 0);
        row("ISNUMBER error", "ISNUMBER(1/0)", none, B, 0);
        row("ISBLANK empty text", "ISBLANK(\"\")", none, B, 0);
        row("ISBLANK empty cell", "ISBLANK(A1)", none, B, 1);
        row("ISNA any error", "ISNA(1/0)", none, B, 1);
        // Text.
        row("LEN number", "LEN(12.5)", none, N, 4);
        row("LEN bool", "LEN(TRUE)", none, N, 4);
        row("TRIM", "TRIM(\" a\tb \")", none, T, 0, "a b");
        row("UPPER", "UPPER(\"щ b\")", none, T, 0, "Щ B");
        // A negative count takes the whole text, and MID below likewise runs to its end.
        row("LEFT negative", "LEFT(\"abc\", -1)", none, T, 0, "abc");
        row("LEFT zero", "LEFT(\"abc\", 0)", none, T, 0, "");
        row("LEFT default", "LEFT(\"abc\")", none, T, 0, "a");
        row("RIGHT past the end", "RIGHT(\"abc\", 5)", none, T, 0, "abc");
        row("MID", "MID(\"abcdef\", 3, 2)", none, T, 0, "cd");
        // Positions start at 1. Three characters from position 0 cover 0, 1 and 2, and only the
        // last two exist.
        row("MID from 0", "MID(\"abcdef\", 0, 3)", none, T, 0, "ab");
        row("MID negative count", "MID(\"abc\", 2, -1)", none, T, 0, "bc");
        row("MID past the end", "MID(\"abc\", 5, 1)", none, T, 0, "");
        row("MID no count", "MID(\"abc\", 2)", none, T, 0, "");
        // The text stands in the start argument here; the count is a valid 1.
        row("MID count text", "MID(\"abc\", \"x\", 1)", none, X, 0, "#VALUE!");
        row("CONCATENATE range", "CONCATENATE(A1:B1, 1.5, TRUE)", {"A1:'a", "B1:2"}, T, 0, "a21.5TRUE");
        row("CONCAT error", "CONCAT(\"a\", A1)", {"A1:#N/A"}, X, 0, "#N/A");
        row("VALUE decimal comma", "VALUE(\"2,5\")", none, N, 2.5);
        row("VALUE grouped", "VALUE(\"1 000\")", none, X, 0, "#VALUE!");
        row("VALUE bool", "VALUE(TRUE)", none, N, 1);
        row("VALUE empty text", "VALUE(\"\")", none, X, 0, "#VALUE!");
        row("TEXT", "TEXT(1234.5, \"#,##0.00\")", none, T, 0, "1\u00A0234.50");
        row("TEXT of text", "TEXT(\"abc\", \"0\")", none, T, 0, "abc");
        // Dates.
        row("DATE", "DATE(2024, 1, 1)", none, N, 45292);
        // Month 14 of 2024 runs on to 1 February 2025: 45292 + 366 + 31 = 45689. Day 0 of March in
        // the next row is the last day of February, the 29th.
        row("DATE month past 12", "DATE(2024, 14, 1)", none, N, 45689);
        row("DATE day 0", "DATE(2024, 3, 0)", none, N, 45351);
        // 1 January and 1 March 1900 are 59 real days apart, so the serials 2 and 61 agree with a
        // calendar that has no 29 February 1900.
        row("DATE 1900", "DATE(1900, 1, 1)", none, N, 2);
        row("DATE March 1900", "DATE(1900, 3, 1)", none, N, 61);
        row("DATE year 0", "DATE(0, 1, 1)", none, X, 0, "#NUM!");
        // This year still fits a 32-bit int, so conversion alone would not stop it; the range has
        // to be checked.
        row("DATE far year", "DATE(2000000000, 1, 1)", none, X, 0, "#NUM!");
        row("DATE text month", "DATE(2024, \"x\", 1)", none, X, 0, "#VALUE!");
        row("DATE error argument", "DATE(2024, 1/0, 1)", none, X, 0, "#VALUE!");
        row("YEAR", "YEAR(45292)", none, N, 2024);
        row("MONTH", "MONTH(45689)", none, N, 2);
        row("DAY", "DAY(45351)", none, N, 29);
        // Names.
        row("lower case name", "sum(1,2)", none, N, 3);
        row("unknown", "XYZ(1)", none, int(Value::NotComputed), 0, "функцията XYZ");
        row("TRUE as a function", "TRUE()", none, B, 1);
        row("FALSE as a function", "false()", none, B, 0);
        row("file prefix", "_xlfn.CONCAT(\"a\", 1)", none, T, 0, "a1");
        row("file prefix of IFNA", "_XLFN.IFNA(1/0, 2)", none, N, 2);
        // Both prefixes are stripped before the name is reported.
        row("unknown with the file prefixes", "_xlfn._xlws.SORT(A1)", none, int(Value::NotComputed), 0,
            "функцията SORT");
    }
    // The second argument of evaluate is the zero-based sheet on which references without a sheet
    // name are read. On a mismatch, why carries the explanation into the failure message.
    void functions()
    {
        QFETCH(QString, formula);
        QFETCH(QStringList, cells);
        QFETCH(int, kind);
        QFETCH(double, number);
        QFETCH(QString, text);
        MemSource src;
        src.fill(cells);
        Calc calc(&src);
        QString why;
        QVERIFY2(xltest::sameValue(calc.evaluate(formula, 0), kind, number, text, &why), qPrintable(why));
    }

    // Numbers stored as text are left out of the sums and reported, unless
    // they cannot be read as numbers; unknown functions are collected.
    void notes()
    {
        MemSource src;
        src.fill({"A1:'5", "A2:'1 000", "A3:'2,5", "A4:'abc", "A5:7"});
        Calc calc(&src);
        // Only A5 counts, so the first sum is 7 and the second adds 0.
        QCOMPARE(calc.evaluate(QStringLiteral("SUM(A1:A5)+SUM(A1)"), 0), Value::num(7));
        // A1 is read by both sums but listed once. A2, with its grouping space, and A4 cannot be
        // read as numbers and stay out.
        QCOMPARE(calc.skipped, (QStringList{"A1", "A3"}));
        QVERIFY(calc.unknownFunctions.isEmpty());
        (void)calc.evaluate(QStringLiteral("XYZ(1)"), 0);
        QCOMPARE(calc.unknownFunctions, (QSet<QString>{"XYZ"}));
        (void)calc.evaluate(QStringLiteral("IF(TRUE, 1, abc(2))"), 0);
        // The name is collected in capitals even though IF does not take that branch, and XYZ
        // remains from the earlier call.
        QCOMPARE(calc.unknownFunctions, (QSet<QString>{"XYZ", "ABC"}));
    }

    // A file's formula whose lookup mode the program does not compute keeps
    // the result the file stored, and names the function; it never looks
    // up in a mode of its own.
    void uncomputedModeKeepsTheStoredResult()
    {
        MemSource src;
        src.fill({"A1:10", "A2:20", "A3:30", "B1:'десет", "B2:'двайсет", "B3:'трийсет"});
        // An approximate lookup of 25 would find 20 and return its text, so the stored #N/A shows
        // that no mode was guessed.
        src.stored(QStringLiteral("C1"), QStringLiteral("VLOOKUP(25,A1:B3,2,NEWMODE())"), Value::error("#N/A"));
        src.stored(QStringLiteral("C2"), QStringLiteral("VLOOKUP(25,A1:B3,2,FALSE())"), Value::num(4));
        Calc calc(&src);
        // value takes the sheet, the row counted from 1 and the column counted from 0, so this is
        // C1.
        QCOMPARE(calc.value(0, 1, 2), Value::error("#N/A"));
        QCOMPARE(calc.unknownFunctions, (QSet<QString>{"NEWMODE"}));
        // FALSE() is the exact mode, computed: the file's stale 4 is replaced.
        QCOMPARE(calc.value(0, 2, 2), Value::error("#N/A"));
    }

    void subtotals_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        const int N = Value::Number;
        // A4 is itself a subtotal of 6; counting it would give 12 here, an average of 3 and a
        // maximum of 6 in the rows below.
        QTest::newRow("sum skips subtotals") << "SUBTOTAL(9, A1:A4)" << N << 6.0 << "";
        QTest::newRow("109") << "SUBTOTAL(109, A1:A4)" << N << 6.0 << "";
        QTest::newRow("count values counts subtotals") << "SUBTOTAL(3, A1:A4)" << N << 4.0 << "";
        QTest::newRow("average") << "SUBTOTAL(1, A1:A4)" << N << 2.0 << "";
        QTest::newRow("max") << "SUBTOTAL(4, A1:A4)" << N << 3.0 << "";
        QTest::newRow("not computed code") << "SUBTOTAL(7, A1:A3)" << int(Value::NotComputed) << 0.0 << "SUBTOTAL(7)";
        // Codes above 100 are reported under their base code, 107 as 7.
        QTest::newRow("107") << "SUBTOTAL(107, A1:A3)" << int(Value::NotComputed) << 0.0 << "SUBTOTAL(7)";
        QTest::newRow("text code") << "SUBTOTAL(\"x\", A1)" << int(Value::Error) << 0.0 << "#VALUE!";
    }
    void subtotals()
    {
        QFETCH(QString, formula);
        QFETCH(int, kind);
        QFETCH(double, number);
        QFETCH(QString, text);
        MemSource src;
        // The lower case name matters: A4 must be known as a subtotal however it is written, or
        // the rows that skip it would fail.
        src.fill({"A1:1", "A2:2", "A3:3", "A4:=subtotal(9, A1:A3)"});
        Calc calc(&src);
        QCOMPARE(calc.value(0, 4, 0), Value::num(6));
        QString why;
        QVERIFY2(xltest::sameValue(calc.evaluate(formula, 0), kind, number, text, &why), qPrintable(why));
        // A code that is not computed must not list SUBTOTAL itself as an unknown function.
        QVERIFY(calc.unknownFunctions.isEmpty());
    }

    // References are cut to the used area: blanks beyond it are not counted,
    // and a reference too large to visit is not computed.
    void usedArea()
    {
        MemSource src;
        src.fill({"A3:1", "A10:'x", "B2:2"});
        Calc calc(&src);
        // The used area ends at row 10, so ten cells are looked at and A3 and A10 are filled,
        // which leaves 8.
        QCOMPARE(calc.evaluate(QStringLiteral("COUNTBLANK(A1:A100)"), 0), Value::num(8));
        // A reference wholly outside the used area counts as one blank, not as its 33 cells and
        // not as 0.
        QCOMPARE(calc.evaluate(QStringLiteral("COUNTBLANK(D20:F30)"), 0), Value::num(1));
        QCOMPARE(calc.evaluate(QStringLiteral("COUNTA(A:B)"), 0), Value::num(3));

        MemSource wide;
        // One value in the last row stretches the used area over two full columns, 2,097,152
        // cells.
        wide.plain(QStringLiteral("B1048576"), Value::num(1));
        Calc big(&wide);
        const Value tooLarge = Value::notComputed(QStringLiteral("много голям обхват"));
        for (const char *f : {"SUM(A:B)", "COUNTA(A:B)", "AND(A:B)", "COUNT(A:B)", "CONCAT(A:B)", "SUBTOTAL(3, A:B)"})
            QCOMPARE(big.evaluate(QString::fromLatin1(f), 0), tooLarge);
        // A single full column of 1,048,576 cells is still computed, so the limit lies between one
        // column and two.
        QCOMPARE(big.evaluate(QStringLiteral("SUM(B:B)"), 0), Value::num(1));
    }
};

ZMO_TEST(TestXlFunctions)
#include "tst_functions.moc"
