/*
 * Builds small XLSX templates in memory, runs the xf functions on them and compares the result
 * with literal XML. A test writes a template into the shared temporary directory, calls xf::fill
 * or xf::readSheet, then reopens the output through part() or ZipReader. The template's style
 * count, sheet ids, shared strings and cached formula values feed numbers expected far below, so a
 * change in a fixture moves several expectations at once.
 */
#include "formats/ainotice.h"
#include "formats/xf.h"
#include "formats/zipreader.h"
#include "support/testmain.h"
#include "zipbuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The r: prefix must be declared because workbook.xml names its sheets by r:id. The constant
// stands before kSheet1, whose initialiser calls sheetXml() and therefore needs this value already
// built.
const QByteArray kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The tail is what follows sheetData. Its default ends in pageSetup, so a test can see that a new
// headerFooter lands after it; another tail can bring a header of its own.
QByteArray sheetXml(const QByteArray &data, const QByteArray &tail = "<pageMargins left=\"0.7\"/><pageSetup paperSize=\"9\"/>")
{
    return "<?xml version=\"1.0\"?><worksheet " + kNs + "><sheetData>" + data + "</sheetData>" + tail + "</worksheet>";
}

// A template with sheets "Смета" (sheet1) and "Друг" (sheet2), a calc chain,
// a shared formula in B2:B4 and shared strings; the part named `huge`, when
// given, holds 600 MiB (its own text with empty elements before its end).
QByteArray workbookTemplate(const QByteArray &sheet1, bool withStyles = true, const QByteArray &huge = {})
{
    // The local add() hides the one in ZipBuilder, so each z.add() below passes through the size
    // choice first. It returns Builder, not ZipBuilder, which keeps a chained call on the same
    // path.
    struct Builder : ZipBuilder
    {
        QByteArray huge;
        Builder &add(const QByteArray &name, const QByteArray &data)
        {
            // With an empty huge no part name matches, and the whole template is written at its
            // natural size.
            if (name != huge) {
                ZipBuilder::add(name, data);
                return *this;
            }
            // The part is cut before its last closing tag so the filler sits inside the root
            // element: "<image></image>" splits at 7 into "<image>" and "</image>". One filler
            // block is 4 bytes times 2^18, which is 1 MiB, and it is repeated 600 times.
            const qsizetype end = data.lastIndexOf("</");
            addRepeated(name, data.left(end), QByteArray("<x/>").repeated(1 << 18), 600, data.mid(end));
            return *this;
        }
    } z;
    z.huge = huge;
    z.add("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Override PartName=\"/xl/workbook.xml\" ContentType=\"x\"/>"
          "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
    // The sheet ids are 1 and 3, with a gap. A sheet added later must get 4, the highest id plus
    // one, which a plain count of sheets would not give.
    z.add("xl/workbook.xml", "<workbook " + kNs + "><sheets><sheet name=\"Смета\" sheetId=\"1\" r:id=\"rId1\"/>"
          "<sheet name=\"Друг\" sheetId=\"3\" r:id=\"rId2\"/></sheets><calcPr calcId=\"191029\"/></workbook>");
    // One worksheet target is relative to xl/ and the other starts at the package root, so both
    // ways of writing a target have to resolve.
    z.add("xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"t/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" Type=\"t/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
          "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/>"
          "</Relationships>");
    // Two cellXfs and one font stand here, so a style appended by the fill gets index 2 and its
    // font index 1; the fill test relies on both.
    if (withStyles)
        z.add("xl/styles.xml", "<styleSheet><fonts count=\"1\"><font><sz val=\"10\"/></font></fonts>"
              "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"0\" fontId=\"0\"/></cellXfs></styleSheet>");
    // The second string is split in two runs and carries a phonetic reading. Read properly it is
    // "две": the runs are joined and the rPh text is left out.
    z.add("xl/sharedStrings.xml", "<sst><si><t>едно</t></si><si><r><t>дв</t></r><r><t>е</t></r>"
          "<rPh><t>x</t></rPh></si></sst>");
    z.add("xl/worksheets/sheet1.xml", sheet1);
    z.add("xl/worksheets/sheet2.xml", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"));
    z.add("xl/calcChain.xml", "<calcChain/>");
    // The image is added for any non-empty huge, so it stays tiny when huge names the worksheet
    // instead.
    if (!huge.isEmpty())
        z.add("xl/media/image1.xml", "<image></image>");
    return z.build();
}

// Row 1 is absent, which leaves A1 free for the notice. B2 owns the shared formula that B3 and B4
// refer to by si, D3 has a style while E3 has none, and C4 points at string 9 of a table that
// holds two.
const QByteArray kSheet1 = sheetXml(
    "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><f t=\"shared\" ref=\"B2:B4\" si=\"0\">A2*2</f><v>2</v></c></row>"
    "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>4</v></c><c r=\"D3\" s=\"4\"><v>1</v></c><c r=\"E3\"><v>1</v></c></row>"
    "<row r=\"4\"><c r=\"B4\"><f t=\"shared\" si=\"0\"/><v>6</v></c><c r=\"C4\" t=\"s\"><v>9</v></c></row>"
    "<row r=\"5\" spans=\"1:3\" ht=\"20\"><c r=\"A5\"><v>1</v></c></row>");

// Rows count from 1 and columns from 0, so edit(2, 1, ...) is cell B2. In these tests kind 0
// writes the number, 2 writes the text and 3 clears the cell; a style of -1 leaves the style found
// in the cell.
xf::Edit edit(int row, int col, int kind, double number, const QString &text = {}, int style = -1)
{
    xf::Edit e;
    e.row = row;
    e.col = col;
    e.kind = kind;
    e.number = number;
    e.text = text;
    e.style = style;
    return e;
}

} // namespace

// The tests share one directory and several write t.xlsx again. That works because Qt Test runs
// the slots one after another and each writes its template before reading it.
class TestXf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        // The file is closed, and so flushed, when f goes out of scope on return. Callers can open
        // the path at once; an empty string means the file could not be created.
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return f.fileName();
    }
    static QString part(const QString &file, const QString &name)
    {
        return QString::fromUtf8(ZipReader(file).read(name).data);
    }

