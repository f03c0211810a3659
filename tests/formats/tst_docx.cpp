/*
 * Checks how a DOCX package becomes text in two ways: DocReader::read gives body text in which
 * list items are bullets, and docxNumberedText gives text with the list labels worked out. The
 * fixtures are XML fragments that the data rows combine into a body, which is then packed into a
 * package. TestDocx writes each package into a temporary folder, because the readers take a path,
 * and compares the text, format or error that comes back. Qt Test pairs a slot with the _data slot
 * of the same name and calls it once per row. The number formats are checked directly, without a
 * package.
 */
#include "formats/docreader.h"
#include "formats/docxreader.h"
#include "packages.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace packages;

namespace docxfixtures {

// Level 0 upper Roman "%1.", level 1 Bulgarian letters "%2)", level 2 "%1.%3.";
// numbering 1 and 2 share it, 2 starting level 0 at 4; numbering 3 is decimal
// "%1.%2." in two levels, 4 a bullet list.
const QByteArray numbering
    = "<w:abstractNum w:abstractNumId=\"10\">"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"upperRoman\"/><w:lvlText "
      "w:val=\"%1.\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bulgarianLower\"/><w:lvlText "
      "w:val=\"%2)\"/></w:lvl>"
      "</w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"20\">"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText "
      "w:val=\"%1.\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText "
      "w:val=\"%1.%2.\"/></w:lvl>"
      "</w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"30\">"
      "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\xEF\x82\xB7\"/></w:lvl>"
      "</w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"10\"/></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"10\"/>"
      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"4\"/></w:lvlOverride></w:num>"
      "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"20\"/></w:num>"
      "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"30\"/></w:num>";

// Both arguments go in unescaped, so the id must fit an XML attribute and the inner part must be
// well-formed.
QByteArray style(const QByteArray &id, const QByteArray &inner)
{
    return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\">" + inner + "</w:style>";
}

// Styles: "Numbered" takes numbering 1; "S0" … "S7" form a chain in which
// only "S7" is numbered (numbering 3); "1" is named "heading 1".
QByteArray styles()
{
    QByteArray s
        = style("Numbered", "<w:name w:val=\"Numbered\"/><w:pPr>" + numPr(1, 0) + "</w:pPr>");
    s += style("1", "<w:name w:val=\"heading 1\"/>");
    // No w:ilvl is given here, and numberedLabels still expects a level 0 label, "1. седем".
    s += style("S7", "<w:pPr><w:numPr><w:numId w:val=\"3\"/></w:numPr></w:pPr>");
    // i = 0 bases S0 on S1 and i = 6 bases S6 on S7, so S0 reaches the numbering in seven steps
    // and "Deep" in eight. The two lengths sit on either side of the limit that numberedLabels
    // checks, so another loop bound would move the test off it.
    for (int i = 0; i < 7; ++i)
        s += style("S" + QByteArray::number(i),
            "<w:basedOn w:val=\"S" + QByteArray::number(i + 1) + "\"/>");
    s += style("Deep", "<w:basedOn w:val=\"S0\"/>"); // eight steps to S7
    return s;
}

// Gives a paragraph property, which the rows pass to para() alone or joined with numPr().
QByteArray styled(const QByteArray &styleId)
{
    return "<w:pStyle w:val=\"" + styleId + "\"/>";
}

} // namespace docxfixtures
using namespace docxfixtures;

class TestDocx : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counted up before use, so the files are d1, d2 and so on, and no row reads a package left by
    // an earlier one.
    int m_files = 0;

    // The suffix carries its own dot and keeps its case, which docmIsDocx needs for its ".DOCM"
    // file.
    QString file(const QByteArray &bytes, const char *suffix = ".docx")
    {
        return writeFile(
            m_dir.filePath(QStringLiteral("d%1").arg(++m_files) + QLatin1String(suffix)), bytes);
    }

