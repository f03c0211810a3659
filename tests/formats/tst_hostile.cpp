// Hostile office packages against every reader of their XML parts: nesting
// that overflowed the stack, parts at the size cap, parts that hold more
// than their headers declare, and texts that multiply through shared strings.
#include "formats/docreader.h"
#include "formats/xf.h"
#include "formats/xlsxreader.h"
#include "formats/xmlerror.h"
#include "formats/xmlpart.h"
#include "formats/zipreader.h"
#include "packages.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace packages;

namespace {

const QByteArray SheetNs
    = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

QByteArray nested(int levels, const QByteArray &inner)
{
    return QByteArray("<a>").repeated(levels) + inner + QByteArray("</a>").repeated(levels);
}

// A workbook of one sheet "А" whose part is given deflated with the size its
// headers declare, and the shared strings when given.
QByteArray workbook(const QByteArray &sheetDeflated, quint64 declared, const QByteArray &strings = {})
{
    ZipBuilder zip;
    zip.add("xl/workbook.xml",
        "<workbook" + SheetNs + "><sheets><sheet name=\"А\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    zip.add("xl/_rels/workbook.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    if (!strings.isEmpty())
        zip.add("xl/sharedStrings.xml", "<sst" + SheetNs + ">" + strings + "</sst>");
    zip.addDeflated("xl/worksheets/sheet1.xml", sheetDeflated, declared);
    return zip.build();
}

QByteArray sheetOpen()
{
    return "<worksheet" + SheetNs + "><sheetData>";
}

const QByteArray SheetClose = "</sheetData></worksheet>";

QByteArray workbook(const QByteArray &rows, const QByteArray &strings = {})
{
    const QByteArray sheet = sheetOpen() + rows + SheetClose;
    return workbook(ZipBuilder::deflate(sheet), quint64(sheet.size()), strings);
}

// A DOCX whose body is given deflated with the size its headers declare.
QByteArray document(const QByteArray &bodyDeflated, quint64 declared)
{
    ZipBuilder zip;
    zip.add("[Content_Types].xml", "<Types/>");
    zip.addDeflated("word/document.xml", bodyDeflated, declared);
    return zip.build();
}

const QByteArray BodyOpen = wordXml("document", "<w:body>").replace("</w:document>", "");
const QByteArray BodyClose = "</w:body></w:document>";

// The readers of a package's XML text.
enum class Reader { Body, Numbered, Workbook, Template };

struct Reading
{
    bool ok = false;
    QString error;
    QString text; // the agent's text, the numbered text or the template's rows
};

Reading readWith(Reader reader, const QString &path)
{
    Reading r;
    switch (reader) {
    case Reader::Body:
    case Reader::Workbook: {
        const DocContent c = DocReader::read(path);
        return { c.ok, c.error, DocReader::toAgentText(c) };
    }
    case Reader::Numbered:
        r.text = DocReader::docxNumberedText(path, &r.error);
        break;
    case Reader::Template: {
        QStringList lines;
        for (const QStringList &row : xf::readSheet(path, QString(), &r.error))
            lines << row.join(QLatin1Char('|'));
        r.text = lines.join(QLatin1Char('\n'));
        break;
    }
    }
    r.ok = r.error.isEmpty();
    return r;
}

QString tooDeep(const char *format)
{
    return QStringLiteral("Грешка при разчитане на %1: XML елементите са вложени по-дълбоко от %2 нива.")
        .arg(QLatin1String(format))
        .arg(XmlPart::MaxDepth);
}

QString longerThanDeclared(const char *format)
{
    return QStringLiteral("Грешка при разчитане на %1: частта е по-дълга от обявения ѝ размер.")
        .arg(QLatin1String(format));
}

QString cutMarker()
{
    return QStringLiteral("\n[Текстът е отрязан — документът е по-дълъг от 8\u00A0388\u00A0608 знака.]");
}

} // namespace

Q_DECLARE_METATYPE(Reader)

class TestHostileOffice : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    QString file(const QByteArray &bytes, Reader reader)
    {
        const bool word = reader == Reader::Body || reader == Reader::Numbered;
        return writeFile(m_dir.filePath(QStringLiteral("h%1.%2").arg(++m_files).arg(
                             word ? QStringLiteral("docx") : QStringLiteral("xlsx"))),
            bytes);
    }

private Q_SLOTS:
    // An XML error shown to the user is a Bulgarian sentence; the parser's
    // English detail follows only in parentheses.
    void xmlErrors_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("mismatch") << QByteArray("<a><b></a>") << "текстът не е правилно оформен XML (";
        QTest::newRow("cut") << QByteArray("<a><b>") << "документът свършва преждевременно (";
        QTest::newRow("fine") << QByteArray("<a/>") << "";
    }
    void xmlErrors()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, phrase);
        QXmlStreamReader reader(xml);
        while (!reader.atEnd())
            reader.readNext();
        const QString text = xmlErrorText(reader);
        if (phrase.isEmpty()) {
            QVERIFY(text.isEmpty());
            return;
        }
        QVERIFY2(text.startsWith(phrase), qPrintable(text));
        QVERIFY(text.endsWith(QLatin1Char(')')));
    }

    // 100 000 levels inside a text element overflowed the stack of the
    // recursive text reading; nesting within the limit still reads.
    void nesting_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected"); // the error, or the text read

        const QByteArray deep = nested(100000, "x");
        const QByteArray shallow = nested(XmlPart::MaxDepth - 8, "x");
        const QByteArray sharedCell = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
        auto inlineCell = [](const QByteArray &text) {
            return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
        };
        QTest::newRow("DOCX body") << Reader::Body << docxPackage(para(deep)) << false << tooDeep("DOCX");
        QTest::newRow("DOCX numbered text")
            << Reader::Numbered << docxPackage(para(deep)) << false << tooDeep("DOCX");
        QTest::newRow("XLSX shared string") << Reader::Workbook
                                            << workbook(sharedCell, "<si><t>" + deep + "</t></si>")
                                            << false << tooDeep("XLSX");
        QTest::newRow("XLSX inline string")
            << Reader::Workbook << workbook(inlineCell(deep)) << false << tooDeep("XLSX");
        QTest::newRow("template shared string") << Reader::Template
                                                << workbook(sharedCell, "<si><t>" + deep + "</t></si>")
                                                << false << tooDeep("XLSX");
        QTest::newRow("template inline string")
            << Reader::Template << workbook(inlineCell(deep)) << false << tooDeep("XLSX");
        QTest::newRow("DOCX body within the limit")
            << Reader::Body << docxPackage(para("а" + shallow + "б")) << true << "аxб";
        QTest::newRow("XLSX shared string within the limit")
            << Reader::Workbook << workbook(sharedCell, "<si><t>" + shallow + "</t></si>") << true
            << "## Лист: А (1 ред)\n1: x";
        QTest::newRow("template inline string within the limit")
            << Reader::Template << workbook(inlineCell(shallow)) << true << "x";
    }
    void nesting()
    {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        const Reading r = readWith(reader, file(bytes, reader));
        QCOMPARE(r.ok, ok);
        QCOMPARE(ok ? r.text : r.error, expected);
    }

    // A part whose headers declare fewer bytes than it inflates to was read
    // up to the declared size and returned as if whole.
    void partLongerThanDeclared_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");

        const QByteArray body = BodyOpen + para("Ред").repeated(2000) + BodyClose;
        const QByteArray lyingBody = document(ZipBuilder::deflate(body), 1000);
        const QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>клетка</t></is></c></row>";
        const QByteArray sheet = sheetOpen() + rows.repeated(2000) + SheetClose;
        const QByteArray lyingSheet = workbook(ZipBuilder::deflate(sheet), 1000);
        QTest::newRow("DOCX body") << Reader::Body << lyingBody << longerThanDeclared("DOCX");
        QTest::newRow("DOCX numbered text") << Reader::Numbered << lyingBody << longerThanDeclared("DOCX");
        QTest::newRow("XLSX sheet") << Reader::Workbook << lyingSheet << longerThanDeclared("XLSX");
        QTest::newRow("template sheet") << Reader::Template << lyingSheet << longerThanDeclared("XLSX");
    }
    void partLongerThanDeclared()
    {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const Reading r = readWith(reader, file(bytes, reader));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
    }

    // A body that its headers declare larger than the part cap is read up to
    // the cap (of markup alone here) and carries the reader's cut note.
    void bodyCutAtThePartCap()
    {
        const QByteArray runs = QByteArray("<w:r/>").repeated(1 << 18); // 1.5 MiB
        const qint64 copies = ZipReader::MaxPartBytes / runs.size() + 8;
        const QByteArray stream = ZipBuilder::deflateRepeated(
            BodyOpen + para("Начало") + "<w:p>", runs, copies, "</w:p>" + BodyClose);
        const QString path = file(document(stream, 2 * quint64(ZipReader::MaxPartBytes)), Reader::Body);
        const DocContent c = DocReader::read(path);
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.text, QStringLiteral("Начало"));
        QCOMPARE(c.note, QStringLiteral("Файлът е прочетен само до първите 256 МБ."));
    }

    // The agent's text stops at its cap with the cut marker: a long body,
    // and one long shared string in many cells (12 000 cells of 1 MiB grew
    // the text without end); a cell keeps Excel's 32 767 characters.
    void agentTextCut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("start");

        const QByteArray line = para(QByteArray("ред ").repeated(250)); // 1 000 characters
        const QByteArray body = ZipBuilder::deflateRepeated(
            BodyOpen, line, DocReader::MaxAgentText / 1000 + 100, BodyClose);
        QTest::newRow("DOCX body") << document(body, 0xFFFFFFFFu) << "docx"
                                   << QStringLiteral("ред ").repeated(250).trimmed();

        const QByteArray cell = "<row><c t=\"s\"><v>0</v></c></row>";
        const QByteArray sheet
            = ZipBuilder::deflateRepeated(sheetOpen(), cell, 12000, SheetClose);
        const QByteArray oneMiB = QByteArray("ш").repeated(512 * 1024);
        QTest::newRow("shared string in 12 000 cells")
            << workbook(sheet, 0xFFFFFFFFu, "<si><t>" + oneMiB + "</t></si>") << "xlsx"
            << QStringLiteral("## Лист: А (12000 реда)\n1: ") + QString(xlsx::MaxCellChars, u'ш')
                + QStringLiteral("\n2: ш");
    }
    void agentTextCut()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, suffix);
        QFETCH(QString, start);
        const QString path = writeFile(m_dir.filePath(QStringLiteral("cut.") + suffix), bytes);
        const DocContent c = DocReader::read(path);
        QVERIFY2(c.ok, qPrintable(c.error));
        const QString text = DocReader::toAgentText(c);
        QVERIFY(text.startsWith(start));
        QCOMPARE(text.size(), DocReader::MaxAgentText + cutMarker().size());
        QVERIFY(text.endsWith(cutMarker()));
        for (const DocSheet &s : c.sheets) {
            QCOMPARE(s.rows.size(), 12000);
            QCOMPARE(s.rows.constLast().constFirst().size(), xlsx::MaxCellChars);
        }
    }
};

ZMO_TEST(TestHostileOffice)
#include "tst_hostile.moc"
