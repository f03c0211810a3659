// The frame for Word templates without the cover styles: package parts,
// list numbering, pictures, tables and boxes, on literal template packages.
#include "domains/tp/assembly/assembly.h"
#include "formats/zipreader.h"
#include "formats/zipwriter.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#ifndef Q_MOC_RUN
namespace {

// Each part built below fills these declarations into its root tag through %1.
const QString kNs = QString::fromUtf8(
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")");

// The parts of the template that tests vary; the defaults give a template without lists of its
// own.
struct TemplateParts
{
    // A replacement must keep the %1, where v4Template() puts the namespace declarations.
    QString settings = QString::fromUtf8(R"(<w:settings %1><w:zoom w:percent="100"/><w:compat/></w:settings>)");
    QString numbering; // empty: no numbering part
};

// Builds a template whose style ids differ from the style names, so the assembler has to find
// styles by name: "heading 1" has the id Zaglavie1 and "List Paragraph" the id Spisak. The body
// paragraph is there to be replaced, while the section properties and the header must survive.
QByteArray v4Template(const TemplateParts &t = {})
{
    const QString decl = QString::fromUtf8(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
    QString types = decl
        + QString::fromUtf8(R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                         R"(<Default Extension="xml" ContentType="application/xml"/>)"
                         R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)");
    // The content type is declared only together with the part itself, as a declaration for an
    // absent part would make the package inconsistent.
    if (!t.numbering.isEmpty())
        types += QString::fromUtf8(R"(<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>)");
    types += QString::fromUtf8("</Types>");
    // The page fixes the sizes expected later. In twentieths of a point, the text width is 11906 -
    // 2 × 1134 = 9638 and the text height 16838 - 2 × 1134 = 14570.
    const QString document = decl + QString::fromUtf8("<w:document %1><w:body><w:p><w:r><w:t>стар текст</w:t></w:r></w:p>")
        .arg(kNs)
        + QString::fromUtf8(R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/><w:pgSz w:w="11906" w:h="16838"/>)"
                         R"(<w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134"/></w:sectPr></w:body></w:document>)");
    const QString styles = decl + QString::fromUtf8(
        R"(<w:styles %1><w:style w:type="paragraph" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Zaglavie1"><w:name w:val="heading 1"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Spisak"><w:name w:val="List Paragraph"/></w:style></w:styles>)").arg(kNs);
    const QString rels = decl + QString::fromUtf8(
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rIdH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
        R"(</Relationships>)");
    // The header carries all four placeholders in one line, so a single comparison shows both the
    // filled and the empty ones.
    const QString header = decl + QString::fromUtf8(
        R"(<w:hdr %1><w:p><w:r><w:t>{{ОБЕКТ}} | {{УЧАСТНИК}} | {{ЗАГЛАВИЕ}} | {{ПРИЛОЖЕНИЕ}}</w:t></w:r></w:p></w:hdr>)").arg(kNs);
    ZipWriter zip;
    zip.add(QString::fromUtf8("[Content_Types].xml"), types.toUtf8());
    zip.add(QString::fromUtf8("word/document.xml"), document.toUtf8());
    zip.add(QString::fromUtf8("word/styles.xml"), styles.toUtf8());
    zip.add(QString::fromUtf8("word/settings.xml"), t.settings.arg(kNs).toUtf8());
    if (!t.numbering.isEmpty())
        zip.add(QString::fromUtf8("word/numbering.xml"), t.numbering.toUtf8());
    zip.add(QString::fromUtf8("word/_rels/document.xml.rels"), rels.toUtf8());
    zip.add(QString::fromUtf8("word/header1.xml"), header.toUtf8());
    QByteArray out;
    return zip.finish(&out) ? out : QByteArray();
}

// Reads one part of the finished package as text; the checks then look for literal pieces of XML
// in it.
QString part(const QByteArray &docx, const QString &name)
{
    return QString::fromUtf8(ZipReader(docx).read(name).data);
}

// Encodes a picture of one colour. Equal arguments give equal bytes, which pictures() uses to show
// that a PNG goes into the package unchanged.
QByteArray pictureBytes(int w, int h, const char *format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Returns the first capture group of each match in document order, so the pattern needs one group.
QStringList allMatches(const QString &pattern, const QString &text)
{
    const QRegularExpression re(pattern);
    QStringList out;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        out.append(it.next().captured(1));
    return out;
}

// One assembly of chapter markup with files in a temporary folder.
struct Bed
{
    // The resolver looks for files in this folder, so it has to exist for as long as the input is
    // used; keeping both in one object ensures that.
    TempDataRoot root;
    tp::AssembleInput input;

    Bed()
    {
        // Tests overwrite single fields of the input after construction and before run(), which
        // reads it as it stands.
        input.templateDocx = v4Template();
        input.resolveFile = tp::fileResolver({root.path()});
        input.cover.obekt = QString::fromUtf8("Сграда");
    }
    tp::AssembleResult run(const QString &markup)
    {
        // Replaces the chapters instead of adding to them, so one bed can serve several
        // independent runs.
        input.chapters = {{QString::fromUtf8("tp/glava-01"), 1, markup}};
        return tp::assembleDocx(input);
    }
    QString document(const QString &markup)
    {
        // A failed assembly is only logged here. The checks of the caller then fail on the text
        // they miss, with the reason in the output.
        const tp::AssembleResult r = run(markup);
        if (!r.ok)
            qWarning() << r.error;
        return part(r.docx, QString::fromUtf8("word/document.xml"));
    }
};

} // namespace
#endif

// Qt Test calls the slots in the order of their declaration and runs a slot once for each row its
// _data partner adds. Each test builds a Bed of its own, so no folder, template or input passes
// from one test to the next.
class TestV4Assembly : public QObject
{
    Q_OBJECT

private slots:
    void notATemplate_data();
    void notATemplate();
    // The body is replaced by the cover, the contents field and the
    // chapters; the template's section properties close it.
    void frame();
    void settings_data();
    void settings();
    // Every problem is reported; the message shows the first eight.
    void problemsFailTheAssembly();
    // Ordered lists restart with instances of their own; bullets share one.
    void listNumbering();
    // A template with lists of its own keeps them; ours stand before its
    // first instance and take ids above the ones it already uses.
    void templateNumbering_data();
    void templateNumbering();
    void pictures_data();
    void pictures();
    // A format Word is not given as is goes in as PNG; unreadable bytes
    // under a known extension take the default size.
    void pictureFormats();
    void tablica_data();
    void tablica();
    void tablicaProblems_data();
    void tablicaProblems();
    // A measure with two labelled lines is a numbered two-column table; with
    // one it is a green box without a number.
    void measures();
    void blocks();
    // An included file is rendered in place; one that includes itself is
    // refused at once, and its heading gets no page break.
    void includes();
};

// Moc reads the declarations only: it cannot parse raw strings in macro arguments.
#ifndef Q_MOC_RUN
void TestV4Assembly::notATemplate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("обикновен текст");
    ZipWriter zip;
    // This one is a valid zip and has the main part, so only the missing body can cause the
    // refusal.
    zip.add(QString::fromUtf8("word/document.xml"), QByteArray("<w:document><w:p/></w:document>"));
    QByteArray noBody;
    QVERIFY(zip.finish(&noBody));
    QTest::newRow("document without body") << noBody;
}

