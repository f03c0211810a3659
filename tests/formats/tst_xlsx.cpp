/*
 * Feeds small XLSX packages to DocReader and checks the rows, fills, notes and text that come out.
 * The helpers cell(), row() and rows() make the sheetData, xlsxPackage() wraps it into a package,
 * and TestXlsx::read() writes the bytes to a new file and reads them back. The tables run from
 * single cell values to the limits on columns, rows and cells, where reading stops early and the
 * note must say so. One test gives the same file to xf as well, to hold the two readers to the
 * same way of finding parts.
 */
#include "formats/docreader.h"
#include "formats/xf.h"
#include "packages.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace packages;

namespace xlsxfixtures {

// The indexes matter: 0 is "Изкоп", joined from two runs without the phonetic text, 1 is an empty
// item and 2 is "b". A reader that skipped the empty item would shift "b" to 1.
const QByteArray sharedStrings
    = "<si><r><t>Из</t></r><r><t>коп</t></r><rPh><t>フリガナ</t></rPh></si><si/><si><t>b</t></si>";

// Cell styles: 1 date (14), 2 date and time (custom), 3 time (20), 4 "[Red]0.00",
// 5 a quoted "day"; fills: 6 white, 7 yellow, 8 theme 0, 9 theme 4, 10 a
// coloured pattern that is not solid.
const QByteArray cellStyles
    = "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd.mm.yyyy hh:mm\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00\"/><numFmt numFmtId=\"166\" "
      "formatCode=\"&quot;day&quot; 0\"/>"
      "</numFmts><fills>"
      "<fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
      "patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFFFF\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor theme=\"0\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor theme=\"4\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"darkGray\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill>"
      "</fills><cellXfs count=\"11\">"
      "<xf numFmtId=\"0\" fillId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf "
      "numFmtId=\"20\"/>"
      "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf fillId=\"2\"/><xf fillId=\"3\"/><xf "
      "fillId=\"4\"/>"
      "<xf fillId=\"5\"/><xf fillId=\"6\"/></cellXfs>";

// An empty type and style 0 leave their attributes out, so cell("E5", "45292", {}, 1) gives <c
// r="E5" s="1"><v>45292</v></c>. The value goes in unescaped and must already be valid XML.
QByteArray cell(
    const QByteArray &ref, const QByteArray &value, const QByteArray &type = {}, int style = 0)
{
    return "<c r=\"" + ref + "\"" + (type.isEmpty() ? QByteArray() : " t=\"" + type + "\"")
        + (style ? " s=\"" + QByteArray::number(style) + "\"" : QByteArray()) + "><v>" + value
        + "</v></c>";
}

QByteArray row(int r, const QByteArray &cells)
{
    return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
}

// Makes count rows with one cell in column A, numbered from first: rows(10, 59999) ends at row
// 60008.
QByteArray rows(int first, int count, const QByteArray &value = "1")
{
    QByteArray out;
    for (int r = first; r < first + count; ++r)
        out += row(r, cell("A" + QByteArray::number(r), value));
    return out;
}

} // namespace xlsxfixtures
using namespace xlsxfixtures;

class TestXlsx : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the files so that each read within the object gets a name of its own in the shared
    // directory.
    int m_files = 0;

    // The suffix is part of the input, since a test uses it to show that a macro workbook's ending
    // is accepted too.
    DocContent read(const QByteArray &bytes, const char *suffix = ".xlsx")
    {
        return DocReader::read(writeFile(
            m_dir.filePath(QStringLiteral("w%1").arg(++m_files) + QLatin1String(suffix)), bytes));
    }

