/*
 * Assembles small proposals in memory and checks the resulting package part by part. For the body
 * checks, input() builds the request, assembleDocxV5 returns the package bytes, docxtest::part
 * takes out one XML part and bodyElements cuts it into a list, in which a test finds a landmark
 * text and judges its neighbours by offset. That makes the order of body elements part of what is
 * tested: an extra paragraph shifts the offsets. The tests of titles, media types and nesting skip
 * the package and call the converter's functions directly. Where the creation time reaches a
 * checked part, the clock is overridden before assembling.
 */
#include "core/clock.h"
#include "docxtestutil.h"
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/assembly/v5convert.h"
#include "domains/tp/assembly/v5frame.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

namespace {

// A UTC time to the second, so the creation stamp in the core properties can be compared as plain
// text.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2025-03-14T09:30:00Z"), Qt::ISODate);

// Builds a request on the built-in template. Chapters are numbered from 1 in list order, and
// without a cover argument the cover fields stay empty, which leaves the chapter text as the last
// content of the body.
tp::AssembleInput input(const QStringList &chapters, const tp::Cover &cover = {})
{
    tp::AssembleInput in;
    in.templateDocx = docxtest::builtinTemplate();
    in.cover = cover;
    int n = 0;
    for (const QString &text : chapters) {
        ++n;
        // The number is padded to two digits with zeros, so the first chapter gets the id
        // tp/glava-01.
        in.chapters.append({QStringLiteral("tp/glava-%1").arg(n, 2, 10, QLatin1Char('0')), n, text});
    }
    return in;
}

// Cover values picked to exercise conversions: nested quotes after "за обект:" for the document
// title, an ampersand in the participant for XML escaping, and an introduction of two lines with
// bold markup in the second.
tp::Cover fullCover()
{
    tp::Cover c;
    c.obekt = QStringLiteral("Ремонт на покрив за обект: „ДГ „Слънце““");
    c.zaglavie = QStringLiteral("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ");
    c.podzaglavie = QStringLiteral("ПРЕДЛОЖЕНИЕ ЗА ИЗПЪЛНЕНИЕ НА ПОРЪЧКАТА");
    c.uchastnik = QStringLiteral("Строй & Ко ЕООД");
    c.vazlozhitel = QStringLiteral("Община Тест");
    c.data = QStringLiteral("март 2025 г.");
    c.uvod = QStringLiteral("ВЪВЕДЕНИЕ\nНастоящото предложение описва **подхода**.");
    c.zakluchenie = QStringLiteral("Заключителен текст.");
    return c;
}

// The body's paragraphs and tables, one a string, in order.
QStringList bodyElements(const QString &documentXml)
{
    // The match is leftmost and lazy, so a table is taken whole and the paragraphs in its cells do
    // not appear as items of their own. A section break held inside a paragraph likewise stays
    // part of that paragraph. The dot does not match a line break and the paragraph pattern allows
    // no attributes, so the document must be written without either for its elements to be found.
    static const QRegularExpression re(QStringLiteral("<w:tbl>.*?</w:tbl>|<w:p>.*?</w:p>|<w:sectPr\\b.*?</w:sectPr>"));
    QStringList out;
    auto it = re.globalMatch(documentXml.mid(documentXml.indexOf(QStringLiteral("<w:body>"))));
    while (it.hasNext())
        out.append(it.next().captured(0));
    return out;
}

// Gives the first match, or -1 when the text is absent. Tests of absence rely on the negative
// value; check a landmark before using it as an index.
qsizetype indexContaining(const QStringList &list, const QString &text)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).contains(text))
            return i;
    }
    return -1;
}

} // namespace