void TestV4Assembly::notATemplate()
{
    QFETCH(QByteArray, bytes);
    Bed bed;
    bed.input.templateDocx = bytes;
    const tp::AssembleResult r = bed.run(QString::fromUtf8("# Глава\n\nТекст.\n"));
    QVERIFY(!r.ok);
    // All rows expect the same message: the assembler does not tell apart bytes that are no zip
    // and a document it cannot use.
    QCOMPARE(r.error, QString::fromUtf8("Шаблонът не е .docx."));
    QVERIFY(r.docx.isEmpty());
    // A sum of counts is zero only when each of them is, so this shows that no chapter was
    // rendered before the refusal.
    QCOMPARE(r.chapters + r.headings + r.paragraphs + r.images + r.tables, 0);
}

void TestV4Assembly::frame()
{
    Bed bed;
    // Both names hold characters that XML reserves, which have to arrive escaped in the cover and
    // in the header alike.
    bed.input.cover.obekt = QString::fromUtf8("A & B");
    bed.input.cover.uchastnik = QString::fromUtf8("Фирма <ООД>");
    const tp::AssembleResult r = bed.run(QString::fromUtf8("# обхват\n\nТекст.\n"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.chapters, 1);
    QCOMPARE(r.headings, 1);
    QVERIFY(r.warnings.isEmpty());
    const QString doc = part(r.docx, QString::fromUtf8("word/document.xml"));
    QVERIFY(!doc.contains(QString::fromUtf8("стар текст")));
    // The contents are a field that Word fills from heading levels 1 to 4. The assembler cannot
    // know page numbers, so the line checked next tells the reader how to update the fields.
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:instrText xml:space="preserve"> TOC \o "1-4" \h \z \u </w:instrText>)")));
    QVERIFY(doc.contains(QString::fromUtf8("Съдържанието се появява след обновяване на полетата: Ctrl+A → F9.")));
    QVERIFY(doc.contains(QString::fromUtf8("ОБЕКТ: A &amp; B")));
    QVERIFY(doc.contains(QString::fromUtf8("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ")));
    // The heading uses the id that the template gives its "heading 1" style, starts a new page as
    // a chapter title, and gets a capital first letter although the markup has a small one.
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:pStyle w:val="Zaglavie1"/><w:pageBreakBefore/></w:pPr><w:r><w:t xml:space="preserve">Обхват)")));
    // Word expects the section properties of the document as the last child of the body, so the
    // template's own must come after the chapters. Either way of closing the margin element is
    // accepted.
    QVERIFY(doc.endsWith(QString::fromUtf8("</w:pgMar></w:sectPr></w:body></w:document>"))
            || doc.endsWith(QString::fromUtf8(R"(w:left="1134"/></w:sectPr></w:body></w:document>)")));
    QCOMPARE(doc.count(QString::fromUtf8("<w:body>")), 1);
    // The title and the annex were not given, so their placeholders become empty text and do not
    // stay visible in the header.
    QCOMPARE(part(r.docx, QString::fromUtf8("word/header1.xml")).count(QString::fromUtf8("A &amp; B | Фирма &lt;ООД&gt; |  | ")), 1);
    // The caption style is missing from the template and has to be added, because captions refer
    // to it by this id.
    QVERIFY(part(r.docx, QString::fromUtf8("word/styles.xml")).contains(QString::fromUtf8(R"(w:styleId="ZMOCaption")")));
    // No numbering part in the template: ours is added and referenced.
    QVERIFY(part(r.docx, QString::fromUtf8("word/numbering.xml")).startsWith(QString::fromUtf8("<?xml")));
    QVERIFY(part(r.docx, QString::fromUtf8("word/_rels/document.xml.rels")).contains(QString::fromUtf8(R"(Id="rIdZmoNum")")));
    QVERIFY(part(r.docx, QString::fromUtf8("[Content_Types].xml")).contains(QString::fromUtf8(R"(PartName="/word/numbering.xml")")));
    // The content types part comes first in the archive.
    QCOMPARE(ZipReader(r.docx).entries().first().name, QString::fromUtf8("[Content_Types].xml"));
}

