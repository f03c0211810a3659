/*
 * Checks how a chapter's text is measured: characters counted per text, block and section, blocks
 * flattened to plain text, and a leading label split off a paragraph. The block and section tests
 * parse small texts through chapterOf, which puts "# Глава" in front, so block 0 is that heading
 * and the blocks under test start at index 1. The label tests mostly build their blocks by hand
 * with paragraph(). Where a slot has a twin ending in _data, Qt Test runs the twin first and then
 * the slot once per row.
 */
#include "chapterfixture.h"
#include "domains/tp/chapters/textmeasures.h"
#include "support/testmain.h"

#include <QTest>

class TestTextMeasures : public QObject
{
    Q_OBJECT

    static tp::Block paragraph(const QString &text, const QString &label = QString())
    {
        // Filled by hand, not parsed, so text and label reach leadLabel exactly as the row gives
        // them.
        tp::Block b;
        b.kind = tp::Block::Paragraph;
        b.text = text;
        b.label = label;
        return b;
    }

private Q_SLOTS:
    void textChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("chars");
        QTest::newRow("marker only") << "⟦ПОПЪЛНИ: срок⟧" << 0;
        // Taking the marker out leaves two blanks in a row, which count as one: "Срок 10 дни" is 4
        // + 1 + 2 + 1 + 3 = 11.
        QTest::newRow("marker folds blanks") << "Срок ⟦ПРОВЕРИ⟧ 10 дни" << 11;
        QTest::newRow("bold not counted") << "**Изкоп** на траншеи" << 16;
        QTest::newRow("white space simplified") << "  а \t\n б  " << 3;
        // Each marker ends at its own closing bracket; a match from the first ⟦ to the last ⟧
        // would swallow the x and give 0.
        QTest::newRow("two markers") << "⟦а⟧x⟦б⟧" << 1;
    }
    void textChars()
    {
        QFETCH(QString, text);
        QFETCH(int, chars);
        QCOMPARE(tp::textChars(text), chars);
    }

    void blockCharsByKind()
    {
        const tp::Chapter ch = chapterOf(QStringLiteral(
            "**Изкоп** на траншеи\n\n"
            "- първа ⟦ПРОВЕРИ⟧ точка\n  - втора\n    - трета\n\n"
            "| А | Бв |\n|---|---|\n| 1 | 22 |\n\n"
            "| Само | заглавие |\n|---|---|\n\n"
            "::: мярка Контрол\n") + filler(3000) + QStringLiteral("\n:::\n\n"
            "![Надпис](снимка.jpg)\n\n<!-- коментар -->\n\n{{vkluchi: a.md}}\n"));
        QList<int> chars;
        QList<int> kinds;
        for (const tp::Block &b : ch.blocks) {
            kinds << b.kind;
            chars << tp::blockChars(b);
        }
        // Three levels of points still make one List block. The heading, image, comment and
        // include count 0, the image in spite of its caption.
        QCOMPARE(kinds, (QList<int>{tp::Block::Heading, tp::Block::Paragraph, tp::Block::List,
                                    tp::Block::Table, tp::Block::Table, tp::Block::Box,
                                    tp::Block::Image, tp::Block::Comment, tp::Block::Include}));
        // "първа точка" + "втора" + "трета"; "А Бв" + "1 22"; the header row alone.
        QCOMPARE(chars, (QList<int>{0, 20, 21, 8, 13, 8, 0, 0, 0}));
    }

    void subtreeCountsSubsectionTitles()
    {
        const tp::Chapter ch = chapterOf(QStringLiteral("## Раздел\n\n### Обхват\n\n") + filler(500)
                                         + QStringLiteral("\n"));
        QCOMPARE(ch.root.children.size(), 1);
        const tp::Section &chapterSection = ch.root.children.first();
        const tp::Section &section = chapterSection.children.first();
        QCOMPARE(section.title, QStringLiteral("Раздел"));
        // A section's own title is left out: "Обхват" (6) + 500 = 506, without "Раздел".
        QCOMPARE(tp::subtreeChars(ch, section), 506);
        // The chapter's section counts "Раздел" and everything below it.
        QCOMPARE(tp::subtreeChars(ch, chapterSection), 512);
    }

    void blockText()
    {
        const tp::Chapter ch = chapterOf(QStringLiteral(
            "- **а** ⟦ПРОВЕРИ⟧\n  - б\n\n| x | y |\n|---|---|\n| 1 | 2 |\n\n"
            "::: каре Заглавие\nред\n- точка\n:::\n"));
        // Unlike textChars, blockText keeps bold signs and markers. A list or table has no text of
        // its own before its lines, hence the leading line break.
        QCOMPARE(tp::blockText(ch.blocks.at(1)), QStringLiteral("\n**а** ⟦ПРОВЕРИ⟧\nб"));
        QCOMPARE(tp::blockText(ch.blocks.at(2)), QStringLiteral("\nx y\n1 2"));
        // The blank line comes from the nested list, whose text starts with a line break of its
        // own.
        QCOMPARE(tp::blockText(ch.blocks.at(3)), QStringLiteral("Заглавие\nред\n\nточка"));
    }

    void leadLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("rest");
        // 138 characters of filler and two letters make 140, so the line ends in a letter and not
        // in punctuation.
        const QString line140 = filler(139).chopped(1) + QStringLiteral("аа");
        QTest::newRow("bold title alone") << "**Материали и изисквания към тях**"
                                          << "Материали и изисквания към тях" << "";
        // A bold label keeps its colon, while a plain label (next row) loses it; the rest keeps
        // its leading blank in both.
        QTest::newRow("colon inside bold") << "**Обхват:** текст" << "Обхват:" << " текст";
        QTest::newRow("plain colon") << "Технология на изпълнение: изкопът се прави"
                                     << "Технология на изпълнение" << " изкопът се прави";
        QTest::newRow("first colon only") << "а: б: в" << "а" << " б: в";
        QTest::newRow("140 without punctuation") << line140 << line140 << "";
        QTest::newRow("140 with a full stop") << line140 + "." << "" << "unchanged";
        QTest::newRow("sentence inside") << "Кратко. Изречение" << "" << "unchanged";
        // The closing ** is too far away for a bold label, so the plain colon rule applies and the
        // opening asterisks stay in the label.
        QTest::newRow("bold closes beyond 160")
            << "**Обхват: " + filler(170) + "**" << "**Обхват" << " " + filler(170) + "**";
        QTest::newRow("colon beyond 120, long") << filler(170).chopped(1) + "а: б" << ""
                                                << "unchanged";
        // Nothing stands between the asterisks, so this is no bold label; the short line without
        // punctuation becomes the label as a whole.
        QTest::newRow("empty bold pair") << "**** тук" << "**** тук" << "";
    }
    void leadLabel()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, rest);
        // A start value that no split produces shows whether leadLabel wrote to the rest at all;
        // without a label it must leave it alone.
        QString got = QStringLiteral("unchanged");
        QCOMPARE(tp::leadLabel(paragraph(text), &got), label);
        QCOMPARE(got, rest);
    }

    void leadLabelOfSplitAndOtherBlocks()
    {
        QString rest = QStringLiteral("unchanged");
        // A label already split off is returned as it is, and the whole text is the rest.
        QCOMPARE(tp::leadLabel(paragraph(QStringLiteral("изкопът"), QStringLiteral("Обхват")), &rest),
                 QStringLiteral("Обхват"));
        QCOMPARE(rest, QStringLiteral("изкопът"));
        tp::Block heading = paragraph(QStringLiteral("Обхват: а"));
        heading.kind = tp::Block::Heading;
        rest = QStringLiteral("unchanged");
        QCOMPARE(tp::leadLabel(heading, &rest), QString());
        QCOMPARE(rest, QStringLiteral("unchanged"));
        // Inside a box the parser splits the label off.
        const tp::Chapter ch = chapterOf(QStringLiteral("::: мярка М\n**Цел:** да\n:::\n"));
        // Here the label has no colon and the rest no leading blank, unlike a bold label that
        // leadLabel splits itself.
        QCOMPARE(tp::leadLabel(ch.blocks.at(1).children.at(0), &rest), QStringLiteral("Цел"));
        QCOMPARE(rest, QStringLiteral("да"));
    }
};

// Registers the class while statics are initialised, before main runs. The .moc include below is
// needed because a Q_OBJECT class is defined in a .cpp file.
ZMO_TEST(TestTextMeasures)
#include "tst_textmeasures.moc"
