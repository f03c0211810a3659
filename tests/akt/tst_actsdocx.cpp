// The acts as a Word document: the package's parts in their order, each
// well-formed; the page breaks between acts; table widths and empty tables;
// picture sizes and the places of missing pictures; signature lines; text
// made safe for XML; and the order's document through the developer's path.
#include "akt/akttest.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include "domains/akt/docx.h"
#include "formats/pdfdocument.h"
#include "formats/zipreader.h"
#include "orders/orderstore.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using akt::Block;

namespace {

// Builds a block with at most one plain run. The test is for null and not for empty: the default
// argument gives a block without runs, while an empty but non-null string gives one empty run.
Block block(Block::Kind kind, const QString &text = QString())
{
    Block b;
    b.kind = kind;
    if (!text.isNull())
        b.runs.append({text, false, false});
    return b;
}

Block tableBlock(const QStringList &columns, const QList<QStringList> &rows)
{
    Block b = block(Block::Table);
    b.columns = columns;
    b.rows = rows;
    return b;
}

// The page is kept along with the file because the note for a missing annex picture prints both.
Block pictureBlock(Block::Kind kind, const QString &file, int page, const QString &caption)
{
    Block b = block(kind);
    b.hasImage = true;
    b.image = akttest::drawing(file, page);
    b.caption = caption;
    return b;
}

// Pictures of the size the file name gives ("1200x1600.pdf"); none for
// other names.
QImage fakePicture(const akt::Attachment &a)
{
    static const QRegularExpression size(QStringLiteral("^(\\d+)x(\\d+)\\.pdf$"));
    const QRegularExpressionMatch m = size.match(a.file);
    // A null image stands for a drawing that cannot be rendered, so a test picks a missing picture
    // just by a name such as "липсва.pdf".
    if (!m.hasMatch())
        return QImage();
    QImage image(m.captured(1).toInt(), m.captured(2).toInt(), QImage::Format_RGB32);
    // QImage leaves new pixels uninitialised, so they are filled before the picture is encoded.
    image.fill(Qt::white);
    return image;
}

// An unpacked package. The list keeps the order of the parts in the archive, which the hash would
// lose; the hash serves the lookups by name.
struct Package
{
    QStringList names;
    QHash<QString, QByteArray> parts;
    QString document() const { return QString::fromUtf8(parts.value(QStringLiteral("word/document.xml"))); }
};

Package unpack(const QByteArray &bytes)
{
    Package p;
    ZipReader zip(bytes);
    for (const ZipEntry &e : zip.entries()) {
        p.names << e.name;
        p.parts.insert(e.name, zip.read(e.name).data);
    }
    return p;
}

// Shortcut for tests that look only at the main part. The writer's error text is dropped, so a
// test that needs it calls writeDocx itself.
QString documentOf(const QList<QList<Block>> &acts)
{
    QString error;
    return unpack(akt::writeDocx(acts, &fakePicture, &error)).document();
}

// xmllint's verdict when it is installed, else the stream reader's.
bool wellFormed(const QByteArray &xml, QString *why)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!xmllint.isEmpty()) {
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("-")});
        p.write(xml);
        // With "-" xmllint reads standard input until it ends. Without closing the channel it
        // would wait for more, and the unlimited wait on the next line would never return.
        p.closeWriteChannel();
        p.waitForFinished(-1);
        *why = QString::fromUtf8(p.readAllStandardError());
        // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QXmlStreamReader reader(xml);
    // atEnd() also turns true at the first error, so the loop stops on broken XML as well as at
    // the end of a good document.
    while (!reader.atEnd())
        reader.readNext();
    *why = reader.errorString();
    return !reader.hasError();
}

// QString::count returns a wider type than int in Qt 6, and QCOMPARE wants both sides of one type;
// the cast lets the tests compare with plain literals.
int count(const QString &text, const QString &what)
{
    return int(text.count(what));
}

// Returns the first group of each match, in the order of the text. Comparing the whole list
// therefore checks number, order and values at once.
QStringList captures(const QString &text, const QString &pattern)
{
    QStringList out;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

} // namespace