void TestV4Assembly::settings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("expected");
    // Settings are a fixed sequence in the schema, so updateFields cannot simply go at the end: it
    // has to precede w:compat, and w:footnotePr too when there is one. The first two rows cover
    // these two positions.
    QTest::newRow("before compat")
        << QString::fromUtf8(R"(<w:settings %1><w:zoom/><w:compat/></w:settings>)")
        << QString::fromUtf8(R"(<w:zoom/><w:updateFields w:val="true"/><w:compat/>)");
    QTest::newRow("footnote properties first")
        << QString::fromUtf8(R"(<w:settings %1><w:footnotePr/><w:compat/></w:settings>)")
        << QString::fromUtf8(R"(<w:updateFields w:val="true"/><w:footnotePr/><w:compat/>)");
    // A template that already sets the element keeps its value, even false, and gets no second
    // one.
    QTest::newRow("kept")
        << QString::fromUtf8(R"(<w:settings %1><w:updateFields w:val="false"/><w:compat/></w:settings>)")
        << QString::fromUtf8(R"(<w:updateFields w:val="false"/><w:compat/>)");
}

void TestV4Assembly::settings()
{
    QFETCH(QString, settings);
    QFETCH(QString, expected);
    Bed bed;
    TemplateParts t;
    t.settings = settings;
    bed.input.templateDocx = v4Template(t);
    const tp::AssembleResult r = bed.run(QString::fromUtf8("# Глава\n"));
    QVERIFY2(r.ok, qPrintable(r.error));
    const QString out = part(r.docx, QString::fromUtf8("word/settings.xml"));
    // The expected piece spans the neighbouring elements, so it proves the position as well as the
    // presence.
    QVERIFY2(out.contains(expected), qPrintable(out));
    QCOMPARE(out.count(QString::fromUtf8("w:updateFields")), 1);
}

void TestV4Assembly::problemsFailTheAssembly()
{
    Bed bed;
    QString markup = QString::fromUtf8("# Глава\n\n");
    // Nine missing pictures are one more than the message shows, which brings out the "and 1 more"
    // ending.
    for (int i = 1; i <= 9; ++i)
        markup += QString::fromUtf8("![Снимка](snimki/n%1.png)\n\n").arg(i);
    const tp::AssembleResult r = bed.run(markup);
    QVERIFY(!r.ok);
    QVERIFY(r.docx.isEmpty());
    // The list has all nine problems, while the message joins the first eight with semicolons and
    // only counts the rest.
    QCOMPARE(r.errors.size(), 9);
    QCOMPARE(r.errors.first(), QString::fromUtf8("снимката „snimki/n1.png“ я няма"));
    QVERIFY(r.error.startsWith(QString::fromUtf8("ТП не е сглобено: снимката „snimki/n1.png“ я няма; ")));
    QVERIFY(r.error.endsWith(QString::fromUtf8("снимката „snimki/n8.png“ я няма … и още 1")));
    QVERIFY(!r.error.contains(QString::fromUtf8("n9")));
}

