/*
 * Checks how tp::parseChapter turns a text and a chapter number into a tree of sections with a
 * flat outline beside it. The tests parse short texts, look sections up by number and compare
 * titles, parents and line ranges. Lines count from 1 and endLine is inclusive, so an expected end
 * is found by counting lines up to the last one the section owns. QtTest runs sectionEnds once for
 * each row of sectionEnds_data.
 */
#include "domains/tp/chapters/chapters.h"
#include "support/testmain.h"

#include <QTest>

class TestChapterOutline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbersAndTree()
    {
        const QString text = QStringLiteral("# A\n"          // 1
                                            "увод\n"         // 2
                                            "## B\n"         // 3
                                            "текст\n"        // 4
                                            "## C\n"         // 5
                                            "### D\n"        // 6
                                            "- точка\n"      // 7
                                            "\n"             // 8
                                            "#### E\n"       // 9
                                            "## F\n"         // 10
                                            "край");         // 11
        // The second argument becomes the first part of the numbers: with 3, the title "A" is "3."
        // and its second subsection "C" is "3.2.".
        const tp::Chapter ch = tp::parseChapter(text, 3);
        QStringList numbers;
        QList<int> depths;
        for (const tp::OutlineEntry &e : ch.outline) {
            numbers << e.number;
            depths << e.depth;
        }
        QCOMPARE(numbers, QStringList({"3.", "3.1.", "3.2.", "3.2.1.", "3.2.1.1.", "3.3."}));
        QCOMPARE(depths, QList<int>({0, 1, 1, 2, 3, 1}));
        // parent is an index into the outline, not a line: entry 3 is "D" and entry 2 is "C".
        // childCount covers direct children only, so "E", which stands under "D", is not counted
        // for "C".
        QCOMPARE(ch.outline.at(3).parent, 2);
        QCOMPARE(ch.outline.at(2).childCount, 1);

        // Lookup ignores spaces around the number and a missing final dot, so " 3.2 " finds
        // "3.2.".
        const tp::Section *c = ch.section(QStringLiteral(" 3.2 "));
        QVERIFY(c);
        QCOMPARE(c->title, QStringLiteral("C"));
        QCOMPARE(c->line, 5);
        QCOMPARE(c->endLine, 9); // its subsections included
        QCOMPARE(ch.section(QStringLiteral("3.2.1."))->title, QStringLiteral("D"));
        QVERIFY(!ch.section(QStringLiteral("3.4")));
        // An empty number means the whole chapter, and the result must be the root object itself,
        // as the addresses are compared.
        QCOMPARE(ch.section(QString()), &ch.root);
        QCOMPARE(ch.root.endLine, 11);
        QCOMPARE(ch.section(QStringLiteral("3"))->endLine, 11);
    }

    void tenthSectionIsNotFirst()
    {
        QString text = QStringLiteral("# Глава\n");
        for (int i = 1; i <= 10; ++i)
            text += QStringLiteral("## Раздел %1\nтекст\n").arg(i);
        const tp::Chapter ch = tp::parseChapter(text, 1);
        // Numbers must match as a whole: "1.1" is a prefix of "1.10", and a lookup by prefix would
        // mix up the first and the tenth section.
        QCOMPARE(ch.section(QStringLiteral("1.10"))->title, QStringLiteral("Раздел 10"));
        QCOMPARE(ch.section(QStringLiteral("1.1"))->title, QStringLiteral("Раздел 1"));
    }

    void sectionEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("end"); // last line of section 1.1.
        QTest::newRow("blank lines after the last block")
            << QStringLiteral("# A\n## B\nтекст\n\n\n## C\n") << 3;
        QTest::newRow("box closed by a heading keeps the blank line")
            << QStringLiteral("# A\n## B\n::: мярка М\nтекст\n\n## C\n") << 5;
        QTest::newRow("box closed by its own line")
            << QStringLiteral("# A\n## B\n::: каре\nтекст\n:::\n\n## C\n") << 5;
        QTest::newRow("box open at the end takes the last line")
            << QStringLiteral("# A\n## B\n::: каре\nтекст\n") << 5;
        QTest::newRow("heading inside a comment is no heading")
            << QStringLiteral("# A\n## B\n<!-- бележка\n## скрито\n-->\n## C\n") << 5;
        QTest::newRow("one-line comment")
            << QStringLiteral("# A\n## B\n<!-- page -->\n## C\n") << 3;
        QTest::newRow("table takes its lines")
            << QStringLiteral("# A\n## B\n| a | b |\n|---|---|\n| 1 | 2 |\n\n## C\n") << 5;
        QTest::newRow("heading with CR LF ends")
            << QStringLiteral("# A\r\n## B\r\nтекст\r\n## C\r\n") << 3;
        QTest::newRow("position list stops at a heading")
            << QStringLiteral("# A\n## B\nОтнася се за позиции:\n- 1.1\n\n## C\n") << 4;
        QTest::newRow("list across a blank line")
            << QStringLiteral("# A\n## B\n- едно\n\n- две\n\n## C\n") << 5;
        QTest::newRow("heading closes a box holding a list")
            << QStringLiteral("# A\n## B\n::: каре Т\n- едно\n## C\n") << 4;
        QTest::newRow("too many hashes count as level 5")
            << QStringLiteral("# A\n## B\n###### дълбоко\nтекст\n## C\n") << 4;
    }
    void sectionEnds()
    {
        QFETCH(QString, text);
        QFETCH(int, end);
        const tp::Chapter ch = tp::parseChapter(text, 1);
        const tp::Section *s = ch.section(QStringLiteral("1.1"));
        QVERIFY(s);
        QCOMPARE(s->title, QStringLiteral("B"));
        QCOMPARE(s->endLine, end);
        const tp::Section *next = ch.section(QStringLiteral("1.2"));
        // Section 1.2 must exist exactly when the text has a "## C". The title check then catches
        // a heading wrongly taken from a comment, such as "скрито", which would push "C" on to
        // 1.3.
        QCOMPARE(next != nullptr, text.contains(QStringLiteral("## C")));
        if (next)
            QCOMPARE(next->title, QStringLiteral("C"));
    }

    void withoutHeadings()
    {
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("текст\n\nоще"), 4);
        QVERIFY(ch.outline.isEmpty());
        QVERIFY(ch.root.children.isEmpty());
        // The blank line splits the text into two blocks, which hang directly on the root as there
        // is no heading to own them.
        QCOMPARE(ch.root.blocks.size(), 2);
        QVERIFY(!ch.section(QStringLiteral("4.1")));
    }

    void headingBeforeTheTitle()
    {
        // A level-2 heading before any level-1 heading stands under the root.
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("## B\n# A\n## C\n"), 2);
        QCOMPARE(ch.outline.size(), 3);
        QCOMPARE(ch.outline.at(0).number, QStringLiteral("2.1."));
        QCOMPARE(ch.outline.at(0).depth, 0);
        QCOMPARE(ch.outline.at(0).parent, -1);
        // The early "B" has already used chapter number 2 for its "2.1.", so the level-1 heading
        // after it counts on to 3.
        QCOMPARE(ch.outline.at(1).number, QStringLiteral("3."));
        QCOMPARE(ch.outline.at(2).number, QStringLiteral("3.1."));
        QCOMPARE(ch.outline.at(2).parent, 1);
    }
};

ZMO_TEST(TestChapterOutline)
#include "tst_chapters.moc"
