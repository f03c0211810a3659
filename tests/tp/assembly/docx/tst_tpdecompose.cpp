/*
 * Checks how a finished .docx proposal is split into chapters of chapter markup, on Word packages
 * built in memory. Small builders nest into one another: runs go into paragraphs, paragraphs into
 * cells and rows, and the body into a zip, which decompose() writes to a temporary x.docx and
 * hands to tp::decomposeDocx. The slots then compare the chapter list, the markup, the pictures
 * and the composition report with literal text. The own flag matters throughout: a proposal marked
 * as own keeps its facts and schedule tables as they are, while another one gets check markers and
 * placeholders.
 */
#include "domains/tp/assembly/baseimagehash.h"
#include "domains/tp/assembly/decompose.h"
#include "domains/tp/assembly/decomposestate.h"
#include "formats/zipwriter.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace decomposeTest {

// The bodies below use the w, r, a and mc prefixes without declaring them, so the root tag has to
// carry these declarations for the XML to be namespace-correct.
const QString kNs = QStringLiteral(
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"");

// Paragraphs refer to a style by its id, and only this part ties the id to a name. The ids differ
// from the names on purpose of the lookup: "H1" counts as a heading because its name is "heading
// 1", and "LP" as a list item because its name is "List Paragraph".
const QByteArray kStyles = QByteArrayLiteral(
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"heading 1\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"H2\"><w:name w:val=\"heading 2\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"LP\"><w:name w:val=\"List Paragraph\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"TOC1\"><w:name w:val=\"toc 1\"/></w:style>"
    "</w:styles>");

// Escapes the text, so callers pass plain text and never XML. The space attribute keeps blanks at
// either end of a run, which the "bold span" row depends on: "A " must not lose its blank before
// the bold part.
QString run(const QString &text, bool bold = false, bool italic = false)
{
    QString props;
    if (bold || italic)
        props = QStringLiteral("<w:rPr>%1%2</w:rPr>")
                    .arg(bold ? QStringLiteral("<w:b/>") : QString(), italic ? QStringLiteral("<w:i/>") : QString());
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>").arg(props, text.toHtmlEscaped());
}

// Puts runs and extraPr in as ready XML without escaping, so they must come from run(), picture()
// or a literal. An empty style leaves w:pStyle out, and the paragraph then falls under the default
// style.
QString para(const QString &runs, const QString &style = {}, const QString &extraPr = {})
{
    const QString pStyle = style.isEmpty() ? QString() : QStringLiteral("<w:pStyle w:val=\"%1\"/>").arg(style);
    return QStringLiteral("<w:p><w:pPr>%1%2</w:pPr>%3</w:p>").arg(pStyle, extraPr, runs);
}

QString p(const QString &text, const QString &style = {})
{
    return para(run(text), style);
}

// The inner XML must already be whole paragraphs. tcPr takes the spanning properties, such as
// w:gridSpan and w:vMerge, that the table tests rely on.
QString cell(const QString &inner, const QString &tcPr = {})
{
    return QStringLiteral("<w:tc><w:tcPr>%1</w:tcPr>%2</w:tc>").arg(tcPr, inner);
}

QString row(const QStringList &texts)
{
    QString cells;
    for (const QString &t : texts)
        cells += cell(p(t));
    return QStringLiteral("<w:tr>%1</w:tr>").arg(cells);
}

QString table(const QString &rows)
{
    return QStringLiteral("<w:tbl>%1</w:tbl>").arg(rows);
}

// The id has to match a relationship written by docx(), where the first media entry gets rId1, the
// second rId2 and so on.
QString picture(const QString &id)
{
    return QStringLiteral("<w:r><w:drawing><a:blip r:embed=\"%1\"/></w:drawing></w:r>").arg(id);
}

struct Package
{
    QString body;
    QList<QPair<QString, QByteArray>> media; // word/media/NAME
    // When false, docx() ignores the body text and writes a document root with nothing in it.
    bool withBody = true;
};

