// The evaluator: operators, syntax messages, memo, cycles, the chain limit
// and the limits on formula nesting and length.
#include "domains/xl/calc.h"
#include "memsource.h"
#include "support/testmain.h"

#include <QTest>

using namespace xl;
using xltest::MemSource;

// Runs formulas through Calc over an in-memory sheet and compares the kind, number and text that
// come back. The table-driven tests build a new MemSource and Calc for each row, because a Calc
// keeps the cells it has computed and one row must not see another's results. Requests enter in
// two ways: evaluate() takes a formula text and a sheet index, value() takes a cell by sheet, row
// and column, with rows counted from 1 and columns from 0. The cycle and chain tests also check
// that Calc's bookkeeping is empty again once the answer is back.
class TestXlCalc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void operators_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        // QTest checks each streamed value against the type of its column, so the kinds are
        // converted to int first; a bare enumerator would not fit the int column.
        const int N = Value::Number, B = Value::Bool, T = Value::Text, X = Value::Error;
        // Equal operators group from the left: (2^3)^2 = 64, where grouping from the right would
        // give 2^9 = 512.
        QTest::newRow("power left to right") << "2^3^2" << QStringList{} << N << 64.0 << "";
        // The sign binds tighter than the power, so this is (-2)^2 = 4 and not -(2^2) = -4.
        QTest::newRow("minus before power") << "-2^2" << QStringList{} << N << 4.0 << "";
        QTest::newRow("negative exponent") << "2^-1" << QStringList{} << N << 0.5 << "";
        QTest::newRow("negative percent") << "-5%" << QStringList{} << N << -0.05 << "";
        // Each percent sign divides by 100 again: 50, then 0.5, then 0.005.
        QTest::newRow("two percents") << "50%%" << QStringList{} << N << 0.005 << "";
        QTest::newRow("precedence") << "1+2*3" << QStringList{} << N << 7.0 << "";
        QTest::newRow("parentheses") << "(1+2)*3" << QStringList{} << N << 9.0 << "";
        // Signs may be stacked; the single minus among the pluses decides the result.
        QTest::newRow("plus signs") << "++-+3" << QStringList{} << N << -3.0 << "";
        // Comparisons also go left to right: 1<2 gives TRUE, and TRUE=TRUE gives TRUE. A Bool row
        // expects 1.0 in the number column for TRUE.
        QTest::newRow("comparison chain") << "1<2=TRUE" << QStringList{} << B << 1.0 << "";
        QTest::newRow("join number") << "\"a\"&1.5" << QStringList{} << T << 0.0 << "a1.5";
        QTest::newRow("join bool") << "TRUE&\"\"" << QStringList{} << T << 0.0 << "TRUE";
        QTest::newRow("empty plus one") << "A1+1" << QStringList{} << N << 1.0 << "";
        // An empty cell takes the type of the other operand, so the same A1 equals 0, FALSE and
        // the empty text in these three rows.
        QTest::newRow("empty is zero") << "A1=0" << QStringList{} << B << 1.0 << "";
        QTest::newRow("empty is false") << "A1=FALSE" << QStringList{} << B << 1.0 << "";
        QTest::newRow("empty is empty text") << "A1=\"\"" << QStringList{} << B << 1.0 << "";
        QTest::newRow("empty joined") << "A1&\"x\"" << QStringList{} << T << 0.0 << "x";
        // Without an operator nothing converts the cell, and the kind stays Empty instead of
        // becoming 0.
        QTest::newRow("empty alone") << "A1" << QStringList{} << int(Value::Empty) << 0.0 << "";
        QTest::newRow("case ignored") << "\"abc\"=\"ABC\"" << QStringList{} << B << 1.0 << "";
        QTest::newRow("text above numbers") << "\"10\">5" << QStringList{} << B << 1.0 << "";
        QTest::newRow("numeric text") << "\"5\"+1" << QStringList{} << N << 6.0 << "";
        QTest::newRow("decimal comma text") << "\"2,5\"*2" << QStringList{} << N << 5.0 << "";
        QTest::newRow("text plus one") << "\"abc\"+1" << QStringList{} << X << 0.0 << "#VALUE!";
        // Empty text is not an empty cell: A1+1 with an empty A1 is 1, while this fails like any
        // other text that is no number.
        QTest::newRow("empty text plus one") << "\"\"+1" << QStringList{} << X << 0.0 << "#VALUE!";
        QTest::newRow("divide by zero") << "1/0" << QStringList{} << X << 0.0 << "#DIV/0!";
        QTest::newRow("zero by zero") << "0/0" << QStringList{} << X << 0.0 << "#DIV/0!";
        QTest::newRow("root of negative") << "(-8)^(1/3)" << QStringList{} << X << 0.0 << "#NUM!";
        // The result lies beyond the range of a double, which ends near 1.8e308, and must come
        // back as an error rather than as infinity.
        QTest::newRow("overflow") << "10^400" << QStringList{} << X << 0.0 << "#NUM!";
        // Both operands are bad here: 1/0 on the left, a text that is no number on the right. The
        // code of the left one is reported.
        QTest::newRow("left error wins") << "1/0+\"x\"" << QStringList{} << X << 0.0 << "#DIV/0!";
        // Where one value is needed, a range stands for its top left cell: A1 is 3, so the result
        // is 3*2 = 6 and the 10 in B2 plays no part.
        QTest::newRow("range as value") << "A1:B2*2" << QStringList{"A1:3", "B2:10"} << N << 6.0 << "";
        QTest::newRow("parenthesised range") << "(A1:B2)+1" << QStringList{"A1:3"} << N << 4.0 << "";
        // A whole column does not fall back on A1: the result is Empty although A1 holds 3.
        QTest::newRow("whole column as value") << "A:A" << QStringList{"A1:3"} << int(Value::Empty) << 0.0 << "";
        QTest::newRow("missing sheet") << "Лист9!A1" << QStringList{} << X << 0.0 << "#REF!";
        QTest::newRow("missing sheet range") << "Лист9!A1:B2+1" << QStringList{} << X << 0.0 << "#REF!";
        QTest::newRow("own sheet by name") << "Лист1!A1*2" << QStringList{"A1:4"} << N << 8.0 << "";
        QTest::newRow("syntax") << "1+" << QStringList{} << X << 0.0 << "#SYNTAX!";
        // An error code is not accepted as a literal inside a formula, so the text fails to parse
        // and the result is not #REF!.
        QTest::newRow("shifted off the sheet") << "#REF!+1" << QStringList{} << X << 0.0 << "#SYNTAX!";
        // A bare name parses but has no value here. That is NotComputed, which is distinct from
        // Error, and its text says which name was the cause.
        QTest::newRow("name") << "ставка*2" << QStringList{} << int(Value::NotComputed) << 0.0 << "името „ставка“";
        QTest::newRow("error cell") << "A1+1" << QStringList{"A1:#N/A"} << X << 0.0 << "#N/A";
        // References are followed through other formulas: B1 is 2, A1 is 2+1 = 3, and the result
        // is 3*2 = 6.
        QTest::newRow("formula chain") << "A1*2" << QStringList{"A1:=B1+1", "B1:=2"} << N << 6.0 << "";
    }
    void operators()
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

    // An empty message means that the formula is well formed. Unknown functions, missing sheets
    // and bare names belong there too, since they matter only when the formula is evaluated.
    void syntaxMessages_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        QTest::newRow("open call") << "SUM(1" << "липсва затваряща скоба на SUM(";
        QTest::newRow("open parenthesis") << "(1+2" << "липсва затваряща скоба";
        QTest::newRow("incomplete") << "1+" << "формулата е непълна";
        QTest::newRow("left over") << "1 2" << "излишно „2“";
        QTest::newRow("left over string") << "1\"\"" << "излишно „)“";
        QTest::newRow("open range") << "A1:" << "непълен обхват след „A1:“";
        QTest::newRow("mixed range") << "C3:E" << "обхватът смесва цели колони и клетки";
        QTest::newRow("error code") << "#N/A" << "неочакван знак „#“";
        QTest::newRow("operator") << "*2" << "неочаквано „*“";
        QTest::newRow("sheet without cell") << "Лист1!5" << "след името на листа „Лист1“ се очаква адрес";
        QTest::newRow("unknown function") << "XYZ(1)" << "";
        QTest::newRow("any sheet") << "'Няма лист'!A1" << "";
        QTest::newRow("bare name") << "ставка+1" << "";
        QTest::newRow("well formed") << "SUM(A:A, 1, , \"x\")&B2" << "";
        // These inputs would need 100000 nested levels, so the parser has to give up at its depth
        // limit. That message is expected although the closing brackets are missing and the text
        // is also over the length limit.
        QTest::newRow("deep nesting") << QString(100000, QLatin1Char('(')) << "формулата е твърде дълбоко вложена";
        QTest::newRow("deep signs") << QString(100000, QLatin1Char('-')) + "1" << "формулата е твърде дълбоко вложена";
        // 300 calls make only 1501 characters, well below the length limit, so the depth alone is
        // what gets refused.
        QTest::newRow("deep calls") << QString("ABS(").repeated(300) + "1" + QString(")").repeated(300)
                                    << "формулата е твърде дълбоко вложена";
        QTest::newRow("nesting within the limit") << QString(150, QLatin1Char('(')) + "1" + QString(150, QLatin1Char(')')) << "";
        // One character too many: 1 + 2*4096 = 8193. The additions are not nested, so it is the
        // length that is reported.
        QTest::newRow("too long") << "1" + QString("+1").repeated(4096) << "формулата е над 8192 знака";
    }
    void syntaxMessages()
    {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        QCOMPARE(Calc::syntaxError(formula), message);
        // Evaluated, every syntax error is the one code.
        if (!message.isEmpty()) {
            // The source stays empty, because the error comes from the formula text and needs no
            // cells.
            MemSource src;
            Calc calc(&src);
            const Value v = calc.evaluate(formula, 0);
            QCOMPARE(int(v.kind), int(Value::Error));
            QCOMPARE(v.text, QStringLiteral("#SYNTAX!"));
        }
    }

    // The cells of each row must fill row 1 from column A without gaps, since cycles() asks for
    // columns 0 to size-1.
    void cycles_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("two cells") << QStringList{"A1:=B1", "B1:=A1"};
        QTest::newRow("itself") << QStringList{"A1:=A1+1"};
        // The loop closes through a function argument, so references read by SUM have to be
        // noticed as well as those used by operators.
        QTest::newRow("three cells") << QStringList{"A1:=B1*2", "B1:=C1+1", "C1:=SUM(A1)"};
    }
    void cycles()
    {
        QFETCH(QStringList, cells);
        MemSource src;
        src.fill(cells);
        Calc calc(&src);
        // One Calc answers for all the cells in turn. Each member of the loop must give #CIRC!,
        // not just the cell the request started from.
        for (int col = 0; col < cells.size(); ++col) {
            const Value v = calc.value(0, 1, col);
            QCOMPARE(int(v.kind), int(Value::Error));
            QCOMPARE(v.text, QStringLiteral("#CIRC!"));
            QVERIFY(calc.inProgress.isEmpty());
        }
        // Asked from the other end, in a new request, the answer is the same.
        Calc again(&src);
        QCOMPARE(again.value(0, 1, int(cells.size()) - 1).text, QStringLiteral("#CIRC!"));
    }

    // Each formula cell is computed once per request, however many cells
    // read it; a changed source needs a new Calc.
    void memo()
    {
        MemSource src;
        src.fill({"A1:=1+1", "B1:=A1+A1", "C1:=A1*B1"});
        Calc calc(&src);
        QCOMPARE(calc.value(0, 1, 2).number, 8.0);
        // One entry for each formula cell: A1 = 2, B1 = 2+2 = 4, C1 = 2*4 = 8. B1 and C1 both read
        // A1, yet it is held once.
        QCOMPARE(calc.memo.size(), 3);
        // A1 turns from a formula into the plain number 10. The old Calc still answers 8 from its
        // memo; the new one gets B1 = 20 and C1 = 10*20 = 200.
        src.plain(QStringLiteral("A1"), Value::num(10));
        QCOMPARE(calc.value(0, 1, 2).number, 8.0);
        Calc fresh(&src);
        QCOMPARE(fresh.value(0, 1, 2).number, 200.0);
    }

    // A function the program does not compute keeps the file's stored result;
    // in the own workbook it shows "?".
    void storedResults()
    {
        MemSource src;
        src.stored(QStringLiteral("A1"), QStringLiteral("XYZ(1)"), Value::num(42));
        // B1 has no stored result to fall back on, so it stays NotComputed even though its other
        // operand, A1, does yield 42.
        src.formula(QStringLiteral("B1"), QStringLiteral("XYZ(1)+A1"));
        src.stored(QStringLiteral("C1"), QStringLiteral("1/0"), Value::num(7));
        Calc calc(&src);
        QCOMPARE(calc.value(0, 1, 0), Value::num(42));
        const Value b = calc.value(0, 1, 1);
        QCOMPARE(int(b.kind), int(Value::NotComputed));
        QCOMPARE(b.text, QStringLiteral("функцията XYZ"));
        QCOMPARE(b.display(QString(), true), QStringLiteral("?"));
        // A1 and B1 both call XYZ, and the set names it once.
        QCOMPARE(calc.unknownFunctions, QSet<QString>{QStringLiteral("XYZ")});
        // A computed error is no reason to fall back.
        QCOMPARE(calc.value(0, 1, 2).text, QStringLiteral("#DIV/0!"));
    }

    void skippedCells()
    {
        MemSource src;
        Calc calc(&src);
        // Column 1 is B. Of the 15 cells noted only the first 12 are kept, in the order they came,
        // so the list ends at B12.
        for (int row = 1; row <= 15; ++row)
            calc.noteSkipped(0, row, 1);
        calc.noteSkipped(0, 1, 1);
        QCOMPARE(calc.skipped.size(), 12);
        QCOMPARE(calc.skipped.first(), QStringLiteral("B1"));
        QCOMPARE(calc.skipped.last(), QStringLiteral("B12"));
        Calc other(&src);
        // Columns count from 0, so 25 is Z, 26 is AA and 27 is AB. A new Calc is used because a
        // full list would hide whether the repeated cell was dropped as a duplicate.
        other.noteSkipped(0, 5, 27);
        other.noteSkipped(0, 5, 27);
        QCOMPARE(other.skipped, QStringList{QStringLiteral("AB5")});
    }

    // A chain of 10 000 formulas, each adding 1 to the next, asked from its
    // start: the cell past the limit is not computed and the chain carries
    // that, or the cell's stored result when it has one. Runs without
    // overflowing the stack.
    void longChain_data()
    {
        QTest::addColumn<bool>("withStored");
        QTest::newRow("own workbook") << false;
        QTest::newRow("stored results") << true;
    }
    void longChain()
    {
        QFETCH(bool, withStored);
        const int n = 10000;
        MemSource src;
        for (int row = 1; row <= n; ++row) {
            // Each cell refers to the row below it and the last one holds 1, so a complete
            // computation of A1 would give 10000.
            const QString f = row < n ? QStringLiteral("A%1+1").arg(row + 1) : QStringLiteral("1");
            if (withStored)
                src.put(0, row, 0, {Value::num(1000000 + row), f, true});
            else
                src.put(0, row, 0, {{}, f, false});
        }
        Calc calc(&src);
        const Value top = calc.value(0, 1, 0);
        // Cells 1 to 4001 are in progress when cell 4002 is asked.
        const int limit = Calc::kMaxChain + 2;
        if (withStored) {
            QCOMPARE(int(top.kind), int(Value::Number));
            // Cell 4002 supplies its stored 1004002 and the 4001 cells above it add 1 each, giving
            // 1008003. The offset of a million tells this apart from a full computation, 10000,
            // and from A1's own stored 1000001.
            QCOMPARE(top.number, double(1000000 + limit + limit - 1));
        } else {
            QCOMPARE(int(top.kind), int(Value::NotComputed));
            QCOMPARE(top.text, QStringLiteral("много дълга верига от формули"));
            QCOMPARE(top.display(QString(), true), QStringLiteral("?"));
        }
        QVERIFY(calc.inProgress.isEmpty());
        QCOMPARE(calc.stackUnits, 0);
        // The same chain asked from its far end is computed in full.
        Calc fromEnd(&src);
        // Going up 1000 rows at a time keeps each request short, as the rows below are already in
        // the memo. A10000 is 1, A9000 is 1001, and the last one asked, A1000, is 9001. Stored
        // results must not show through here.
        for (int row = n; row >= 1; row -= 1000)
            QCOMPARE(fromEnd.value(0, row, 0).number, double(n - row + 1));
    }

    // Chains of deeply nested formulas stay within the stack too; one whose
    // recursion as a whole is too deep is not computed.
    void longNestedChain_data()
    {
        QTest::addColumn<int>("cells");
        QTest::addColumn<bool>("computed");
        QTest::newRow("within the limit") << 150 << true;
        // 3000 cells are fewer than the chain limit on its own allows, so this row is stopped by
        // the combined depth of cells and brackets.
        QTest::newRow("too deep") << 3000 << false;
    }
    void longNestedChain()
    {
        QFETCH(int, cells);
        QFETCH(bool, computed);
        MemSource src;
        const QString open(150, QLatin1Char('('));
        const QString close(150, QLatin1Char(')'));
        for (int row = 1; row <= cells; ++row) {
            // ABS changes nothing, as the values are never negative; it adds a function call to
            // the 150 brackets that each cell already costs. The last cell is 0, so A1 comes to
            // cells - 1, which is 149 for 150 cells.
            const QString f = row < cells ? open + QStringLiteral("ABS(A%1)+1").arg(row + 1) + close : QStringLiteral("0");
            src.put(0, row, 0, {{}, f, false});
        }
        Calc calc(&src);
        const Value top = calc.value(0, 1, 0);
        if (computed) {
            QCOMPARE(top, Value::num(cells - 1));
        } else {
            QCOMPARE(int(top.kind), int(Value::NotComputed));
            QCOMPARE(top.text, QStringLiteral("много дълга верига от формули"));
        }
        // The count has to return to zero on both paths, including the one where the computation
        // was cut short.
        QCOMPARE(calc.chainUnits, 0);
    }
};

ZMO_TEST(TestXlCalc)
#include "tst_calc.moc"
