/*
 * Checks the functions that turn text and styles into WordprocessingML strings, from the smallest
 * piece upwards: escaping, run properties, text and inline runs, paragraphs, fields and table
 * openings. Most of them are called directly and compared with literal XML, so attribute order and
 * spacing count. Only the paragraph test needs a V5State, which supplies the style ids and
 * collects the body elements. The data-driven tests pass a default RunStyle where the style is not
 * the point, which keeps run properties out of the expected text.
 */
#include "domains/tp/assembly/v5state.h"
#include "support/testmain.h"

#include <QTest>

using namespace tp;

// Lets QTest store a RunStyle in a data column and QFETCH read it back. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(tp::RunStyle)

namespace {

RunStyle bold()
{
    RunStyle s;
    s.bold = true;
    return s;
}

} // namespace

// The WordprocessingML text builders of the template-V5 assembly.
class TestV5Builders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escape()
    {
        QCOMPARE(xmlEscape(QStringLiteral("a&b<c>d\"e'f")), QStringLiteral("a&amp;b&lt;c&gt;d&quot;e'f"));
        // XML 1.0 forbids most control characters even when escaped, so they are dropped; tab,
        // line feed and carriage return are legal and stay.
        QCOMPARE(xmlEscape(QStringLiteral("x\vy\fz\u0001\t\n\r")), QStringLiteral("xyz\t\n\r"));
    }

    void runProperties_data()
    {
        QTest::addColumn<RunStyle>("style");
        QTest::addColumn<QString>("expected");
        // A style with nothing set gives no w:rPr element at all, not an empty one.
        QTest::newRow("default") << RunStyle() << QString();
        RunStyle size;
        // w:sz counts half-points: 10.25 pt is 20.5 of them, which rounds up to 21.
        size.sizePt = 10.25;
        QTest::newRow("10.25 pt") << size << QStringLiteral(R"(<w:rPr><w:sz w:val="21"/><w:szCs w:val="21"/></w:rPr>)");
        RunStyle all;
        all.bold = all.italic = true;
        all.font = QStringLiteral("A&B");
        all.color = QStringLiteral("1F3864");
        all.sizePt = 12;
        // The schema fixes the order of the children of w:rPr, so a reordering is an error even if
        // the same elements are present. The font name also has to be escaped.
        QTest::newRow("all, in order")
            << all
            << QStringLiteral(R"(<w:rPr><w:rFonts w:ascii="A&amp;B" w:hAnsi="A&amp;B" w:cs="A&amp;B"/><w:b/><w:i/>)"
                              R"(<w:color w:val="1F3864"/><w:sz w:val="24"/><w:szCs w:val="24"/></w:rPr>)");
    }
    void runProperties()
    {
        QFETCH(RunStyle, style);
        QFETCH(QString, expected);
        QCOMPARE(tp::runProperties(style), expected);
    }

    void textRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString tab = QStringLiteral("<w:r><w:tab/></w:r>");
        // The text goes in as it stands, so a row must pass it already escaped.
        const auto run = [](const char *t) {
            return QStringLiteral(R"(<w:r><w:t xml:space="preserve">%1</w:t></w:r>)").arg(QString::fromUtf8(t));
        };
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("plain") << QStringLiteral("a<b") << run("a&lt;b");
        QTest::newRow("leading tab") << QStringLiteral("\tx") << tab + run("x");
        // A tab is a run of its own, and no empty text run appears between two tabs or before a
        // leading one.
        QTest::newRow("two tabs") << QStringLiteral("a\t\tb") << run("a") + tab + tab + run("b");
    }
    void textRuns()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(tp::textRuns(text, RunStyle()), expected);
    }

    void inlineRuns_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("expected");
        // Both values go into one arg call, so a percent sign in the first cannot be taken for a
        // placeholder by the second.
        const auto run = [](const char *t, const char *rPr = "") {
            return QStringLiteral(R"(<w:r>%1<w:t xml:space="preserve">%2</w:t></w:r>)")
                .arg(QString::fromUtf8(rPr), QString::fromUtf8(t));
        };
        QTest::newRow("bold lead-in") << QStringLiteral("**Срок:** 10 дни")
                                      << run("Срок:", "<w:rPr><w:b/></w:rPr>") + run(" 10 дни");
        QTest::newRow("bold italic") << QStringLiteral("***важно***") << run("важно", "<w:rPr><w:b/><w:i/></w:rPr>");
        QTest::newRow("asterisk in a word") << QStringLiteral("a*b") << run("a*b");
        QTest::newRow("italic") << QStringLiteral("виж *това* тук")
                                << run("виж ") + run("това", "<w:rPr><w:i/></w:rPr>") + run(" тук");
        // Asterisks around the whole text make it italic even with spaces inside them, and those
        // spaces are kept.
        QTest::newRow("whole cell in asterisks") << QStringLiteral("* x *") << run(" x ", "<w:rPr><w:i/></w:rPr>");
        // Web and in-document links leave just their text, which merges with the words around it
        // into one run. A relative file target, as in the row below, keeps the markup.
        QTest::newRow("web link") << QStringLiteral("[сайт](https://a.bg/x) и [тук](#r)") << run("сайт и тук");
        QTest::newRow("www link") << QStringLiteral("[сайт](www.a.bg)") << run("сайт");
        QTest::newRow("file link stays") << QStringLiteral("[a](b.pdf)") << run("[a](b.pdf)");
        QTest::newRow("picture untouched") << QStringLiteral("![a](https://x)") << run("![a](https://x)");
        QTest::newRow("code") << QStringLiteral("`дума` тук") << run("дума тук");
    }
    void inlineRuns()
    {
        QFETCH(QString, markup);
        QFETCH(QString, expected);
        QCOMPARE(tp::inlineRuns(markup, RunStyle()), expected);
    }

    void paragraphs()
    {
        AssembleInput input;
        AssembleResult result;
        V5State state(input, result);
        // The key is in lower case while the lookups below use capitals.
        state.styleIds.insert(QStringLiteral("heading 1"), QStringLiteral("Heading1"));
        // Normal is recognised in any case and, like an empty name, writes no w:pStyle; without
        // extra properties w:pPr is left out too.
        QCOMPARE(paragraphXml(state, QStringLiteral("NORMAL"), QStringLiteral("<w:r/>")), QStringLiteral("<w:p><w:r/></w:p>"));
        QCOMPARE(paragraphXml(state, QString(), QString(), QStringLiteral("<w:jc/>")),
                 QStringLiteral("<w:p><w:pPr><w:jc/></w:pPr></w:p>"));
        QCOMPARE(paragraphXml(state, QStringLiteral("Heading 1"), QString()),
                 QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr></w:p>)"));
        // This style was not inserted above, and its id is the name without the spaces.
        QCOMPARE(paragraphXml(state, QStringLiteral("List Bullet %1").arg(2), QString()),
                 QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="ListBullet2"/></w:pPr></w:p>)"));

        // Text of spaces alone still adds a body element, but one that is not marked as text.
        addParagraph(state, QStringLiteral("  "), QStringLiteral("Normal"));
        addParagraph(state, QStringLiteral("**x**"), QStringLiteral("Normal"));
        QCOMPARE(state.body.size(), 2);
        QVERIFY(!state.body.at(0).isText);
        QVERIFY(state.body.at(1).isText && !state.body.at(1).isHeading);
        QVERIFY(state.body.at(1).xml.contains(QLatin1String("<w:b/>")));
    }

    void fields()
    {
        const QString xml = fieldRuns(QStringLiteral("SEQ \"x\""), QStringLiteral("1"), bold());
        // A field takes five runs: begin, instruction, separate, result and end. The style is
        // repeated in each, hence five matches.
        QCOMPARE(xml.count(QLatin1String("<w:rPr><w:b/></w:rPr>")), 5);
        QVERIFY(xml.contains(QLatin1String(R"(<w:instrText xml:space="preserve"> SEQ &quot;x&quot; </w:instrText>)")));
        QVERIFY(xml.indexOf(QLatin1String("begin")) < xml.indexOf(QLatin1String("separate")));
        QVERIFY(xml.indexOf(QLatin1String(">1<")) < xml.indexOf(QLatin1String("\"end\"")));
    }

    void tables()
    {
        // A border size of 0 and a cell margin of 0 leave out their elements. The table width is
        // the sum of the columns: 1000 + 2355 = 3355.
        const QString plain = tableStart({1000, 2355}, 0, QStringLiteral("808080"), 0);
        QVERIFY(plain.startsWith(QLatin1String(R"(<w:tblPr><w:tblW w:w="3355" w:type="dxa"/><w:jc w:val="center"/><w:tblLayout w:type="fixed"/>)")));
        QVERIFY(!plain.contains(QLatin1String("tblBorders")));
        QVERIFY(!plain.contains(QLatin1String("tblCellMar")));
        QVERIFY(plain.endsWith(QLatin1String(R"(<w:tblGrid><w:gridCol w:w="1000"/><w:gridCol w:w="2355"/></w:tblGrid>)")));

        const QString framed = tableStart({500}, 4, QStringLiteral("8EAADB"), 57);
        // Six borders: the four outer edges and the two inside lines.
        QCOMPARE(framed.count(QLatin1String(R"(w:val="single" w:sz="4" w:space="0" w:color="8EAADB")")), 6);
        QVERIFY(framed.contains(QLatin1String(R"(<w:tblCellMar><w:left w:w="57" w:type="dxa"/><w:right w:w="57" w:type="dxa"/></w:tblCellMar>)")));
        QVERIFY(framed.indexOf(QLatin1String("<w:top ")) < framed.indexOf(QLatin1String("<w:insideV ")));
    }
};

// Q_OBJECT in a .cpp makes the moc include below necessary.
ZMO_TEST(TestV5Builders)
#include "tst_v5builders.moc"