private Q_SLOTS:
    void bodyText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QByteArray table = "<w:tbl><w:tr><w:tc>" + para("a") + "</w:tc><w:tc>" + para("b")
            + "</w:tc></w:tr><w:tr><w:tc>" + para("c") + "</w:tc><w:tc>" + para("d")
            + "</w:tc></w:tr></w:tbl>";
        // Three empty paragraphs shrink to one blank line, and a blank line also separates the
        // table from the paragraph after it. The list item gets a bullet, not a number, in this
        // reading.
        QTest::newRow("headings, lists, empty runs and tables")
            << para("Обхват", styled("heading1")) + para("Изкоп", numPr(1, 0)) + para("") + para("")
                + para("") + para("Край") + table + para("След")
            << "# Обхват\n• Изкоп\n\nКрай\na | b\nc | d\n\nСлед";
        // A heading style and numbering both apply here, and the heading mark wins.
        QTest::newRow("heading with numbering has no bullet")
            << para("Цени", styled("Heading2") + numPr(1, 0)) << "## Цени";
        QTest::newRow("title in any case") << para("Оферта", styled("title")) << "# Оферта";
        QTest::newRow("Bulgarian heading id") << para("Срок", styled("Заглавие 3")) << "### Срок";
        // The style id "1" does not say that it is a heading; that comes from the name "heading 1"
        // in styles().
        QTest::newRow("heading by style name") << para("Общи", styled("1")) << "# Общи";
        QTest::newRow("cells: paragraphs joined, no heading marks") << "<w:tbl><w:tr><w:tc>"
                + para("Първи", styled("Heading1")) + para("втори") + "</w:tc></w:tr></w:tbl>"
                                                                    << "Първи втори";
        // A break becomes a newline and a tab stays a tab here, while numberedLabels expects
        // spaces for both. Deleted text and field codes add nothing.
        QTest::newRow("breaks, tabs, deleted text and field codes") << QByteArray(
            "<w:p><w:r><w:t>а</w:t><w:br/><w:t>б</w:t><w:tab/><w:t>в</w:t>"
            "<w:delText>изтрито</w:delText><w:instrText>PAGE</w:instrText></w:r></w:p>")
                                                                    << "а\nб\tв";
        // The box's paragraph ends before the one around it, so its line comes first; the outer
        // paragraph must still join its text from before and after the box.
        QTest::newRow("text before a text box is kept")
            << QByteArray("<w:p><w:r><w:t>Преди </w:t></w:r><w:r><w:txbxContent>") + para("В кутия")
                + "</w:txbxContent></w:r><w:r><w:t>след</w:t></w:r></w:p>"
            << "В кутия\nПреди след";
        // The wrong end tag stops the parser after one finished line. That line is returned with
        // ok set and the unfinished "счупен" is dropped, whereas the last row of failures_data has
        // no finished line and so gives an error.
        QTest::newRow("broken after some lines keeps them")
            << para("Запазен") + "<w:p><w:r><w:t>счупен</w:p>"
            << "Запазен";
    }
    void bodyText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        const DocContent c = DocReader::read(file(docxPackage(body, styles())));
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.kind, QStringLiteral("text"));
        QCOMPARE(c.format, QStringLiteral("docx"));
        QCOMPARE(c.text, text);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QString missing = QStringLiteral("Невалиден DOCX файл (липсва word/document.xml).");
        // This is no ZIP archive at all, yet it gets the same message as a package without its
        // body.
        QTest::newRow("word 97 renamed") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)
                + QByteArray(1024, '\0') << missing;
        QTest::newRow("no document part")
            << ZipBuilder().add("word/styles.xml", "<x/>").build() << missing;
        // A part that is there but empty counts as missing, not as broken XML.
        QTest::newRow("empty document part")
            << ZipBuilder().add("word/document.xml", "").build() << missing;
        // Only the fixed start of the message is given, since further detail may follow it;
        // failures() therefore compares with startsWith.
        QTest::newRow("broken before any line")
            << ZipBuilder().add("word/document.xml", "<w:document><w:body><w:p>").build()
            << "Грешка при разчитане на DOCX: ";
    }
    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const QString path = file(bytes);
        // Both readers get the same file and must report the same error: read() in the content it
        // returns, docxNumberedText() through its pointer, with an empty text.
        const DocContent c = DocReader::read(path);
        QVERIFY(!c.ok);
        QVERIFY2(c.error.startsWith(error), qPrintable(c.error));
        QString numberedError;
        QVERIFY(DocReader::docxNumberedText(path, &numberedError).isEmpty());
        QVERIFY2(numberedError.startsWith(error), qPrintable(numberedError));
    }

    // The parts are found as Word finds them, through the package's and the
    // body's relationships (absolute, relative and escaped targets); the body
    // was looked for only at word/document.xml.
    void partsThroughRelationships()
    {
        const QByteArray body = para("Обхват", styled("T1")) + para("Изкоп", numPr(1, 0));
        // "look.xml" is relative to word/, the folder of main.xml, while the numbering target goes
        // one folder up and must be decoded to "nü.xml". word/styles.xml is a decoy that names T1
        // "heading 3", so a reader using the fixed path would give "### Обхват".
        ZipBuilder zip;
        zip.add("[Content_Types].xml", "<Types/>")
            .add("_rels/.rels",
                relationships({ { "rId1", "metadata/core-properties", "docProps/core.xml" },
                    { "rId2", "officeDocument", "/word/main.xml" } }))
            .add("word/main.xml", wordXml("document", "<w:body>" + body + "</w:body>"))
            .add("word/_rels/main.xml.rels",
                relationships({ { "rId1", "styles", "look.xml" },
                    { "rId2", "numbering", "../lists/n%C3%BC.xml" } }))
            .add("word/look.xml", wordXml("styles", style("T1", "<w:name w:val=\"heading 1\"/>")))
            .add("lists/nü.xml", wordXml("numbering", numbering))
            .add("word/styles.xml", wordXml("styles", style("T1", "<w:name w:val=\"heading 3\"/>")));
        const QString path = file(zip.build());
        const DocContent c = DocReader::read(path);
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.text, QStringLiteral("# Обхват\n• Изкоп"));
        QString error;
        // The label "I." needs the definitions in lists/nü.xml, so this comparison shows that the
        // numbering part was found.
        QCOMPARE(DocReader::docxNumberedText(path, &error), QStringLiteral("# Обхват\nI. Изкоп"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void docmIsDocx()
    {
        const DocContent c = DocReader::read(file(docxPackage(para("Макрос")), ".DOCM"));
        QVERIFY(c.ok);
        QCOMPARE(c.format, QStringLiteral("docx"));
    }

    void numberedLabels_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // Numbering 1 has reached II when numbering 2 begins; the startOverride of 4 makes its
        // first label IV.
        QTest::newRow("roman and Bulgarian letters; a second instance restarts at 4")
            << para("Общи", numPr(1, 0)) + para("Обхват", numPr(1, 1)) + para("Срок", numPr(1, 1))
                + para("Цени", numPr(1, 0)) + para("Гаранции", numPr(2, 0))
            << "I. Общи\nа) Обхват\nб) Срок\nII. Цени\nIV. Гаранции";
        QTest::newRow("numId 0 on a numbered style, then the style's own numbering")
            << para("Без номер", styled("Numbered") + numPr(0, 0))
                + para("С номер", styled("Numbered"))
            << "Без номер\nI. С номер";
        // The level 1 count starts again after a new level 0 item, so the last label is 3.1. and
        // not 3.2.
        QTest::newRow("multi-level decimal") << para("а", numPr(3, 0)) + para("б", numPr(3, 0))
                + para("б1", numPr(3, 1)) + para("в", numPr(3, 0))
                + para("в1", numPr(3, 1)) << "1. а\n2. б\n2.1. б1\n3. в\n3.1. в1";
        // No level 0 item has come yet, so %1 shows that level's start value, 1.
        QTest::newRow("a first item at level 1") << para("x", numPr(3, 1)) << "1.1. x";
        QTest::newRow("style chain of seven steps, not of eight")
            << para("седем", styled("S0")) + para("осем", styled("Deep")) << "1. седем\nосем";
        // Two empty paragraphs give two blank lines here, unlike in the body text. The heading
        // mark comes before the label, and numbering 3 runs on from the heading into the table
        // cell: 1, then 2.
        QTest::newRow("bullets whatever their text; headings; cells; empty lines kept")
            << para("т", numPr(4, 0)) + para("З", styled("Heading2") + numPr(3, 0)) + para("")
                + para("") + "<w:tbl><w:tr><w:tc>" + para("к", numPr(3, 0))
                + "</w:tc></w:tr></w:tbl>"
            << "• т\n## 1. З\n\n\n2. к";
        QTest::newRow("breaks and tabs are spaces") << QByteArray(
            "<w:p><w:r><w:t>а</w:t><w:br/><w:t>б</w:t><w:tab/><w:t>в</w:t></w:r></w:p>")
                                                    << "а б в";
    }
    void numberedLabels()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        // On success the reader must leave the caller's string alone, so it starts with a value
        // that any write would change.
        QString error = QStringLiteral("untouched");
        QCOMPARE(DocReader::docxNumberedText(file(docxPackage(body, styles(), numbering)), &error),
            text);
        QCOMPARE(error, QStringLiteral("untouched"));
    }

    void numberFormats_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("a") << 1 << "lowerLetter"
                           << "a";
        QTest::newRow("z") << 26 << "lowerLetter"
                           << "z";
        // Past the alphabet the letter is repeated: 27 is aa and 28 is BB, not AB as in
        // spreadsheet columns.
        QTest::newRow("aa") << 27 << "lowerLetter"
                            << "aa";
        QTest::newRow("BB") << 28 << "upperLetter"
                            << "BB";
        // The Cyrillic letters run to 29, so 29 is я and 30 starts again as аа; russianLower is
        // expected to wrap at the same point.
        QTest::newRow("я") << 29 << "bulgarianLower"
                           << "я";
        QTest::newRow("аа") << 30 << "russianLower"
                            << "аа";
        QTest::newRow("Б") << 2 << "bulgarianUpper"
                           << "Б";
        QTest::newRow("iv") << 4 << "lowerRoman"
                            << "iv";
        QTest::newRow("MCMXCIV") << 1994 << "upperRoman"
                                 << "MCMXCIV";
        QTest::newRow("MMMM") << 4000 << "upperRoman"
                              << "MMMM";
        QTest::newRow("09") << 9 << "decimalZero"
                            << "09";
        QTest::newRow("10") << 10 << "decimalZero"
                            << "10";
        // A format that is not known falls back to plain decimal digits.
        QTest::newRow("unknown format") << 7 << "chineseCounting"
                                        << "7";
        // Repeated letters would take 76 923 077 characters for this number, so digits are
        // expected instead.
        QTest::newRow("huge numbers stay short") << 2000000000 << "lowerLetter"
                                                 << "2000000000";
    }
    void numberFormats()
    {
        QFETCH(int, n);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(docx::formatNumber(n, format), text);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so moc's output is included below, once the class
// is complete.
ZMO_TEST(TestDocx)
#include "tst_docx.moc"