// The template-V5 frame: cover, introduction, contents, chapters and the
// package parts around the body.
class TestV5Frame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Checks the cover with one field left empty, then the contents list built from three heading
    // levels.
    void coverAndContents()
    {
        tp::Cover cover = fullCover();
        // An empty contracting authority must drop its label as well, which is checked below by
        // the negative index.
        cover.vazlozhitel.clear();
        const tp::AssembleResult r =
            tp::assembleDocxV5(input({QStringLiteral("# Обхват\n\n## Етапи\n\n### Срокове\n\nТекст.")}, cover));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.headings, 3);
        QCOMPARE(r.chapters, 1);
        const QStringList body = bodyElements(docxtest::part(r.docx, QStringLiteral("word/document.xml")));
        const qsizetype table = indexContaining(body, QStringLiteral("<w:tbl>"));
        // Three elements come before the table on the cover, so it is the fourth item of the body.
        QCOMPARE(table, 3);
        QVERIFY(body.at(table).contains(QStringLiteral(R"(<w:tcW w:w="9355" w:type="dxa"/><w:shd w:val="clear" w:color="auto" w:fill="1F3864"/>)")));
        QVERIFY(indexContaining(body, QStringLiteral("ВЪЗЛОЖИТЕЛ:")) < 0);
        QVERIFY(indexContaining(body, QStringLiteral("УЧАСТНИК:")) > table);
        QVERIFY(indexContaining(body, QStringLiteral("Строй &amp; Ко ЕООД")) > 0);

        const qsizetype toc = indexContaining(body, QStringLiteral("СЪДЪРЖАНИЕ"));
        QVERIFY(toc > 0);
        const QStringList styles {QStringLiteral("TOC1"), QStringLiteral("TOC2"), QStringLiteral("TOC3")};
        // One contents entry per heading follows the contents title, with the style taken from the
        // heading's level: level 1 gives TOC1, level 3 gives TOC3.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(body.at(toc + 1 + i).contains(QStringLiteral(R"(<w:pStyle w:val="%1"/>)").arg(styles.at(i))),
                     qPrintable(body.at(toc + 1 + i)));
        // One field spans the three entries: it begins in the first paragraph, together with its
        // instruction, and ends in the last. The middle entry must carry no field character, or
        // the field would be opened or closed too early. The quotes in the instruction are
        // expected in escaped form.
        QVERIFY(body.at(toc + 1).contains(QStringLiteral(R"(w:fldCharType="begin")")));
        QVERIFY(body.at(toc + 1).contains(QStringLiteral(R"( TOC \o &quot;1-3&quot; \h \z \u )")));
        QVERIFY(!body.at(toc + 2).contains(QStringLiteral("fldChar")));
        QVERIFY(body.at(toc + 3).contains(QStringLiteral(R"(w:fldCharType="end")")));
        QVERIFY(body.at(toc + 3).contains(QStringLiteral("Срокове")));
        QVERIFY(body.at(toc + 4).contains(QStringLiteral(R"(<w:br w:type="page"/>)")));
    }

    // Covers the introduction's formatting, the contents list of a text without headings, the
    // place of the conclusion, and a cover whose introduction is blank.
    void introduction()
    {
        const tp::AssembleResult r = tp::assembleDocxV5(input({QStringLiteral("Текст без заглавия.")}, fullCover()));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.headings, 0);
        const QStringList body = bodyElements(docxtest::part(r.docx, QStringLiteral("word/document.xml")));
        const qsizetype intro = indexContaining(body, QStringLiteral("ВЪВЕДЕНИЕ"));
        // The whole paragraph is compared, so that the centring, the zero first-line indent and
        // the bold run are all fixed, not just the text.
        QCOMPARE(body.at(intro),
                 QStringLiteral(R"(<w:p><w:pPr><w:jc w:val="center"/><w:ind w:firstLine="0"/></w:pPr>)"
                                R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">ВЪВЕДЕНИЕ</w:t></w:r></w:p>)"));
        QVERIFY(body.at(intro + 1).contains(QStringLiteral("<w:b/></w:rPr><w:t xml:space=\"preserve\">подхода")));
        QVERIFY(body.at(intro + 2).contains(QStringLiteral(R"(<w:br w:type="page"/>)")));
        const qsizetype toc = indexContaining(body, QStringLiteral("СЪДЪРЖАНИЕ"));
        // With no headings there are no entries to list, so a single hint to update the field
        // stands in their place, in the style of a first-level entry.
        QVERIFY(body.at(toc + 1).contains(QStringLiteral("[Съдържанието се обновява: десен бутон → Update Field / F9]")));
        QVERIFY(body.at(toc + 1).contains(QStringLiteral(R"(<w:pStyle w:val="TOC1"/>)")));
        QVERIFY(indexContaining(body, QStringLiteral("Заключителен текст.")) > toc);
        // The section properties must close the body, as the WordprocessingML schema requires; the
        // conclusion therefore goes before them.
        QVERIFY(body.last().startsWith(QStringLiteral("<w:sectPr")));

        tp::Cover noIntro = fullCover();
        // White space alone counts as no introduction. The page break before the contents then
        // directly follows the cover's date, which shows that no empty page is inserted between
        // them.
        noIntro.uvod = QStringLiteral(" \n ");
        const QStringList plain = bodyElements(docxtest::part(
            tp::assembleDocxV5(input({QString()}, noIntro)).docx, QStringLiteral("word/document.xml")));
        const qsizetype heading = indexContaining(plain, QStringLiteral("СЪДЪРЖАНИЕ"));
        QVERIFY(plain.at(heading - 1).contains(QStringLiteral(R"(<w:br w:type="page"/>)")));
        QVERIFY(plain.at(heading - 2).contains(QStringLiteral("март 2025")));
    }

    // Checks the parts around the body: core and application properties, settings, and the order
    // and number of the package's entries.
    void packageParts()
    {
        // Must be in place before assembling, because the creation stamp is written during that
        // call.
        const zclock::Override clock([] { return kNow; });
        const QByteArray tpl = docxtest::builtinTemplate();
        const tp::AssembleResult r = tp::assembleDocxV5(input({QStringLiteral("# Глава")}, fullCover()));
        QVERIFY2(r.ok, qPrintable(r.error));
        const QString core = docxtest::part(r.docx, QStringLiteral("docProps/core.xml"));
        // The title is what follows "за обект:" in the cover's object text, with its quotes
        // removed: „ДГ „Слънце““ becomes ДГ Слънце.
        QVERIFY(core.contains(QStringLiteral("<dc:title>ДГ Слънце</dc:title>")));
        QVERIFY(core.contains(QStringLiteral("<dc:subject>ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ</dc:subject>")));
        QVERIFY(core.contains(QStringLiteral(R"(<dcterms:created xsi:type="dcterms:W3CDTF">2025-03-14T09:30:00Z</dcterms:created>)")));
        QVERIFY(core.contains(QStringLiteral("<cp:lastModifiedBy>Строй &amp; Ко ЕООД</cp:lastModifiedBy>")));

        const QString before = docxtest::part(tpl, QStringLiteral("word/settings.xml"));
        const QString after = docxtest::part(r.docx, QStringLiteral("word/settings.xml"));
        // The template must contain the setting first, otherwise the comparison below would pass
        // without anything being removed. That comparison also proves that the rest of the
        // settings part is unchanged.
        QVERIFY(before.contains(QStringLiteral(R"(<w:updateFields w:val="true"/>)")));
        QCOMPARE(after, QString(before).remove(QStringLiteral(R"(<w:updateFields w:val="true"/>)")));

        const ZipReader out(r.docx);
        // The content types lead the package. The equal entry count shows that parts are replaced
        // and not added when there are no pictures, and the styles must come through byte for
        // byte.
        QCOMPARE(out.entries().first().name, QStringLiteral("[Content_Types].xml"));
        const ZipReader in(tpl);
        QCOMPARE(out.entries().size(), in.entries().size());
        QCOMPARE(out.read(QStringLiteral("word/styles.xml")).data, in.read(QStringLiteral("word/styles.xml")).data);
        QVERIFY(docxtest::part(r.docx, QStringLiteral("docProps/app.xml")).contains(QStringLiteral("<AppVersion>16.0000</AppVersion>")));
    }

    // Rows for deriving the title. The first shows that the "за обект" marker is found whatever
    // its case or spacing, even with a space before the colon; the second has no marker, so its
    // whole text is trimmed, its spaces collapsed and its angle brackets escaped; the third is cut
    // from 300 characters to 250.
    void titles_data()
    {
        QTest::addColumn<QString>("obekt");
        QTest::addColumn<QString>("title");
        QTest::newRow("for object") << QStringLiteral("Ремонт ЗА  Обект :\n \"Училище\"  №1") << QStringLiteral("Училище №1");
        QTest::newRow("plain") << QStringLiteral("  Ремонт   на <път> ") << QStringLiteral("Ремонт на &lt;път&gt;");
        QTest::newRow("long") << QString(300, QLatin1Char('x')) << QString(250, QLatin1Char('x'));
    }
    void titles()
    {
        QFETCH(QString, obekt);
        QFETCH(QString, title);
        tp::Cover c;
        c.obekt = obekt;
        QVERIFY(tp::v5::coreXml(c).contains(QStringLiteral("<dc:title>%1</dc:title>").arg(title)));
        // The heading field of this cover is empty, so the subject falls back to a default
        // wording.
        QVERIFY(tp::v5::coreXml(c).contains(QStringLiteral("<dc:subject>Техническо предложение</dc:subject>")));
    }

    void mediaTypes()
    {
        tp::AssembleInput in;
        tp::AssembleResult res;
        // The state works on the given input and result, so both are declared first and outlive
        // it.
        tp::V5State state(in, res);
        // The template already declares PNG in capitals, and png must not be declared again, so
        // extensions are matched without regard to case. An unknown extension such as xyz gets the
        // general binary type. The additions are expected in alphabetical order.
        state.mediaExtensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("xyz")};
        const QString types = tp::v5::contentTypesXml(
            state, QStringLiteral(R"(<Types><Default Extension="PNG" ContentType="image/png"/></Types>)"));
        QCOMPARE(types, QStringLiteral(R"(<Types><Default Extension="PNG" ContentType="image/png"/>)"
                                       R"(<Default Extension="jpg" ContentType="image/jpeg"/>)"
                                       R"(<Default Extension="xyz" ContentType="application/octet-stream"/></Types>)"));
    }

    // The chapter text as far as it is converted here: blank lines,
    // headings and plain paragraphs.
    void chapterText_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::addColumn<QStringList>("warnings");
        // These two helpers spell out the expected XML of a heading and of a plain paragraph. The
        // text goes in by the last arg call, so a percent sign in it would not be taken for a
        // placeholder.
        const auto h = [](int level, const char *text) {
            return QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Heading%1"/></w:pPr><w:r><w:t xml:space="preserve">%2</w:t></w:r></w:p>)")
                .arg(level).arg(QString::fromUtf8(text));
        };
        const auto p = [](const char *text) {
            return QStringLiteral(R"(<w:p><w:r><w:t xml:space="preserve">%1</w:t></w:r></w:p>)").arg(QString::fromUtf8(text));
        };
        QTest::newRow("blank only") << QStringLiteral("\n  \n\n") << QStringList() << QStringList();
        // A carriage return, indentation and trailing blanks disappear, and consecutive lines are
        // joined by one space.
        QTest::newRow("lines join") << QStringLiteral("а\r\n  б\nв  ") << QStringList {p("а б в")} << QStringList();
        QTest::newRow("blank splits") << QStringLiteral("а\n\nб") << QStringList {p("а"), p("б")} << QStringList();
        // A heading ends at its line even without a blank line after it, and its first letter is
        // raised.
        QTest::newRow("capital") << QStringLiteral("# увод\nтекст") << QStringList {h(1, "Увод"), p("текст")} << QStringList();
        // The capital goes to the first letter after an opening quote, whereas a heading that
        // starts with a number keeps its small letter.
        QTest::newRow("quoted") << QStringLiteral("## „заглавие") << QStringList {h(2, "„Заглавие")} << QStringList();
        QTest::newRow("number") << QStringLiteral("### 1. увод") << QStringList {h(3, "1. увод")} << QStringList();
        // Six marks are still a heading but are lowered to level 5 with a warning, which quotes
        // the text before it is capitalised. Seven marks are no heading, so the line stays a
        // paragraph with its marks.
        QTest::newRow("six") << QStringLiteral("###### дълбоко") << QStringList {h(5, "Дълбоко")}
                             << QStringList {QStringLiteral("Заглавие ниво 6 → ниво 5: дълбоко")};
        QTest::newRow("seven") << QStringLiteral("####### дума") << QStringList {p("####### дума")} << QStringList();
    }
    void chapterText()
    {
        QFETCH(QString, markup);
        QFETCH(QStringList, paragraphs);
        QFETCH(QStringList, warnings);
        // An assembly with an empty chapter serves as the baseline, from which the added elements
        // are worked out by count.
        const tp::AssembleResult empty = tp::assembleDocxV5(input({QString()}));
        const tp::AssembleResult r = tp::assembleDocxV5(input({markup}));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.warnings, warnings);
        const QStringList base = bodyElements(docxtest::part(empty.docx, QStringLiteral("word/document.xml")));
        const QStringList body = bodyElements(docxtest::part(r.docx, QStringLiteral("word/document.xml")));
        // If the baseline has 10 elements and the markup gives 12, the slice starts at 9 and takes
        // 2. This holds because the contents take one paragraph both for no heading and for one; a
        // row with two headings would lengthen the contents and shift the slice.
        const qsizetype at = base.size() - 1; // before the section properties
        QCOMPARE(body.mid(at, body.size() - base.size()), paragraphs);
    }

    // An included text converts up to the seventh nesting level; the eighth
    // is refused with the nesting error and leaves no trace.
    void nestingLimit()
    {
        tp::AssembleInput in;
        tp::AssembleResult res;
        tp::V5State state(in, res);
        state.includeDepth = 8;
        tp::convertChapter(state, QStringLiteral("текст"), QStringLiteral("vkl.md"));
        QCOMPARE(res.errors, QStringList {QStringLiteral("„vkl.md“: вмъкването е твърде дълбоко (кръг?).")});
        // The refusal must leave the depth as it was, or the caller's own count would be wrong
        // afterwards.
        QCOMPARE(state.includeDepth, 8);
        QVERIFY(state.body.isEmpty());

        // The same state is used again at the last permitted depth. The pending landscape request
        // is consumed by this conversion: it yields a section break ahead of the text and is then
        // cleared, and the depth returns to 7.
        state.includeDepth = 7;
        state.wantLandscape = true;
        tp::convertChapter(state, QStringLiteral("текст"), QStringLiteral("vkl.md"));
        QCOMPARE(state.body.size(), 2); // the section break and the paragraph
        QCOMPARE(state.includeDepth, 7);
        QVERIFY(!state.wantLandscape);
    }

    void notDocx_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // Starts with the two letters that open a ZIP file but is no archive, so those letters
        // alone must not be enough.
        QTest::newRow("text") << QByteArray("PK не е");
        // These two rows are readable archives: one has an empty document part, the other carries
        // a macro project. Both are refused with the same message as plain garbage.
        QTest::newRow("empty document part")
            << docxtest::changedTemplate({{QStringLiteral("word/document.xml"), QByteArray()}});
        QTest::newRow("vba") << docxtest::changedTemplate({{QStringLiteral("word/vbaProject.bin"), "x"}});
    }
    void notDocx()
    {
        QFETCH(QByteArray, bytes);
        tp::AssembleInput in = input({QStringLiteral("# Глава")});
        in.templateDocx = bytes;
        const tp::AssembleResult r = tp::assembleDocxV5(in);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("Шаблонът не е .docx."));
        // The input does hold a chapter, so a zero here shows that the template is rejected before
        // chapters are counted.
        QCOMPARE(r.chapters, 0);
    }

    // The parts of a fixed order, compared with the files kept beside this
    // test in their canonical form (ZMO_UPDATE_GOLDEN=1 rewrites them).
    void golden_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("file");
        QTest::newRow("document") << QStringLiteral("word/document.xml") << QStringLiteral("document.xml");
        QTest::newRow("styles") << QStringLiteral("word/styles.xml") << QStringLiteral("styles.xml");
        QTest::newRow("numbering") << QStringLiteral("word/numbering.xml") << QStringLiteral("numbering.xml");
        QTest::newRow("rels") << QStringLiteral("word/_rels/document.xml.rels") << QStringLiteral("document.xml.rels");
        QTest::newRow("types") << QStringLiteral("[Content_Types].xml") << QStringLiteral("content-types.xml");
        QTest::newRow("core") << QStringLiteral("docProps/core.xml") << QStringLiteral("core.xml");
    }
    void golden()
    {
        QFETCH(QString, part);
        QFETCH(QString, file);
        // The core properties are among the compared parts, so their time must be the same on each
        // run.
        const zclock::Override clock([] { return kNow; });
        // The same two-chapter text is assembled again for each row, and just the part named by
        // the row is compared.
        const tp::AssembleResult r = tp::assembleDocxV5(input(
            {QStringLiteral("# Обхват\n\nРаботите обхващат **покрива** и `улуците`.\n\n## Етапи\n\n### Срокове\n\nТекст."),
             QStringLiteral("# Организация\n\nЕкип от [петима](https://x.bg) души.")},
            fullCover()));
        QVERIFY2(r.ok, qPrintable(r.error));
        // An empty result means that the part equals its stored file; otherwise the text describes
        // the difference and becomes the failure message.
        const QString diff = golden::compare(QStringLiteral(ZMO_TPDOCX_GOLDEN), file,
                                             golden::canonicalXml(docxtest::part(r.docx, part).toUtf8()));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

// The class with Q_OBJECT is declared in a source file, so the generated moc code has to be
// included after it.
ZMO_TEST(TestV5Frame)
#include "tst_v5frame.moc"
