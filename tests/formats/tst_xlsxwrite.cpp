#include "formats/ainotice.h"
#include "formats/xlsxbook.h"
#include "formats/zipreader.h"
#include "formats/zipwriter.h"
#include "support/testmain.h"
#include "zipbuilder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

namespace {

QString part(const QString &path, const QString &name)
{
    const ZipReader zip(path);
    return QString::fromUtf8(zip.read(name).data);
}

QStringList entryNames(const QByteArray &bytes)
{
    const ZipReader zip(bytes);
    QStringList names;
    for (const ZipEntry &e : zip.entries())
        names << e.name;
    return names;
}

quint32 crcOf(const QByteArray &data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Every entry's local header agrees with the central directory, and its
// data has the CRC both give; false with the entry's name otherwise.
QString badEntry(const QByteArray &bytes)
{
    const ZipReader zip(bytes);
    for (const ZipEntry &e : zip.entries()) {
        const char *h = bytes.constData() + e.localHeaderOffset;
        if (qFromLittleEndian<quint32>(h) != 0x04034b50 || qFromLittleEndian<quint16>(h + 8) != e.method
            || qFromLittleEndian<quint32>(h + 14) != e.crc32
            || qFromLittleEndian<quint32>(h + 18) != quint32(e.compressedSize)
            || qFromLittleEndian<quint32>(h + 22) != quint32(e.uncompressedSize)
            || crcOf(zip.read(e.name).data) != e.crc32)
            return e.name;
    }
    return {};
}

} // namespace

class TestXlsxWrite : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void colNameAndSheetNames()
    {
        QCOMPARE(XlsxBook::colName(1), QStringLiteral("A"));
        QCOMPARE(XlsxBook::colName(26), QStringLiteral("Z"));
        QCOMPARE(XlsxBook::colName(27), QStringLiteral("AA"));
        QCOMPARE(XlsxBook::colName(52), QStringLiteral("AZ"));
        QCOMPARE(XlsxBook::colName(702), QStringLiteral("ZZ"));
        QCOMPARE(XlsxBook::colName(703), QStringLiteral("AAA"));
        QCOMPARE(XlsxBook::colName(0), QString());
        XlsxBook book;
        book.addSheet(QStringLiteral("Q1/Q2: план"));
        book.addSheet(QString(40, u'ж'));
        book.addSheet(QString());
        QCOMPARE(book.sheets[0].name, QStringLiteral("Q1 Q2  план"));
        QCOMPARE(book.sheets[1].name, QString(31, u'ж'));
        QCOMPARE(book.sheets[2].name, QStringLiteral("Лист"));
        QCOMPARE(XlsxBook::quoteSheet(QStringLiteral("Иван's")), QStringLiteral("'Иван''s'"));
        QCOMPARE(XlsxBook::quoteSheet(QStringLiteral("Plain")), QStringLiteral("'Plain'"));
    }

