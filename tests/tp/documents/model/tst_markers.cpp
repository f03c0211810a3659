/*
 * Tests for the ⟦…⟧ markers that stand for unfinished places in a chapter. They go from finding
 * the markers in plain text, through sorting a marker into a kind and giving its help text, to the
 * scan that tp::parseChapter runs over its blocks. The hints for block markers come from the
 * tables behind tp::positionBlocks, tp::cardParts and tp::activityParts, so a change to those
 * tables shows up in several slots here. The scan tests look at both results of a parse: the
 * issues with their lines, and the marker lists kept on the blocks.
 */
#include "chaptertestutil.h"
#include "domains/tp/chapters/markers.h"
#include "domains/tp/writing/positionblocks.h"
#include "support/testmain.h"

#include <QTest>

class TestMarkers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("markers");
        QTest::newRow("two in order") << "а ⟦ПРОВЕРИ⟧ б ⟦ЧУЖДО: x⟧ в"
                                      << QStringList{"⟦ПРОВЕРИ⟧", "⟦ЧУЖДО: x⟧"};
        QTest::newRow("opening only") << "⟦ без край" << QStringList();
        // A marker runs from the first opening to the next closing bracket. The second opening is
        // taken as part of the content, so this is one marker and not two.
        QTest::newRow("two openings, one closing") << "⟦а ⟦б⟧" << QStringList{"⟦а ⟦б⟧"};
        // An opening bracket without a closing one yields nothing, and it does not spoil the
        // complete marker before it.
        QTest::newRow("unclosed after a marker") << "⟦а⟧ ⟦б" << QStringList{"⟦а⟧"};
        QTest::newRow("empty marker") << "⟦⟧" << QStringList{"⟦⟧"};
        QTest::newRow("none") << "текст ⟧" << QStringList();
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, markers);
        QCOMPARE(tp::findMarkers(text), markers);
    }

    void kindAndHelp_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("helpStart");
        // The keyword is recognised in lower case and with words after it. The help then starts
        // with the standard form ⟦ПРОВЕРИ⟧ and not with the marker as typed.
        QTest::newRow("check with a date") << "⟦провери 12.03⟧" << "check"
                                           << "⟦ПРОВЕРИ⟧ — факт от стария обект: сверете го";
        // The keyword must be a whole word: проверете shares its beginning with провери but falls
        // to the kind other, whose help repeats the marker as typed.
        QTest::newRow("only resembles check") << "⟦проверете⟧" << "other"
                                              << "⟦проверете⟧ — маркер, който трябва да се реши";
        QTest::newRow("empty") << "⟦⟧" << "other" << "⟦⟧ — маркер";
        QTest::newRow("foreign with a note") << "⟦ЧУЖДО: x⟧" << "foreign"
                                             << "⟦ЧУЖДО: x⟧ — съдържание извън обхвата";
        QTest::newRow("fill") << "⟦ попълни срок ⟧" << "fill" << "⟦ попълни срок ⟧ — попълнете от";
        QTest::newRow("caption") << "⟦НАДПИС⟧" << "caption" << "⟦НАДПИС⟧ — надписът на снимката";
        QTest::newRow("schedule with a stage") << "⟦ГРАФИК етап 2⟧" << "schedule"
                                               << "⟦ГРАФИК…⟧ — таблица от стария график";
        QTest::newRow("description") << "⟦ОПИСАНИЕ⟧" << "description" << "⟦ОПИСАНИЕ⟧ — опишете";
        // A dotted number selects the technological card's part, a whole number as in ⟦ЕТАПИ 3⟧
        // below the position's block. Both have the kind block and differ only in the help.
        QTest::newRow("card part") << "⟦ТЕХНОЛОГИЯ 1.2.1⟧" << "block"
                                   << "⟦ТЕХНОЛОГИЯ 1.2.1⟧ — частта „Технология на изпълнение“ на "
                                      "технологичната карта — стъпка по стъпка";
        QTest::newRow("position block") << "⟦ЕТАПИ 3⟧" << "block"
                                        << "⟦ЕТАПИ 3⟧ — блок 2) Етапи на изпълнение (метод, "
                                           "раздел 5) — 4–6 стъпки";
    }
    void kindAndHelp()
    {
        QFETCH(QString, marker);
        QFETCH(QString, kind);
        QFETCH(QString, helpStart);
        QCOMPARE(tp::markerKind(marker), kind);
        // Only the beginning is compared, so the rest of a help text can be reworded without
        // touching the table; the failure message prints the full text.
        const QString help = tp::markerHelp(marker);
        QVERIFY2(help.startsWith(helpStart), qPrintable(help));
    }

    void blockHelpEndsWithAPoint()
    {
        // Compares one help text in full, which the table above does not do, to pin the way the
        // hint is joined to the marker and closed with a full stop.
        const QString help = tp::markerHelp(QStringLiteral("⟦ИЗПЪЛНИТЕЛИ 4⟧"));
        QCOMPARE(help, QStringLiteral("⟦ИЗПЪЛНИТЕЛИ 4⟧ — „Изпълнители.“ на блока на дейността — "
                                      "изпълнителският състав и механизацията — от графика."));
    }

    void hint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start"); // empty: no hint
        QTest::newRow("trimmed, lower case") << "  етапи 3 " << "блок 2) Етапи на изпълнение (метод, раздел 5) — 4–6";
        // A longer word that begins with the block's name is accepted here, while markerKind above
        // refuses проверете for провери.
        QTest::newRow("prefix only") << "ЕТАПИТЕ" << "блок 2)";
        // МАТЕРИАЛИ names both a position block and a card part, and the number decides: 4 gives
        // the block, 4.1 in the next row the card part. The two ТЕХНОЛОГИЯ rows follow the same
        // rule.
        QTest::newRow("materials of a position") << "МАТЕРИАЛИ 4" << "блок 4) Материали (метод";
        QTest::newRow("materials of a card") << "МАТЕРИАЛИ 4.1" << "частта „Материали и изисквания към тях“";
        QTest::newRow("technology of a position") << "ТЕХНОЛОГИЯ 3" << "блок 1)";
        QTest::newRow("technology of a card") << "технология 1.5" << "частта „Технология на изпълнение“";
        // ОБХВАТ exists only among the card parts, so it is found there even though its number has
        // no dot.
        QTest::newRow("card part only") << "ОБХВАТ 2" << "частта „Обхват“ на технологичната карта — ";
        QTest::newRow("activity part") << "СЪДЪРЖАНИЕ 5" << "„Съдържание на дейността.“ на блока на дейността — ";
        QTest::newRow("check is no part") << "ПРОВЕРИ" << "";
        QTest::newRow("empty") << "" << "";
    }
    void hint()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        const QString hint = tp::positionBlockHint(text);
        // An empty start needs its own branch: every string starts with the empty string, so
        // startsWith would pass for a wrong hint too.
        if (start.isEmpty())
            QVERIFY2(hint.isEmpty(), qPrintable(hint));
        else
            QVERIFY2(hint.startsWith(start), qPrintable(hint));
    }

    void tables()
    {
        QCOMPARE(tp::positionBlocks().size(), 7);
        QCOMPARE(tp::cardParts().size(), 8);
        QCOMPARE(tp::activityParts().size(), 4);
        // The card parts are numbered 1 to 8 without gaps in the order of the list, so the part at
        // index i has number i + 1.
        for (int i = 0; i < tp::cardParts().size(); ++i)
            QCOMPARE(tp::cardParts().at(i).number, i + 1);
        QCOMPARE(tp::positionBlocks().at(2).minChars, 3);
        QCOMPARE(tp::positionBlocks().at(6).marker, QStringLiteral("⟦КОНТРОЛ⟧"));
        // The table holds the {baza} placeholder itself, not a value put in its place.
        QVERIFY(tp::cardParts().at(3).hint.contains(QStringLiteral("insert_block from {baza}")));
        QCOMPARE(tp::activityParts().at(3).title, QStringLiteral("Изпълнители."));
        QCOMPARE(&tp::positionBlocks(), &tp::positionBlocks()); // built once
    }

    // The marker scan: lines of table rows, box children, skipped blocks.
    void scanLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("issues");
        QTest::newRow("second data row under a separator")
            << "| а | б |\n|---|---|\n| 1 | 2 |\n| ⟦ПРОВЕРИ⟧ | 3 |" << QStringList{"4 marker-check"};
        QTest::newRow("second data row without a separator")
            << "| а | б |\n| 1 | 2 |\n| ⟦ПРОВЕРИ⟧ | 3 |"
            << QStringList{"1 table-header", "3 marker-check"};
        QTest::newRow("list item lines") << "- а\n- ⟦ПОПЪЛНИ⟧" << QStringList{"2 marker-fill"};
        // A marker in a position list is reported at the line that opens the list, here 1, while
        // an ordinary list above gives the line of the item itself.
        QTest::newRow("position list") << "Отнася се за позиции:\n- ⟦ПРОВЕРИ⟧"
                                       << QStringList{"1 marker-check"};
        QTest::newRow("box title and word") << "::: каре ⟦ОПИСАНИЕ⟧\nтекст\n:::"
                                            << QStringList{"1 marker-description"};
        QTest::newRow("comment") << "<!-- ⟦ПРОВЕРИ⟧ -->" << QStringList();
        // The comment hides its marker, and a box that holds only a comment is not reported as
        // empty either.
        QTest::newRow("comment in a box") << "::: каре Т\n<!-- ⟦ПРОВЕРИ⟧ -->\n:::" << QStringList();
        // Here the marker stands where the box's word belongs. The box is reported as unknown and
        // as empty, and the marker is still found after those two.
        QTest::newRow("box word") << ":::⟦x⟧\n:::"
                                  << QStringList{"1 box-unknown", "1 box-empty", "1 marker-other"};
    }
    void scanLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, issues);
        QStringList codes = issueCodes(tp::parseChapter(text, 1).issues);
        // The samples have no title heading, which gives this issue in addition. Removing it lets
        // the rows list only what they are about.
        codes.removeAll(QStringLiteral("1 no-title"));
        QCOMPARE(codes, issues);
    }

    void scanFillsBlocks()
    {
        // One marker in the title, one in the box's opening line, two in the box's content and one
        // in a picture's caption. The order of the blocks fixes the indexes used below.
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("# А ⟦ПРОВЕРИ⟧\n"
                                                               "::: мярка ⟦ЧУЖДО⟧\n"
                                                               "**Цел:** ⟦ПОПЪЛНИ⟧ и ⟦НАДПИС⟧\n"
                                                               ":::\n"
                                                               "![⟦НАДПИС⟧](a.png)"),
                                                1);
        QCOMPARE(ch.blocks.at(0).markers, QStringList{"⟦ПРОВЕРИ⟧"});
        // The box lists only the marker of its own opening line; those in its content belong to
        // the child block.
        QCOMPARE(ch.blocks.at(1).markers, QStringList{"⟦ЧУЖДО⟧"});
        QCOMPARE(ch.blocks.at(1).children.at(0).markers, QStringList({"⟦ПОПЪЛНИ⟧", "⟦НАДПИС⟧"}));
        QCOMPARE(ch.blocks.at(2).markers, QStringList{"⟦НАДПИС⟧"});
        // 1 + 1 + 2 + 1 makes 5: markers in children are counted, and ⟦НАДПИС⟧ counts twice
        // because it occurs twice.
        QCOMPARE(ch.markers, 5);
    }
};

// Registers the class; the moc include after it is needed because a Q_OBJECT class is defined in
// this .cpp file.
ZMO_TEST(TestMarkers)
#include "tst_markers.moc"