void TestV4Assembly::listNumbering()
{
    Bed bed;
    // Three ordered levels, a bullet and a second ordered list, with plain text between them so
    // that they are separate lists.
    const tp::AssembleResult r = bed.run(QString::fromUtf8(
        "# Глава\n\n1. първо\n   1. вложено\n      1. още\n\nТекст.\n\n- точка\n\nТекст.\n\n1. отново\n"));
    QVERIFY2(r.ok, qPrintable(r.error));
    const QString doc = part(r.docx, QString::fromUtf8("word/document.xml"));
    // The nested levels share the instance 9002 of their list and differ only by level. The bullet
    // uses 9001, and the second ordered list gets 9003.
    QCOMPARE(allMatches(QString::fromUtf8(R"re(<w:numId w:val="(\d+)"/>)re"), doc),
             QStringList({"9002", "9002", "9002", "9001", "9003"}));
    QCOMPARE(allMatches(QString::fromUtf8(R"re(<w:ilvl w:val="(\d)"/>)re"), doc),
             QStringList({"0", "1", "2", "0", "0"}));
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:pStyle w:val="Spisak"/><w:numPr>)")));
    const QString numbering = part(r.docx, QString::fromUtf8("word/numbering.xml"));
    QCOMPARE(allMatches(QString::fromUtf8(R"re(<w:num w:numId="(\d+)">)re"), numbering),
             QStringList({"9001", "9002", "9003"}));
    // Both ordered lists point to the same definition, 9002. Instances of one definition go on
    // counting in Word, so without the start override the second list would continue the first and
    // not begin at 1.
    QVERIFY(numbering.endsWith(QString::fromUtf8(
        R"(<w:num w:numId="9003"><w:abstractNumId w:val="9002"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride></w:num></w:numbering>)")));
    // Levels 0 to 2 of the two definitions.
    QCOMPARE(allMatches(QString::fromUtf8(R"re(<w:lvlText w:val="([^"]*)"/>)re"), numbering).mid(0, 3),
             QStringList({"•", "–", "◦"}));
    // Each definition has nine levels, so entries 0 to 8 belong to the bullets and the ordered
    // levels begin at index 9.
    QCOMPARE(allMatches(QString::fromUtf8(R"re(<w:lvlText w:val="([^"]*)"/>)re"), numbering).mid(9, 3),
             QStringList({"%1.", "%2.", "%3."}));
    QCOMPARE(allMatches(QString::fromUtf8(R"re(<w:numFmt w:val="([^"]*)"/>)re"), numbering).mid(9, 3),
             QStringList({"decimal", "lowerLetter", "lowerRoman"}));
}

void TestV4Assembly::templateNumbering_data()
{
    QTest::addColumn<QString>("numbering");
    QTest::addColumn<int>("bullets");
    // One definition and one instance under the same id; %2 fills all three places.
    const QString own = QString::fromUtf8(R"(<?xml version="1.0"?><w:numbering %1><w:abstractNum w:abstractNumId="%2"/>)"
                                       R"(<w:num w:numId="%2"><w:abstractNumId w:val="%2"/></w:num></w:numbering>)");
    QTest::newRow("low ids") << own.arg(kNs, QString::fromUtf8("3")) << 9001;
    // The template uses 9004, so the bullets take 9005 and the ordered list 9006. With the low id
    // 3, the usual start of 9001 stays.
    QTest::newRow("ids from 9001") << own.arg(kNs, QString::fromUtf8("9004")) << 9005;
}

void TestV4Assembly::templateNumbering()
{
    QFETCH(QString, numbering);
    QFETCH(int, bullets);
    Bed bed;
    TemplateParts t;
    t.numbering = numbering;
    bed.input.templateDocx = v4Template(t);
    const tp::AssembleResult r = bed.run(QString::fromUtf8("# Глава\n\n- а\n\nТекст.\n\n1. б\n"));
    QVERIFY2(r.ok, qPrintable(r.error));
    const QString out = part(r.docx, QString::fromUtf8("word/numbering.xml"));
    // The definition in the template is an empty element, so a following w:nsid marks the one that
    // the assembler added.
    const qsizetype ours = out.indexOf(QString::fromUtf8(R"(<w:abstractNum w:abstractNumId="%1"><w:nsid)").arg(bullets));
    QVERIFY(ours > 0);
    // The schema wants all definitions before the first instance. The blank after w:num keeps the
    // search from matching the w:numbering root.
    QVERIFY(ours < out.indexOf(QString::fromUtf8("<w:num ")));
    QVERIFY(out.contains(QString::fromUtf8(R"(<w:num w:numId="%1"><w:abstractNumId w:val="%2"/><w:lvlOverride)")
                             .arg(bullets + 1)
                             .arg(bullets + 1)));
    const QString doc = part(r.docx, QString::fromUtf8("word/document.xml"));
    QCOMPARE(allMatches(QString::fromUtf8(R"re(<w:numId w:val="(\d+)"/>)re"), doc),
             QStringList({QString::number(bullets), QString::number(bullets + 1)}));
    // This relationship is added only when the template brings no numbering part, as frame()
    // shows.
    QVERIFY(!part(r.docx, QString::fromUtf8("word/_rels/document.xml.rels")).contains(QString::fromUtf8("rIdZmoNum")));
    const QList<ZipEntry> entries = ZipReader(r.docx).entries();
    // The changed part must replace the old one. Two archive entries with the same name would
    // leave it to the reader which of them counts.
    QCOMPARE(std::count_if(entries.cbegin(), entries.cend(),
                           [](const ZipEntry &e) { return e.name == QLatin1String("word/numbering.xml"); }),
             1);
}

void TestV4Assembly::pictures_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<qint64>("cx");
    QTest::addColumn<qint64>("cy");
    // Sizes are in EMU, 635 to a twentieth of a point. The text width is 9638 × 635 = 6120130, and
    // a quarter of it, rounded down, gives the height of 1530032.
    QTest::newRow("wide, to the text width") << 4000 << 1000 << QString() << 6120130LL << 1530032LL;
    // The text height is 14570 × 635 = 9251950, and 55 % of it is 5088572 after rounding down. The
    // width follows from the ratio of 1 to 4 as 1272143.
    QTest::newRow("tall, to 55 % of the height") << 500 << 2000 << QString() << 1272143LL << 5088572LL;
    // A width in the markup is in centimetres of 360000 EMU: 5 × 360000 = 1800000, and 600/800 of
    // it is 1350000.
    QTest::newRow("given width") << 800 << 600 << QString::fromUtf8("{w=5}") << 1800000LL << 1350000LL;
    // At 96 dots per inch a pixel is 9525 EMU, so 100 × 50 pixels give 952500 × 476250, and the
    // picture is not stretched to the text width.
    QTest::newRow("small, never enlarged") << 100 << 50 << QString() << 952500LL << 476250LL;
}

void TestV4Assembly::pictures()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QString, suffix);
    QFETCH(qint64, cx);
    QFETCH(qint64, cy);
    Bed bed;
    bed.root.writeFile(QString::fromUtf8("snimki/plan.png"), pictureBytes(w, h, "PNG"));
    const tp::AssembleResult r =
        bed.run(QString::fromUtf8("# Глава\n\n![План на обекта](snimki/plan.png)%1\n").arg(suffix));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.images, 1);
    const QString doc = part(r.docx, QString::fromUtf8("word/document.xml"));
    QVERIFY2(doc.contains(QString::fromUtf8(R"(<wp:extent cx="%1" cy="%2"/>)").arg(cx).arg(cy)), qPrintable(doc));
    // The alternative text in the markup serves twice: as the description of the picture here and
    // as the text of its caption below.
    QVERIFY(doc.contains(QString::fromUtf8(R"(<wp:docPr id="1001" name="Снимка 1001" descr="План на обекта"/>)")));
    QVERIFY(doc.contains(QString::fromUtf8(R"(<a:blip r:embed="rIdZmo1"/>)")));
    QVERIFY(doc.contains(QString::fromUtf8(
        R"(<w:p><w:pPr><w:pStyle w:val="ZMOCaption"/></w:pPr><w:r><w:t xml:space="preserve">Фигура </w:t></w:r>)")));
    // The figure number is a field, so Word can renumber the captions when figures are added or
    // removed.
    QVERIFY(doc.contains(QString::fromUtf8(R"( SEQ Фигура \* ARABIC </w:instrText>)")));
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:t xml:space="preserve"> – </w:t></w:r><w:r><w:t xml:space="preserve">План на обекта</w:t>)")));
    // Equal bytes show that a PNG is stored as it was read and not encoded again.
    QCOMPARE(ZipReader(r.docx).read(QString::fromUtf8("word/media/zmo001.png")).data, pictureBytes(w, h, "PNG"));
    // The id in the relationship has to be the one that the picture embeds, or Word finds no image
    // for it.
    QVERIFY(part(r.docx, QString::fromUtf8("word/_rels/document.xml.rels"))
                .contains(QString::fromUtf8(R"(<Relationship Id="rIdZmo1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/zmo001.png"/>)")));
    QVERIFY(part(r.docx, QString::fromUtf8("[Content_Types].xml"))
                .contains(QString::fromUtf8(R"(<Default Extension="png" ContentType="image/png"/>)")));
}

void TestV4Assembly::pictureFormats()
{
    Bed bed;
    // Word has no use for PPM, so this picture has to be converted; the size check below shows
    // that it keeps all its pixels.
    bed.root.writeFile(QString::fromUtf8("a.ppm"), pictureBytes(300, 200, "PPM"));
    // The extension promises a JPEG but the content is plain text, so no size can be read from it.
    bed.root.writeFile(QString::fromUtf8("b.jpeg"), QByteArray("не е снимка"));
    const tp::AssembleResult r = bed.run(QString::fromUtf8("# Глава\n\n![](a.ppm)\n\n![](b.jpeg)\n"));
    QVERIFY2(r.ok, qPrintable(r.error));
    const ZipReader zip(r.docx);
    QImage decoded;
    QVERIFY(decoded.loadFromData(zip.read(QString::fromUtf8("word/media/zmo001.png")).data, "PNG"));
    QCOMPARE(decoded.size(), QSize(300, 200));
    // The .jpeg file is stored under .jpg, with a content type declared for that extension.
    QVERIFY(zip.contains(QString::fromUtf8("word/media/zmo002.jpg")));
    const QString types = part(r.docx, QString::fromUtf8("[Content_Types].xml"));
    QVERIFY(!types.contains(QString::fromUtf8("octet-stream")));
    QVERIFY(types.contains(QString::fromUtf8(R"(<Default Extension="jpg" ContentType="image/jpeg"/>)")));
    const QString doc = part(r.docx, QString::fromUtf8("word/document.xml"));
    // This is the default size, the text width by two thirds of it: 6120130 × 2 / 3 = 4080086,
    // rounded down. It cannot come from the first picture, which is only 300 × 9525 = 2857500
    // wide.
    QVERIFY(doc.contains(QString::fromUtf8(R"(<wp:extent cx="6120130" cy="4080086"/>)")));
}

void TestV4Assembly::tablica_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("expected");
    // Widths are shares and not measures. With 1 and 5 out of 9638, the columns get 1606 and 8031
    // after rounding down. The group row is shaded and bold, and text is 9 points, written as 18
    // half-points.
    QTest::newRow("object form")
        << QByteArray(R"({"zaglavie":"Етапи","koloni":["№","Дейност"],"shirini":[1,5],)"
                      R"("redove":[["1","Изкоп"],{"kletki":["","Общо"],"grupa":true}]})")
        << QStringList {QString::fromUtf8(R"(<w:t xml:space="preserve">Таблица </w:t>)"),
                        QString::fromUtf8(R"(<w:t xml:space="preserve">Етапи</w:t>)"),
                        QString::fromUtf8(R"(<w:gridCol w:w="1606"/><w:gridCol w:w="8031"/>)"),
                        QString::fromUtf8(R"(<w:trPr><w:tblHeader/><w:cantSplit/></w:trPr>)"),
                        QString::fromUtf8(R"(w:fill="F1F4F8"/></w:tcPr><w:p><w:pPr><w:spacing w:before="20")"),
                        QString::fromUtf8(R"(<w:rPr><w:sz w:val="18"/><w:szCs w:val="18"/><w:b/></w:rPr><w:t xml:space="preserve">Общо)")};
    // The first row serves as the header and the widths are equal, 9638 / 2 = 4819. Numbers get a
    // decimal comma, so 1.5 becomes 1,5. The last piece shows a cell with a width and no shading.
    QTest::newRow("array form")
        << QByteArray(R"([["A","B"],[1.5,true]])")
        << QStringList {QString::fromUtf8(R"(<w:t xml:space="preserve">A</w:t>)"),
                        QString::fromUtf8(R"(<w:t xml:space="preserve">1,5</w:t>)"),
                        QString::fromUtf8(R"(w:cantSplit/></w:trPr><w:tc><w:tcPr><w:tcW w:w="4819" w:type="dxa"/></w:tcPr>)")};
    // Unusable values do not fail the assembly: "zzz" is no colour, and a width of -1 beside a
    // column without one leaves both columns equal at 4819. The long fraction is rounded to 0,3,
    // and 12 points become 24 half-points in the cells.
    QTest::newRow("column form")
        << QByteArray(R"({"caption":"Ресурси","size_pt":12,"header_fill":"zzz",)"
                      R"("columns":[{"title":"Вид","width_cm":-1},{"title":"Брой","align":"right"}],)"
                      R"("rows":[{"cells":["Багер",0.30000000000000004]},{"cells":["Общо"],"obobshtavashta":true,"nivo":2}],)"
                      R"("level_fills":{"1":"FFEEDD"}})")
        << QStringList {QString::fromUtf8(R"(<w:t xml:space="preserve">Ресурси</w:t>)"),
                        QString::fromUtf8(R"(w:fill="D9E2F3"/><w:vAlign w:val="center"/></w:tcPr>)"),
                        QString::fromUtf8(R"(<w:sz w:val="22"/><w:szCs w:val="22"/><w:b/></w:rPr><w:t xml:space="preserve">Вид)"),
                        QString::fromUtf8(R"(<w:sz w:val="24"/><w:szCs w:val="24"/></w:rPr><w:t xml:space="preserve">0,3</w:t>)"),
                        QString::fromUtf8(R"(<w:jc w:val="right"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Arial Narrow")"),
                        QString::fromUtf8(R"(<w:gridCol w:w="4819"/><w:gridCol w:w="4819"/>)")};
}

void TestV4Assembly::tablica()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, expected);
    Bed bed;
    bed.root.writeFile(QString::fromUtf8("grafik/t.json"), json);
    const tp::AssembleResult r = bed.run(QString::fromUtf8("# Глава\n\n{{tablica: grafik/t.json}}\n"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.tables, 1);
    const QString doc = part(r.docx, QString::fromUtf8("word/document.xml"));
    // Reports the piece that is missing, because the whole document would be too long to read in
    // the output.
    for (const QString &piece : expected)
        QVERIFY2(doc.contains(piece), qPrintable(piece));
    // The caption stands above its table and is kept with the next paragraph, so that a page break
    // does not part them.
    QVERIFY(doc.indexOf(QString::fromUtf8("<w:keepNext/></w:pPr>")) < doc.indexOf(QString::fromUtf8("<w:tbl>")));
}

void TestV4Assembly::tablicaProblems_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QString::fromUtf8("nyama.json")
                             << QString::fromUtf8("таблицата „nyama.json“ я няма (генерира се от графика)");
    QTest::newRow("not JSON") << QString::fromUtf8("bad.json")
                              << QString::fromUtf8("Таблицата „bad.json“ не е валиден JSON или няма колони.");
    // This file is valid JSON with a title but no columns, and it gets the same message as broken
    // JSON.
    QTest::newRow("no columns") << QString::fromUtf8("empty.json")
                                << QString::fromUtf8("Таблицата „empty.json“ не е валиден JSON или няма колони.");
    // The placeholder that takes the place of an old schedule gets a message of its own, telling
    // the user to replace it, and is not reported as a missing file.
    QTest::newRow("old schedule") << QString::fromUtf8("⟦ГРАФИК⟧")
                                  << QString::fromUtf8("заместител от стария график {{tablica: ⟦ГРАФИК⟧}} — сменете го с генерираната таблица");
}

