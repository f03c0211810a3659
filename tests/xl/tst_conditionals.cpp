// The conditional aggregates and the lookups: criteria of every kind, sum
// areas by offset, ranges cut to the used area, and the lookups' scans.
#include "domains/xl/calc.h"
#include "memsource.h"
#include "support/testmain.h"

#include <QTest>

using namespace xl;
using xltest::MemSource;

namespace {

// Remembers the largest row asked of the source.
class CountingSource : public MemSource
{
public:
    // Mutable because cell() is const and still has to record the row. It stays 0 until a cell is
    // asked for.
    mutable int lastRowAsked = 0;
    bool cell(int sheet, int row, int col, CellView *out) const override
    {
        // Recorded before the base class answers, so asking for a cell that does not exist counts
        // as well.
        lastRowAsked = std::max(lastRowAsked, row);
        return MemSource::cell(sheet, row, col, out);
    }
};

// Adds one data row for each tuple, all sharing the same cells. The values are streamed in the
// order of the columns declared in formulas_data(), which must stay in step with it. Group and
// name are read as Latin-1 and so should be plain ASCII, while formula and expected text are UTF-8
// and may hold Cyrillic. Tests appear as "group: name".
void addRows(const char *group, const QStringList &cells, const QList<std::tuple<const char *, const char *, int, double, const char *>> &rows)
{
    for (const auto &[name, formula, kind, number, text] : rows) {
        QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(group), QLatin1String(name))))
            << QString::fromUtf8(formula) << cells << kind << number << QString::fromUtf8(text);
    }
}

} // namespace