    void shiftRows_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("shifted");
        auto row = [](const char *a, const char *b) {
            QTest::newRow(a) << QString::fromUtf8(a) << QString::fromUtf8(b);
        };
        row("SUM(A1:B2)", "SUM(A2:B3)");
        row("$C$5*2", "$C$6*2");
        row("SUM(A:A)", "SUM(A:A)");
        row("SUM(2:2)", "SUM(3:3)");
        row("SUM($2:$4)", "SUM($3:$5)");
        row("LOG10(A1)", "LOG10(A2)");
        row("'A1 B2'!C3+\"D4\"", "'A1 B2'!C4+\"D4\"");
        row("'It''s A1'!B2", "'It''s A1'!B3");
        row("Sheet2!A7+a1", "Sheet2!A8+a1");
        row("\"x\"\"A1\"&B1", "\"x\"\"A1\"&B2");
        row("1.5+2", "1.5+2");
    }
    void shiftRows()
    {
        QFETCH(QString, formula);
        QFETCH(QString, shifted);
        QCOMPARE(XlsxBook::shiftRows(formula, 1), shifted);
        QCOMPARE(XlsxBook::shiftRows(formula, 0), formula);
    }

    void stylesAreSharedAndFormulasKeepOneEquals()
    {
        XlsxBook book;
        book.addSheet(QStringLiteral("S"));
        XlsxStyle bold;
        bold.bold = true;
        book.setString(0, 1, 1, QStringLiteral("a"), bold);
        book.setNumber(0, 1, 2, 2, bold);
        XlsxStyle bigger = bold;
        bigger.size = 10.5;
        book.setStyle(0, 1, 1, bigger);
        QCOMPARE(book.styles.size(), 3);
        QCOMPARE(book.cell(0, 1, 1).kind, 1);
        QCOMPARE(book.cell(0, 1, 1).style, 2);
        book.setFormula(0, 2, 1, QStringLiteral("==A1"), 1);
        book.setFormula(0, 2, 2, QStringLiteral("A1"), 1);
        QCOMPARE(book.cell(0, 2, 1).text, QStringLiteral("=A1"));
        QCOMPARE(book.cell(0, 2, 2).text, QStringLiteral("A1"));
        book.setStyle(0, 9, 9, bold);
        QCOMPARE(book.cell(0, 9, 9).kind, 0);
    }

    void noticeMovesEverythingDown()
    {
        XlsxBook book;
        book.addSheet(QStringLiteral("Смета"));
        book.addSheet(QStringLiteral("Втори"));
        book.setString(0, 1, 1, QStringLiteral("Заглавие"));
        book.merge(0, 1, 1, 1, 6);
        book.freeze(0, 3, 1);
        book.setFormula(0, 5, 2, QStringLiteral("A1+'Втори'!B7"), 3);
        book.setFormulaText(0, 6, 2, QStringLiteral("A1&\"B2\""), QStringLiteral("B2"));
        book.setString(0, 7, 1, QStringLiteral("A1"));
        book.freeze(1, 1, 3);
        XlsxChart chart;
        chart.categories = QStringLiteral("'Смета'!$A$2:$A$12");
        chart.series.append({ QStringLiteral("s"), QStringLiteral("'Смета'!$B$2:$B$12"), {}, false });
        chart.fromRow = 10;
        chart.toRow = 30;
        book.addChart(0, chart);
        book.addChart(7, chart);

        const XlsxBook n = book.withNotice();
        QCOMPARE(book.sheets[0].cells.firstKey(), 1); // the original stays
        const XlsxBook::Sheet &s = n.sheets[0];
        QCOMPARE(s.cells[1][1].text, ainotice::text());
        QCOMPARE(s.cells[2][1].text, QStringLiteral("Заглавие"));
        QCOMPARE(s.merges, QStringList { QStringLiteral("A2:F2") });
        QCOMPARE(s.freezeRow, 4);
        QCOMPARE(s.cells[6][2].text, QStringLiteral("A2+'Втори'!B8"));
        QCOMPARE(s.cells[7][2].text, QStringLiteral("A2&\"B2\"") + QChar(0) + QStringLiteral("B2"));
        QCOMPARE(s.cells[8][1].text, QStringLiteral("A1"));
        QCOMPARE(s.charts.size(), 1);
        QCOMPARE(s.charts[0].categories, QStringLiteral("'Смета'!$A$3:$A$13"));
        QCOMPARE(s.charts[0].series[0].values, QStringLiteral("'Смета'!$B$3:$B$13"));
        QCOMPARE(s.charts[0].fromRow, 11);
        QCOMPARE(s.charts[0].toRow, 31);
        QCOMPARE(n.sheets[1].freezeRow, 1);
        QCOMPARE(n.sheets[1].freezeCol, 3);
        QCOMPARE(n.sheets[1].cells[1][1].style, n.sheets[0].cells[1][1].style);
        QCOMPARE(n.styles.size(), book.styles.size() + 1);
        const XlsxStyle &ns = n.styles.last();
        QVERIFY(ns.bold && ns.size == 11 && ns.color == QStringLiteral("C00000"));
    }

    void zipWriterStreams()
    {
        QByteArray text;
        for (int i = 0; i < 200; ++i)
            text += "строка " + QByteArray::number(i) + '\n';
        QByteArray noise(300 * 1024, Qt::Uninitialized);
        QRandomGenerator random(308);
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        ZipWriter zip;
        zip.add(QStringLiteral("whole.txt"), text);
        zip.begin(QStringLiteral("pieces.txt"));
        for (qsizetype at = 0; at < text.size(); at += 7)
            zip.write(text.constData() + at, std::min<qsizetype>(7, text.size() - at));
        zip.end();
        zip.begin(QStringLiteral("noise.bin"));
        zip.write(noise.constData(), 1000);
        zip.write(noise.constData() + 1000, noise.size() - 1000);
        zip.end();
        zip.begin(QStringLiteral("empty"));
        zip.end();
        QByteArray bytes;
        QVERIFY(zip.finish(&bytes));
        QCOMPARE(badEntry(bytes), QString());
        const ZipReader reader(bytes);
        QCOMPARE(entryNames(bytes), (QStringList { "whole.txt", "pieces.txt", "noise.bin", "empty" }));
        const QList<ZipEntry> e = reader.entries();
        // A small streamed entry is written as add() writes it.
        QCOMPARE(e[1].method, e[0].method);
        QCOMPARE(e[1].compressedSize, e[0].compressedSize);
        QCOMPARE(reader.read(QStringLiteral("pieces.txt")).data, text);
        QCOMPARE(reader.read(QStringLiteral("noise.bin")).data, noise);
        QCOMPARE(e[3].method, 0);
        QCOMPARE(e[3].uncompressedSize, 0);

        ZipWriter open;
        open.begin(QStringLiteral("a"));
        open.write("x", 1);
        QVERIFY(!open.finish(&bytes)); // an entry not ended
        ZipWriter mixed;
        mixed.begin(QStringLiteral("a"));
        mixed.add(QStringLiteral("b"), "y");
        mixed.end();
        QVERIFY(!mixed.finish(&bytes)); // add() into an open entry
    }

    void saveWritesNoticeAndPane()
    {
        XlsxBook book;
        book.addSheet(QStringLiteral("Смета"));
        book.setString(0, 1, 1, QStringLiteral("Заглавие"));
        book.merge(0, 1, 1, 1, 6);
        book.freeze(0, 3, 1);
        QString error;
        QVERIFY2(book.save(path(QStringLiteral("n.xlsx")), &error), qPrintable(error));
        const QString sheet = part(path(QStringLiteral("n.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                               + ainotice::text()));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Заглавие")));
        QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A2:F2\"/>")));
        QVERIFY(sheet.contains(QStringLiteral(
            "<pane ySplit=\"3\" topLeftCell=\"A4\" activePane=\"bottomLeft\" state=\"frozen\"/>")));
        const QByteArray first = [&] { QFile f(path(QStringLiteral("n.xlsx"))); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        book.notice = false;
        QVERIFY(book.save(path(QStringLiteral("plain.xlsx"))));
        const QString plain = part(path(QStringLiteral("plain.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(!plain.contains(ainotice::text()));
        QVERIFY(plain.contains(QStringLiteral("<mergeCell ref=\"A1:F1\"/>")));
        QVERIFY(plain.contains(QStringLiteral("ySplit=\"2\" topLeftCell=\"A3\"")));
        QVERIFY(!first.isEmpty());
    }

    void packageOrderAndCharts()
    {
        XlsxBook book;
        book.notice = false;
        book.addSheet(QStringLiteral("A"));
        book.addSheet(QStringLiteral("B"));
        book.addSheet(QStringLiteral("C"));
        XlsxChart chart;
        chart.series.append({ QStringLiteral("bar"), QStringLiteral("'A'!$B$1:$B$3"), {}, false });
        chart.series.append({ QStringLiteral("line"), QStringLiteral("'A'!$C$1:$C$3"), {}, true });
        book.addChart(0, chart);
        book.addChart(0, chart);
        book.addChart(2, chart);
        QByteArray bytes;
        QVERIFY(book.package(&bytes));
        const QStringList expected {
            "[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
            "xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
            "xl/worksheets/sheet3.xml", "xl/worksheets/_rels/sheet1.xml.rels", "xl/drawings/drawing1.xml",
            "xl/charts/chart1.xml", "xl/charts/chart2.xml", "xl/drawings/_rels/drawing1.xml.rels",
            "xl/worksheets/_rels/sheet3.xml.rels", "xl/drawings/drawing2.xml", "xl/charts/chart3.xml",
            "xl/drawings/_rels/drawing2.xml.rels",
        };
        QCOMPARE(entryNames(bytes), expected);
        const ZipReader zip(bytes);
        const QString d2 = QString::fromUtf8(zip.read(QStringLiteral("xl/drawings/drawing2.xml")).data);
        QVERIFY(d2.contains(QStringLiteral("<xdr:cNvPr id=\"3\" name=\"Диаграма 3\"/>")));
        QVERIFY(d2.contains(QStringLiteral("r:id=\"rId1\"")));
        const QString r2 = QString::fromUtf8(zip.read(QStringLiteral("xl/drawings/_rels/drawing2.xml.rels")).data);
        QVERIFY(r2.contains(QStringLiteral("Id=\"rId1\"")) && r2.contains(QStringLiteral("../charts/chart3.xml")));
        const QString c1 = QString::fromUtf8(zip.read(QStringLiteral("xl/charts/chart1.xml")).data);
        QVERIFY(c1.contains(QStringLiteral("<c:barChart>")) && c1.contains(QStringLiteral("<c:lineChart>")));
        QVERIFY(c1.contains(QStringLiteral("<c:idx val=\"1\"/>")));
        QVERIFY(c1.contains(QStringLiteral("<a:srgbClr val=\"4472C4\"/>")));
        QVERIFY(c1.contains(QStringLiteral("<a:srgbClr val=\"C00000\"/>")));
        const QString wb = QString::fromUtf8(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")).data);
        QVERIFY(wb.contains(QStringLiteral("Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\"")));
    }

    void stylesPart()
    {
        XlsxBook plain;
        plain.addSheet(QStringLiteral("S"));
        plain.setNumber(0, 1, 1, 1500);
        plain.setNumber(0, 1, 2, 2.5);
        plain.setNumber(0, 1, 3, 1e20);
        plain.setNumber(0, 1, 4, 2e6);
        plain.setNumber(0, 1, 5, 0.00001);
        plain.setNumber(0, 1, 6, qInf());
        plain.notice = false;
        QVERIFY(plain.save(path(QStringLiteral("p.xlsx"))));
        const QString styles = part(path(QStringLiteral("p.xlsx")), QStringLiteral("xl/styles.xml"));
        QVERIFY(styles.contains(QStringLiteral("<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>")));
        QVERIFY(styles.contains(QStringLiteral("<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                                               "borderId=\"0\" xfId=\"0\" applyFont=\"1\"></xf></cellXfs>")));
        QVERIFY(styles.contains(QStringLiteral("<borders count=\"2\">")));
        QVERIFY(!styles.contains(QStringLiteral("numFmts")));
        const QString sheet = part(path(QStringLiteral("p.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        for (const char *v : { "<c r=\"A1\"><v>1500</v>", "<c r=\"B1\"><v>2.5</v>", "<c r=\"C1\"><v>1e+20</v>",
                               "<c r=\"D1\"><v>2e+06</v>", "<c r=\"E1\"><v>1e-05</v>", "<c r=\"F1\"><v>0</v>" })
            QVERIFY2(sheet.contains(QLatin1String(v)), v);

        XlsxBook book;
        book.notice = false;
        book.addSheet(QStringLiteral("S"));
        auto fmt = [](const char *code) { XlsxStyle s; s.numFmt = QLatin1String(code); return s; };
        book.setStyle(0, 1, 1, fmt("0"));
        book.setStyle(0, 1, 2, fmt("0.00"));
        book.setStyle(0, 1, 3, fmt("#,##0.000"));
        book.setStyle(0, 1, 4, fmt("0.0%"));
        XlsxStyle wrap;
        wrap.wrap = true;
        book.setStyle(0, 2, 1, wrap);
        XlsxStyle center;
        center.align = 2;
        book.setStyle(0, 2, 2, center);
        XlsxStyle rotated;
        rotated.rotation = 90;
        book.setStyle(0, 2, 3, rotated);
        XlsxStyle top;
        top.border = true;
        top.topBorder = QStringLiteral("FF0000");
        book.setStyle(0, 3, 1, top);
        top.border = false;
        book.setStyle(0, 3, 2, top);
        QVERIFY(book.save(path(QStringLiteral("s.xlsx"))));
        const QString s2 = part(path(QStringLiteral("s.xlsx")), QStringLiteral("xl/styles.xml"));
        QVERIFY(s2.contains(QStringLiteral("<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.000\"/>"
                                           "<numFmt numFmtId=\"165\" formatCode=\"0.0%\"/></numFmts>")));
        for (const char *id : { "numFmtId=\"1\" ", "numFmtId=\"2\" ", "numFmtId=\"164\" ", "numFmtId=\"165\" " })
            QVERIFY2(s2.contains(QLatin1String(id)), id);
        QVERIFY(s2.contains(QStringLiteral("<fonts count=\"1\">")));
        QVERIFY(s2.contains(QStringLiteral("<alignment horizontal=\"general\" wrapText=\"1\" vertical=\"top\"/>")));
        QVERIFY(s2.contains(QStringLiteral("<alignment horizontal=\"center\" vertical=\"center\"/>")));
        QVERIFY(s2.contains(QStringLiteral("<alignment horizontal=\"general\" vertical=\"center\" textRotation=\"90\"/>")));
        QVERIFY(s2.contains(QStringLiteral("<borders count=\"4\">")));
        QVERIFY(s2.contains(QStringLiteral("<border><left/><right/><top style=\"thick\"><color rgb=\"FFFF0000\"/></top><bottom/><diagonal/></border>")));
        QVERIFY(s2.contains(QStringLiteral("borderId=\"2\" xfId=\"0\" applyFont=\"1\" applyBorder=\"1\"")));
    }

    void freezePanes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("view");
        QTest::newRow("rows") << 3 << 1 << "<pane ySplit=\"2\" topLeftCell=\"A3\"";
        QTest::newRow("cols") << 1 << 3 << "<pane xSplit=\"2\" topLeftCell=\"C1\"";
        QTest::newRow("both") << 3 << 2 << "<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\"";
        QTest::newRow("none") << 1 << 0 << "<sheetView workbookViewId=\"0\"/>";
    }
    void freezePanes()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, view);
        XlsxBook book;
        book.notice = false;
        book.addSheet(QStringLiteral("S"));
        book.freeze(0, row, col);
        book.setFormulaText(0, 1, 1, QStringLiteral("IF(1,\"a\",\"b\")"), QStringLiteral("a<"));
        QVERIFY(book.save(path(QStringLiteral("f.xlsx"))));
        const QString sheet = part(path(QStringLiteral("f.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(sheet.contains(view));
        QVERIFY(sheet.contains(QStringLiteral(
            "<c r=\"A1\" t=\"str\"><f>IF(1,&quot;a&quot;,&quot;b&quot;)</f><v>a&lt;</v></c>")));
    }

    void writeXlsxCheckSheet()
    {
        XlsxSheet sheet;
        sheet.name = QStringLiteral("Проверка");
        sheet.headers = QStringList { QStringLiteral("Код"), QStringLiteral("Текст") };
        sheet.rows.append(QStringList { QStringLiteral("0123"), QStringLiteral("-0"), QStringLiteral("x") });
        sheet.rows.append(QStringList { QStringLiteral("123456789012345"), QStringLiteral("1234567890123456") });
        sheet.rows.append(QStringList { QStringLiteral("1.5"), QStringLiteral("1 000") });
        sheet.rows.append(QStringList { QString() });
        QString error;
        QVERIFY2(writeXlsx(path(QStringLiteral("c.xlsx")), sheet, &error), qPrintable(error));
        const QString ws = part(path(QStringLiteral("c.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"A3\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">0123</t>")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"B3\" s=\"2\"><v>-0</v></c>")));
        QVERIFY(!ws.contains(QStringLiteral("r=\"C3\"")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"A4\" s=\"2\"><v>123456789012345</v>")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"B4\" s=\"2\" t=\"inlineStr\">")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"A5\" s=\"2\" t=\"inlineStr\">")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"B5\" s=\"2\" t=\"inlineStr\">")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"A6\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"></t>")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"A1\" s=\"3\" t=\"inlineStr\"><is><t xml:space=\"preserve\">") + ainotice::text()));
        QVERIFY(ws.contains(QStringLiteral("<autoFilter ref=\"A2:B6\"/>")));
        const QString wb = part(path(QStringLiteral("c.xlsx")), QStringLiteral("xl/workbook.xml"));
        QVERIFY(wb.contains(QStringLiteral(">'Проверка'!$A$2:$B$6</definedName>")));

        sheet.rows.clear();
        QVERIFY(writeXlsx(path(QStringLiteral("c.xlsx")), sheet));
        QVERIFY(part(path(QStringLiteral("c.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"))
                    .contains(QStringLiteral("<autoFilter ref=\"A2:B2\"/>")));
    }

    void failedWriteKeepsOldFile()
    {
        XlsxBook book;
        book.addSheet(QStringLiteral("S"));
        QString error;
        QVERIFY(!book.save(path(QStringLiteral("missing/x.xlsx")), &error));
        QVERIFY(error.startsWith(QStringLiteral("Файлът не може да се запише: ")));
        error.clear();
        QVERIFY(!writeXlsx(path(QStringLiteral("missing/x.xlsx")), XlsxSheet(), &error));
        QVERIFY(error.startsWith(QStringLiteral("Файлът не може да се запише: ")));
    }

    void docxNotice()
    {
        const QByteArray doc = "<?xml version=\"1.0\"?><w:document xmlns:w=\"x\"><w:body w:a=\"1\"><w:p/></w:body></w:document>";
        const QByteArray docx = ZipBuilder().add("[Content_Types].xml", "<Types/>").add("word/document.xml", doc).build();
        const QByteArray once = ainotice::docx(docx);
        const QByteArray twice = ainotice::docx(once);
        const ZipReader z(twice);
        const QString text = QString::fromUtf8(z.read(QStringLiteral("word/document.xml")).data);
        QVERIFY(text.contains(QStringLiteral("<w:body w:a=\"1\"><w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"160\"/>")));
        QCOMPARE(text.count(ainotice::text()), 2);
        QCOMPARE(entryNames(twice), (QStringList { "[Content_Types].xml", "word/document.xml" }));
        QCOMPARE(z.read(QStringLiteral("[Content_Types].xml")).data, QByteArray("<Types/>"));
        QCOMPARE(ainotice::docx("not a zip"), QByteArray("not a zip"));
        const QByteArray noDoc = ZipBuilder().add("a.xml", "<a/>").build();
        QCOMPARE(ainotice::docx(noDoc), noDoc);
        QVERIFY(ainotice::excelHeader().startsWith(QStringLiteral("&C&\"Arial,Bold\"&KC00000ВНИМАНИЕ")));
        QCOMPARE(ainotice::text().size(), 111);
    }
};

ZMO_TEST(TestXlsxWrite)
#include "tst_xlsxwrite.moc"
