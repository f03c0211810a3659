/*
 * Converts short markup chapters holding boxes and measure cards and checks the WordprocessingML
 * that comes out. V5Fixture carries the assembler's state and result, and its convert returns the
 * body elements as XML strings, so the tests address spacers and tables by index. cellTexts
 * reduces a table to its paragraph texts, while widths and formatting are matched as literal XML
 * fragments. Line grouping is also tested directly through tp::boxParagraphs, and refused blocks
 * through the exact list of errors.
 */
#include "docxtestutil.h"
#include "domains/tp/assembly/v5boxes.h"
#include "support/testmain.h"

#include <QRegularExpression>
#include <QTest>

namespace boxesTest {

// The texts of the cell paragraphs, in order.
QStringList cellTexts(const QString &xml)
{
    // The lazy match stops at the first closing tag; a greedy one would run from the first
    // paragraph to the last and give a single string. The dot does not match a newline, so a
    // paragraph with a raw line break would be skipped.
    static const QRegularExpression p(QStringLiteral("<w:p>.*?</w:p>"));
    static const QRegularExpression t(QStringLiteral("<w:t xml:space=\"preserve\">([^<]*)</w:t>"));
    QStringList out;
    auto it = p.globalMatch(xml);
    while (it.hasNext()) {
        // Formatting splits a paragraph into several runs, so their texts are joined; a paragraph
        // without text still adds an empty string.
        QString text;
        auto runs = t.globalMatch(it.next().captured(0));
        while (runs.hasNext())
            text += runs.next().captured(1);
        out.append(text);
    }
    return out;
}

// An exact line height is given in twentieths of a point, so 60 is a strip of 3 pt. The fragment
// stays unclosed because it is matched with startsWith.
const QString kSpacerStart = QStringLiteral(R"(<w:p><w:pPr><w:spacing w:before="0" w:after="0" w:line="60" w:lineRule="exact"/>)");
const QString kClosing = QStringLiteral(R"(<w:p><w:pPr><w:ind w:firstLine="0"/></w:pPr></w:p>)");

} // namespace boxesTest

using namespace boxesTest;
using docxtest::gridCols;