// The tests search the XML as text instead of parsing it into a tree. Attribute order, spacing and
// the exact form of a tag are thus part of what they expect, and a change of the writer that keeps
// the meaning can still fail them.
class TestActsDocx : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(akttest::useStubCatalogue()); }

    void noActs()
    {
        QString error;
        QVERIFY(akt::writeDocx({}, &fakePicture, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Няма актове за запис."));
        // Both the picture callback and the error pointer may be left out; the writer has to
        // return empty bytes without touching either.
        QVERIFY(akt::writeDocx({}, {}, nullptr).isEmpty());
    }

    // Two acts with one picture each: the parts in their order, the media
    // numbered across the acts, one page break between them, every part
    // well-formed.
    void package()
    {
        // The two pictures have swapped sides, 40 by 20 and 20 by 40, so the size of image2.png
        // further down proves that it belongs to the second act.
        const QList<Block> first{block(Block::Title, QStringLiteral("АКТ 1")),
                                 pictureBlock(Block::Sketch, QStringLiteral("40x20.pdf"), 1, QStringLiteral("Скица"))};
        const QList<Block> second{block(Block::Title, QStringLiteral("АКТ 2")),
                                  pictureBlock(Block::Image, QStringLiteral("20x40.pdf"), 2, QStringLiteral("Приложение"))};
        QString error;
        const Package p = unpack(akt::writeDocx({first, second}, &fakePicture, &error));
        QCOMPARE(p.names, QStringList({"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                                       "word/_rels/document.xml.rels", "word/media/image1.png",
                                       "word/media/image2.png"}));
        for (const QString &name : p.names) {
            // The pictures are the only parts that are not XML.
            if (!name.endsWith(QStringLiteral(".png"))) {
                QString why;
                QVERIFY2(wellFormed(p.parts.value(name), &why), qPrintable(name + u' ' + why));
                QVERIFY(p.parts.value(name).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
            }
        }
        QCOMPARE(QImage::fromData(p.parts.value(QStringLiteral("word/media/image2.png"))).size(), QSize(20, 40));
        const QString doc = p.document();
        QCOMPARE(count(doc, QStringLiteral("<w:br w:type=\"page\"/>")), 1);
        // Counting alone would also accept a break at the very end; its place before the second
        // title shows that it separates the acts.
        QVERIFY(doc.indexOf(QStringLiteral("<w:br w:type=\"page\"/>")) < doc.indexOf(QStringLiteral("АКТ 2")));
        QCOMPARE(captures(doc, QStringLiteral("<wp:docPr id=\"(\\d+)\"")), QStringList({"1", "2"}));
        // The relationship ids in the text and the targets in the rels part are both numbered in
        // the order of the pictures. The styles come first in the rels, without shifting the
        // pictures' numbers.
        QCOMPARE(captures(doc, QStringLiteral("r:embed=\"(rIdImg\\d+)\"")), QStringList({"rIdImg1", "rIdImg2"}));
        const QString rels = QString::fromUtf8(p.parts.value(QStringLiteral("word/_rels/document.xml.rels")));
        QCOMPARE(captures(rels, QStringLiteral("Target=\"([^\"]+)\"")),
                 QStringList({"styles.xml", "media/image1.png", "media/image2.png"}));
        QVERIFY(!documentOf({first}).contains(QStringLiteral("w:type=\"page\"")));
    }

    // The numbers fit weights of 0.55 for a „№“ column, 2.4 for a wide one and 1 for the others,
    // sharing 9638 twips with fractions cut off. In the first row the weights sum to 5.95, one
    // unit is 9638 / 5.95 = 1619.8, and the widths are 890, 3887 and 1619. They add up to 9634, so
    // a few twips may be left over.
    void tableWidths_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("widths");
        QTest::newRow("№, Конструкции and three")
            << QStringList{"№ по ред", "Конструкции и СМР", "Мярка", "Количество", "Забележка"}
            << QStringList{"890", "3887", "1619", "1619", "1619"};
        QTest::newRow("№, Наименование and five")
            << QStringList{"№ по ред", "Наименование на СМР", "a", "b", "c", "d", "e"}
            << QStringList{"666", "2909", "1212", "1212", "1212", "1212", "1212"};
        // „Водещи“ gets the wide weight, but „наименование“ with a small letter does not: 9638 /
        // 3.4 = 2834.7 gives 2834, and 2.4 times that unit gives 6803.
        QTest::newRow("prefixes are case-sensitive")
            << QStringList{"Водещи оси", "наименование"} << QStringList{"6803", "2834"};
    }
    void tableWidths()
    {
        QFETCH(QStringList, columns);
        QFETCH(QStringList, widths);
        const QString doc = documentOf({{tableBlock(columns, {QStringList{QStringLiteral("1")}})}});
        QCOMPARE(captures(doc, QStringLiteral("<w:gridCol w:w=\"(\\d+)\"/>")), widths);
        // The cells repeat the widths of the grid in each row: once for the header and once for
        // the single body row.
        QCOMPARE(captures(doc, QStringLiteral("<w:tcW w:w=\"(\\d+)\"")), widths + widths);
    }

    // A table without rows prints its header and three empty rows 400 twips
    // high; a body row longer than the header gets an empty header cell.
    void tableRows()
    {
        const QString empty = documentOf({{tableBlock({QStringLiteral("№"), QStringLiteral("Мярка")}, {})}});
        // One header row and three empty ones.
        QCOMPARE(count(empty, QStringLiteral("<w:tr>")), 4);
        QCOMPARE(count(empty, QStringLiteral("<w:trPr><w:tblHeader/></w:trPr>")), 1);
        QCOMPARE(count(empty, QStringLiteral("<w:trPr><w:trHeight w:val=\"400\"/></w:trPr>")), 3);
        // An empty paragraph without spacing follows the table. Word joins two tables that have
        // nothing between them, so this paragraph keeps neighbouring tables apart.
        QVERIFY(empty.contains(QStringLiteral("</w:tbl><w:p><w:pPr><w:spacing w:after=\"0\"/></w:pPr></w:p>")));

        const QString wide = documentOf({{tableBlock({QStringLiteral("№")}, {{"1", "2", "3"}})}});
        // The body row sets the number of columns to three. The two added columns have an empty
        // heading and so the ordinary weight: 9638 / 2.55 = 3779.6 gives 3779, and 0.55 of it
        // gives 2078.
        QCOMPARE(captures(wide, QStringLiteral("<w:gridCol w:w=\"(\\d+)\"/>")), QStringList({"2078", "3779", "3779"}));
        // Three header cells, two of them empty, and three body cells.
        QCOMPARE(count(wide, QStringLiteral("<w:tc>")), 6);
        QVERIFY(!wide.contains(QStringLiteral("trHeight")));
    }

    // Sizes are in EMU, 360000 to a centimetre. The first sketch is capped at 4320000 high, so its
    // width is 4320000 * 1200 / 1600 = 3240000. The annex of 2000 by 1000 takes the full 5940000,
    // or 16.5 cm, and half of that as height. The tall annex would be 17820000 high at full width,
    // so it is cut to 7560000 and its width to a third of that.
    void pictureSize_data()
    {
        QTest::addColumn<bool>("sketch");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("cx");
        QTest::addColumn<QString>("cy");
        QTest::newRow("sketch capped at 12 cm") << true << "1200x1600.pdf" << "3240000" << "4320000";
        QTest::newRow("annex at full width") << false << "2000x1000.pdf" << "5940000" << "2970000";
        QTest::newRow("annex capped at 21 cm") << false << "1000x3000.pdf" << "2520000" << "7560000";
        QTest::newRow("sketch of the same") << true << "1000x3000.pdf" << "1440000" << "4320000";
    }
    void pictureSize()
    {
        QFETCH(bool, sketch);
        QFETCH(QString, file);
        QFETCH(QString, cx);
        QFETCH(QString, cy);
        const QString doc = documentOf(
            {{pictureBlock(sketch ? Block::Sketch : Block::Image, file, 1, QStringLiteral("Надпис"))}});
        QCOMPARE(captures(doc, QStringLiteral("<wp:extent cx=\"(\\d+)\"")), QStringList{cx});
        QCOMPARE(captures(doc, QStringLiteral("<wp:extent cx=\"\\d+\" cy=\"(\\d+)\"")), QStringList{cy});
        // The size is written twice, for the frame and for the picture inside it. If the two
        // differed, the picture would not fill its frame as intended.
        QCOMPARE(captures(doc, QStringLiteral("<a:ext cx=\"(\\d+)\"")), QStringList{cx});
    }

    // A drawing that cannot be rendered leaves a framed box at a sketch place
    // and a note on an annex page; the caption is printed in both cases.
    void missingPictures()
    {
        Block sketch = pictureBlock(Block::Sketch, QStringLiteral("липсва.pdf"), 1, QStringLiteral("Скица на строежа"));
        Block annex = pictureBlock(Block::Image, QStringLiteral("липсва.pdf"), 2, QStringLiteral("Приложение 1"));
        QString error;
        const Package p = unpack(akt::writeDocx({{sketch, annex}}, &fakePicture, &error));
        // Just the five fixed parts: a picture that failed must not leave a media part.
        QCOMPARE(p.names.size(), 5);
        const QString doc = p.document();
        // The box is a table of a single cell over the whole text width. It has a fixed height and
        // no header row, which sets it apart from the tables of data.
        QCOMPARE(captures(doc, QStringLiteral("<w:gridCol w:w=\"(\\d+)\"/>")), QStringList{"9638"});
        QCOMPARE(count(doc, QStringLiteral("<w:trPr><w:trHeight w:val=\"3400\"/></w:trPr>")), 1);
        QCOMPARE(count(doc, QStringLiteral("<w:tr>")), 1);
        QVERIFY(!doc.contains(QStringLiteral("tblHeader")));
        // The whole paragraph is compared, so that the caption is seen to follow the box directly,
        // centred and in small italics.
        QVERIFY(doc.contains(QStringLiteral("</w:tbl><w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"60\"/><w:jc "
                                            "w:val=\"center\"/></w:pPr><w:r><w:rPr><w:i/><w:sz w:val=\"18\"/>"
                                            "<w:szCs w:val=\"18\"/></w:rPr><w:t xml:space=\"preserve\">Скица на "
                                            "строежа</w:t></w:r></w:p>")));
        QVERIFY(doc.contains(QStringLiteral(">[чертежът „липсва.pdf“, стр. 2, не е намерен]</w:t>")));
        QVERIFY(doc.contains(QStringLiteral(">Приложение 1</w:t>")));
        // No callback: no block has a picture.
        sketch.image.file = QStringLiteral("40x20.pdf");
        // The file now has a name that fakePicture would draw, so the missing callback is the only
        // reason for the absent drawing.
        QVERIFY(!unpack(akt::writeDocx({{sketch}}, {}, &error)).document().contains(QStringLiteral("w:drawing")));
    }

    // Three signers: two pairs of paragraphs, the second with one dotted
    // line; a signer without a name gets twenty spaces in parentheses.
    void signatures()
    {
        Block b = block(Block::Signatures);
        b.label = QStringLiteral("Съставили");
        // Three signers are the smallest odd case beyond one pair: the third stands alone in the
        // left column. The second has no name, which tests the blank in parentheses.
        b.signers = {{QStringLiteral("1"), QStringLiteral("Иван Петров")},
                     {QStringLiteral("2"), QString()},
                     {QStringLiteral("3"), QStringLiteral("Мария")}};
        const QString doc = documentOf({{b}});
        QVERIFY(doc.contains(QStringLiteral(">Съставили:</w:t>")));
        // The second column starts at 4819 twips, half of the 9638 that the tables fill.
        QCOMPARE(count(doc, QStringLiteral("<w:tab w:val=\"left\" w:pos=\"4819\"/>")), 2);
        QCOMPARE(captures(doc, QStringLiteral("<w:t xml:space=\"preserve\">(\\d)\\. \\.{38}</w:t>")),
                 QStringList({"1", "2", "3"}));
        QCOMPARE(captures(doc, QStringLiteral("<w:t xml:space=\"preserve\">\\(([^)]*)\\)</w:t>")),
                 QStringList({"Иван Петров", QString(20, u' '), "Мария"}));
        // The sum is split by paragraph: one and two tabs for the first pair, none and one for the
        // lone third signer. Only the total of four is checked.
        QCOMPARE(count(doc, QStringLiteral("<w:r><w:tab/></w:r>")), 1 + 2 + 0 + 1);
    }

    // Line feeds become breaks inside one paragraph; the four entities are
    // written once each; characters XML cannot hold become spaces, a tab
    // stays.
    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        // A line feed at the end counts too: it leaves an empty third part after the second break.
        QTest::newRow("line feeds") << "а\nб\n" << QStringList{"а", "б", ""};
        // The control character, U+FFFE and the lone high surrogate each become one space, which
        // makes the three spaces before the tab. The carriage return at the end becomes the last
        // space. Each character is replaced one for one and none is dropped.
        QTest::newRow("entities and controls")
            << QStringLiteral("Т&К <1> \"2\"") + QChar(0x7) + QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("\tx\r")
            << QStringList{"Т&amp;К &lt;1&gt; &quot;2&quot;   \tx "};
        // The emoji is stored as two surrogates, which are valid as a pair. The lone low surrogate
        // and U+FFFF add two spaces to the one already after „и“.
        QTest::newRow("a pair of surrogates stays") << QStringLiteral("знак 😀 и ") + QChar(0xDC00) + QChar(0xFFFF)
                                                    << QStringList{QStringLiteral("знак 😀 и   ")};
        // Text that looks like an entity is still plain text: its ampersand is escaped once, so
        // Word shows the same five characters that were typed.
        QTest::newRow("an entity is not escaped twice") << "&amp;" << QStringList{"&amp;amp;"};
    }
    void text()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QString error;
        const Package p = unpack(akt::writeDocx({{block(Block::Text, text)}}, {}, &error));
        const QString doc = p.document();
        QCOMPARE(captures(doc, QStringLiteral("<w:t xml:space=\"preserve\">([^<]*)</w:t>")), parts);
        QCOMPARE(count(doc, QStringLiteral("<w:br/>")), int(parts.size()) - 1);
        // The search is for the bare tag, so paragraph properties, which open with "<w:pPr", are
        // not counted.
        QCOMPARE(count(doc, QStringLiteral("<w:p>")), 1);
        QString why;
        QVERIFY2(wellFormed(p.parts.value(QStringLiteral("word/document.xml")), &why), qPrintable(why));
    }

    // The order's acts through orderDocx: every act of a known form, or the
    // one asked for, the notice on top; the drawing rendered at 2400 px on
    // its longer side; a drawing outside the order's folder never opened.
    void orderDocument()
    {
        akttest::ActsOrder o;
        QString error;
        // The order exists but has no acts, which gives the same error as an empty list passed to
        // the writer.
        QVERIFY(akt::orderDocx(o.store.get(), o.order, QString(), &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Няма актове за запис."));

        const QString pdf = o.root.writeFile(QStringLiteral("src/plan.pdf"),
                                             pdffix::onePage("1 0 0 RG 2 w 100 700 m 300 700 l S"));
        {
            // The probe tells a PDF engine that cannot work here from a fault in the export, and
            // skips the test instead of failing it. The braces destroy the probe, and with it its
            // hold on the file, before the store takes the drawing in.
            kol::PdfDocument probe;
            if (!probe.open(pdf, &error))
                QSKIP(qPrintable(QStringLiteral("the PDF engine cannot open the drawing: ") + error));
        }
        QVERIFY2(!o.store->addInput(o.order, pdf, &error).isEmpty(), qPrintable(error));
        // The records are read and then replaced as a whole below, so the store's own work on the
        // new input has to be finished first.
        o.store->waitForExtractions();
        QJsonArray inputs = o.store->inputs(o.order);
        // The record names a PDF by a path that climbs out of the order's folder. An act can cite
        // it by name like any input, but the drawing must be reported as not found.
        inputs.append(QJsonObject{{"id", "x"}, {"name", "out.pdf"}, {"file", "../../src/plan.pdf"}, {"format", "pdf"}});
        QVERIFY(o.setInputs(inputs));
        QVERIFY(o.write(QStringLiteral("akt/2-01"),
                        akttest::actText(QStringLiteral("2"), 1, QStringLiteral("1.3.2024"),
                                         QStringLiteral("## Раздел II\nЛиния: А–Б\n## Приложения\n- чертеж: plan.pdf, "
                                                        "стр. 1, в Скица на строежа — ос\n"))));
        QVERIFY(o.write(QStringLiteral("akt/12-01"),
                        akttest::actText(QStringLiteral("12"), 1, QStringLiteral("2.3.2024"),
                                         QStringLiteral("## Приложения\n- чертеж: out.pdf, стр. 1\n"))));
        const Package p = unpack(akt::orderDocx(o.store.get(), o.order, QString(), &error));
        const QString doc = p.document();
        const QString pageBreak = QStringLiteral("<w:br w:type=\"page\"/>");
        QVERIFY(doc.contains(QStringLiteral("ВНИМАНИЕ: Съдържанието е генерирано с изкуствен интелект")));
        QVERIFY(doc.contains(QStringLiteral("А–Б")));
        // Of the two cited drawings only plan.pdf is rendered; out.pdf leaves the note checked
        // next.
        QCOMPARE(count(doc, QStringLiteral("<w:drawing>")), 1); // the sketch
        QVERIFY(doc.contains(QStringLiteral("[чертежът „out.pdf“, стр. 1, не е намерен]")));
        const QImage picture = QImage::fromData(p.parts.value(QStringLiteral("word/media/image1.png")));
        QCOMPARE(std::max(picture.width(), picture.height()), 2400);

        // One act alone: its own annex page breaks, none between acts.
        const QString one = unpack(akt::orderDocx(o.store.get(), o.order, QStringLiteral("akt/12-01"), &error)).document();
        const QString other = unpack(akt::orderDocx(o.store.get(), o.order, QStringLiteral("akt/2-01"), &error)).document();
        QVERIFY(!one.contains(QStringLiteral("А–Б")));
        // Each act alone has the breaks before its own annex pages. Together they have the same
        // breaks plus the one between the two acts, so the sum holds whatever number of annex
        // pages each has.
        QCOMPARE(count(doc, pageBreak), count(one, pageBreak) + count(other, pageBreak) + 1);
    }
};

ZMO_TEST(TestActsDocx)
#include "tst_actsdocx.moc"