// Builds the smallest package these tests need: the document, the styles, the relationships and
// the media files. The result is empty if the zip cannot be finished.
QByteArray docx(const Package &pkg)
{
    QString rels = QStringLiteral(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    // Relationship ids follow the position in the media list, counted from one, so reordering the
    // media changes which picture a body refers to.
    for (qsizetype i = 0; i < pkg.media.size(); ++i)
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"image\" Target=\"media/%2\"/>")
                    .arg(i + 1)
                    .arg(pkg.media.at(i).first);
    // An external target is present in each package although no body refers to it, so it must not
    // turn up among the extracted pictures.
    rels += QStringLiteral("<Relationship Id=\"rIdX\" Type=\"image\" Target=\"media/x.png\" TargetMode=\"External\"/>");
    rels += QStringLiteral("</Relationships>");
    const QString doc = pkg.withBody
                            ? QStringLiteral("<w:document %1><w:body>%2</w:body></w:document>").arg(kNs, pkg.body)
                            : QStringLiteral("<w:document %1/>").arg(kNs);
    ZipWriter zip;
    zip.add(QStringLiteral("word/document.xml"), doc.toUtf8());
    zip.add(QStringLiteral("word/styles.xml"), kStyles);
    zip.add(QStringLiteral("word/_rels/document.xml.rels"), rels.toUtf8());
    for (const auto &m : pkg.media)
        zip.add(QStringLiteral("word/media/") + m.first, m.second);
    QByteArray out;
    return zip.finish(&out) ? out : QByteArray();
}

// Goes through a real file because tp::decomposeDocx takes a path. The file name x.docx shows up
// in the expected error messages and in the report heading, so renaming it breaks those
// comparisons.
tp::Decomposition decompose(const QByteArray &bytes, bool own = false, const QList<QString> &base = {})
{
    // One folder serves the whole run and is removed at exit. Each call overwrites the same file,
    // which is why a result must not depend on the file after the call returns.
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/x.docx");
    QFile f(path);
    // A short write counts as a failure too. Without the abort, a half-written fixture would look
    // like a fault in the splitting.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    f.close();
    tp::DecomposeOptions o;
    o.ownProposal = own;
    // The picture folder is set for own proposals only; otherwise the default of the options
    // applies, which pictures() expects to be snimki/osnova.
    if (own)
        o.imageFolder = QStringLiteral("snimki/vnos");
    o.baseFolders = base;
    return tp::decomposeDocx(path, o);
}

tp::Decomposition decomposeBody(const QString &body, bool own = false)
{
    return decompose(docx({body, {}, true}), own);
}

// Joins the lines of all chapters into one list, so a test can look for a line without knowing its
// chapter. Markup that ends in a newline adds an empty last entry.
QStringList lines(const tp::Decomposition &d)
{
    QStringList out;
    for (const tp::DecomposedChapter &c : d.chapters)
        out << c.markup.split(QLatin1Char('\n'));
    return out;
}

// A 9×8 grey picture whose difference hash has the given bits, row by row.
QImage hashImage(quint64 bits)
{
    // Eight comparisons of neighbours need nine pixels in a row, and eight rows of them give the
    // 64 bits.
    QImage img(9, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
        // Each row starts again at mid grey and moves by 10 at most eight times, so values stay
        // between 48 and 208 and never wrap. A first byte of 0xA5 (10100101) gives 128, 118, 128,
        // 118, 128, 138, 128, 138, 128.
        int v = 128;
        img.setPixel(0, y, qRgb(v, v, v));
        for (int x = 0; x < 8; ++x) {
            // The highest bit belongs to the top left pair. A set bit means that the right
            // neighbour is darker.
            const bool set = bits & (quint64(1) << (63 - (8 * y + x)));
            v += set ? -10 : 10;
            img.setPixel(x + 1, y, qRgb(v, v, v));
        }
    }
    return img;
}