// "::: каре" boxes and "::: мярка" measure cards.
class TestV5Boxes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void measure()
    {
        docxtest::V5Fixture f;
        const QStringList body = f.convert(QStringLiteral(
            "Текст\n::: мярка МЯРКА 1: Контрол\n**Срок:** 10 дни\n**Отговорник**: *техник*\nи екип\n**Празно:**\n:::\n"
            "::: myarka М2\n**Празно:**\n\nпосле\n:::"));
        // Index 0 is the text, 1 the spacer, 2 the first card, 3 the closing paragraph and 4 the
        // second card.
        QCOMPARE(body.size(), 6);
        QVERIFY(body.at(1).startsWith(kSpacerStart));
        QCOMPARE(body.at(3), kClosing);
        const QString table = body.at(2);
        // In twips: 2438 + 6916 = 9354, the width of the title cell that spans both columns.
        QCOMPARE(gridCols(table), (QList<int> {2438, 6916}));
        QVERIFY(table.contains(QStringLiteral(R"(<w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="808080"/>)")));
        QVERIFY(table.contains(QStringLiteral(R"(<w:tr><w:trPr><w:cantSplit w:val="true"/></w:trPr><w:tc><w:tcPr><w:tcW w:w="9354" w:type="dxa"/><w:gridSpan w:val="2"/><w:shd w:val="clear" w:color="auto" w:fill="D9E2F3"/><w:vAlign w:val="center"/>)")));
        QVERIFY(table.contains(QStringLiteral(R"(<w:keepNext/><w:jc w:val="left"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val="22"/>)")));
        QCOMPARE(table.count(QStringLiteral(R"(w:fill="F2F2F2")")), 3);
        // The colon may stand inside or outside the asterisks and is dropped from the label. A
        // plain line that follows joins the value with a space, and an empty value becomes a dash.
        QCOMPARE(cellTexts(table), (QStringList {QStringLiteral("МЯРКА 1: Контрол"), QStringLiteral("Срок"), QStringLiteral("10 дни"),
                                                 QStringLiteral("Отговорник"), QStringLiteral("техник и екип"),
                                                 QStringLiteral("Празно"), QStringLiteral("–")}));
        QVERIFY(table.contains(QStringLiteral(R"(<w:jc w:val="both"/></w:pPr><w:r><w:rPr><w:i/><w:sz w:val="20"/>)")));
        // After a table no spacer; a blank line in an attribute splits it.
        QVERIFY(body.at(4).startsWith(QStringLiteral("<w:tbl>")));
        // mid(1) skips the title. The text after the blank line fills the attribute, so no dash
        // stands in for it.
        QCOMPARE(cellTexts(body.at(4)).mid(1), (QStringList {QStringLiteral("Празно"), QStringLiteral("после")}));
        QCOMPARE(f.result.tables, 2);
        QVERIFY(f.result.errors.isEmpty());

        f.state->wantLandscape = true;
        const QStringList wide = f.convert(QStringLiteral("<!-- landscape -->\n::: мярка М\n**а:** б\n:::\n::: каре\nв\n:::"));
        // Landscape leaves the label column at 2438 and gives the extra 4932 twips to the value
        // column.
        QCOMPARE(gridCols(wide.at(1)), (QList<int> {2438, 11848}));
        QCOMPARE(gridCols(wide.at(3)), QList<int> {14287});
    }

    void box()
    {
        docxtest::V5Fixture f;
        const QStringList body = f.convert(QStringLiteral(
            "## Дял\n::: каре\na\nb\n\nc\n:::\n::: KARE Специфика на обекта::\n- първо\n  още\n— второ\n:::\n::: каре Само:\n:::"));
        QCOMPARE(body.size(), 8);
        QVERIFY(body.at(1).startsWith(kSpacerStart));
        QCOMPARE(gridCols(body.at(2)), QList<int> {9355});
        QVERIFY(body.at(2).contains(QStringLiteral(R"(<w:top w:val="single" w:sz="6" w:space="0" w:color="8EAADB"/>)")));
        QVERIFY(body.at(2).contains(QStringLiteral(R"(<w:tcW w:w="9355" w:type="dxa"/><w:shd w:val="clear" w:color="auto" w:fill="EEF3FA"/></w:tcPr>)")));
        QVERIFY(body.at(2).contains(QStringLiteral(R"(<w:jc w:val="both"/></w:pPr><w:r><w:rPr><w:sz w:val="22"/>)")));
        QCOMPARE(cellTexts(body.at(2)), (QStringList {QStringLiteral("a b"), QStringLiteral("c")}));
        // The keyword is accepted in Latin capitals, the doubled colon shrinks to one, and the
        // title runs into the first paragraph. The em dash starts no new item.
        QCOMPARE(cellTexts(body.at(4)), (QStringList {QStringLiteral("Специфика на обекта: • първо още — второ")}));
        QVERIFY(body.at(4).contains(QStringLiteral(R"(<w:b/><w:sz w:val="22"/><w:szCs w:val="22"/></w:rPr><w:t xml:space="preserve">Специфика на обекта:</w:t>)")));
        // A title alone is enough content; a box with neither title nor text is refused, as the
        // last row of refused_data shows.
        QCOMPARE(cellTexts(body.at(6)), QStringList {QStringLiteral("Само:")});
        QCOMPARE(f.result.tables, 3);
    }

    void paragraphs_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("bullets") << QStringList {QStringLiteral("- първо"), QStringLiteral("• второ"), QStringLiteral("  след")}
                                 << QStringList {QStringLiteral("• първо"), QStringLiteral("• второ след")};
        QTest::newRow("em dash is text") << QStringList {QStringLiteral("а"), QStringLiteral("— б")}
                                         << QStringList {QStringLiteral("а — б")};
        QTest::newRow("blanks") << QStringList {QString(), QStringLiteral("  "), QStringLiteral("а"), QString()}
                                << QStringList {QStringLiteral("а")};
    }
    void paragraphs()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, paragraphs);
        QCOMPARE(tp::boxParagraphs(lines), paragraphs);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("elements");
        // The blank line is skipped, so the error quotes the first line with text. The ellipsis is
        // part of the markup, not a cut.
        QTest::newRow("first line") << QStringLiteral("::: мярка МЯРКА 1: Контрол\n\nСъщност: …\n**Срок:** 1\n:::")
                                    << QStringLiteral("„::: мярка МЯРКА 1: Контрол“: първият ред трябва да е „**Атрибут:** текст“ (получено: „Същност: …“).")
                                    << 0;
        QTest::newRow("no title") << QStringLiteral("::: мярка\n**Срок:** 1\n:::")
                                  << QStringLiteral("„::: мярка“ без заглавие – пишете „::: мярка МЯРКА 1: <наименование>“.") << 0;
        // The title has 50 letters, and the message quotes the first 40.
        QTest::newRow("no attributes") << QStringLiteral("::: мярка %1\n\n:::").arg(QString(50, QChar(u'М')))
                                       << QStringLiteral("„::: мярка %1“ е без атрибути (**Същност и обхват:** …).").arg(QString(40, QChar(u'М')))
                                       << 0;
        QTest::newRow("empty box after text") << QStringLiteral("текст\n::: каре\n\n:::")
                                              << QStringLiteral("Празно каре („::: каре“ без текст).") << 2;
    }
    void refused()
    {
        QFETCH(QString, markup);
        QFETCH(QString, error);
        QFETCH(int, elements);
        docxtest::V5Fixture f;
        QCOMPARE(f.convert(markup).size(), elements);
        QCOMPARE(f.result.errors, QStringList {error});
        QCOMPARE(f.result.tables, 0);
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it.
ZMO_TEST(TestV5Boxes)
#include "tst_v5boxes.moc"
