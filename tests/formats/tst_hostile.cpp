// Hostile office packages against every reader of their XML parts: nesting
// that overflowed the stack, parts past the size cap, DOCTYPEs whose
// entities multiply the work, parts that hold more than their headers
// declare, and texts that multiply through shared strings.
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

// The leading space lets this follow an element name directly. The r prefix must be declared, or
// the r:id attribute of the sheet element would be an error to a namespace-aware parser.
const QByteArray SheetNs
    = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Opens and closes the same number of elements, so the result is as well-formed as `inner` and a
// refusal is due to depth, not to broken XML.
QByteArray nested(int levels, const QByteArray &inner)
{
    return QByteArray("<a>").repeated(levels) + inner + QByteArray("</a>").repeated(levels);
}

// A workbook of one sheet "А" whose part is given deflated with the size its
// headers declare, and the shared strings when given.
QByteArray workbook(const QByteArray &sheetDeflated, quint64 declared, const QByteArray &strings = {})
{
    // No package relationships are added, so the readers have to find the workbook at
    // xl/workbook.xml.
    ZipBuilder zip;
    zip.add("xl/workbook.xml",
        "<workbook" + SheetNs + "><sheets><sheet name=\"А\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The Id must match the r:id in the workbook. Only the sheet is listed; the shared strings are
    // expected to be found without a relationship.
    zip.add("xl/_rels/workbook.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    // `strings` holds bare si elements; a cell of type "s" picks one of them by its index, counted
    // from 0.
    if (!strings.isEmpty())
        zip.add("xl/sharedStrings.xml", "<sst" + SheetNs + ">" + strings + "</sst>");
    // The declared size is passed on as given, which lets a caller state one that does not match
    // the data.
    zip.addDeflated("xl/worksheets/sheet1.xml", sheetDeflated, declared);
    return zip.build();
}

// Leaves worksheet and sheetData open, so SheetClose has to follow the rows.
QByteArray sheetOpen()
{
    return "<worksheet" + SheetNs + "><sheetData>";
}

const QByteArray SheetClose = "</sheetData></worksheet>";

// Declares the true size, so a test that uses this overload depends on the content alone. The type
// of the second argument, bytes or a number, decides which overload is called.
QByteArray workbook(const QByteArray &rows, const QByteArray &strings = {})
{
    const QByteArray sheet = sheetOpen() + rows + SheetClose;
    return workbook(ZipBuilder::deflate(sheet), quint64(sheet.size()), strings);
}

// A DOCX whose body is given deflated with the size its headers declare.
QByteArray document(const QByteArray &bodyDeflated, quint64 declared)
{
    // No relationships here either: the body has to be found at word/document.xml.
    ZipBuilder zip;
    zip.add("[Content_Types].xml", "<Types/>");
    zip.addDeflated("word/document.xml", bodyDeflated, declared);
    return zip.build();
}

// wordXml() gives a closed document, so its end tag is cut off to let paragraphs follow; BodyClose
// puts it back after them.
const QByteArray BodyOpen = wordXml("document", "<w:body>").replace("</w:document>", "");
const QByteArray BodyClose = "</w:body></w:document>";

// The readers of a package's XML text.
enum class Reader { Body, Numbered, Workbook, Template };

// One shape for readers that report in different ways, so that the tests can share their checks.
struct Reading
{
    bool ok = false;
    QString error;
    QString text; // the agent's text, the numbered text or the template's rows
};

// Body and Workbook share a branch because DocReader::read gets only the path and has to tell the
// format from the file. The other two readers report through a pointer, so for them an empty error
// string is what counts as success.
Reading readWith(Reader reader, const QString &path)
{
    Reading r;
    switch (reader) {
    case Reader::Body:
    case Reader::Workbook: {
        // toAgentText also runs after a failed read; the tests then look at the error and leave
        // the text aside.
        const DocContent c = DocReader::read(path);
        return { c.ok, c.error, DocReader::toAgentText(c) };
    }
    case Reader::Numbered:
        r.text = DocReader::docxNumberedText(path, &r.error);
        break;
    case Reader::Template: {
        // Cells are joined with "|" and rows with newlines, so a whole sheet can be compared as
        // one string.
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

// The tests compare the whole message, so this wording has to equal the reader's exactly; only the
// limit follows XmlPart::MaxDepth by itself.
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

// A DOCX or an XLSX of small parts found through their relationships, in
// which one part is changed by `change`.
enum class Change { Huge, Doctype, Deep };

// Builds a package of small parts and changes the one whose name equals `changed`. A name that
// matches no part leaves the package as it is, which unchangedPackagesRead uses.
QByteArray changedPackage(bool word, const QByteArray &changed, Change change)
{
    QList<QPair<QByteArray, QByteArray>> parts;
    if (word) {
        parts = { { "_rels/.rels", relationships({ { "rId1", "officeDocument", "word/document.xml" } }) },
            { "word/document.xml", wordXml("document", "<w:body>" + para("Текст") + "</w:body>") },
            { "word/_rels/document.xml.rels",
                relationships({ { "rId1", "styles", "styles.xml" }, { "rId2", "numbering", "numbering.xml" } }) },
            { "word/styles.xml", wordXml("styles", "") },
            { "word/numbering.xml", wordXml("numbering", "") } };
    } else {
        parts = { { "_rels/.rels", relationships({ { "rId1", "officeDocument", "xl/workbook.xml" } }) },
            { "xl/workbook.xml",
                "<workbook" + SheetNs + "><sheets><sheet name=\"А\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>" },
            { "xl/_rels/workbook.xml.rels",
                relationships({ { "rId1", "worksheet", "worksheets/sheet1.xml" },
                    { "rId2", "sharedStrings", "sharedStrings.xml" }, { "rId3", "styles", "styles.xml" } }) },
            { "xl/sharedStrings.xml", "<sst" + SheetNs + "><si><t>Текст</t></si></sst>" },
            { "xl/styles.xml", "<styleSheet" + SheetNs + "/>" },
            { "xl/worksheets/sheet1.xml",
                sheetOpen() + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + SheetClose } };
    }
    ZipBuilder zip;
    // Each pair is copied, so the text can be edited without touching the list.
    for (auto [name, text] : parts) {
        if (name != changed) {
            zip.add(name, text);
            continue;
        }
        // Puts a placeholder just before the root's end tag. The change thus comes after the real
        // content, and a reader that kept what it had read so far would return text instead of an
        // error. A self-closed root has to be opened first: in the XLSX styles part the first
        // space is at 11, so mid(1, 10) gives "styleSheet" for the new end tag. This needs a part
        // that begins with its root and has an attribute there.
        if (!text.endsWith("/>"))
            text.insert(text.lastIndexOf("</"), "<x/>");
        else
            text = text.left(text.size() - 2) + "><x/></" + text.mid(1, text.indexOf(' ') - 1) + ">";
        // The placeholder is 4 bytes long; head and tail are what stands before and after it.
        const qsizetype at = text.lastIndexOf("<x/>");
        const QByteArray head = text.left(at), tail = text.mid(at + 4);
        switch (change) {
        case Change::Huge: // 600 MiB, as the headers say
            // The 4-byte element repeated 2^18 times makes a block of 1 MiB, and 600 such blocks
            // go between head and tail.
            zip.addRepeated(name, head, QByteArray("<x/>").repeated(1 << 18), 600, tail);
            break;
        case Change::Doctype: { // entities that expand to nothing, after the declaration
            // A DOCTYPE has to stand after the XML declaration and before the root. Without a
            // declaration the offset is 0 and it goes first.
            const qsizetype prolog = head.startsWith("<?xml") ? head.indexOf("?>") + 2 : 0;
            // f refers to e four times and e is empty, so expanding them would add no text: the
            // refusal has to come from the DOCTYPE itself.
            zip.add(name, head.left(prolog) + "<!DOCTYPE r [<!ENTITY e \"\"><!ENTITY f \"&e;&e;&e;&e;\">]>"
                    + head.mid(prolog) + "<x>&f;</x>" + tail);
            break;
        }
        case Change::Deep:
            zip.add(name, head + nested(100000, "") + tail);
            break;
        }
    }
    return zip.build();
}

// 8 388 608 is 8 × 1024 × 1024, with no-break spaces between the groups. The figure is written
// out, so it does not follow DocReader::MaxAgentText by itself.
QString cutMarker()
{
    return QStringLiteral("\n[Текстът е отрязан — документът е по-дълъг от 8\u00A0388\u00A0608 знака.]");
}

} // namespace

// Lets the test tables hold a Reader in a column. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Reader)

class TestHostileOffice : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // The suffix follows the reader, since the path is all that the reader gets, and the counter
    // gives every row a file of its own.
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
        // Only the Bulgarian start is given; of the parser's detail, xmlErrors() checks no more
        // than the closing parenthesis.
        QTest::newRow("mismatch") << QByteArray("<a><b></a>") << "текстът не е правилно оформен XML (";
        QTest::newRow("cut") << QByteArray("<a><b>") << "документът свършва преждевременно (";
        QTest::newRow("fine") << QByteArray("<a/>") << "";
    }
    void xmlErrors()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, phrase);
        QXmlStreamReader reader(xml);
        // atEnd() is also true once an error has occurred, so the loop ends on broken input and
        // leaves the error in the reader.
        while (!reader.atEnd())
            reader.readNext();
        const QString text = xmlErrorText(reader);
        // Any text starts with an empty phrase, so startsWith would prove nothing for the row
        // without an error; it must give no text at all.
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
        // Eight levels are left for the elements around the text. An inline string lies inside
        // worksheet, sheetData, row, c, is and t, which is six, so it reaches MaxDepth − 2 and
        // must still be read.
        const QByteArray shallow = nested(XmlPart::MaxDepth - 8, "x");
        // The value 0 points to the first si element, the one that the shared string rows supply.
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
        // The letters on either side check that the nested text lands between them, in document
        // order.
        QTest::newRow("DOCX body within the limit")
            << Reader::Body << docxPackage(para("а" + shallow + "б")) << true << "аxб";
        // The agent's text has a heading with the sheet's name and row count, then the row after
        // its number; the template row below gives the bare cell.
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
        // Compared first, because it decides whether `expected` holds a text or an error.
        QCOMPARE(r.ok, ok);
        QCOMPARE(ok ? r.text : r.error, expected);
    }

    // Every part a reader reads is refused whole, before it costs anything:
    // a part whose headers declare (truthfully) 600 MiB was inflated up to the
    // cap and answered as if it were the document; a DOCTYPE's entities
    // were expanded; small parts had no depth limit. A part whose headers
    // declare fewer bytes than it inflates to was read up to the declared
    // size and returned as if whole.
    void refusedParts_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");

        // "Ред" alone takes 6 bytes in UTF-8, so 2000 paragraphs hold at least 12 000 bytes
        // against the 1000 declared below.
        const QByteArray body = BodyOpen + para("Ред").repeated(2000) + BodyClose;
        const QByteArray lyingBody = document(ZipBuilder::deflate(body), 1000);
        const QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>клетка</t></is></c></row>";
        const QByteArray sheet = sheetOpen() + rows.repeated(2000) + SheetClose;
        const QByteArray lyingSheet = workbook(ZipBuilder::deflate(sheet), 1000);
        QTest::newRow("DOCX body longer than declared") << Reader::Body << lyingBody << longerThanDeclared("DOCX");
        QTest::newRow("DOCX numbered text longer than declared")
            << Reader::Numbered << lyingBody << longerThanDeclared("DOCX");
        QTest::newRow("XLSX sheet longer than declared")
            << Reader::Workbook << lyingSheet << longerThanDeclared("XLSX");
        QTest::newRow("template sheet longer than declared")
            << Reader::Template << lyingSheet << longerThanDeclared("XLSX");

        // Adds one row: the package with that part changed and the full message expected for it.
        // The message for a huge part names the part; the other two do not.
        const auto row = [](Reader reader, const QByteArray &part, Change change) {
            const bool word = reader == Reader::Body || reader == Reader::Numbered;
            const QString prefix = QStringLiteral("Грешка при разчитане на %1: ")
                                       .arg(word ? QStringLiteral("DOCX") : QStringLiteral("XLSX"));
            // Both arrays are indexed by enum value, so their order must follow Reader and Change,
            // and a new enumerator needs an entry here.
            const char *names[] = { "body", "numbered", "workbook", "template" };
            const char *changes[] = { "600 MiB", "DOCTYPE", "deep" };
            const QString error = change == Change::Huge
                ? prefix + QStringLiteral("частта „%1“ е по-голяма от 256 МБ.").arg(QString::fromUtf8(part))
                : change == Change::Doctype ? prefix + QStringLiteral("декларации DOCTYPE не се приемат.")
                                            : tooDeep(word ? "DOCX" : "XLSX");
            QTest::addRow("%s %s: %s", names[int(reader)], part.constData(), changes[int(change)])
                << reader << changedPackage(word, part, change) << error;
        };
        // Parts that only support the text, such as styles and relationships, must stop the whole
        // read as well, not just be skipped.
        for (const char *part : { "word/document.xml", "word/styles.xml", "_rels/.rels",
                 "word/_rels/document.xml.rels" })
            row(Reader::Body, part, Change::Huge);
        row(Reader::Numbered, "word/document.xml", Change::Huge);
        row(Reader::Numbered, "word/numbering.xml", Change::Huge);
        for (const char *part : { "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml",
                 "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml" })
            row(Reader::Workbook, part, Change::Huge);
        for (const char *part : { "xl/sharedStrings.xml", "xl/workbook.xml", "_rels/.rels",
                 "xl/worksheets/sheet1.xml" })
            row(Reader::Template, part, Change::Huge);

        for (const char *part : { "word/document.xml", "word/styles.xml", "_rels/.rels" })
            row(Reader::Body, part, Change::Doctype);
        row(Reader::Numbered, "word/numbering.xml", Change::Doctype);
        for (const char *part : { "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml",
                 "xl/worksheets/sheet1.xml" })
            row(Reader::Workbook, part, Change::Doctype);
        row(Reader::Template, "xl/_rels/workbook.xml.rels", Change::Doctype);
        row(Reader::Template, "xl/worksheets/sheet1.xml", Change::Doctype);

        // nesting() covers depth in the body, the shared strings and the sheet; these rows take
        // other parts.
        row(Reader::Body, "word/styles.xml", Change::Deep);
        row(Reader::Body, "word/_rels/document.xml.rels", Change::Deep);
        row(Reader::Numbered, "word/numbering.xml", Change::Deep);
        row(Reader::Workbook, "xl/styles.xml", Change::Deep);
        row(Reader::Workbook, "xl/workbook.xml", Change::Deep);
        row(Reader::Template, "xl/_rels/workbook.xml.rels", Change::Deep);
    }
    void refusedParts()
    {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const Reading r = readWith(reader, file(bytes, reader));
        QVERIFY(!r.ok);
        // The exact message matters, as a reader could also fail for a reason that has nothing to
        // do with the change.
        QCOMPARE(r.error, error);
    }

    // The same packages unchanged read.
    void unchangedPackagesRead_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("text");
        QTest::newRow("body") << Reader::Body << "Текст";
        QTest::newRow("numbered") << Reader::Numbered << "Текст";
        QTest::newRow("workbook") << Reader::Workbook << "## Лист: А (1 ред)\n1: Текст";
        QTest::newRow("template") << Reader::Template << "Текст";
    }
    void unchangedPackagesRead()
    {
        QFETCH(Reader, reader);
        QFETCH(QString, text);
        const bool word = reader == Reader::Body || reader == Reader::Numbered;
        // No part is called "none", so Change::Huge is never applied. This shows that the refusals
        // above come from the change and not from the package around it.
        const Reading r = readWith(reader, file(changedPackage(word, "none", Change::Huge), reader));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.text, text);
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
        // The 100 extra paragraphs carry the text past the cap: 8 388 608 / 1000 gives 8388, so
        // 8488 paragraphs hold about 8 488 000 characters.
        const qint64 lines = DocReader::MaxAgentText / 1000 + 100;
        const QByteArray body = ZipBuilder::deflateRepeated(BodyOpen, line, lines, BodyClose);
        // The size is counted in bytes, 1750 for the 1000 characters of a line, and must not be
        // too small, or the part would be refused as longer than declared.
        QTest::newRow("DOCX body")
            << document(body, quint64(BodyOpen.size() + line.size() * lines + BodyClose.size())) << "docx"
            << QStringLiteral("ред ").repeated(250).trimmed();

        // The rows carry no r attribute, so the numbers 1 and 2 in the expected text come from
        // their position.
        const QByteArray cell = "<row><c t=\"s\"><v>0</v></c></row>";
        const QByteArray sheet
            = ZipBuilder::deflateRepeated(sheetOpen(), cell, 12000, SheetClose);
        const quint64 sheetSize = quint64(sheetOpen().size() + cell.size() * 12000 + SheetClose.size());
        // "ш" takes two bytes, so this is 1 MiB but 524 288 characters, far more than a cell
        // keeps.
        const QByteArray oneMiB = QByteArray("ш").repeated(512 * 1024);
        QTest::newRow("shared string in 12 000 cells")
            << workbook(sheet, sheetSize, "<si><t>" + oneMiB + "</t></si>") << "xlsx"
            << QStringLiteral("## Лист: А (12000 реда)\n1: ") + QString(xlsx::MaxCellChars, u'ш')
                + QStringLiteral("\n2: ш");
    }
    void agentTextCut()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, suffix);
        QFETCH(QString, start);
        // The name differs only by suffix, which is enough for one docx and one xlsx row; a
        // further row of either kind would reuse the file name.
        const QString path = writeFile(m_dir.filePath(QStringLiteral("cut.") + suffix), bytes);
        const DocContent c = DocReader::read(path);
        QVERIFY2(c.ok, qPrintable(c.error));
        const QString text = DocReader::toAgentText(c);
        QVERIFY(text.startsWith(start));
        // The marker comes on top of a text filled to the cap; it is not fitted into it.
        QCOMPARE(text.size(), DocReader::MaxAgentText + cutMarker().size());
        QVERIFY(text.endsWith(cutMarker()));
        // Only the agent's text is cut: the content still has every row, and the last cell has its
        // full permitted length. The figures fit the workbook, so the DOCX row has to come without
        // sheets, and the loop then does nothing.
        for (const DocSheet &s : c.sheets) {
            QCOMPARE(s.rows.size(), 12000);
            QCOMPARE(s.rows.constLast().constFirst().size(), xlsx::MaxCellChars);
        }
    }
};

// As the class is defined in this .cpp file, moc's output has to be included after it.
ZMO_TEST(TestHostileOffice)
#include "tst_hostile.moc"