void TestV4Assembly::tablicaProblems()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    Bed bed;
    // Both files are written for each row, while nyama.json is never written and so really is
    // missing.
    bed.root.writeFile(QString::fromUtf8("bad.json"), QByteArray("{koloni: [}"));
    bed.root.writeFile(QString::fromUtf8("empty.json"), QByteArray(R"({"zaglavie":"Нищо"})"));
    const tp::AssembleResult r = bed.run(QString::fromUtf8("# Глава\n\n{{tablica: %1}}\n").arg(file));
    QVERIFY(!r.ok);
    // Comparing the whole list also shows that one bad table is reported once.
    QCOMPARE(r.errors, QStringList {error});
    QCOMPARE(r.tables, 0);
}

void TestV4Assembly::measures()
{
    Bed bed;
    // The first and last measures have two labels each, the middle one has a single label, and a
    // plain box stands between them. This order shows whether a box uses up a number.
    const QString doc = bed.document(QString::fromUtf8(
        "# Глава\n\n::: мярка Контрол\nУвод.\n**Отговорник:** техник\n**Срок:** 10 дни\n- проверка\n:::\n\n"
        "::: мярка Надзор\n**Срок:** 5 дни\nОще текст.\n:::\n\n"
        "::: каре Бележка\nТекст.\n:::\n\n::: мярка Вложена\n**А:** 1\n**Б:** 2\n:::\n"));
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:t xml:space="preserve">МЯРКА 1: Контрол</w:t>)")));
    // The last measure is number 2, since the one rendered as a box is not counted.
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:t xml:space="preserve">МЯРКА 2: Вложена</w:t>)")));
    QVERIFY(!doc.contains(QString::fromUtf8("МЯРКА 3")));
    // The label column takes 28 % of 9638, which is 2698 after rounding down, and the values take
    // the remaining 6940.
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:gridCol w:w="2698"/><w:gridCol w:w="6940"/>)")));
    // Text before the first label spans both columns; the list joins "Срок".
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:tcW w:w="9638" w:type="dxa"/><w:gridSpan w:val="2"/></w:tcPr><w:p><w:pPr><w:spacing w:before="40" w:after="80"/></w:pPr><w:r><w:t xml:space="preserve">Увод.)")));
    // Searching from the label onwards shows that the list item comes after it and not in the
    // introduction above.
    const qsizetype srok = doc.indexOf(QString::fromUtf8(">Срок<"));
    QVERIFY(srok > 0 && doc.indexOf(QString::fromUtf8(">проверка<"), srok) > srok);
    // The box: green bar, tint, title in bold as written.
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:left w:val="single" w:sz="18" w:color="4E9A6A"/>)")));
    QVERIFY(doc.contains(QString::fromUtf8(R"(w:fill="EEF6F0"/></w:tcPr><w:p><w:pPr><w:keepNext/><w:spacing w:before="60" w:after="60"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Надзор</w:t>)")));
    // The plain box has a bar in another colour, which sets it apart from a measure.
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:left w:val="single" w:sz="18" w:color="6F8CAD"/>)")));
    Bed counted;
    // The same markup with one label and with two gives 0 and 1 tables, so a box does not count as
    // a table. The second run starts from zero again.
    QCOMPARE(counted.run(QString::fromUtf8("# Глава\n\n::: мярка Надзор\n**Срок:** 5 дни\n:::\n")).tables, 0);
    QCOMPARE(counted.run(QString::fromUtf8("# Глава\n\n::: мярка М\n**А:** 1\n**Б:** 2\n:::\n")).tables, 1);
}

