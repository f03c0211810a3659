/*
 * Checks how technology cards are found in a chapter and measured: which sections count as cards,
 * and how many characters, steps, images, markers and activity days they hold. The texts are
 * written in two forms, with a subsection per part or with bold labels in running text. chapterOf
 * parses most of them under a chapter heading, measureCards turns the result into a list of cards,
 * and the slots compare its fields. Arrays per part are indexed by the part number itself, so they
 * have nine entries and entry 0 belongs to no part.
 */
#include "chapterfixture.h"
#include "domains/tp/checks/cardmeasure.h"
#include "support/testmain.h"

#include <QTest>

using Parts = QList<QPair<QString, int>>;

class TestCardMeasure : public QObject
{
    Q_OBJECT

    static QString headingCard(const QString &title, const Parts &parts)
    {
        return QStringLiteral("## ") + title + QStringLiteral("\n\n") + partSections(parts, 3);
    }

    static const Parts &threeParts()
    {
        // Parts 1, 4 and 7 of a card. These three alone do not make a section a card without a
        // reference in the title, which the recognition rows rely on.
        static const Parts parts{{QStringLiteral("Обхват"), 300},
                                 {QStringLiteral("Технология на изпълнение"), 400},
                                 {QStringLiteral("Контрол и приемане"), 200}};
        return parts;
    }

private Q_SLOTS:
    void headingForm()
    {
        const QList<tp::MeasuredCard> cards = tp::measureCards(
            chapterOf(headingCard(QStringLiteral("Изкоп на траншеи (поз. 1.2, 1.3)"), threeParts())));
        QCOMPARE(cards.size(), 1);
        const tp::MeasuredCard &card = cards.first();
        QCOMPARE(card.title, QStringLiteral("Изкоп на траншеи (поз. 1.2, 1.3)"));
        QCOMPARE(card.line, 3);
        QCOMPARE(card.headingParts, 3);
        QCOMPARE(card.labelParts, 0);
        QCOMPARE(card.positions, (QStringList{"1.2", "1.3"}));
        // -1 stands for a part that the card does not have. The sizes 300, 400 and 200 land at 1,
        // 4 and 7.
        QCOMPARE(card.partChars, (QList<int>{-1, 300, -1, -1, 400, -1, -1, 200, -1}));
        QCOMPARE(card.partTexts.size(), 9);
        // The collected text ends each paragraph with a line break, which partChars leaves out.
        QCOMPARE(card.partTexts.at(1), filler(300) + QStringLiteral("\n"));
    }

