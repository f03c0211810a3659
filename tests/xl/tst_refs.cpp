// Cell references, the tokenizer, the two rewrites of formula text and the
// display of computed values.
#include "domains/xl/refs.h"
#include "domains/xl/value.h"
#include "support/testmain.h"

#include <QTest>

using namespace xl;

// Checks the text side of formulas, which needs no workbook: reading and writing references,
// splitting a formula into tokens, rewriting its text and showing values. Tables feed nearly all
// the tests, one call per row, and the functions are called directly on strings. Rows are counted
// from 1 and columns from 0 throughout, so a row of 0 or -1 is free to mean that no row was given.
// Several tests also run a function on its own output or check that a refused input leaves the
// results alone.
class TestXlRefs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The letters are not plain base 26, as there is no zero digit: Z is 25, AA is 26, and the 26
    // + 676 names of one or two letters end with ZZ at 701.
    void columnLetters_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("letters");
        QTest::newRow("first") << 0 << "A";
        QTest::newRow("25") << 25 << "Z";
        QTest::newRow("26") << 26 << "AA";
        QTest::newRow("701") << 701 << "ZZ";
        QTest::newRow("702") << 702 << "AAA";
        QTest::newRow("last") << 16383 << "XFD";
        // A negative column has no letters and gives an empty text instead of failing.
        QTest::newRow("negative") << -1 << "";
    }
    void columnLetters()
    {
        QFETCH(int, col);
        QFETCH(QString, letters);
        QCOMPARE(colLetters(col), letters);
        // The letters must read back to the same column, with row -1 for the missing row. The
        // negative case has no letters to read.
        if (col >= 0) {
            const RefParts r = readRef(letters);
            QCOMPARE(r.col, col);
            QCOMPARE(r.row, -1);
        }
    }

    void cellRefs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("last cell") << "XFD1048576" << true << 1048576 << 16383;
        QTest::newRow("spaces, lower case") << " b2 " << true << 2 << 1;
        QTest::newRow("leading zero") << "A01" << true << 1 << 0;
        QTest::newRow("absolute") << "$B$7" << true << 7 << 1;
        QTest::newRow("past XFD") << "XFE1" << false << 0 << 0;
        QTest::newRow("row 0") << "A0" << false << 0 << 0;
        QTest::newRow("past last row") << "A1048577" << false << 0 << 0;
        QTest::newRow("dollar without row") << "A$" << false << 0 << 0;
        QTest::newRow("four letters") << "AAAA1" << false << 0 << 0;
        // The value would be a valid row 1, so it is the number of digits that is refused; the
        // single leading zero in A01 is accepted.
        QTest::newRow("eight digits") << "A00000001" << false << 0 << 0;
        // readRef accepts bare letters, as columnLetters() shows, but a cell reference needs its
        // row.
        QTest::newRow("column only") << "C" << false << 0 << 0;
    }
    void cellRefs()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, row);
        QFETCH(int, col);
        // -7 is neither a row nor a column, so the comparisons below prove that a refused text
        // leaves both outputs untouched.
        int gotRow = -7;
        int gotCol = -7;
        QCOMPARE(parseCellRef(text, &gotRow, &gotCol), ok);
        QCOMPARE(gotRow, ok ? row : -7);
        QCOMPARE(gotCol, ok ? col : -7);
    }

    void ranges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("corners");
        // The corners are first row, first column, last row, last column, put in ascending order
        // whichever way the range was written.
        QTest::newRow("reversed") << "B5:A1" << true << QList<int>{1, 0, 5, 1};
        // Whole columns have row 0 at both ends; callers must not take it for a real row.
        QTest::newRow("columns") << "C:E" << true << QList<int>{0, 2, 0, 4};
        QTest::newRow("one cell") << "A1" << true << QList<int>{1, 0, 1, 0};
        QTest::newRow("bare column") << "C" << false << QList<int>{};
        // A cell and a bare column cannot be paired, although each could be an end of some range.
        QTest::newRow("mixed") << "A1:C" << false << QList<int>{};
        QTest::newRow("three parts") << "A1:B2:C3" << false << QList<int>{};
        QTest::newRow("trailing colon") << "A1:" << false << QList<int>{};
    }
    void ranges()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QList<int>, corners);
        int r1 = -7, c1 = -7, r2 = -7, c2 = -7;
        QCOMPARE(parseRange(text, &r1, &c1, &r2, &c2), ok);
        const QList<int> untouched{-7, -7, -7, -7};
        QCOMPARE((QList<int>{r1, c1, r2, c2}), ok ? corners : untouched);
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("kinds"); // one letter per token
        QTest::addColumn<QStringList>("texts");
        // N number, S string, F name, R ref, P sheet prefix, O operator,
        // ( ) , : and B bad, E end.
        QTest::newRow("function that reads as a cell") << "LOG10(5)" << "F(N)E" << QStringList{"LOG10", "(", "5", ")", ""};
        // Bare letters around a colon are references; the bare e two rows down is a name.
        QTest::newRow("whole columns") << "A:A" << "R:RE" << QStringList{"A", ":", "A", ""};
        // The semicolon becomes a comma in both kind and text, so users of the tokens meet only
        // one separator.
        QTest::newRow("semicolon") << "SUM(A1;B1)" << "F(R,R)E" << QStringList{"SUM", "(", "A1", ",", "B1", ")", ""};
        // An e with no digits after it is not part of the number: 2 ends there and the letter
        // starts a token of its own.
        QTest::newRow("e without exponent") << "2e" << "NFE" << QStringList{"2", "e", ""};
        QTest::newRow("exponent") << "1.5E+3" << "NE" << QStringList{"1.5E+3", ""};
        // The quotes and the exclamation mark are dropped from the text but still count in the
        // token's length, which tokenDetails() checks.
        QTest::newRow("quoted sheet") << "'Лист 1'!A1" << "PRE" << QStringList{"Лист 1", "A1", ""};
        QTest::newRow("doubled quote") << "\"a\"\"b\"" << "SE" << QStringList{"a\"b", ""};
        QTest::newRow("open string") << "\"ab" << "BE" << QStringList{"ab", ""};
        QTest::newRow("two-character operators") << "1<=2<>3" << "NONONE" << QStringList{"1", "<=", "2", "<>", "3", ""};
        // Scanning goes on after the bad character, and REF with its exclamation mark then reads
        // as a sheet prefix.
        QTest::newRow("ref error") << "#REF!" << "BPE" << QStringList{"#", "REF", ""};
        QTest::newRow("two points") << "1.2.3" << "BE" << QStringList{"1.2.3", ""};
        QTest::newRow("empty") << "" << "E" << QStringList{""};
    }
    void tokens()
    {
        QFETCH(QString, formula);
        QFETCH(QString, kinds);
        QFETCH(QStringList, texts);
        // Each letter stands at the number of its token kind, so this order must match the order
        // of the kinds in Token. Inserting or moving a kind there means changing this string too.
        static const QString letters = QStringLiteral("NSFRPO(),:BE");
        const QList<Token> list = tokenize(formula);
        QString gotKinds;
        QStringList gotTexts;
        for (const Token &t : list) {
            gotKinds += letters.at(int(t.kind));
            gotTexts << t.text;
        }
        QCOMPARE(gotKinds, kinds);
        QCOMPARE(gotTexts, texts);
        // The end token sits just past the last character. It is present for an empty formula as
        // well, so last() has something to return.
        QCOMPARE(list.last().pos, formula.size());
    }

    void tokenDetails()
    {
        QList<Token> t = tokenize(QStringLiteral("1.5E+3"));
        QCOMPARE(t.first().number, 1500.0);
        t = tokenize(QStringLiteral("'Лист 1'!A1"));
        // Six characters of name, two quotes and the exclamation mark make 9, so the next token
        // starts at 9. Rewrites that cut the source by position depend on this, as the token's
        // text is shorter.
        QCOMPARE(t.first().len, 9);
        QCOMPARE(t.at(1).pos, 9);
    }

    void shifted_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("dRow");
        QTest::addColumn<int>("dCol");
        QTest::addColumn<QString>("result");
        // The move is 2 rows down and 1 column right: A1 becomes B3, $B$2 stays, and C$3 changes
        // only its column.
        QTest::newRow("mixed anchors") << "A1+$B$2+C$3" << 2 << 1 << "B3+$B$2+D$3";
        QTest::newRow("off the top") << "A1" << -1 << 0 << "#REF!";
        // Only the reference that left the sheet is replaced; the rest of the formula stays.
        QTest::newRow("off the left") << "A1+1" << 0 << -1 << "#REF!+1";
        QTest::newRow("sheet prefix") << "Лист2!A1" << 1 << 1 << "Лист2!B2";
        // A whole column has no row to move, so the shift of 5 rows has no effect and only the
        // letter changes.
        QTest::newRow("whole column") << "SUM(A:A)" << 5 << 1 << "SUM(B:B)";
        QTest::newRow("inside a string") << "\"A1\" & A1" << 1 << 0 << "\"A1\" & A2";
        // With nothing to move, the text comes back exactly as typed, with its case and double
        // spaces.
        QTest::newRow("no move") << "a1 +  B2" << 0 << 0 << "a1 +  B2";
    }
    void shifted()
    {
        QFETCH(QString, formula);
        QFETCH(int, dRow);
        QFETCH(int, dCol);
        QFETCH(QString, result);
        QCOMPARE(shiftFormula(formula, dRow, dCol), result);
    }

    void normalized_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // A semicolon shows that the comma is a decimal sign, so 2,5 becomes 2.5 and the semicolon
        // becomes the comma between arguments. Without one, as in the next row, the comma must
        // stay a separator.
        QTest::newRow("semicolons and decimal comma") << "=SUM(A1;2,5)" << "SUM(A1,2.5)";
        QTest::newRow("commas stay") << "=ROUND(2,5)" << "ROUND(2,5)";
        QTest::newRow("two equals signs") << "==1;2" << "1,2";
        // Spaces and the equals sign around the formula go, but commas and semicolons inside the
        // quotes are content and must survive.
        QTest::newRow("strings untouched") << " =IF(A1;\"1,5;x\";2) " << "IF(A1,\"1,5;x\",2)";
    }
    void normalized()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(normalizeFormula(text), result);
    }

    // The newer functions carry the file format's prefix in a file, and the
    // engine reads them under their plain names.
    void filePrefixes_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("file");
        QTest::newRow("CONCAT") << "CONCAT(A1,B1)" << "_xlfn.CONCAT(A1,B1)";
        QTest::newRow("IFNA in a sum") << "1+IFNA(A1,0)" << "1+_xlfn.IFNA(A1,0)";
        // The prefix is added without changing the case of the name or the space after it.
        QTest::newRow("lower case, space before the parenthesis") << "ifs (A1>1,2)" << "_xlfn.ifs (A1>1,2)";
        QTest::newRow("TEXTJOIN, MAXIFS, MINIFS, XLOOKUP")
            << "TEXTJOIN(\",\",TRUE,A1:A3)&MAXIFS(B:B,A:A,1)&MINIFS(B:B,A:A,1)&XLOOKUP(1,A:A,B:B)"
            << "_xlfn.TEXTJOIN(\",\",TRUE,A1:A3)&_xlfn.MAXIFS(B:B,A:A,1)&_xlfn.MINIFS(B:B,A:A,1)"
               "&_xlfn.XLOOKUP(1,A:A,B:B)";
        // SORT takes two prefixes, unlike the functions above.
        QTest::newRow("worksheet functions") << "SORT(A1:A3)" << "_xlfn._xlws.SORT(A1:A3)";
        QTest::newRow("dotted names") << "STDEV.S(A1:A3)" << "_xlfn.STDEV.S(A1:A3)";
        QTest::newRow("already prefixed") << "_xlfn.CONCAT(A1)" << "_xlfn.CONCAT(A1)";
        QTest::newRow("inside a text") << "\"CONCAT(\"&A1" << "\"CONCAT(\"&A1";
        // Names are matched whole: SUMIFS ends in IFS and IFERROR begins like IFNA, yet neither
        // takes a prefix.
        QTest::newRow("older functions") << "SUM(A1:A3)+IFERROR(1/0,0)+SUMIFS(A:A,B:B,1)"
                                         << "SUM(A1:A3)+IFERROR(1/0,0)+SUMIFS(A:A,B:B,1)";
        // IFS followed by an exclamation mark is a sheet name; a prefix there would point the
        // reference at another sheet.
        QTest::newRow("a sheet named like a function") << "IFS!A1+CONCAT(1)" << "IFS!A1+_xlfn.CONCAT(1)";
    }
    void filePrefixes()
    {
        QFETCH(QString, formula);
        QFETCH(QString, file);
        QCOMPARE(withFilePrefixes(formula), file);
        // Running the result through again must change nothing, so a formula that already has its
        // prefixes never gets them twice.
        QCOMPARE(withFilePrefixes(file), file);
    }

    void display_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("decimalComma");
        QTest::addColumn<QString>("shown");
        const int N = Value::Number;
        // Groups are parted by a no-break space, not by the comma in the format, which only asks
        // for grouping.
        QTest::newRow("grouped") << N << 1234.5 << "" << "#,##0.00" << false << "1\u00A0234.50";
        QTest::newRow("decimal comma") << N << 1234.5 << "" << "#,##0.00" << true << "1\u00A0234,50";
        QTest::newRow("minus") << N << -1234.0 << "" << "#,##0" << false << "-1\u00A0234";
        // Six digits fill two groups exactly; counting the minus as a digit would put a space
        // right after it.
        QTest::newRow("no group after minus") << N << -123456.0 << "" << "#,##0" << false << "-123\u00A0456";
        QTest::newRow("percent") << N << 0.256 << "" << "0.0%" << false << "25.6 %";
        // The double nearest 2.675 lies slightly below it, so rounding its exact binary value
        // would show 2.67.
        QTest::newRow("half up") << N << 2.675 << "" << "0.00" << false << "2.68";
        QTest::newRow("twelve digits") << N << 1.0 / 3 << "" << "" << false << "0.333333333333";
        QTest::newRow("no exponent") << N << 1e15 << "" << "General" << false << "1000000000000000";
        // The value rounds away to nothing and must show neither an exponent nor a minus before
        // the zero.
        QTest::newRow("tiny negative") << N << -0.0000001 << "" << "General" << false << "0";
        // The colour, the quoted text, the padding and the second section are all dropped; only
        // the single decimal of 0.0 has an effect.
        QTest::newRow("sections and literals") << N << 5.0 << "" << "[Red]\"лв \"0.0_);(0.0)" << false << "5.0";
        QTest::newRow("true") << int(Value::Bool) << 1.0 << "" << "0.00" << false << "TRUE";
        QTest::newRow("false") << int(Value::Bool) << 0.0 << "" << "General" << false << "FALSE";
        // The reason is kept in the value but not shown; the grid text is only a question mark.
        QTest::newRow("not computed") << int(Value::NotComputed) << 0.0 << "функцията XYZ" << "" << false << "?";
        QTest::newRow("empty") << int(Value::Empty) << 0.0 << "" << "0.00" << false << "";
        QTest::newRow("error") << int(Value::Error) << 0.0 << "#N/A" << "0.00" << false << "#N/A";
    }
    void display()
    {
        QFETCH(int, kind);
        QFETCH(double, number);
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(bool, decimalComma);
        QFETCH(QString, shown);
        // The fields are filled by position, so this line depends on Value keeping the order kind,
        // number, text.
        const Value v{Value::Kind(kind), number, text};
        QCOMPARE(v.display(format, decimalComma), shown);
    }
};

ZMO_TEST(TestXlRefs)
#include "tst_refs.moc"