void TestV4Assembly::blocks()
{
    Bed bed;
    // Headings get a capital first letter even when a quotation mark or emphasis comes before it.
    const QString doc = bed.document(QString::fromUtf8(
        "# „етапи“\n\n## *план* на работа\n\n---\n\n**Срок:** 5 дни\n\nТекст с **удебелено** и *наклонено*.\n"));
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:t xml:space="preserve">„Етапи“</w:t>)")));
    // The template has no style named "heading 2", so the usual id Heading2 is used. The emphasis
    // survives the capital letter.
    QVERIFY(doc.contains(QString::fromUtf8(R"(<w:pStyle w:val="Heading2"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">План</w:t>)")));
    // A line of dashes becomes an empty paragraph with a bottom border.
    QVERIFY(doc.contains(QString::fromUtf8(
        R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="8DA0B8"/></w:pBdr></w:pPr></w:p>)")));
    // Each change of emphasis starts a new run, and the blanks around the word between stay in
    // their own run.
    QVERIFY(doc.contains(QString::fromUtf8(
        R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">удебелено</w:t></w:r><w:r><w:t xml:space="preserve"> и </w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">наклонено</w:t>)")));
}

void TestV4Assembly::includes()
{
    Bed bed;
    // The file includes itself directly, so without a check the rendering would never end.
    bed.root.writeFile(QString::fromUtf8("glavi/a.md"), QByteArray("# вмъкнато\n\n{{vkluchi: glavi/a.md}}\n"));
    bed.root.writeFile(QString::fromUtf8("glavi/b.md"), QByteArray("Текст от b ⟦въпрос⟧.\n"));
    const tp::AssembleResult ok = bed.run(QString::fromUtf8("# Глава\n\n{{vkluchi: glavi/b.md}}\n"));
    QVERIFY2(ok.ok, qPrintable(ok.error));
    // An open question marker does not fail the assembly. It is counted, also when it comes from
    // an included file.
    QCOMPARE(ok.markersLeft, 1);
    QVERIFY(part(ok.docx, QString::fromUtf8("word/document.xml")).contains(QString::fromUtf8("Текст от b")));
    const tp::AssembleResult self = bed.run(QString::fromUtf8("# Глава\n\n{{vkluchi: glavi/a.md}}\n"));
    QVERIFY(!self.ok);
    // A file that is already being included gets the same message as one that does not exist, and
    // only once.
    QCOMPARE(self.errors, QStringList {QString::fromUtf8("„glavi/a.md“ го няма (генерира се от графика)")});
    // The chapter title and the heading of the included file make two, so the file was rendered a
    // single time before the second inclusion was refused.
    QCOMPARE(self.headings, 2);
}
#endif

// The moc output has to follow the class, which is declared in this source file. Moc skips the
// blocks under Q_MOC_RUN but still sees the class declaration between them.
ZMO_TEST(TestV4Assembly)
#include "tst_v4assembly.moc"