private slots:
    void colNameAndReading()
    {
        QCOMPARE(xf::colName(-1), QString());
        QCOMPARE(xf::colName(0), QStringLiteral("A"));
        // Columns count from 0 here. There are 26 + 676 = 702 names of one or two letters, so
        // index 701 is the last of them and 702 starts the three-letter names.
        QCOMPARE(xf::colName(701), QStringLiteral("ZZ"));
        QCOMPARE(xf::colName(702), QStringLiteral("AAA"));
        const QString t = write(QStringLiteral("t.xlsx"), workbookTemplate(kSheet1));
        QCOMPARE(xf::sheetNames(t), (QStringList { QStringLiteral("Смета"), QStringLiteral("Друг") }));
        QString error;
        const QList<QStringList> rows = xf::readSheet(t, QString(), &error);
        // The missing row 1 still takes a place as an empty list, which keeps the index equal to
        // the row number minus one. The empty sheet name selected the first sheet.
        QCOMPARE(rows.size(), 5);
        QVERIFY(rows[0].isEmpty());
        QCOMPARE(rows[1], (QStringList { QStringLiteral("две"), QStringLiteral("2") }));
        // A4 does not exist and C4 has a string index past the table; both read as empty text. B4
        // gives its cached value, as formulas are not calculated on reading.
        QCOMPARE(rows[3], (QStringList { QString(), QStringLiteral("6"), QString() }));
        QCOMPARE(xf::readSheet(t, QStringLiteral("Друг")).value(0), QStringList { QStringLiteral("едно") });
        QVERIFY(xf::readSheet(t, QStringLiteral("Липсва"), &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Няма лист „Липсва“."));
        QVERIFY(xf::readSheet(path(QStringLiteral("none.xlsx")), QString(), &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Файлът не е .xlsx."));
    }

    void readingStopsAtTheFormatLimits()
    {
        // XFD, column 16384, and row 1048576 are the last a sheet can have. XFE3 and A1048577 are
        // each one step past, so both are dropped and the list is not stretched to reach them.
        const QString t = write(QStringLiteral("big.xlsx"), workbookTemplate(sheetXml(
            "<row r=\"3\"><c r=\"C3\"><v>x</v></c><c r=\"XFE3\"><v>far</v></c></row>"
            "<row r=\"1048577\"><c r=\"A1048577\"><v>past</v></c></row>")));
        const QList<QStringList> rows = xf::readSheet(t, QStringLiteral("Смета"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2], (QStringList { QString(), QString(), QStringLiteral("x") }));
    }

    void fillRewritesCellsAndWorkbook()
    {
        const QString t = write(QStringLiteral("t.xlsx"), workbookTemplate(kSheet1));
        const QString out = path(QStringLiteral("out.xlsx"));
        QString error;
        // The last two edits point outside the sheet, at row 0 and at column -1. They must not
        // make the fill fail.
        const QList<xf::Edit> edits { edit(2, 1, 0, 7), edit(5, 2, 2, 0, QStringLiteral("a<b")),
                                      edit(3, 3, 3, 0), edit(3, 4, 3, 0), edit(0, 0, 0, 1), edit(2, -1, 0, 1) };
        QVERIFY2(xf::fill(t, out, QStringLiteral("Смета"), edits, &error), qPrintable(error));
        const ZipReader zip(out);
        // The calc chain goes together with its content type and its relationship. Either one left
        // behind would name a part that is no longer in the package.
        QVERIFY(!zip.contains(QStringLiteral("xl/calcChain.xml")));
        QVERIFY(!part(out, QStringLiteral("[Content_Types].xml")).contains(QStringLiteral("calcChain")));
        QVERIFY(!part(out, QStringLiteral("xl/_rels/workbook.xml.rels")).contains(QStringLiteral("calcChain")));
        // Results stored beside formulas may be stale after an edit, so the workbook asks for a
        // full calculation when it is opened.
        QVERIFY(part(out, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>")));
        const QString s = part(out, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(s.contains(QStringLiteral("<c r=\"B2\"><v>7</v></c>")));
        // Writing 7 into B2 removes the formula that B3 and B4 shared. They can no longer refer to
        // it, so they become plain cells with their cached values 4 and 6.
        QVERIFY(s.contains(QStringLiteral("<c r=\"B3\"><v>4</v></c>")));
        QVERIFY(s.contains(QStringLiteral("<c r=\"B4\"><v>6</v></c>")));
        // C5 is added after A5, keeping the cells in column order. The row keeps its height but
        // loses the spans hint, and "<" in the text is escaped.
        QVERIFY(s.contains(QStringLiteral("<row r=\"5\" ht=\"20\"><c r=\"A5\"><v>1</v></c><c r=\"C5\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a&lt;b</t></is></c></row>")));
        // Clearing a cell keeps it as an empty element when it has a style, as D3 does. E3 has
        // none and disappears.
        QVERIFY(s.contains(QStringLiteral("<c r=\"D3\" s=\"4\"/>")));
        QVERIFY(!s.contains(QStringLiteral("E3")));
        QVERIFY(s.contains(QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">") + ainotice::text()));
        // The schema wants headerFooter after pageSetup. The header's own codes start with "&", so
        // they appear here as "&amp;" and their quotes as "&quot;".
        QVERIFY(s.contains(QStringLiteral("<pageSetup paperSize=\"9\"/><headerFooter><oddHeader>&amp;C&amp;&quot;Arial,Bold&quot;&amp;KC00000ВНИМАНИЕ: ")));
        const QString styles = part(out, QStringLiteral("xl/styles.xml"));
        QVERIFY(styles.contains(QStringLiteral("<fonts count=\"2\">")));
        QVERIFY(styles.contains(QStringLiteral("<cellXfs count=\"3\">")));
        QVERIFY(styles.contains(QStringLiteral("<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>")));
        // The sheet that was not filled is copied as it was.
        QCOMPARE(zip.read(QStringLiteral("xl/worksheets/sheet2.xml")).data,
                 ZipReader(t).read(QStringLiteral("xl/worksheets/sheet2.xml")).data);
    }

    void noticePlacement()
    {
        // Row 1 taken, an odd header already there, no styles part.
        const QString t = write(QStringLiteral("h.xlsx"), workbookTemplate(sheetXml(
            "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
            "<pageMargins left=\"0.7\"/><headerFooter><oddHeader>own</oddHeader></headerFooter>"), false));
        const QString out = path(QStringLiteral("h-out.xlsx"));
        // Both sheets are listed without edits, and being listed is enough to get the notice. The
        // error pointer may be null.
        QVERIFY(xf::fill(t, out, { { QStringLiteral("Смета"), {} }, { QStringLiteral("Друг"), {} } }, nullptr, false));
        const QString s1 = part(out, QStringLiteral("xl/worksheets/sheet1.xml"));
        // The value in A1 is not pushed aside and the sheet's own odd header is not replaced, so
        // this sheet keeps both as they were.
        QVERIFY(!s1.contains(ainotice::text()));
        QVERIFY(s1.contains(QStringLiteral("<headerFooter><oddHeader>own</oddHeader></headerFooter>")));
        const QString s2 = part(out, QStringLiteral("xl/worksheets/sheet2.xml"));
        QCOMPARE(s2.count(QStringLiteral("<oddHeader>")), 1);
        QVERIFY(s2.contains(QStringLiteral("<pageMargins left=\"0.7\"/><pageSetup paperSize=\"9\"/><headerFooter>")));
    }

    void missingAndAddedSheets()
    {
        const QString t = write(QStringLiteral("t.xlsx"), workbookTemplate(kSheet1));
        QString error;
        QVERIFY(!xf::fill(t, path(QStringLiteral("m.xlsx")), QStringLiteral("Липсва"), {}, &error));
        QCOMPARE(error, QStringLiteral("В образеца няма лист „Липсва“."));
        // A refused fill must leave nothing at the output path.
        QVERIFY(!QFile::exists(path(QStringLiteral("m.xlsx"))));
        QVERIFY(!xf::fill(path(QStringLiteral("nothing.xlsx")), path(QStringLiteral("m.xlsx")), QString(), {}, &error));
        QCOMPARE(error, QStringLiteral("Образецът не е .xlsx — не може да се попълни."));

        const QString first = path(QStringLiteral("a1.xlsx"));
        // The same new name is given twice. Both entries must end in one sheet, with the edits of
        // each, and the last argument is what allows a missing sheet to be added.
        QVERIFY2(xf::fill(t, first, { { QStringLiteral("Нов"), { edit(2, 0, 0, 5) } },
                                      { QStringLiteral("Нов"), { edit(3, 0, 0, 6) } } }, &error, true), qPrintable(error));
        QVERIFY(part(first, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("<sheet name=\"Нов\" sheetId=\"4\" r:id=\"rIdZmo1\"/>")));
        const QString added = part(first, QStringLiteral("xl/worksheets/sheet3.xml"));
        // The notice and the header are written once, although the sheet was listed twice.
        QCOMPARE(added.count(QStringLiteral("<c r=\"A1\"")), 1);
        QCOMPARE(added.count(QStringLiteral("<oddHeader>")), 1);
        QVERIFY(added.contains(QStringLiteral("<c r=\"A2\"><v>5</v></c>")) && added.contains(QStringLiteral("<c r=\"A3\"><v>6</v></c>")));
        QVERIFY(part(first, QStringLiteral("[Content_Types].xml")).contains(QStringLiteral("/xl/worksheets/sheet3.xml")));
        QCOMPARE(xf::sheetNames(first).last(), QStringLiteral("Нов"));

        // Filling that output again with another new sheet: the id must not repeat.
        const QString second = path(QStringLiteral("a2.xlsx"));
        QVERIFY2(xf::fill(first, second, { { QStringLiteral("Нов2"), {} } }, &error, true), qPrintable(error));
        const QString rels = part(second, QStringLiteral("xl/_rels/workbook.xml.rels"));
        // The first output already has rIdZmo1, sheet3.xml and sheet id 4. The next free ones are
        // rIdZmo2, sheet4.xml and 5; a repeated relationship id would make the sheet reference
        // ambiguous.
        QCOMPARE(rels.count(QStringLiteral("Id=\"rIdZmo1\"")), 1);
        QVERIFY(rels.contains(QStringLiteral("Id=\"rIdZmo2\"")) && rels.contains(QStringLiteral("worksheets/sheet4.xml")));
        QVERIFY(part(second, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("<sheet name=\"Нов2\" sheetId=\"5\" r:id=\"rIdZmo2\"/>")));
        QCOMPARE(xf::readSheet(second, QStringLiteral("Нов2")).value(0).value(0), ainotice::text());
    }

    // A template part whose headers declare more than the part cap stops the
    // fill before anything is changed: the filled sheet was inflated up to
    // the cap, cut, and written back cut.
    void partsOverTheCapStopTheFill_data()
    {
        QTest::addColumn<QByteArray>("huge");
        QTest::newRow("the filled sheet") << QByteArray("xl/worksheets/sheet1.xml");
        // This part is neither edited nor parsed for the fill, yet copying it is held to the same
        // cap.
        QTest::newRow("a copied part") << QByteArray("xl/media/image1.xml");
    }
    void partsOverTheCapStopTheFill()
    {
        QFETCH(QByteArray, huge);
        const QString t = write(QStringLiteral("huge.xlsx"), workbookTemplate(kSheet1, true, huge));
        const QString out = path(QStringLiteral("huge-out.xlsx"));
        QString error;
        QVERIFY(!xf::fill(t, out, QStringLiteral("Смета"), { edit(2, 2, 0, 5) }, &error));
        QCOMPARE(error, QStringLiteral("Грешка при разчитане на XLSX: частта „%1“ е по-голяма от 256 МБ.")
                            .arg(QString::fromLatin1(huge)));
        QVERIFY(!QFile::exists(out));
    }

    void failedWriteKeepsOldFile()
    {
        const QString t = write(QStringLiteral("t.xlsx"), workbookTemplate(kSheet1));
        QString error;
        // The directory "no" was never created, so the output file cannot be opened and the error
        // starts with the write message.
        QVERIFY(!xf::fill(t, path(QStringLiteral("no/dir.xlsx")), QStringLiteral("Смета"), {}, &error));
        QVERIFY(error.startsWith(QStringLiteral("Файлът не може да се запише: ")));
        QString xml = QStringLiteral("<worksheet/>");
        // Even an empty list of edits is refused when the worksheet has no sheetData to work in.
        QVERIFY(!xf::applyEdits(xml, {}, &error));
        QCOMPARE(error, QStringLiteral("Листът няма данни (sheetData)."));
    }
};

// The .moc include below is needed because a Q_OBJECT class declared in a source file has its
// meta-object code compiled into that same file.
ZMO_TEST(TestXf)
#include "tst_xf.moc"
