// Markdown table helpers, the sheet table, number texts, the quantity books'
// sheets and the four book documents over a real order store.
#include "domains/kol/documents.h"
#include "domains/kol/markdown.h"
#include "domains/kol/num.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

// Tests the quantity books from the bottom up: splitting and writing Markdown rows, reading and
// writing numbers and polygons, the sheet table built from these, whole books and their checks,
// and last the documents in an order store. Later cases lean on earlier ones, as when a written
// sheet row is split with md::cells and handed to parseSheetRow. The store cases each create their
// own fixture, so document versions start afresh; version 0 stands for a document that does not
// exist yet.
ToolContext contextOf(const OrderToolsFixture &f)
{
    ToolContext c;
    c.orderId = f.order;
    // The context borrows the store from the fixture, so the fixture must outlive it.
    c.store = f.store.get();
    c.by = QStringLiteral("агент");
    return c;
}

// Drawing, scale and calibration stay unset and are written as empty cells. An mpp of 0 means that
// the sheet is not calibrated.
kol::Sheet sheet(const QString &id, const QString &file, int page, double mpp)
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.page = page;
    s.mpp = mpp;
    return s;
}

} // namespace

class TestKolBooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cells_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("outer pipes") << "| a | b |" << QStringList{"a", "b"};
        QTest::newRow("no pipes outside") << "a|b" << QStringList{"a", "b"};
        // One pipe is dropped at each end, but an empty cell between two pipes is kept. Without it
        // the cells after it would move one column to the left.
        QTest::newRow("empty cell") << "| a || b |" << QStringList{"a", "", "b"};
        QTest::newRow("no closing pipe") << "| a | b" << QStringList{"a", "b"};
        // The shortest inputs, down to the empty line, give one empty cell and not an empty list.
        QTest::newRow("one pipe") << "|" << QStringList{""};
        QTest::newRow("two pipes") << "||" << QStringList{""};
        QTest::newRow("empty line") << "" << QStringList{""};
        // The text is a\| b: the pipe splits the cell and the backslash stays in it. As a pipe
        // cannot be escaped, md::clean replaces it when a cell is written.
        QTest::newRow("backslash does not escape") << "| a\\| b |" << QStringList{"a\\", "b"};
    }
    void cells()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, cells);
        QCOMPARE(kol::md::cells(line), cells);
    }

    void separators_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("separator");
        QTest::newRow("aligned") << "|---|:---:|" << true;
        QTest::newRow("dashes alone") << "---" << true;
        QTest::newRow("spaced") << "| :-- | --: |" << true;
        // A single dash is not enough, though ":--" with two dashes and a colon passes above. One
        // cell with other text, as in the next row, makes the whole line an ordinary one.
        QTest::newRow("one dash") << "|-|" << false;
        QTest::newRow("letter cell") << "|---|a|" << false;
    }
    void separators()
    {
        QFETCH(QString, line);
        QFETCH(bool, separator);
        QCOMPARE(kol::md::isSeparator(line), separator);
    }

    void tableHelpers()
    {
        // Case and the trailing dot of a heading are ignored, so both columns match and the first
        // one wins.
        QCOMPARE(kol::md::colIndex({"Стр.", "Стр"}, "стр"), 0);
        QCOMPARE(kol::md::colIndex({"Лист", "Файл"}, "Мащаб"), -1);
        // An empty name finds the first column and not -1, so a caller must not use it to say "no
        // such column".
        QCOMPARE(kol::md::colIndex({"Лист"}, ""), 0);
        // Takes the -1 that colIndex returns for a missing column, so a reader can chain the two
        // calls and gets an empty text. An index past the end of a short row gives the same.
        QCOMPARE(kol::md::cell({"a", "b"}, -1), QString());
        QCOMPARE(kol::md::cell({"a", "b"}, 2), QString());
        // The line feed becomes a space next to the one already there, hence the two blanks before
        // c: inner blanks are not merged.
        QCOMPARE(kol::md::clean(" a|b\n c "), QString("a/b  c"));
        QCOMPARE(kol::md::row({}), QString("|  |"));
        QCOMPARE(kol::md::separator(0), QString("||"));
        QCOMPARE(kol::md::separator(2), QString("|---|---|"));
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("cut zeros") << 12.5 << 3 << "12,5";
        QTest::newRow("whole") << 3.0 << 2 << "3";
        // Rounding to two decimals leaves zero, and the minus sign must go with it; "-0" would
        // otherwise end up in the tables.
        QTest::newRow("minus zero") << -0.0001 << 2 << "0";
        // The quarter is exact in binary, so this is a true tie: it rounds away from zero to ,3,
        // where rounding to even would give ,2. The 234.5 of the last row becomes 235 for the same
        // reason.
        QTest::newRow("no grouping") << 1234567.25 << 1 << "1234567,3";
        QTest::newRow("no decimals") << 841.9 << 0 << "842";
        // The metres per point of a 1:100 drawing: an inch is 0.0254 m and has 72 pt, which gives
        // 0.035277… and 0,03527778 with eight decimals.
        QTest::newRow("eight") << 100 * 0.0254 / 72 << 8 << "0,03527778";
        QTest::newRow("small negative") << -0.001 << 2 << "0";
        QTest::newRow("eight, zeros cut") << 0.125 << 8 << "0,125";
        QTest::newRow("no decimals, no comma") << 234.5 << 0 << "235";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(kol::num(value, decimals), text);
    }

    // A number that does not read leaves the output as it was (7).
    void parseNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        // The sign is U+2212, the typographic minus, and not the hyphen of the keyboard. Both it
        // and the blanks around the number are accepted.
        QTest::newRow("minus sign, comma") << QString::fromUtf8(" \u22122,5 ") << true << -2.5;
        QTest::newRow("grouped by a space") << QString::fromUtf8("\u22121 250,5") << true << -1250.5;
        QTest::newRow("no-break space") << QString::fromUtf8("1\u00A0234,5") << true << 1234.5;
        QTest::newRow("narrow no-break space") << QString::fromUtf8("1\u202F000") << true << 1000.0;
        QTest::newRow("point") << "2.75" << true << 2.75;
        QTest::newRow("exponent") << "1e2" << true << 100.0;
        QTest::newRow("blanks around") << " 5 " << true << 5.0;
        QTest::newRow("two commas") << "5,0,0" << false << 7.0;
        // With both signs in one number it is unclear which one is the decimal mark, so the text
        // is refused and not guessed at.
        QTest::newRow("point and comma") << "1.234,5" << false << 7.0;
        QTest::newRow("not a number") << "NaN" << false << 7.0;
        QTest::newRow("infinity") << "-inf" << false << 7.0;
        // A value too large for a double fails like a text that is no number, so infinity does not
        // get into a calculation this way.
        QTest::newRow("beyond a double") << "1e400" << false << 7.0;
        QTest::newRow("unit") << "12 m" << false << 7.0;
        QTest::newRow("empty") << "" << false << 7.0;
        QTest::newRow("letters") << "abc" << false << 7.0;
    }
    void parseNumbers()
    {
        QFETCH(QString, text);
        double v = 7;
        QTEST(kol::parseNum(text, &v), "ok");
        QTEST(v, "value");
        // The output may be null, for callers that only want to know whether the text reads. The
        // answer must be the same as with an output.
        QTEST(kol::parseNum(text, nullptr), "ok");
    }

    // A part that does not read leaves the output as it was (one point 7 7).
    void parsePolygons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QPolygonF>("polygon");
        // Equals the value parsePolygons() presets, so rows that expect it show that a bad part
        // leaves the output alone, even when the parts before it were read.
        const QPolygonF old({{7, 7}});
        QTest::newRow("trailing separator") << "10 20; 30 40;" << true
                                            << QPolygonF({{10, 20}, {30, 40}});
        QTest::newRow("comma and point") << "10,5 20; 1.5   -2" << true
                                         << QPolygonF({{10.5, 20}, {1.5, -2}});
        QTest::newRow("formatted text") << kol::formatPolygon(QPolygonF({{100, 200}, {150.5, 260.25}}))
                                        << true << QPolygonF({{100, 200}, {150.5, 260.25}});
        QTest::newRow("three numbers") << "10 20 30" << false << old;
        QTest::newRow("not a number") << "10,5 20; x 4" << false << old;
        // A blank part between two points is an error, while the blank rest after a trailing
        // separator in the first row is not.
        QTest::newRow("blank part") << "10 20; ; 30 40" << false << old;
        // Text without a single part fails as well, but here the output is cleared: the expected
        // polygon is empty and not the preset one.
        QTest::newRow("no parts") << ";" << false << QPolygonF();
        QTest::newRow("empty") << "" << false << QPolygonF();
    }
    void parsePolygons()
    {
        QFETCH(QString, text);
        QPolygonF p({{7, 7}});
        QTEST(kol::parsePolygon(text, &p), "ok");
        QTEST(p, "polygon");
    }

    // A sheet is written as one row and reads back with its values.
    void sheetRoundTrip()
    {
        kol::Sheet s = sheet("А2", "fasada.pdf", 3, 100 * 0.0254 / 72);
        s.drawing = "Фасада";
        s.scale = 100;
        s.calibration = "по мащаба";
        const QStringList lines = kol::sheetTable({s});
        // Heading, blank line, header, separator, one row and a closing blank line. Without sheets
        // the row is missing and five lines remain, as the last check shows.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.at(0), QString("## Листове"));
        QCOMPARE(lines.at(4),
                 QString("| А2 | fasada.pdf | 3 | Фасада | 1:100 | 0,03527778 | по мащаба |"));
        QCOMPARE(lines.at(5), QString());
        // The header cells are passed along with the row, since the columns are found by their
        // headings.
        const kol::Sheet back = kol::parseSheetRow(kol::md::cells(lines.at(2)),
                                                   kol::md::cells(lines.at(4)));
        QCOMPARE(back.id, s.id);
        QCOMPARE(back.file, s.file);
        QCOMPARE(back.page, 3);
        QCOMPARE(back.drawing, s.drawing);
        QCOMPARE(back.scale, 100);
        // The scale was written with eight decimals, so the rounded value comes back and not the
        // exact s.mpp. The difference is larger than QCOMPARE allows, hence the literal.
        QCOMPARE(back.mpp, 0.03527778);
        QCOMPARE(back.calibration, s.calibration);
        QCOMPARE(kol::sheetTable({}).size(), 5);
    }

    // A "|" or a line feed in a title stays inside its cell.
    void sheetTableCleansCells()
    {
        kol::Sheet s = sheet("Л1", "plan.pdf", 1, 0);
        s.drawing = "План | кота\n+3,00";
        const QStringList lines = kol::sheetTable({s});
        // The unset scale, m/pt and calibration are written as empty cells and not as zeros, so a
        // reader can tell that they are missing.
        QCOMPARE(lines.at(4), QString("| Л1 | plan.pdf | 1 | План / кота +3,00 |  |  |  |"));
        QCOMPARE(kol::md::cells(lines.at(4)).size(), 7);
    }

    void sheetCells_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("pageNo");
        QTest::addColumn<int>("scaleN");
        // The fraction is cut off, not rounded: 2,7 gives page 2. Text before the "1:" of the
        // scale is skipped.
        QTest::newRow("fraction page, М 1:50") << "2,7" << "М 1:50" << 2 << 50;
        // A negative page is read as it stands and not turned into 0; refusing it is left to
        // kol::check.
        QTest::newRow("negative page, spaced scale") << "-1" << "1 : 200" << -1 << 200;
        // A bare 50 is not taken for 1:50, and an empty page reads as 0. In the next row the scale
        // is too large for an int and becomes 0 as well.
        QTest::newRow("empty page, bare number") << "" << "50" << 0 << 0;
        QTest::newRow("scale too large") << "1" << "1:12345678901" << 1 << 0;
    }
    void sheetCells()
    {
        QFETCH(QString, page);
        QFETCH(QString, scale);
        const QStringList header{"Лист", "Файл", "Стр.", "Чертеж", "Мащаб", "m/pt", "Калибрация"};
        const kol::Sheet s = kol::parseSheetRow(header, {"Л1", "a.pdf", page, "", scale, "x", ""});
        QTEST(s.page, "pageNo");
        QTEST(s.scale, "scaleN");
        QCOMPARE(s.mpp, 0.0);
    }

    // Sheet ids take the smallest free number of the book's letter.
    void nextSheetIds()
    {
        kol::Book book;
        // The lower-case л1 counts as taken, so the first gap is 2, although 3 is in use. Looking
        // up " л3 " ignores case and blanks in the same way.
        book.sheets = {sheet("л1", "a.pdf", 1, 0), sheet("Л3", "a.pdf", 2, 0)};
        QCOMPARE(book.nextSheetId(), QString("Л2"));
        QVERIFY(book.sheet(" л3 "));
        QCOMPARE(kol::ArhBook().nextSheetId(), QString("А1"));
        QCOMPARE(kol::WoodBook().nextSheetId(), QString("Д1"));
        kol::SteelBook steel;
        steel.sheets = {sheet("М1", "a.pdf", 1, 0)};
        QCOMPARE(steel.nextSheetId(), QString("М2"));
    }

    // A timber book that holds only its sheets, as the earlier writer made
    // it, reads without messages and is written back unchanged.
    void sheetsOnlyBookUnchanged()
    {
        const QString text = "# Количества — дървени конструкции\n\n## Листове\n\n"
                             "| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |\n"
                             "|---|---|---|---|---|---|---|\n"
                             "| Д1 | plan.pdf | 2 | Покрив | 1:50 | 0,01 | два размера |\n";
        // The old entry must be gone after parsing: the list is replaced and not added to.
        QStringList messages{"old"};
        const kol::WoodBook book = kol::parseWood(text, &messages);
        QCOMPARE(messages, QStringList());
        QCOMPARE(book.sheets.size(), 1);
        QCOMPARE(book.sheets.at(0).page, 2);
        // Compares the whole text, so the title, the blank lines, the decimal comma and the last
        // line feed are all fixed by this case.
        QCOMPARE(kol::renderWood(book), text);
    }

    void checkSheets()
    {
        kol::Book book;
        // Ids are compared without case, so the second sheet is a duplicate, and its message names
        // the id as written there. An id of blanks counts as no id.
        book.sheets = {sheet("Л1", "a.pdf", 1, 0), sheet("л1", "", 0, 0), sheet(" ", "a.pdf", 1, 0)};
        QCOMPARE(kol::check(book).errors,
                 QStringList({"Листът л1 е два пъти.", "Лист л1: няма файл.",
                              "Лист л1: страницата е от 1 нагоре.", "Лист без означение."}));
        kol::Book used;
        used.sheets = {sheet("Л1", "a.pdf", 1, 0)};
        // A sheet without a scale is no error while nothing is measured on it. Once the element
        // below refers to it, as л1 for Л1, the missing m/pt is reported.
        QVERIFY(kol::check(used).errors.isEmpty());
        used.elements << kol::Element{"К1", kol::Kind::Column, "1", "л1", 0, 2.8,
                                     QPolygonF({{0, 0}, {10, 0}, {10, 10}}), {}, {}};
        QCOMPARE(kol::check(used).errors, QStringList{"Лист Л1 не е калибриран (m/pt)."});
    }

    // The four kinds are registered with their titles and files.
    void documentKinds()
    {
        OrderToolsFixture f;
        const QStringList ids{"kol", "kola", "kold", "kolm"};
        const QStringList titles{"Количества — част Конструктивна", "Количества — част Архитектура",
                                 "Количества — дървени конструкции",
                                 "Количества — метални конструкции"};
        const QStringList files{"konstrukcii.md", "arhitektura.md", "darveni.md", "metalni.md"};
        for (int i = 0; i < ids.size(); ++i) {
            const DocumentType *type = f.store->type(ids.at(i));
            // Stops the test at an unknown id before the pointer is used below.
            QVERIFY2(type, qPrintable(ids.at(i)));
            QCOMPARE(type->title(), titles.at(i));
            QCOMPARE(type->viewer(), ids.at(i));
            QCOMPARE(type->fileName(ids.at(i)), "количества/" + files.at(i));
        }
        QStringList errors{"old"};
        // Columns that are not in the header are no error; the two ids that differ by case alone
        // are the one complaint. The entry put into the list beforehand must be replaced.
        QVERIFY(!f.store->type("kol")->validate("## Листове\n| Лист | Файл | Стр. |\n|---|---|---|\n"
                                                "| Л1 | a.pdf | 1 |\n| л1 | a.pdf | 2 |\n",
                                                &errors));
        QCOMPARE(errors, QStringList{"Листът л1 е два пъти."});
        // An empty text is a valid document, and the list of errors may be null.
        QVERIFY(f.store->type("kolm")->validate("", nullptr));
    }

    // Loading and saving under the version test.
    void loadAndSave()
    {
        OrderToolsFixture f;
        int version = -1;
        // Without a store the load gives an empty book and still writes the version, 0 instead of
        // the preset -1.
        QVERIFY(kol::loadBook(nullptr, f.order, &version).sheets.isEmpty());
        QCOMPARE(version, 0);
        kol::Book book;
        book.sheets << sheet("Л1", "plan.pdf", 1, 0.01);
        // A save names the version its book was read at. With no document yet this is 0, and the
        // save creates version 1.
        QVERIFY(!saveKolBook(contextOf(f), book, 0, "лист Л1").isError);
        book.sheets << sheet("Л2", "plan.pdf", 2, 0.01);
        // Still names version 0 although the save above made it 1. This must fail, or a writer
        // with an old copy would overwrite what others saved in between.
        const ToolResult stale = saveKolBook(contextOf(f), book, 0, "лист Л2");
        QVERIFY(stale.isError);
        QCOMPARE(stale.text,
                 QString("Документът „Количества — част Конструктивна“ е променен междувременно (текуща "
                         "версия 1, прочетена 0). Прочетете го отново и повторете промяната."));
        // The refused save left nothing behind: one sheet and version 1, not the two sheets held
        // in memory.
        const kol::Book loaded = kol::loadBook(f.store.get(), f.order, &version);
        QCOMPARE(version, 1);
        QCOMPARE(loaded.sheets.size(), 1);
        QCOMPARE(loaded.sheets.at(0).mpp, 0.01);

        // A blank document loads empty with its real version.
        QVERIFY(f.write("kola", "  \n"));
        QVERIFY(kol::loadArh(f.store.get(), f.order, &version).sheets.isEmpty());
        // Blank text still is a stored version. If the load reported 0 here, the next save would
        // be refused as out of date.
        QCOMPARE(version, 1);
        kol::ArhBook arh;
        arh.sheets << sheet("А1", "plan.pdf", 1, 0.01) << sheet("а1", "plan.pdf", 1, 0.01);
        // The version is the current one, so the refusal comes from the content: the two ids
        // differ by case alone.
        const ToolResult refused = saveArhBook(contextOf(f), arh, 1, "лист А1");
        QVERIFY(refused.isError);
        QVERIFY2(refused.text.contains("Листът а1 е два пъти."), qPrintable(refused.text));
    }

    // The steel document type reads the whole text: an unknown section is
    // refused and the current version stays.
    void steelTextRefused()
    {
        OrderToolsFixture f;
        kol::SteelBook book;
        book.sheets << sheet("М1", "metal.pdf", 1, 0.02);
        const QString good = kol::renderSteel(book);
        QVERIFY(f.write("kolm", good));
        QString error;
        QVERIFY(!f.store->writeUnblocked(f.order, "kolm", good + "## Бележки\n\n| а |\n", "тест",
                                         "бележки", 1, &error));
        QVERIFY2(error.contains("Ред 8: непознат раздел „Бележки“ (очакват се „Листове“, "
                                "„Обхват“, „Марки“, Колони, "),
                 qPrintable(error));
        // Preset to 0 so that the 1 below must come from the store. Text and version together show
        // that the refused write changed neither.
        int version = 0;
        QCOMPARE(f.store->document(f.order, "kolm", &version), good);
        QCOMPARE(version, 1);
    }
};

ZMO_TEST(TestKolBooks)
#include "tst_kolbooks.moc"
