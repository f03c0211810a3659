// The own workbook's text form: lines read into cells and messages, the
// written form, names, style attributes and number texts.
#include "domains/xl/refs.h"
#include "domains/xl/workbook.h"
#include "support/roundtrip.h"
#include "support/testmain.h"

#include <QTest>

using namespace xl;

namespace {

// The cells of a sheet as "A1=N:5", "A1=T:text", "A1=F:SUM(B1)".
QStringList describe(const Sheet &sheet)
{
    QStringList out;
    // The cells come out in the order of their keys, row by row and then by column. The expected
    // lists in the tests have to follow the same order.
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
        const TCell &c = it.value();
        const char *kind = c.kind == TCell::Number ? "N" : c.kind == TCell::Text ? "T" : "F";
        // Seventeen significant digits tell any two different doubles apart. With the default six,
        // 0.1 + 0.2 would look the same as 0.3 and a lost digit would go unnoticed.
        const QString value = c.kind == TCell::Number ? QString::number(c.number, 'g', 17) : c.text;
        // The three values go into one arg() call, which fills the places in a single pass. In
        // chained calls a cell text such as "%2" would itself be taken for a place to fill.
        out << QStringLiteral("%1=%2:%3").arg(cellName(keyRow(it.key()), keyCol(it.key())), QLatin1String(kind), value);
    }
    return out;
}

const QString kSheet = QStringLiteral("## Лист: Л\n");

} // namespace

class TestXlTextForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One sheet's lines: the cells read and the messages.
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("errors");
        const QStringList none;
        // Passing the row through typed parameters lets the braced lists below become QStringList,
        // which they could not do after the << operator.
        auto row = [](const char *name, const QString &text, const QStringList &cells, const QStringList &errors) {
            QTest::newRow(name) << text << cells << errors;
        };
        row("number", kSheet + "A1 | 5", {"A1=N:5"}, none);
        // The space groups the digits and the comma marks the decimals. A number with a decimal
        // point is not read as a number, as a row below shows, and stays text.
        row("grouped number", kSheet + "A1 | 1 234,50", {"A1=N:1234.5"}, none);
        row("no-break space group", kSheet + "A1 | -1\u00A0000", {"A1=N:-1000"}, none);
        row("decimal point is text", kSheet + "A1 | 1.5", {"A1=T:1.5"}, none);
        row("plus and percent are text", kSheet + "A1 | +5 | 5%", {"A1=T:+5", "B1=T:5%"}, none);
        // A leading apostrophe makes the value text and is itself dropped, so "=SUM(B1:B3)" is
        // kept as words and not as a formula.
        row("quoted formula", kSheet + "A1 | '=SUM(B1:B3)", {"A1=T:=SUM(B1:B3)"}, none);
        // Spaces around a value are cut, but those after the apostrophe belong to the text. This
        // is how a text can start with a space.
        row("quoted with a space", kSheet + "A1 | ' =x", {"A1=T: =x"}, none);
        row("formula trimmed", kSheet + "A1 | = SUM(B1:B3) ", {"A1=F:SUM(B1:B3)"}, none);
        // With semicolons between the arguments, the comma is a decimal mark. So "A2;2,5" becomes
        // "A2,2.5", two arguments and not three.
        row("formula in the semicolon style", kSheet + "A1 | =SUM(A2;2,5)", {"A1=F:SUM(A2,2.5)"}, none);
        // An empty value makes no cell but still takes its column: "a" is in B, C is passed over
        // and "c" lands in D.
        row("empty value skipped", kSheet + "B2 | a | | c", {"B2=T:a", "D2=T:c"}, none);
        row("escapes", kSheet + "A1 | а\\nб \\| в\\\\", {"A1=T:а\nб | в\\"}, none);
        row("lower-case and absolute reference", kSheet + "$b$3 | x", {"B3=T:x"}, none);
        // Writing the same cell twice is no error: the second value replaces the first without a
        // message.
        row("later line wins", kSheet + "A1 | 1\nA1 | 2", {"A1=N:2"}, none);
        row("cells before any sheet", "A1 | 5\n" + kSheet, none, {"ред 1: клетки преди „## Лист: …“"});
        // A heading that cannot be read opens no sheet, so the cells below it have nowhere to go
        // and give a message of their own.
        row("cells after a failed heading", "## Лист1\nA1 | 5",
            none, {"ред 1: очаква се „## Лист: име“", "ред 2: клетки преди „## Лист: …“"});
        // A sheet has 1048576 rows, so this is the first row past the end.
        row("row past the sheet", kSheet + "A1048577 | 5", none, {"ред 2: грешен адрес „A1048577“"});
        row("column past XFD", kSheet + "xfe1 | 5", none, {"ред 2: грешен адрес „xfe1“"});
        // The first two values fill the last two columns, XFC and XFD. Reading of the line stops
        // at the first value that does not fit, so "d" adds no second message.
        row("values past XFD", kSheet + "XFC1 | a | b | c | d", {"XFC1=T:a", "XFD1=T:b"},
            {"ред 2: грешен адрес „XFE1“"});
        // The base belongs to the whole workbook and is read before the first sheet heading.
        // Inside a sheet the same line is unknown.
        row("base inside a sheet", kSheet + "Основа: x.xlsx", none, {"ред 2: непознат ред: „Основа: x.xlsx“"});
        row("unknown line before sheets", "Нещо: друго\n" + kSheet, none,
            {"ред 1: непознат ред преди листовете: „Нещо: друго“"});
        row("unknown line cut at 60", kSheet + QString(70, QChar(u'ж')), none,
            {"ред 2: непознат ред: „" + QString(60, QChar(u'ж')) + "“"});
        // The opening mark is enough for the line to be skipped, even without a closing one.
        row("comment and empty lines", "<!-- бележка\n\n" + kSheet + "A1 | 1", {"A1=N:1"}, none);
        // Sheet names are compared without regard to case, so "Л" and "л" are the same sheet.
        row("duplicate sheet", kSheet + "## Лист: л", none, {"ред 2: листът „л“ е два пъти"});
        // The items of one line are judged separately: 0 and 256 each give a message, while 255,
        // the largest width allowed, passes.
        row("widths 0 and 256", kSheet + "Ширини: A=0; B=256; C=255",
            none, {"ред 2: ширина „A=0“ — очаква се „B=12“ или „C:E=10“", "ред 2: ширина „B=256“ — очаква се „B=12“ или „C:E=10“"});
        row("width without a column", kSheet + "Ширини: 12", none,
            {"ред 2: ширина „12“ — очаква се „B=12“ или „C:E=10“"});
        row("style without a range", kSheet + "Стил: = получер", none,
            {"ред 2: очаква се „Стил: обхват = оформление“"});
        row("style without =", kSheet + "Стил: получер", none, {"ред 2: очаква се „Стил: обхват = оформление“"});
        // A whole column has to be written as D:D, because a lone letter is not taken as a range.
        row("style on a lone column", kSheet + "Стил: A = получер", none, {"ред 2: „A“ не е обхват (A3:E3, D:D)"});
        row("style size 5", kSheet + "Стил: A1 = размер 5", none, {"ред 2: размерът на шрифта е от 6 до 72"});
        row("style size 73", kSheet + "Стил: A1 = размер 73", none, {"ред 2: размерът на шрифта е от 6 до 72"});
        row("style colour", kSheet + "Стил: A1 = Фон 12345", none,
            {"ред 2: „Фон 12345“: цветът е шест шестнайсетични знака (D9E1F2)"});
        // Without a colour the word does not count as a fill at all, so the message is the one for
        // an unknown style and not the one for a bad colour.
        row("style unknown", kSheet + "Стил: A1 = фон", none,
            {"ред 2: непознато оформление „фон“ (получер, курсив, рамка, пренос, ляво, център, дясно, фон RRGGBB, "
             "цвят RRGGBB, размер N, формат …)"});
    }
    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, errors);
        const Workbook book = parse(text);
        QCOMPARE(book.errors, errors);
        // Parsing returns a workbook even when there are errors, so the cells that were read and
        // the messages are compared side by side. A text without a valid heading has no sheets and
        // counts as no cells.
        QCOMPARE(book.sheets.isEmpty() ? QStringList() : describe(book.sheets.first()), cells);
    }

    void keys()
    {
        // The keys come in mixed case, with extra spaces, an empty item among the merges and a #
        // before a colour. All of this must be accepted without a message and stored in one
        // uniform form.
        const Workbook book = parse(QStringLiteral(
            "# Таблица:  Опис \nОснова: смета.xlsx\n## Лист: Данни\nШирини: A:ZZ=8; b=12,5\nЗамразени: a4\n"
            "Сливания: a1:c1; ; d1:e1\nИзчистени: C:E\n"
            "Стил: A1:C1 = Получер; ФОН #d9e1f2; формат #,##0.00; x\nСтил: b2 = размер 10,5; дясно; цвят c00000"));
        QCOMPARE(book.errors, QStringList());
        QCOMPARE(book.title, QStringLiteral("Опис"));
        QCOMPARE(book.base, QStringLiteral("смета.xlsx"));
        const Sheet &s = book.sheets.first();
        // A:ZZ names 702 columns, but 500 at most are kept and the rest are dropped without a
        // message. The last one is SF: 19 * 26 + 6 = 500.
        QCOMPARE(s.widths.size(), 500);
        QCOMPARE(colLetters(s.widths.lastKey()), QStringLiteral("SF"));
        // Column B was first covered by A:ZZ=8. The later item "b=12,5" replaces that width, and
        // key 1 is B because columns count from 0.
        QCOMPARE(s.widths.value(1), 12.5);
        QCOMPARE(s.freeze, QStringLiteral("A4"));
        QCOMPARE(s.merges, (QStringList{"A1:C1", "D1:E1"}));
        QCOMPARE(s.cleared, (QStringList{"C:E"}));
        QCOMPARE(s.styles.size(), 2);
        const Style &bold = s.styles.at(0);
        QVERIFY(bold.bold && !bold.italic);
        QCOMPARE(bold.range, QStringLiteral("A1:C1"));
        QCOMPARE(bold.fill, QStringLiteral("D9E1F2"));
        // A number format may itself contain semicolons, so it takes the rest of the line, "; x"
        // included. It must therefore be the last attribute, and styleText() writes it last.
        QCOMPARE(bold.format, QStringLiteral("#,##0.00; x"));
        const Style &right = s.styles.at(1);
        QCOMPARE(right.range, QStringLiteral("B2"));
        QCOMPARE(right.size, 10.5);
        QCOMPARE(right.align, QStringLiteral("дясно"));
        QCOMPARE(right.color, QStringLiteral("C00000"));
        // The attributes are written in a fixed order, whatever the order in the text was: here
        // the size came first and is written last.
        QCOMPARE(styleText(right), QStringLiteral("дясно; цвят C00000; размер 10,5"));
        QCOMPARE(styleText(bold), QStringLiteral("получер; фон D9E1F2; формат #,##0.00; x"));
    }

    // Texts that read back as they were written.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty book") << "# Таблица: \n";
        QTest::newRow("the example") << "# Таблица: Спецификация\n\n## Лист: Арматура\nШирини: B=30\n"
                                        "Стил: A2:C2 = получер; фон D9E1F2\nA2 | Поз. | Описание | =SUM(C3:C9)\n";
        // Text that looks like a number or a formula is written with its apostrophe, even where it
        // would be read as text anyway, as with 1.5.
        QTest::newRow("quoted texts") << "# Таблица: т\n\n## Лист: Л\nA1 | '1.5 | '=SUM(B1:B3) | ' =x | '-2 %\n";
        QTest::newRow("escaped text") << "# Таблица: т\n\n## Лист: Л\nA1 | а\\nб \\| в\\\\\n";
        // The written form joins neighbouring columns of equal width, as in A:B=8. A gap in a row
        // starts a new line, so D1 stands apart from A1 and B1 because C1 is empty.
        QTest::newRow("everything") << "# Таблица: т\nОснова: б.xlsx\n\n## Лист: Л\nШирини: A:B=8; D=8\nЗамразени: B2\n"
                                       "Сливания: A1:B1\nСтил: C:E = курсив; размер 10,5\nИзчистени: A5:B9\n"
                                       "A1 | 1 | 2\nD1 | -2,5\nA2 | x\n\n## Лист: Празен\n";
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        const Workbook book = parse(text);
        QCOMPARE(book.errors, QStringList());
        QCOMPARE(render(book), text);
        // Comparing the text alone would miss something that is read but not written. Comparing
        // the workbooks covers their contents as well.
        QCOMPARE(parse(render(book)), book);
    }

    // One reading and writing gives the text that reads back to itself, and
    // every value read is the value that reads back.
    void stableRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // No arg() is called on this text, so %1, %2 and %% are plain characters in the title and
        // the cells. The long numbers have more digits than the written form keeps:
        // 0,30000000000000004 is written as 0,3, so reading must already give the value that 0,3
        // reads back to.
        const QString good = QStringLiteral("# Таблица: т %1\n\n## Лист: Л\nШирини: A:B=8\nA2 | ' | =A3*3 | '  x\n"
                                            "A3 | 0,30000000000000004 | 0,0000123456789 | 12345678901234567890 | %2 | %%\n"
                                            "A4 | -0 | 1 234,5 | ''\n");
        QTest::newRow("tricky cells") << good;
        roundtrip::addRandomRows(good, 300);
    }
    void stableRoundTrip()
    {
        QFETCH(QString, text);
        const auto read = [](const QString &t) { return parse(t); };
        ROUNDTRIP_VERIFY_STABLE(text, read, [](const Workbook &b) { return render(b); });
        // The first reading may tidy the text, so the raw text is not compared with the written
        // one. The cells of the first reading are compared with those of the second.
        Workbook once = parse(text);
        Workbook twice = parse(render(once));
        once.errors.clear();
        twice.errors.clear();
        // QCOMPARE leaves the test on a mismatch, so the loop below can use the same index in both
        // lists.
        QCOMPARE(twice.sheets.size(), once.sheets.size());
        for (qsizetype i = 0; i < once.sheets.size(); ++i)
            QCOMPARE(describe(twice.sheets.at(i)), describe(once.sheets.at(i)));
    }

    void emptyText()
    {
        const Workbook book = parse(QString());
        QVERIFY(book.sheets.isEmpty() && book.errors.isEmpty() && book.title.isEmpty());
        // Even an empty workbook is written with its title line, and that line reads back as an
        // empty book, as roundTrip() checks.
        QCOMPARE(render(book), QStringLiteral("# Таблица: \n"));
    }

    void rendering()
    {
        Workbook book;
        // The title has to fit on one line, so the line break and the run of spaces become one
        // space and the ends are trimmed.
        book.title = QStringLiteral(" Две\n  думи ");
        Sheet s;
        s.name = QStringLiteral("Л");
        // Columns count from 0: 0 and 1 are written together as A:B, while 3 is D and stays apart
        // because C has no width.
        s.widths = {{0, 8}, {1, 8}, {3, 8}};
        s.cells.insert(cellKey(1, 0), cellFromText(QStringLiteral("1")));
        s.cells.insert(cellKey(1, 1), cellFromText(QStringLiteral("x|y")));
        s.cells.insert(cellKey(1, 3), TCell{TCell::Number, 0.1 + 0.2, {}});
        // The text is one apostrophe and is written as two: the first marks it as text and the
        // second is the text itself. The empty text below is written as the mark alone.
        s.cells.insert(cellKey(2, 0), TCell{TCell::Text, 0, QStringLiteral("'")});
        s.cells.insert(cellKey(3, 0), TCell{TCell::Text, 0, {}});
        book.sheets << s;
        QCOMPARE(render(book), QStringLiteral("# Таблица: Две думи\n\n## Лист: Л\nШирини: A:B=8; D=8\n"
                                              "A1 | 1 | x\\|y\nD1 | 0,3\nA2 | ''\nA3 | '\n"));
        // A lone apostrophe read back is an empty text, written with its
        // apostrophe so that it stays in its cell.
        QCOMPARE(cellFromText(QStringLiteral("'")), (TCell{TCell::Text, 0, {}}));
        QCOMPARE(parse(render(book)).sheets.first().cells.value(cellKey(3, 0)), (TCell{TCell::Text, 0, {}}));
    }

    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("float noise") << 0.1 + 0.2 << "0,3";
        // Large numbers are written out in full, without an exponent.
        QTest::newRow("large") << 1e20 << "100000000000000000000";
        // As many decimals as the value needs: a fixed ten would write it as 0.
        QTest::newRow("tiny") << 1e-12 << "0,000000000001";
        QTest::newRow("small") << 0.0000123456789 << "0,0000123456789";
        QTest::newRow("negative") << -2.5 << "-2,5";
    }
    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(numberText(value), text);
    }

    void names_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QString>("name");
        // For a sheet this is the exact message expected, and empty means the name is valid. For a
        // workbook any text, here "x", just says that the name is refused, as validBookName()
        // gives no reason.
        QTest::addColumn<QString>("reason");
        QTest::newRow("31 characters") << true << QString(31, QChar(u'я')) << "";
        QTest::newRow("32 characters") << true << QString(32, QChar(u'я'))
                                       << "името на листа „" + QString(32, QChar(u'я')) + "“ е над 31 знака";
        QTest::newRow("apostrophe inside") << true << "O'Brien" << "";
        QTest::newRow("apostrophe at the end") << true << "O'Brien'"
                                               << "името на листа „O'Brien'“ започва или завършва с апостроф";
        QTest::newRow("blank") << true << "  " << "името на листа е празно";
        QTest::newRow("slash") << true << "a/b" << "в името на листа „a/b“ има забранен знак ([ ] : * ? / \\)";
        QTest::newRow("book") << false << "armirovka-plochi" << "";
        QTest::newRow("book of one letter") << false << "a" << "";
        QTest::newRow("book hyphen first") << false << "-a" << "x";
        QTest::newRow("book capital") << false << "Spec" << "x";
        QTest::newRow("book 40") << false << QString(40, QLatin1Char('a')) << "";
        QTest::newRow("book 41") << false << QString(41, QLatin1Char('a')) << "x";
    }
    void names()
    {
        QFETCH(bool, sheet);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        if (!sheet) {
            QCOMPARE(validBookName(name), reason.isEmpty());
            return;
        }
        // The starting value shows that validSheetName() sets the reason on success too: for a
        // valid name it must come back empty, not "unset".
        QString why = QStringLiteral("unset");
        QCOMPARE(validSheetName(name, &why), reason.isEmpty());
        QCOMPARE(why, reason);
    }

    void sheetOperations()
    {
        Workbook book = parse(QStringLiteral("## Лист: Лист1\nA1 | 1 | 2 | 3 | 4 | 5 | 6\nC7 | x\n## Лист: Б\nB2 | 1"));
        QCOMPARE(book.sheetIndex(QStringLiteral(" лист1 ")), 0);
        QCOMPARE(book.sheetIndex(QStringLiteral("в")), -1);
        // Six cells in row 1, one in C7 and one on the second sheet make 8: the count covers the
        // whole workbook.
        QCOMPARE(book.cellCount(), 8);
        Sheet &s = book.sheets[0];
        // The last row is counted from 1, so C7 gives 7. The column count comes from the widest
        // row, A1 to F1.
        QCOMPARE(s.lastRow(), 7);
        QCOMPARE(s.colCount(), 6);
        // The arguments are first row, first column, last row and last column, with columns
        // counted from 0. Rows count from 1, and 0 for both stands for the whole column, so C to E
        // are emptied in all rows and C7 goes together with C1, D1 and E1.
        s.clear(0, 2, 0, 4);
        QCOMPARE(describe(s), (QStringList{"A1=N:1", "B1=N:2", "F1=N:6"}));
        // With real row numbers just the given block goes, here the single cell A1.
        s.clear(1, 0, 1, 0);
        QCOMPARE(describe(s), (QStringList{"B1=N:2", "F1=N:6"}));
        QCOMPARE(Sheet().lastRow(), 0);
        QCOMPARE(Sheet().colCount(), 0);
    }
};

ZMO_TEST(TestXlTextForm)
#include "tst_textform.moc"