private Q_SLOTS:
    void cells_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QString>("text");
        // The sheet starts at row 5: the four rows before it are not counted, but the printed
        // number stays 5. Serial 45292 is 01.01.2024, .5 adds noon and 0.75 of a day is 18:00. The
        // "d" in "[Red]" and in the quoted "day" must not turn a number format into a date, and
        // string index 99 gives an empty cell.
        QTest::newRow("texts, booleans, dates and times")
            << row(5,
                   cell("A5", "0", "s") + cell("B5", "99", "s") + cell("C5", "0", "b")
                       + cell("D5", "1", "b") + cell("E5", "45292", {}, 1)
                       + cell("F5", "45292.5", {}, 2) + cell("G5", "0.75", {}, 3)
                       + cell("H5", "1.5", {}, 4) + cell("I5", "2", {}, 5)
                       + cell("J5", "сбор", "str") + cell("K5", "#DIV/0!", "e"))
            << "## Лист: Л (1 ред)\n5: Изкоп |  | НЕИСТИНА | ИСТИНА | 01.01.2024 | 01.01.2024 "
               "12:00 | 18:00"
               " | 1.5 | 2 | сбор | #DIV/0!";
        // 0.30000000000000004 is printed as 0.3, so the noise of binary fractions does not reach
        // the text. A value that is no number at all passes through as written.
        QTest::newRow("numbers without float noise") << row(1,
            cell("A1", "3") + cell("B1", "2.5") + cell("C1", "1E+20")
                + cell("D1", "0.30000000000000004")
                + cell("E1", "abc")) << "## Лист: Л (1 ред)\n1: 3 | 2.5 | 1e+20 | 0.3 | abc";
        // Written by hand or by a faulty program: no number a sheet can show.
        QTest::newRow("non-finite numbers") << row(1,
            cell("A1", "nan") + cell("B1", "inf") + cell("C1", "-inf") + cell("D1", "4"))
            << "## Лист: Л (1 ред)\n1: — | — | — | 4";
        // The missing A1 and C1 become empty fields, and rows 2 and 3 are printed empty and
        // counted. The lower-case reference a4 is still column A, row 4.
        QTest::newRow("gaps between cells and rows")
            << row(1, cell("B1", "2", "s") + cell("D1", "d", "str"))
                + row(4, cell("a4", "x", "str"))
            << "## Лист: Л (4 реда)\n1:  | b |  | d\n2: \n3: \n4: x";
        // The cell without a reference follows B1 and so takes column C. A1 then comes too late
        // for its own place and goes after it, in D, instead of overwriting anything.
        QTest::newRow(
            "inline strings; cells without references in order; a column behind is appended")
            << row(1,
                   "<c r=\"B1\" t=\"inlineStr\"><is><t>вътре</t></is></c><c><v>7</v></c>"
                       + cell("A1", "8"))
            << "## Лист: Л (1 ред)\n1:  | вътре | 7 | 8";
        // Each row must stay on one printed line. A break together with the spaces around it
        // becomes a single space.
        QTest::newRow("a cell's line breaks stay in its row")
            << row(1, cell("A1", "Изкоп\nна земни\r\n почви", "str") + cell("B1", "м3", "str"))
            << "## Лист: Л (1 ред)\n1: Изкоп на земни почви | м3";
        // Row 2 holds just a space but stays because row 3 has text after it. Row 4 and the
        // styled, empty row 9 have no text after them and are dropped, so three rows remain.
        QTest::newRow("blank rows: kept inside, dropped at the end")
            << row(1, cell("A1", "а", "str")) + row(2, cell("A2", " ", "str"))
                + row(3, cell("A3", "б", "str")) + row(4, cell("A4", "  ", "str"))
                + row(9, "<c r=\"A9\" s=\"7\"/>")
            << "## Лист: Л (3 реда)\n1: а\n2:  \n3: б";
    }
    void cells()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(QString, text);
        const DocContent c = read(xlsxPackage({ { "Л", sheetData } }, sharedStrings, cellStyles));
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.kind, QStringLiteral("table"));
        QCOMPARE(c.format, QStringLiteral("xlsx"));
        // A table leaves the plain text field empty; its content is in the sheets, and
        // toAgentText() makes the text from them.
        QVERIFY(c.text.isEmpty());
        QCOMPARE(DocReader::toAgentText(c), text);
        QVERIFY(c.note.isEmpty());
    }

    void filledCells()
    {
        const QByteArray data
            = row(1,
                  cell("A1", "1", {}, 6) + cell("B1", "1", {}, 7) + cell("C1", "1", {}, 8)
                      + cell("D1", "1", {}, 9) + cell("E1", "1", {}, 10))
            + row(2, cell("C2", "1", {}, 7));
        // Styles 7 (yellow) and 9 (theme 4) count as filled, while white, theme 0 and the pattern
        // that is not solid do not. The columns count from 0, which gives 1 and 3 for the first
        // row. The upper-case .XLSM is read as the same format.
        const DocContent c = read(xlsxPackage({ { "Л", data } }, {}, cellStyles), ".XLSM");
        QCOMPARE(c.format, QStringLiteral("xlsx"));
        QCOMPARE(c.sheets.at(0).filledCells, (QList<QList<int>> { { 1, 3 }, { 2 } }));
    }

    void lastColumn()
    {
        // XFD is column 16384, the last one. XFE is one past it, and ZZZZZZZ is column 8353082582,
        // which does not fit in 32 bits; both cells must be dropped without disturbing their
        // neighbours.
        const DocContent c = read(xlsxPackage({ { "Л",
            row(1, cell("XFD1", "край", "str") + cell("ZZZZZZZ1", "5"))
                + row(2, cell("XFE2", "6") + cell("B2", "7")) } }));
        const QList<QStringList> rows = c.sheets.at(0).rows;
        QCOMPARE(rows.at(0).size(), 16384);
        QCOMPARE(rows.at(0).constLast(), QStringLiteral("край"));
        // B2 stands after the dropped XFE2 in the XML and still lands in the second column.
        QCOMPARE(rows.at(1), (QStringList { "", "7" }));
    }

    // Rows whose one cell stands at the last column: each keeps its cell
    // where it stands, and the reading stops at the workbook's cell cap
    // (empty cells before the last one counted) with a note.
    void farColumnRowsStopAtTheCellCap()
    {
        QByteArray data;
        for (int r = 1; r <= 300; ++r)
            data += row(r, cell("XFD" + QByteArray::number(r), QByteArray::number(r)));
        // Each row counts as 16384 cells. 244 rows make 3997696, and one more would give 4014080,
        // over the 4 000 000 allowed. The second sheet is there to show that reading does not go
        // on to it.
        const DocContent c = read(xlsxPackage({ { "Далеч", data }, { "След", rows(1, 2) } }));
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.sheets.size(), 1);
        const QList<QStringList> stored = c.sheets.at(0).rows;
        QCOMPARE(stored.size(), 244); // 4 000 000 / 16 384
        QCOMPARE(stored.constLast().size(), 16384);
        QCOMPARE(stored.constLast().constLast(), QStringLiteral("244"));
        QCOMPARE(c.note, QStringLiteral("Книгата има повече от 4 000 000 клетки (празните преди последната "
                                        "клетка на всеки ред се броят): листът „Далеч“ е прочетен само до "
                                        "ред 244, следващите листове не са прочетени."));
    }

    void rowCap_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("noted");
        QTest::newRow("one row past the cap") << rows(1, 60001) << 60000 << true;
        // The note appears as soon as the cap is reached, even though this sheet has no further
        // row.
        QTest::newRow("exactly the cap") << rows(1, 60000) << 60000 << true;
        // Storing row 70000 would mean filling the gap with empty rows past the cap. The one real
        // row is kept and the note tells that text was left out.
        QTest::newRow("text far below the cap")
            << rows(1, 1) + row(70000, cell("A70000", "x", "str")) << 1 << true;
        // A cell with a style and no value has nothing to lose, so it neither adds rows nor causes
        // a note.
        QTest::newRow("only formatting far below")
            << rows(1, 1) + row(1000000, "<c r=\"A1000000\" s=\"7\"/>") << 1 << false;
        // These rows run from 10 to 60008. The limit counts what is stored, 59999 rows, and not
        // the row number, so nothing is cut.
        QTest::newRow("row offset counts stored rows") << rows(10, 59999) << 59999 << false;
    }
    void rowCap()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(int, stored);
        QFETCH(bool, noted);
        const DocContent c = read(xlsxPackage({ { "Голям", sheetData } }));
        QCOMPARE(c.sheets.at(0).rows.size(), stored);
        QCOMPARE(c.note,
            noted ? QStringLiteral("Листът „Голям“ е прочетен само до ред 60000.") : QString());
    }

    void twoSheetsOverTheCap()
    {
        // The cap applies to each sheet by itself: the second long sheet still gets its 60000
        // rows. The empty sheet between them stays in the list with no rows, and the two notes are
        // joined by a space.
        const DocContent c = read(
            xlsxPackage({ { "А", rows(1, 60000) }, { "Празен", "" }, { "Б", rows(1, 60001) } }));
        QCOMPARE(c.sheets.size(), 3);
        QCOMPARE(c.sheets.at(1).rows.size(), 0);
        QCOMPARE(c.note,
            QStringLiteral("Листът „А“ е прочетен само до ред 60000. "
                           "Листът „Б“ е прочетен само до ред 60000."));
    }

    // The workbook and its parts are found through the relationships, as
    // Excel finds them, by the document reader and the template reader
    // alike; both looked only at the usual names.
    void partsThroughRelationships()
    {
        const QByteArray ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
                              " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
        ZipBuilder zip;
        // Targets are relative to the folder of the part that owns them. From data/book.xml,
        // "sheets/a.xml" is data/sheets/a.xml, "../look.xml" is look.xml at the root, and
        // "/strings.xml" starts from the root directly.
        zip.add("_rels/.rels", relationships({ { "rId1", "officeDocument", "data/book.xml" } }))
            .add("data/book.xml",
                "<workbook" + ns + "><sheets><sheet name=\"Смета\" r:id=\"s1\"/></sheets></workbook>")
            .add("data/_rels/book.xml.rels",
                relationships({ { "s1", "worksheet", "sheets/a.xml" }, { "s2", "sharedStrings", "/strings.xml" },
                    { "s3", "styles", "../look.xml" } }))
            .add("strings.xml", "<sst" + ns + ">" + sharedStrings + "</sst>")
            .add("look.xml", "<styleSheet" + ns + ">" + cellStyles + "</styleSheet>")
            .add("data/sheets/a.xml",
                "<worksheet" + ns + "><sheetData>"
                    + row(1, cell("A1", "0", "s") + cell("B1", "45292", {}, 1)) + "</sheetData></worksheet>");
        const QString path = writeFile(m_dir.filePath(QStringLiteral("rels.xlsx")), zip.build());
        const DocContent c = DocReader::read(path);
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(DocReader::toAgentText(c), QStringLiteral("## Лист: Смета (1 ред)\n1: Изкоп | 01.01.2024"));
        QString error;
        QCOMPARE(xf::sheetNames(path, &error), QStringList { QStringLiteral("Смета") });
        const QList<QStringList> rows = xf::readSheet(path, QStringLiteral("Смета"), &error);
        // xf gives the stored serial 45292, while DocReader applied the cell's style and printed a
        // date. The two agree on the cells, not on their formatting.
        QCOMPARE(rows, QList<QStringList>({ { QStringLiteral("Изкоп"), QStringLiteral("45292") } }));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The bytes begin with "PK" but have no ZIP structure behind it, so a look at the first
        // two letters is not enough to accept the file.
        QTest::newRow("not a ZIP") << QByteArray("PK but not really");
        QTest::newRow("no sheet")
            << ZipBuilder().add("xl/workbook.xml", "<workbook><sheets/></workbook>").build();
    }
    void failures()
    {
        QFETCH(QByteArray, bytes);
        const DocContent c = read(bytes);
        QVERIFY(!c.ok);
        // A broken archive and a workbook without sheets end in the same message.
        QCOMPARE(c.error, QStringLiteral("Невалиден XLSX файл (няма листове)."));
    }
};

ZMO_TEST(TestXlsx)
#include "tst_xlsx.moc"