    void partsTwoThreeSixOrAReference_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("materials");
        QTest::addColumn<int>("cards");
        // Three parts, but neither a reference nor one of the parts 2, 3 and 6, so this is not a
        // card.
        QTest::newRow("no reference") << "Изкоп на траншеи" << false << 0;
        QTest::newRow("no reference, with materials") << "Изкоп на траншеи" << true << 1;
        // A reference without a dot is enough to make a card, yet it is not listed among the
        // positions.
        QTest::newRow("undotted reference") << "Изкоп (поз. 5)" << false << 1;
    }
    void partsTwoThreeSixOrAReference()
    {
        QFETCH(QString, title);
        QFETCH(bool, materials);
        QFETCH(int, cards);
        Parts parts = threeParts();
        if (materials)
            parts << qMakePair(QStringLiteral("Материали"), 150);
        const QList<tp::MeasuredCard> found = tp::measureCards(chapterOf(headingCard(title, parts)));
        QCOMPARE(found.size(), cards);
        if (cards == 1) {
            // Holds for both rows that find a card: one title has no reference, the other only an
            // undotted one.
            QVERIFY(found.first().positions.isEmpty());
            QCOMPARE(found.first().headingParts, parts.size());
        }
    }

    void labelForm()
    {
        // The title has no reference, so the materials label is what makes this a card. The
        // lead-in paragraph comes before any label and belongs to no part.
        const QString text = QStringLiteral(
            "## Полагане на бордюри\n\n"
            "Въвеждащ текст без част.\n\n"
            "**Обхват:** бордюрите по улиците\n\n"
            "още за обхвата.\n\n"
            "**Материали:** бетонни бордюри\n\n"
            "**Технология на изпълнение**\n\n"
            "**Стъпка 1 – Подготовка**\n\n"
            "- едно\n- две\n  - под\n  - под\n- три\n\n"
            "**Контрол:** геодезия\n");
        const QList<tp::MeasuredCard> cards = tp::measureCards(chapterOf(text));
        QCOMPARE(cards.size(), 1);
        const tp::MeasuredCard &card = cards.first();
        QCOMPARE(card.labelParts, 4);
        QCOMPARE(card.headingParts, 0);
        // " бордюрите по улиците" + "още за обхвата."
        QCOMPARE(card.partChars.at(1), 20 + 15);
        // The text keeps the space after the label, while the count of 20 for the first line
        // leaves it out.
        QCOMPARE(card.partTexts.at(1), QStringLiteral(" бордюрите по улиците\nоще за обхвата.\n"));
        QCOMPARE(card.partChars.at(2), 15);
        // The bold step label, then a list of three top-level items.
        QCOMPARE(card.partChars.at(4), 0 + 25 + 16);
        // Nested items are not steps, but their characters count: 4 + 3 + 3 + 3 + 3 = 16. The 25
        // is the step label with its four asterisks.
        QCOMPARE(card.partSteps.at(4), 1 + 3);
        QCOMPARE(card.partChars.at(7), 8);
        QCOMPARE(card.partChars.at(3), -1);
    }

    void stepsInHeadingForm()
    {
        const QString text = QStringLiteral("## Изкоп (поз. 1.1)\n\n### Обхват\n\n") + filler(300)
                             + QStringLiteral("\n\n### Технология на изпълнение\n\n"
                                              "**Стъпка 1 – Подготовка**\n\n- а\n- б\n  - в\n\n"
                                              "#### Стъпка 2\n\n") + filler(200)
                             + QStringLiteral("\n\n![Схема](s.png)\n\n<!-- от базата: 12 -->\n\n"
                                              "### Контрол\n\nдейност № 12 – Изкоп (3,5 дни) и "
                                              "дейност № 13 (2 дни) ⟦ПРОВЕРИ⟧\n");
        const QList<tp::MeasuredCard> cards = tp::measureCards(chapterOf(text));
        QCOMPARE(cards.size(), 1);
        const tp::MeasuredCard &card = cards.first();
        // One subsection, one labelled paragraph, two top-level items.
        QCOMPARE(card.partSteps.at(4), 4);
        QCOMPARE(card.images, 1);
        QVERIFY(card.fromBase);
        QCOMPARE(card.markers, 1);
        // The first duration, 3,5 days, becomes 4. The second activity stands in the same
        // paragraph and is not read.
        QCOMPARE(card.maxActivityDays, 4);
        // The heading of a subsection is part of the text collected for its part.
        QVERIFY(card.partTexts.at(4).contains(QStringLiteral("Стъпка 2\n")));
    }

    void activityDays_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<int>("days");
        QTest::newRow("decimal comma") << "дейност № 12 – Изкоп (3,5 дни)" << 4;
        QTest::newRow("one day") << "по дейност №4 (1 ден)." << 1;
        // The word has to be in lower case; 0 means that no duration was found.
        QTest::newRow("capital letter") << "Дейност № 12 (3 дни)" << 0;
        QTest::newRow("decimal point") << "дейност № 12 (3.5 дни)" << 0;
        // Only the first activity of a paragraph is read, so the result is 2 although 7 is larger.
        QTest::newRow("first match of a paragraph") << "дейност № 1 (2 дни); дейност № 2 (7 дни)" << 2;
    }
    void activityDays()
    {
        QFETCH(QString, paragraph);
        QFETCH(int, days);
        // The paragraph follows the last part and so falls under part 7; durations are not looked
        // for in the technology part alone.
        const QList<tp::MeasuredCard> cards = tp::measureCards(chapterOf(
            headingCard(QStringLiteral("Изкоп (поз. 1.1)"), threeParts()) + paragraph + "\n"));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().maxActivityDays, days);
    }

    void neverCards_data()
    {
        QTest::addColumn<QString>("text");
        // The rows with a heading have three parts and a reference in the title, enough for a card
        // elsewhere, so it is the level or the wording of the heading that rules them out.
        QTest::newRow("level 1") << "# Изкоп (поз. 1.1)\n\n" + partSections(threeParts(), 2);
        QTest::newRow("position card") << "## Позиция 5 – Изкоп (поз. 1.1)\n\n"
                                              + partSections(threeParts(), 3);
        QTest::newRow("bold position card") << "## **Позиция 5** (поз. 1.1)\n\n"
                                                   + partSections(threeParts(), 3);
        QTest::newRow("work front") << "## Организация на фронта (поз. 1.1)\n\n"
                                           + partSections(threeParts(), 3);
        QTest::newRow("no sections") << filler(400);
    }
    void neverCards()
    {
        QFETCH(QString, text);
        // Parsed directly, because chapterOf would put its own level 1 heading in front, and the
        // last row needs a text without any section.
        QCOMPARE(tp::measureCards(tp::parseChapter(text, 1)).size(), 0);
    }

    // A section that contains a card is not a card itself, even when it would qualify alone;
    // otherwise the inner text would be measured twice.
    void nestedCards()
    {
        // The outer section names three parts itself, but holds a card below.
        const QString text = QStringLiteral("## Земни работи (поз. 1.1)\n\n")
                             + partSections(threeParts(), 3)
                             + QStringLiteral("### Изкоп (поз. 1.2)\n\n") + partSections(threeParts(), 4)
                             + QStringLiteral("## Насипи (поз. 2.1)\n\n") + partSections(threeParts(), 3);
        const QList<tp::MeasuredCard> cards = tp::measureCards(chapterOf(text));
        QStringList titles;
        for (const tp::MeasuredCard &card : cards)
            titles << card.title;
        // The last section is a sibling of the outer one, not nested in it, and is kept.
        QCOMPARE(titles, (QStringList{"Изкоп (поз. 1.2)", "Насипи (поз. 2.1)"}));
        QVERIFY(cards.at(0).line < cards.at(1).line);
    }
};

// The moc include below must stay after the class, which declares Q_OBJECT in a .cpp file.
ZMO_TEST(TestCardMeasure)
#include "tst_cardmeasure.moc"
