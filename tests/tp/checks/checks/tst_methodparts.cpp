/*
 * Fixes the tables of text parts a method prescribes for positions, technology cards, activities
 * and measures, and the functions built on them. One direction goes from a table entry and a
 * number to a ⟦…⟧ marker, and from the text of a marker to a writing hint. The other goes from a
 * free heading to the number of the part it opens, with 0 for none. Headings vary in numbering,
 * bold marks and punctuation, so most rows test how much is stripped before the comparison.
 */
#include "domains/tp/chapters/methodparts.h"
#include "support/testmain.h"

#include <QTest>

class TestMethodParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tables()
    {
        QCOMPARE(tp::positionBlocks().size(), 7);
        QCOMPARE(tp::cardParts().size(), 8);
        QCOMPARE(tp::activityParts().size(), 4);
        QCOMPARE(tp::measureParts().size(), 6);
        // The numbers must run from 1 without gaps, so that part n is at index n - 1; at(3) below
        // is therefore the fourth part.
        for (int i = 0; i < tp::measureParts().size(); ++i)
            QCOMPARE(tp::measureParts().at(i).number, i + 1);
        QCOMPARE(tp::measureParts().at(3).title,
                 QStringLiteral("Експерт от ръководния състав, който ще контролира изпълнението на "
                                "мярката"));
        QCOMPARE(tp::measureParts().at(3).minChars, 40);
        QCOMPARE(tp::measureParts().at(1).minChars, 400);
        // The table is built once: the same object on every call.
        QCOMPARE(&tp::measureParts(), &tp::measureParts());
    }

    void markers()
    {
        QCOMPARE(tp::positionBlockMarker(tp::positionBlocks().at(1), 7), QStringLiteral("⟦ЕТАПИ 7⟧"));
        QCOMPARE(tp::cardPartMarker(tp::cardParts().at(5), QStringLiteral("2.10")),
                 QStringLiteral("⟦ДОПУСКИ 2.10⟧"));
        // The card identifier contains %1 and %2 and must reach the marker as it is, which chained
        // arg() calls would not guarantee.
        QCOMPARE(tp::cardPartMarker(tp::cardParts().at(0), QStringLiteral("%1 %2")),
                 QStringLiteral("⟦ОБХВАТ %1 %2⟧"));
        QCOMPARE(tp::activityPartMarker(tp::activityParts().at(1), 12), QStringLiteral("⟦ФАКТОРИ 12⟧"));
    }

    void hint_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("start");
        // Blanks around the marker and its case are ignored.
        QTest::newRow("blanks and lower case") << "  етапи 3 "
                                               << "блок 2) Етапи на изпълнение (метод, раздел 5) — ";
        // „МАТЕРИАЛИ“ names both a position block and a card part. The form of the number decides:
        // 4 is a position, 4.1 in the next row is a card.
        QTest::newRow("position materials") << "МАТЕРИАЛИ 4" << "блок 4) Материали (метод, раздел 5) — ";
        QTest::newRow("card materials") << "МАТЕРИАЛИ 4.1"
                                        << "частта „Материали и изисквания към тях“ на технологичната "
                                           "карта — ";
        QTest::newRow("card technology") << "технология 1.5"
                                         << "частта „Технология на изпълнение“ на технологичната карта — "
                                            "стъпка по стъпка — **Стъпка 1";
        // No position block is called „ОБХВАТ“, so even a number without a dot leads to the card
        // part.
        QTest::newRow("card only name") << "ОБХВАТ 2" << "частта „Обхват“ на технологичната карта — ";
        QTest::newRow("activity") << "СЪДЪРЖАНИЕ 5" << "„Съдържание на дейността.“ на блока на дейността — ";
        // The marker just has to begin with the name „ЕТАПИ“; neither an exact word nor a number
        // is required.
        QTest::newRow("prefix only") << "ЕТАПИТЕ" << "блок 2) Етапи на изпълнение";
    }
    void hint()
    {
        QFETCH(QString, marker);
        QFETCH(QString, start);
        const QString hint = tp::positionBlockHint(marker);
        // Rows give the beginning of the hint, so the advice that follows may change freely.
        QVERIFY2(hint.startsWith(start), qPrintable(hint));
    }

    void noHint()
    {
        QCOMPARE(tp::positionBlockHint(QStringLiteral("ПРОВЕРИ")), QString());
        QCOMPARE(tp::positionBlockHint(QString()), QString());
    }

    void cardPartOf_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("part");
        QTest::newRow("bold label") << "**Технология на изпълнение:**" << 4;
        QTest::newRow("letter enumerator") << "а) Обхват" << 1;
        // A lone letter or number before the heading is stripped, but 3.2. stays and blocks the
        // match: such a heading is a numbered section, not a part of a card. „2. Условия“ in the
        // next row does match.
        QTest::newRow("dotted number stays") << "3.2. Технология на изпълнение" << 0;
        QTest::newRow("single number enumerator") << "2. Условия за започване" << 3;
        QTest::newRow("bullet and dash") << " • – Безопасност;" << 8;
        // This heading and the next begin with the same word, so „Изисквания“ alone cannot decide;
        // what follows separates materials, 2, from thickness, 6.
        QTest::newRow("materials demands") << "Изисквания към материалите" << 2;
        QTest::newRow("thickness") << "Изисквания за дебелини" << 6;
        QTest::newRow("breaks") << "Технологични прекъсвания" << 5;
        // „Технологични“ shares its beginning with „Технология“, part 4, so the breaks have to be
        // recognised before the technology.
        QTest::newRow("breaks before technology") << "Технологични престои" << 5;
        QTest::newRow("control") << "Контрол и приемане." << 7;
        QTest::newRow("tolerance prefix") << "Допуски" << 6;
        QTest::newRow("none") << "Организация" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("only enumerator") << "а) " << 0;
        // „обхват“ has 6 letters, and 6 + 114 = 120 is the longest text still taken for a heading.
        // One more letter in the next row makes it ordinary text, although the beginning matches.
        QTest::newRow("120 characters") << "обхват" + QString(114, QChar(u'х')) << 1;
        QTest::newRow("121 characters") << "обхват" + QString(115, QChar(u'х')) << 0;
    }
    void cardPartOf()
    {
        QFETCH(QString, heading);
        QFETCH(int, part);
        QCOMPARE(tp::cardPartOf(heading), part);
    }

    void activityPartOf_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("part");
        QTest::newRow("content with a stop") << "Съдържание на дейността." << 1;
        QTest::newRow("content bare") << "Съдържание" << 1;
        // For the content part the wording after „Съдържание“ matters, while „Фактори“ below
        // accepts any ending such as „за срока“.
        QTest::newRow("content and scope") << "Съдържание и обхват" << 0;
        QTest::newRow("factors") << "Фактори за срока" << 2;
        QTest::newRow("management") << "Ръководен състав" << 3;
        QTest::newRow("performers") << "**Изпълнители:**" << 4;
        // „фактори“ has 7 letters, so 7 + 114 = 121 passes the same limit of 120.
        QTest::newRow("121 characters") << "фактори" + QString(114, QChar(u'х')) << 0;
    }
    void activityPartOf()
    {
        QFETCH(QString, heading);
        QFETCH(int, part);
        QCOMPARE(tp::activityPartOf(heading), part);
    }

    void headingKey()
    {
        // The leading slash, the letter enumerator, the bold marks and the trailing punctuation go
        // and the rest is lower-cased. The second check shows that a dotted number is kept, which
        // is why cardPartOf gives 0 for such headings.
        QCOMPARE(tp::partHeadingKey(QStringLiteral("  / б) **Обхват**.:; ")), QStringLiteral("обхват"));
        QCOMPARE(tp::partHeadingKey(QStringLiteral("3.2. Технология")), QStringLiteral("3.2. технология"));
    }
};

ZMO_TEST(TestMethodParts)
#include "tst_methodparts.moc"