// PNG is lossless, so the grey steps, and with them the hash bits, survive the encoding.
QByteArray png(const QImage &img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace decomposeTest

using namespace decomposeTest;

// Splitting a finished proposal into chapters of chapter markup.
class TestTpDecompose : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // Each row breaks one stage later than the one before: bytes that are no zip, a zip
        // without the main part, then a main part without a body. Each stage has its own message.
        QTest::newRow("text") << QByteArray("просто текст") << QStringLiteral("„x.docx“ не може да се отвори като .docx.");
        ZipWriter zip;
        zip.add(QStringLiteral("word/styles.xml"), kStyles);
        QByteArray noDoc;
        QVERIFY(zip.finish(&noDoc));
        QTest::newRow("no document")
            << noDoc << QStringLiteral("„x.docx“ не е документ на Word (липсва word/document.xml).");
        QTest::newRow("no body") << docx({{}, {}, false}) << QStringLiteral("„x.docx“ няма тяло на документа.");
    }
    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const tp::Decomposition d = decompose(bytes);
        QVERIFY(!d.ok);
        QCOMPARE(d.error, error);
        QCOMPARE(d.source, QStringLiteral("x.docx"));
        // A failed split must still name its source, but leave no partial chapters behind.
        QVERIFY(d.chapters.isEmpty());
    }

    void headingChapters()
    {
        // Three paragraphs come before the first heading, but only the first is body text. One has
        // a contents style; the other has no style and is recognisable as a contents entry only by
        // its tab and page number. Both have to disappear.
        const tp::Decomposition d = decomposeBody(
            p(QStringLiteral("Корица")) + p(QStringLiteral("Увод"), QStringLiteral("TOC1"))
            + p(QStringLiteral("Увод\t3")) + p(QStringLiteral("Първа"), QStringLiteral("H1"))
            + p(QStringLiteral("Текст")) + p(QStringLiteral("Втора"), QStringLiteral("H1"))
            + p(QStringLiteral("Трета"), QStringLiteral("H1")));
        QVERIFY(d.ok);
        // The text before the first heading becomes chapter 0 under a fixed title, and the three
        // headings become chapters 1 to 3.
        QCOMPARE(d.chapters.size(), 4);
        QCOMPARE(d.chapters.at(0).number, 0);
        QCOMPARE(d.chapters.at(0).title, QStringLiteral("НАЧАЛО (корица, въведение)"));
        QCOMPARE(d.chapters.at(0).markup, QStringLiteral("Корица\n"));
        QCOMPARE(d.chapters.at(1).number, 1);
        QCOMPARE(d.chapters.at(1).markup, QStringLiteral("# Първа\n\nТекст\n"));
        QCOMPARE(d.chapters.at(3).markup, QStringLiteral("# Трета\n"));
        QCOMPARE(d.chapters.at(3).headings, 1);
    }

    void boldChaptersAndMerging()
    {
        // Two style headings do not split; capitals lines do, and a short
        // chapter they open merges back unless it holds a table.
        const QString longText(2500, QChar(0x0430));
        const tp::Decomposition d = decomposeBody(
            p(QStringLiteral("Глава"), QStringLiteral("H1")) + p(QStringLiteral("Друга"), QStringLiteral("H1"))
            + para(run(QStringLiteral("КРАТКА ЧАСТ"), true)) + p(QStringLiteral("малко"))
            + para(run(QStringLiteral("ДЪЛГА ЧАСТ"), true)) + p(longText)
            + para(run(QStringLiteral("ТАБЛИЧНА ЧАСТ"), true)) + table(row({QStringLiteral("а"), QStringLiteral("б")})));
        QCOMPARE(d.chapters.size(), 3);
        // Chapter 0 holds both style headings and the short chapter merged into it, whose title
        // stays in the text as a heading line.
        QCOMPARE(d.chapters.at(0).number, 0);
        QVERIFY(d.chapters.at(0).markup.contains(QStringLiteral("\n# КРАТКА ЧАСТ\n\nмалко\n")));
        QCOMPARE(d.chapters.at(1).title, QStringLiteral("ДЪЛГА ЧАСТ"));
        QCOMPARE(d.chapters.at(2).title, QStringLiteral("ТАБЛИЧНА ЧАСТ"));
        // The last chapter is as short as the merged one, and its table alone keeps it separate.
        QCOMPARE(d.chapters.at(2).tables, 1);
    }

    void outlineLevel()
    {
        // The paragraph has no style, so the outline level alone makes it a heading. Word counts
        // these levels from zero, hence 0 gives a single #.
        const tp::Decomposition d = decomposeBody(
            para(run(QStringLiteral("Раздел")), {}, QStringLiteral("<w:outlineLvl w:val=\"0\"/>")));
        QCOMPARE(d.chapters.at(0).markup, QStringLiteral("# Раздел\n"));
    }

    void runs_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("markup");
        // Three bold runs in a row, one of them only a blank, must come out as one span and not as
        // "**B** **C**".
        QTest::newRow("bold span") << para(run(QStringLiteral("A ")) + run(QStringLiteral("B"), true)
                                           + run(QStringLiteral(" "), true) + run(QStringLiteral("C"), true))
                                   << false << QStringLiteral("A **B C**\n");
        QTest::newRow("bold italic") << para(run(QStringLiteral("x"), true, true) + run(QStringLiteral(" и y.")))
                                     << false << QStringLiteral("***x*** и y.\n");
        // Neighbouring list items stand on consecutive lines; the blank line comes only where the
        // list ends.
        QTest::newRow("list") << p(QStringLiteral("едно"), QStringLiteral("LP")) + p(QStringLiteral("две"), QStringLiteral("LP"))
                                         + p(QStringLiteral("след"))
                              << false << QStringLiteral("- едно\n- две\n\nслед\n");
        // A number with a unit from another proposal may not hold for the new one, so the
        // paragraph gets a check marker. The next row has the same text in an own proposal and
        // stays unmarked.
        QTest::newRow("fact") << p(QStringLiteral("Срокът е 120 календарни дни.")) << false
                              << QStringLiteral("⟦ПРОВЕРИ⟧ Срокът е 120 календарни дни.\n");
        QTest::newRow("fact own") << p(QStringLiteral("Срокът е 120 календарни дни.")) << true
                                  << QStringLiteral("Срокът е 120 календарни дни.\n");
        // A line that starts with a pipe would read as a table row in the markup. A zero-width
        // space in front prevents that and keeps the text looking the same; the next row splits a
        // pair of braces the same way, so it is not taken for a directive.
        QTest::newRow("pipe") << p(QStringLiteral("| x")) << false << QStringLiteral("\u200B| x\n");
        QTest::newRow("include") << p(QStringLiteral("{{tablica: x}}")) << false
                                 << QStringLiteral("{\u200B{tablica: x}}\n");
        // Runs inside tracked insertions and links are not direct children of the paragraph, so
        // the reader has to descend into these wrappers to keep their text.
        QTest::newRow("inserted runs") << para(QStringLiteral("<w:ins>%1</w:ins><w:hyperlink>%2</w:hyperlink>")
                                                   .arg(run(QStringLiteral("ново ")), run(QStringLiteral("връзка"), true)))
                                       << false << QStringLiteral("ново **връзка**\n");
    }
    void runs()
    {
        QFETCH(QString, body);
        QFETCH(bool, own);
        QFETCH(QString, markup);
        const tp::Decomposition d = decomposeBody(body, own);
        QCOMPARE(d.chapters.size(), 1);
        QCOMPARE(d.chapters.at(0).markup, markup);
    }

    void tables_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QStringList>("expected");
        // A table of one cell becomes a box. Its second paragraph starts with the box fence, which
        // would close the box early without the zero-width space.
        QTest::newRow("box") << table(QStringLiteral("<w:tr>%1</w:tr>").arg(cell(p(QStringLiteral("едно")) + p(QStringLiteral("::: две"))))) << false
                             << QStringList{QStringLiteral("::: каре"), QStringLiteral("едно"), QString(),
                                            QStringLiteral("\u200B::: две"), QStringLiteral(":::")};
        // A first row that spans both columns gives the measure its title; the rows below become
        // lines with a bold label and a value. The check marker goes before the value, not before
        // the label.
        const QString title = QStringLiteral("<w:tr>%1</w:tr>")
                                  .arg(cell(p(QStringLiteral("Мярка за контрол")), QStringLiteral("<w:gridSpan w:val=\"2\"/>")));
        QTest::newRow("measure")
            << table(title + row({QStringLiteral("Срок за изпълнение:"), QStringLiteral("45 календарни дни")})
                     + row({QStringLiteral("Отговорник:"), QStringLiteral("Технически ръководител")}))
            << false
            << QStringList{QStringLiteral("::: мярка Мярка за контрол"),
                           QStringLiteral("**Срок за изпълнение:** ⟦ПРОВЕРИ⟧ 45 календарни дни"),
                           QStringLiteral("**Отговорник:** Технически ръководител"), QStringLiteral(":::")};
        // The column titles for duration and start mark a table as a schedule. The note counts one
        // row, so the header is left out, and the placeholder asks for a newly generated table.
        const QString schedule = table(row({QStringLiteral("Продължителност"), QStringLiteral("Начало")})
                                       + row({QStringLiteral("5"), QStringLiteral("1")}));
        QTest::newRow("schedule")
            << schedule << false
            << QStringList{QStringLiteral("<!-- таблица от СТАРИЯ график (1 реда; колони: Продължителност | Начало) – не се "
                                          "пренася: генерира се от НОВИЯ график -->"),
                           QStringLiteral("{{tablica: ⟦ГРАФИК: etapni_tablici.py etap --grupa „…“ -o etap-….json⟧}}")};
        // A quantity column adds --kss to the command in the placeholder. With no rows below the
        // header, the expected lines cover the placeholder alone.
        QTest::newRow("schedule kss")
            << table(row({QStringLiteral("Продължителност"), QStringLiteral("Начало"), QStringLiteral("К-во")})) << false
            << QStringList{QStringLiteral("{{tablica: ⟦ГРАФИК: etapni_tablici.py etap --grupa „…“ --kss -o etap-….json⟧}}")};
        QTest::newRow("schedule own")
            << schedule << true
            << QStringList{QStringLiteral("Таблица: Продължителност"), QStringLiteral("| Продължителност | Начало |"),
                           QStringLiteral("|---|---|"), QStringLiteral("| 5 | 1 |")};
        // A vertically merged cell repeats the text from above, and a span of three repeats its
        // text three times. The pipe in "а|б" turns into a slash, since it would split the cell.
        // The second row stays at two cells and is not padded to four.
        const QString merged = QStringLiteral("<w:tr>%1%2</w:tr><w:tr>%3%4</w:tr>")
                                   .arg(cell(p(QStringLiteral("а|б")), QStringLiteral("<w:vMerge w:val=\"restart\"/>")),
                                        cell(p(QStringLiteral("в")), QStringLiteral("<w:gridSpan w:val=\"3\"/>")),
                                        cell(QString(), QStringLiteral("<w:vMerge/>")), cell(p(QStringLiteral("г"))));
        QTest::newRow("merged cells") << table(merged) << true
                                      << QStringList{QStringLiteral("| а/б | в | в | в |"), QStringLiteral("|---|---|---|---|"),
                                                     QStringLiteral("| а/б | г |")};
    }
    void tables()
    {
        QFETCH(QString, body);
        QFETCH(bool, own);
        QFETCH(QStringList, expected);
        const tp::Decomposition d = decomposeBody(body, own);
        const QStringList got = lines(d);
        // Finds the first expected line and compares the block from there, so lines before and
        // after the block are not checked.
        const qsizetype at = got.indexOf(expected.first());
        QVERIFY2(at >= 0, qPrintable(got.join(QLatin1Char('\n'))));
        QCOMPARE(got.mid(at, expected.size()), expected);
        // The own variant is left out because its schedule stays an ordinary table.
        if (QByteArray(QTest::currentDataTag()).startsWith("schedule") && !own)
            QCOMPARE(d.chapters.at(0).schedules, 1);
    }

    void pictures()
    {
        const quint64 bits = 0xA5F0'0FF0'1234'8001ULL;
        QTemporaryDir base;
        // The base picture differs from the first document picture in 6 bits (0x3F) and from the
        // second in 7 more (0x7F00). The first must match it and the second must not, which pins
        // the hash distance limit between 6 and 7.
        QVERIFY(hashImage(bits ^ 0x3FULL).save(base.path() + QStringLiteral("/blizo.png")));
        // The second picture is referenced in both the choice and the fallback branch, as Word
        // writes it for older readers, and must be extracted once. The text box at the end is
        // skipped and only counted.
        const QString body = para(run(QStringLiteral("Преди.")))
                             + para(picture(QStringLiteral("rId1")) + run(QStringLiteral("Снимка")))
                             + para(QStringLiteral("<w:r><mc:AlternateContent><mc:Choice>%1</mc:Choice>"
                                                   "<mc:Fallback>%1</mc:Fallback></mc:AlternateContent></w:r>")
                                        .arg(picture(QStringLiteral("rId2"))))
                             + para(QStringLiteral("<w:r><w:txbxContent>%1</w:txbxContent></w:r>").arg(p(QStringLiteral("кутия"))));
        const QByteArray bytes = docx({body, {{QStringLiteral("image1.png"), png(hashImage(bits))},
                                              {QStringLiteral("image2.PNG"), png(hashImage(bits ^ 0x3FULL ^ 0x7F00ULL))}},
                                       true});
        const tp::Decomposition d = decompose(bytes, false, {base.path()});
        QCOMPARE(d.images.size(), 2);
        QCOMPARE(d.images.at(0).first, QStringLiteral("s001.png"));
        // The extension comes out in lower case although the source part is named image2.PNG.
        QCOMPARE(d.images.at(1).first, QStringLiteral("s002.png"));
        QCOMPARE(d.skippedTextBoxes, 1);
        const QStringList got = lines(d);
        QVERIFY2(got.contains(QStringLiteral("<!-- снимка 1: преди: Преди. | в абзаца: Снимка | в базата: blizo.png -->")),
                 qPrintable(got.join(QLatin1Char('\n'))));
        QVERIFY(got.contains(QStringLiteral("![⟦НАДПИС⟧](snimki/osnova/s001.png)")));
        // The paragraph holds nothing but the picture, so its text is empty and two blanks remain.
        // With no close base picture, the last field is missing altogether.
        QVERIFY(got.contains(QStringLiteral("<!-- снимка 2: преди: Снимка | в абзаца:  -->")));
        QVERIFY(!d.chapters.at(0).markup.contains(QStringLiteral("кутия")));
        const tp::Decomposition own = decompose(bytes, true);
        QVERIFY(lines(own).contains(QStringLiteral("![Илюстрация 1](snimki/vnos/s001.png)")));
    }

    void report()
    {
        // The same table stands at both ends of the body, so the name is met twice and must be
        // listed once.
        const QString names = table(row({QStringLiteral("Възложител"), QStringLiteral("Община Тест")}));
        const tp::Decomposition d = decomposeBody(names + p(QStringLiteral("Обектът е в гр. София.")) + names);
        QVERIFY(d.composition.startsWith(QStringLiteral("# Композиция на „x.docx“\n\n")));
        QCOMPARE(d.names.count(QStringLiteral("Община Тест")), 1);
        QVERIFY(!d.names.contains(QStringLiteral("гр. София")));
        QVERIFY(d.composition.endsWith(QStringLiteral("## Имената на стария обект\n\n") + d.names.join(QStringLiteral("; ")) + QLatin1Char('\n')));

        // Calls the report directly with an empty state, to check the branches for no names and no
        // text boxes. The character count is grouped in threes, and chapter 0 is written as 00.
        tp::razlozhi::DecomposeState s;
        const QString text = tp::razlozhi::compositionReport(
            QStringLiteral("x.docx"), {{0, QStringLiteral("Глава"), 1234567, 0, 0, {}}}, s, 0, {});
        QVERIFY(text.contains(QStringLiteral("| tp/osnova-00 | Глава | 1 234 567 | 0 | 0 |")));
        QVERIFY(text.endsWith(QStringLiteral("— не са открити\n")));
        QVERIFY(!text.contains(QStringLiteral("Текстови полета")));
    }

    void chapterCap()
    {
        // Chapters past 99 go into chapter 99.
        QString body;
        for (int i = 1; i <= 102; ++i)
            body += p(QStringLiteral("Глава %1").arg(i), QStringLiteral("H1"));
        const tp::Decomposition d = decomposeBody(body);
        QCOMPARE(d.chapters.size(), 99);
        QCOMPARE(d.chapters.last().number, 99);
        // Of 102 headings, the first 98 have chapters of their own, and the last chapter takes
        // headings 99 to 102, which makes four.
        QCOMPARE(d.chapters.last().headings, 4);
        QVERIFY(d.chapters.last().markup.endsWith(QStringLiteral("# Глава 102\n")));
    }

    void hostileXml()
    {
        // Nesting past the depth cap and a document type declaration end the
        // reading; what came before is kept.
        QString deep;
        // Each round opens two elements, so the last paragraph lies 800 levels deep.
        for (int i = 0; i < 400; ++i)
            deep += QStringLiteral("<w:sdt><w:sdtContent>");
        const tp::Decomposition nested = decomposeBody(p(QStringLiteral("Преди")) + deep + p(QStringLiteral("дълбоко")));
        QVERIFY(nested.ok);
        QCOMPARE(nested.chapters.at(0).markup, QStringLiteral("Преди\n"));

        const QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"xxxxxxxx\">]>";
        ZipWriter zip;
        zip.add(QStringLiteral("word/document.xml"),
                dtd + QStringLiteral("<w:document %1><w:body>%2</w:body></w:document>").arg(kNs, p(QStringLiteral("&a;"))).toUtf8());
        QByteArray bytes;
        QVERIFY(zip.finish(&bytes));
        const tp::Decomposition withDtd = decompose(bytes);
        // Reading stops at the declaration, before the root element, so the outcome is the same
        // message as for a document without a body.
        QCOMPARE(withDtd.error, QStringLiteral("„x.docx“ няма тяло на документа."));

        // A cell spanning a million columns gives no more than a Word table can hold.
        const tp::razlozhi::Tree tree = tp::razlozhi::parseXml(
            QStringLiteral("<w:tbl %1><w:tr>%2</w:tr></w:tbl>")
                .arg(kNs, cell(p(QStringLiteral("а")), QStringLiteral("<w:gridSpan w:val=\"1000000\"/>")))
                .toUtf8());
        // Checks the grid directly, as a list of rows that each hold a list of cells.
        const tp::razlozhi::Grid grid = tp::razlozhi::tableCells(tree, tree.at(0).children.first());
        QCOMPARE(grid.size(), 1);
        QCOMPARE(grid.first().size(), 64);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it.
ZMO_TEST(TestTpDecompose)
#include "tst_tpdecompose.moc"