// Checks the aggregates and lookups mainly through one large table, where each group of formulas
// shares a small sheet written as cell strings. In those strings an apostrophe marks text, so '5
// is the text and 5 the number. Two more tests look at what the table cannot show: which rows the
// source is asked for, and whether formulas inside a looked-up range are computed.
class TestXlConditionals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formulas_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        // Kinds as plain int, the type of the column and of the tuple member that carries them.
        const int N = Value::Number, X = Value::Error, T = Value::Text;

        // Criteria, one column of mixed cells (A6 is empty).
        addRows("criteria", {"A1:10", "A2:'12", "A3:9", "A4:12", "A5:2.5", "A7:x"},
                {
                    {">=10 numbers only", "COUNTIF(A1:A5, \">=10\")", N, 2, ""},
                    {"decimal comma", "COUNTIF(A1:A5, \"2,5\")", N, 1, ""},
                    {"number", "COUNTIF(A1:A5, 2.5)", N, 1, ""},
                });
        // "= 5" counts the numbers A1 and A4 but not the text '5. "<>5" counts the rest: the text
        // 5, the error, x and the empty A6, 4 in all. The 0 in B6 makes row 6 part of the used
        // area; otherwise A6 would be cut off and not counted.
        addRows("criteria", {"A1:5", "A2:'5", "A3:#N/A", "A4:5", "A5:'x", "B6:0"},
                {
                    {"trimmed number", "COUNTIF(A1:A5, \"= 5\")", N, 2, ""},
                    {"not 5 with empty and errors", "COUNTIF(A1:A6, \"<>5\")", N, 4, ""},
                });
        // B5 keeps row 5 in use, so the empty A5 is scanned too. "<>" is the exact complement of
        // "=": 3 and 2 make up the five cells.
        addRows("criteria", {"A1:'", "A2:#DIV/0!", "A3:'a", "A4:0", "B5:1"},
                {
                    {"empty text", "COUNTIF(A1:A5, \"\")", N, 3, ""},
                    {"equals nothing", "COUNTIF(A1:A5, \"=\")", N, 3, ""},
                    {"not nothing", "COUNTIF(A1:A5, \"<>\")", N, 2, ""},
                });
        // The star does not match across a slash: "ab*" accepts abc and ABD but not ab/c, which is
        // therefore among the three cells of "<>ab*". For the same reason "[ax]*" gives 4 and not
        // 5. A pattern with an unclosed bracket matches nothing and raises no error.
        addRows("criteria", {"A1:'abc", "A2:'ABD", "A3:'ab/c", "A4:'xab", "A5:'AXC"},
                {
                    {"star", "COUNTIF(A1:A5, \"ab*\")", N, 2, ""},
                    {"question mark", "COUNTIF(A1:A5, \"a?c\")", N, 2, ""},
                    {"not matching", "COUNTIF(A1:A5, \"<>ab*\")", N, 3, ""},
                    {"unclosed bracket", "COUNTIF(A1:A5, \"[ab\")", N, 0, ""},
                    {"bracket set", "COUNTIF(A1:A5, \"[ax]*\")", N, 4, ""},
                });
        // A pattern is compared with the text of a number, so 1, 10 and 1.5 match along with the
        // text 1x.
        addRows("criteria", {"A1:1", "A2:10", "A3:1.5", "A4:2", "A5:'1x"},
                {{"number by its text", "COUNTIF(A1:A5, \"1*\")", N, 4, ""}});
        // The type of the criterion matters. The boolean TRUE finds only the number 1 in A1, not
        // the boolean cell; the text "TRUE" finds the boolean A2 and both texts, whatever their
        // case.
        addRows("criteria", {"A1:1", "A2:TRUE", "A3:'true", "A4:'TRUE", "A5:FALSE"},
                {
                    {"TRUE is the number 1", "COUNTIF(A1:A5, TRUE)", N, 1, ""},
                    {"text TRUE", "COUNTIF(A1:A5, \"TRUE\")", N, 3, ""},
                });
        // Ordering by text would count only the a in A3. The expected 2 is what b and B give when
        // the text is compared for equality without regard to case. The last row needs the same
        // case folding for Cyrillic letters.
        addRows("criteria", {"A1:'b", "A2:'B", "A3:'a", "A4:'c", "A5:'Б"},
                {
                    {"text is no ordering", "COUNTIF(A1:A5, \"<b\")", N, 2, ""},
                    {"Cyrillic case", "COUNTIF(A1:A5, \"б\")", N, 1, ""},
                });

        // SUMIF, AVERAGEIF by offset, errors in sum cells.
        addRows("sumif", {"A1:1", "A2:2", "A3:3", "B5:10", "B6:20", "B7:30", "B1:100"},
                {
                    {"sum area by corner", "SUMIF(A1:A3, \">1\", B5)", N, 50, ""},
                    {"range itself", "SUMIF(A1:A3, \">1\")", N, 5, ""},
                    {"plain sum argument", "SUMIF(A1:A3, \">1\", 7)", N, 5, ""},
                    {"range not a reference", "SUMIF(5, 1)", X, 0, "#VALUE!"},
                    {"one argument", "COUNTIF(A1:A3)", X, 0, "#VALUE!"},
                });
        // Only the rows that meet the criterion have their sum cell looked at for errors: x
        // accepts rows 1 and 2 and meets #N/A in B2, while y accepts row 3 alone and returns its
        // 9.
        addRows("sumif", {"A1:'x", "A2:'x", "A3:'y", "B1:1", "B2:#N/A", "B3:9"},
                {
                    {"error of an accepted row", "SUMIF(A1:A3, \"x\", B1:B3)", X, 0, "#N/A"},
                    {"error of a refused row ignored", "SUMIF(A1:A3, \"y\", B1:B3)", N, 9, ""},
                });
        // The text in B2 adds 0 to the sum but still counts as a cell, so the average is (4+0)/2 =
        // 2. With no accepted row there is nothing to divide by.
        addRows("averageif", {"A1:'x", "A2:'x", "A3:'y", "B1:4", "B2:'a", "B3:9"},
                {
                    {"text sum cell counted", "AVERAGEIF(A1:A3, \"x\", B1:B3)", N, 2, ""},
                    {"nothing accepted", "AVERAGEIF(A1:A3, \"z\", B1:B3)", X, 0, "#DIV/0!"},
                });

        // SUMIFS and COUNTIFS.
        addRows("ifs", {"A1:'x", "A2:'x", "A3:'y", "B1:1", "B2:2", "B3:3", "C1:10", "C2:20", "C3:30"},
                {
                    {"both hold", "SUMIFS(C1:C3, A1:A3, \"x\", B1:B3, \">1\")", N, 20, ""},
                    {"corner only", "COUNTIFS(A1:A3, \"x\", B1, \">1\")", N, 1, ""},
                    {"one pair", "COUNTIFS(A1:A3, \"x\")", N, 2, ""},
                    {"missing criterion", "SUMIFS(C1:C3, A1:A3)", X, 0, "#VALUE!"},
                    {"range not a reference", "COUNTIFS(A1:A3, \"x\", 5, 1)", X, 0, "#VALUE!"},
                    {"sum not a reference", "SUMIFS(5, A1:A3, \"x\")", X, 0, "#VALUE!"},
                });

        // SUMPRODUCT.
        addRows("sumproduct", {"A1:1", "A2:2", "A3:3", "B1:4", "B2:5", "B3:6", "C1:'t"},
                {
                    {"two arrays", "SUMPRODUCT(A1:A3, B1:B3)", N, 32, ""},
                    {"one array", "SUMPRODUCT(A1:A3)", N, 6, ""},
                    {"text is 0", "SUMPRODUCT(A1:A3, C1:C3)", N, 0, ""},
                    {"lengths differ", "SUMPRODUCT(A1:A3, B1:B2)", X, 0, "#VALUE!"},
                    {"plain against range", "SUMPRODUCT(A1:A3, 2)", X, 0, "#VALUE!"},
                    {"no arguments", "SUMPRODUCT()", X, 0, "#VALUE!"},
                });
        // Both ranges are written ten cells long, but the used area ends at row 10. A1:A10 keeps
        // 10 cells and B2:B11 only 9, so the lengths are compared after the cut and differ.
        addRows("sumproduct", {"A1:1", "B1:1", "A10:1", "B10:1"},
                {{"cut to row 10", "SUMPRODUCT(A1:A10, B2:B11)", X, 0, "#VALUE!"}});
        addRows("sumproduct", {"A1:1", "A2:#N/A", "B1:1", "B2:1"},
                {{"error passed on", "SUMPRODUCT(A1:A2, B1:B2)", X, 0, "#N/A"}});

        // VLOOKUP, HLOOKUP.
        const QStringList table{"A1:1", "A2:2", "A3:3", "B1:'p", "B2:'q", "B3:'r"};
        // Without a mode the search is approximate. The index is compared with the width before
        // its fraction is dropped: 2.5 is over 2 and gives #REF!, while 1.5 passes and becomes 1.
        // The width is that of the range cut to the used area, so index 5 fails in A1:Z100 with
        // only A and B filled. A mode that fails or cannot be computed becomes the result; no
        // default replaces it.
        addRows("vlookup", table,
                {
                    {"approximate", "VLOOKUP(2.5, A1:B3, 2)", T, 0, "q"},
                    {"exact misses", "VLOOKUP(2.5, A1:B3, 2, FALSE)", X, 0, "#N/A"},
                    {"below the first", "VLOOKUP(0.5, A1:B3, 2)", X, 0, "#N/A"},
                    {"past the last", "VLOOKUP(5, A1:B3, 2)", T, 0, "r"},
                    {"exact", "VLOOKUP(2, A1:B3, 2, 0)", T, 0, "q"},
                    {"index past the width", "VLOOKUP(1, A1:B3, 3)", X, 0, "#REF!"},
                    {"index 0", "VLOOKUP(1, A1:B3, 0)", X, 0, "#REF!"},
                    {"index tested before the cut", "VLOOKUP(2, A1:B3, 2.5)", X, 0, "#REF!"},
                    {"index cut", "VLOOKUP(2, A1:B3, 1.5)", N, 2, ""},
                    {"index text", "VLOOKUP(2, A1:B3, \"x\")", X, 0, "#VALUE!"},
                    {"lookup error", "VLOOKUP(1/0, A1:B3, 2)", X, 0, "#DIV/0!"},
                    {"failed mode is the result", "VLOOKUP(2.5, A1:B3, 2, 1/0)", X, 0, "#DIV/0!"},
                    {"mode not computed", "VLOOKUP(2.5, A1:B3, 2, XYZ())", int(Value::NotComputed), 0,
                     "функцията XYZ"},
                    {"FALSE() is exact", "VLOOKUP(2.5, A1:B3, 2, FALSE())", X, 0, "#N/A"},
                    {"TRUE() is approximate", "VLOOKUP(2.5, A1:B3, 2, TRUE())", T, 0, "q"},
                    {"past the used columns", "VLOOKUP(1, A1:Z100, 5)", X, 0, "#REF!"},
                    {"table not a reference", "VLOOKUP(1, 5, 1)", X, 0, "#VALUE!"},
                    {"hlookup", "HLOOKUP(\"q\", B1:B3, 2, 0)", X, 0, "#N/A"},
                });
        // An approximate search for a number ends at the first text. A2 stops it, so the 3 in A3
        // is not reached and row 1 remains the best match.
        addRows("vlookup", {"A1:1", "A2:'x", "A3:3", "B1:'p", "B2:'q", "B3:'r"},
                {{"stops at a text", "VLOOKUP(5, A1:B3, 2)", T, 0, "p"}});
        // Texts can be matched approximately here: bz falls after b and before c, so row 2 is
        // taken.
        addRows("vlookup", {"A1:'a", "A2:'b", "A3:'c", "B1:1", "B2:2", "B3:3"},
                {
                    {"text ignoring case", "VLOOKUP(\"B\", A1:B3, 2, 0)", N, 2, ""},
                    {"text approximate", "VLOOKUP(\"bz\", A1:B3, 2)", N, 2, ""},
                });
        // The same search turned sideways: 2.5 settles on the 2 in B1, and row 2 of that column
        // holds q.
        addRows("hlookup", {"A1:1", "B1:2", "C1:3", "A2:'p", "B2:'q", "C2:'r"},
                {{"along the first row", "HLOOKUP(2.5, A1:C2, 2)", T, 0, "q"}});

        // MATCH.
        addRows("match", {"A1:5", "A2:3", "A3:3"}, {{"exact first", "MATCH(3, A1:A3, 0)", N, 2, ""}});
        // 4 lies between 3 and 5, so the position of the 3 is returned, counted from 1. The third
        // argument passes its error or NotComputed on, as the lookup mode does.
        addRows("match", {"A1:1", "A2:3", "A3:5"},
                {
                    {"ascending", "MATCH(4, A1:A3)", N, 2, ""},
                    {"failed match type is the result", "MATCH(4, A1:A3, 1/0)", X, 0, "#DIV/0!"},
                    {"match type not computed", "MATCH(4, A1:A3, XYZ())", int(Value::NotComputed), 0,
                     "функцията XYZ"},
                });
        // The column is not sorted. The scan goes on past the larger 5 and keeps the last value
        // not above 4, which is the 3 in third place; a search that stopped at the 5 would answer
        // 1.
        addRows("match", {"A1:1", "A2:5", "A3:3"}, {{"last candidate", "MATCH(4, A1:A3)", N, 3, ""}});
        // With -1 the match is a value not below the one sought: 5 is the only one that is at
        // least 4.
        addRows("match", {"A1:5", "A2:3", "A3:1"}, {{"descending", "MATCH(4, A1:A3, -1)", N, 1, ""}});
        // For text the first equal cell wins, ignoring case, so B is found at 2 and not 3. There
        // is no nearest match for text, unlike in the approximate VLOOKUP: bb gives #N/A although
        // b comes before it.
        addRows("match", {"A1:'a", "A2:'b", "A3:'B"},
                {
                    {"text", "MATCH(\"B\", A1:A3)", N, 2, ""},
                    {"text only equal", "MATCH(\"bb\", A1:A3)", X, 0, "#N/A"},
                });
        // In a block several rows high only the first row is searched, so the 9s in A2 and B3 are
        // not found, while the 3 in C1 is found at position 3.
        addRows("match", {"A1:1", "B1:2", "C1:3", "A2:9", "B3:9"},
                {
                    {"first row of a block", "MATCH(9, A1:C3, 0)", X, 0, "#N/A"},
                    {"along the row", "MATCH(3, A1:C3, 0)", N, 3, ""},
                });

        // INDEX.
        addRows("index", {"A1:1", "A2:2", "A3:3", "C2:'c2", "D2:'d2", "F2:0", "A5:5"},
                {
                    {"row and column", "INDEX(A1:C3, 2, 3)", T, 0, "c2"},
                    {"one column", "INDEX(A1:A5, 3)", N, 3, ""},
                    {"one row", "INDEX(B2:F2, 3)", T, 0, "d2"},
                    {"row 0", "INDEX(A1:C3, 0, 1)", X, 0, "#REF!"},
                    {"past the range", "INDEX(A1:C3, 4, 1)", X, 0, "#REF!"},
                    {"not a reference", "INDEX(5, 1)", X, 0, "#VALUE!"},
                    {"row text", "INDEX(A1:A5, \"x\")", X, 0, "#VALUE!"},
                });
        // Row 50 lies inside the range as written, but the used rows end at 10 and the index is
        // tested against what is left.
        addRows("index", {"A1:1", "A10:1"}, {{"past the used rows", "INDEX(A1:A100, 50)", X, 0, "#REF!"}});
    }
    void formulas()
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

    // Whole-column and oversized criteria ranges read only the used rows.
    void usedAreaOnly_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("result");
        // 2+3+10 = 15; the -1 in A5 is refused.
        QTest::newRow("SUMIF") << "SUMIF(A1:A100, \">0\")" << 15.0;
        QTest::newRow("whole column") << "SUMIF(A:A, \">0\", B:B)" << 0.0;
        // The second range is given by its corner only and takes the size of the first. Of the
        // positive values 2, 3 and 10, two are below 5.
        QTest::newRow("COUNTIFS") << "COUNTIFS(A:A, \">0\", A1, \"<5\")" << 2.0;
        // The position in a whole column equals the row number, so the value in A10 is found at
        // 10.
        QTest::newRow("MATCH") << "MATCH(10, A:A, 0)" << 10.0;
    }
    void usedAreaOnly()
    {
        QFETCH(QString, formula);
        QFETCH(double, result);
        CountingSource src;
        src.fill({"A1:2", "A3:3", "A5:-1", "A10:10"});
        Calc calc(&src);
        QCOMPARE(calc.evaluate(formula, 0), Value::num(result));
        // Row 10 is the last one filled, so any request beyond it means that the range was not cut
        // before the scan.
        QVERIFY2(src.lastRowAsked <= 10, qPrintable(QString::number(src.lastRowAsked)));
    }

    // A lookup's cells come through the evaluator, so a formula in the
    // looked-up column is computed.
    void formulasInTables()
    {
        MemSource src;
        // The key column and the result column both hold formulas. A2 becomes 2 and A3 becomes 3,
        // so the exact search for 3 ends in row 3, where B3 has to be computed to give R.
        src.fill({"A1:1", "A2:=A1+1", "A3:=A2+1", "B1:'p", "B2:'q", "B3:=UPPER(\"r\")", "C1:=VLOOKUP(3, A1:B3, 2, 0)"});
        Calc calc(&src);
        QCOMPARE(calc.value(0, 1, 2), Value::str(QStringLiteral("R")));
        // The aggregates see computed cells as well: A2 and A3 give 2+3 = 5.
        QCOMPARE(calc.evaluate(QStringLiteral("SUMIF(A1:A3, \">1\")"), 0), Value::num(5));
    }
};

ZMO_TEST(TestXlConditionals)
#include "tst_conditionals.moc"
