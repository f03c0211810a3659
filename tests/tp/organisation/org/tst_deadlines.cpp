/*
 * Checks how srokoveOtDogovora finds deadlines in contract text. It looks for a number in digits
 * followed by the number in words in brackets and a unit of days or hours, then returns the phrase
 * with its sentence, the surrounding context and the article it stands under. The tests feed it
 * short clauses for the matching rules and long texts for the cuts and the running time.
 */
#include "domains/tp/organisation/deadlines.h"
#include "support/testmain.h"

#include <QTest>

class TestSrokove : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The nearest mark before the deadline wins, (3) and not (1). The words in "(пет)" are no
    // paragraph mark, and the sentence starts at its own mark, without the article number.
    void articleAndParagraph()
    {
        const QList<tp::Srok> r = tp::srokoveOtDogovora(QStringLiteral(
            "Чл. 12. (1) Изпълнителят уведомява Възложителя. (3) Изпълнителят се явява в срок до "
            "5 (пет) работни дни от уведомлението."));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0).chlen, QStringLiteral("чл. 12, ал. 3"));
        QCOMPARE(r.at(0).srok, QStringLiteral("в срок до 5 (пет) работни дни"));
        QCOMPARE(r.at(0).izrechenie,
            QStringLiteral(
                "(3) Изпълнителят се явява в срок до 5 (пет) работни дни от уведомлението."));
    }

    void phrases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("srok");
        QTest::newRow("days-adjective")
            << QStringLiteral("Гаранцията се освобождава в 10 (десет)-дневен срок.")
            << QStringLiteral("в 10 (десет)-дневен срок");
        QTest::newRow("hours") << QStringLiteral(
            "Екипът идва до 24 (двадесет и четири) часа след сигнала.")
                               << QStringLiteral("до 24 (двадесет и четири) часа");
        QTest::newRow("no-words") << QStringLiteral(
            "Изпълнителят се явява в срок до 5 работни дни.")
                                  << QString();
        // The bracket holds 35 characters, over what is accepted as a number in words; the 17 of
        // "двадесет и четири" above still pass.
        QTest::newRow("words-too-long")
            << QStringLiteral("Срокът е 5 (пет пет пет пет пет пет пет пет пет) дни.") << QString();
        // A sentence counts only once its full stop is found, so the phrase alone gives no record.
        QTest::newRow("no-full-stop")
            << QStringLiteral("Изпълнителят се явява в срок до 5 (пет) работни дни") << QString();
        QTest::newRow("empty") << QString() << QString();
        // Line breaks, tabs and runs of spaces come out as single spaces.
        QTest::newRow("line-breaks") << QStringLiteral("Плаща се в срок\nдо 30\t(тридесет)\n дни.")
                                     << QStringLiteral("в срок до 30 (тридесет) дни");
    }
    void phrases()
    {
        QFETCH(QString, text);
        QFETCH(QString, srok);
        const QList<tp::Srok> r = tp::srokoveOtDogovora(text);
        QCOMPARE(r.size(), srok.isEmpty() ? 0 : 1);
        if (!srok.isEmpty())
            QCOMPARE(r.at(0).srok, srok);
    }

    // One record per sentence; a date does not end a sentence; a paragraph
    // mark before the last heading is not used; "Член 4а" without paragraph.
    void sentencesAndReferences()
    {
        const QList<tp::Srok> r = tp::srokoveOtDogovora(QStringLiteral(
            "В срок до 3 (три) дни. (2) Текст. Член 4а Наредба № 2/31.07.2003 се спазва в 7 "
            "(седем) дни и "
            "в 9 (девет) дни. Чл. 5. Съгласно чл. 7, ал. 2 плащането е в 30 (тридесет) дни."));
        QCOMPARE(r.size(), 3);
        // No heading stands before the first sentence, so the reference stays empty but the
        // deadline is still recorded.
        QCOMPARE(r.at(0).chlen, QString());
        QCOMPARE(r.at(1).chlen, QStringLiteral("чл. 4а"));
        QCOMPARE(r.at(1).srok, QStringLiteral("в 7 (седем) дни"));
        QVERIFY(r.at(1).izrechenie.contains(QStringLiteral("31.07.2003")));
        // The "чл. 7, ал. 2" inside the sentence is a cross-reference and does not replace the
        // heading.
        QCOMPARE(r.at(2).chlen, QStringLiteral("чл. 5"));
    }

    void longSentence()
    {
        const QString head = QStringLiteral("а").repeated(300);
        const QString tail = QStringLiteral("б").repeated(300);
        const QList<tp::Srok> r = tp::srokoveOtDogovora(
            head + QStringLiteral(" в 5 (пет) дни ") + tail + QLatin1Char('.'));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0).izrechenie.size(), 400);
        // The context is 140 characters before the phrase, the phrase itself (13) and 100 after
        // it. One space on each side belongs to those counts, hence 139 and 99 letters.
        QCOMPARE(r.at(0).kontekst,
            QStringLiteral("а").repeated(139) + QStringLiteral(" в 5 (пет) дни ")
                + QStringLiteral("б").repeated(99));
    }

    // A long tail without a full stop is scanned once.
    void longTailIsLinear()
    {
        // The tail is two million characters. There is no time limit in the check itself: a search
        // that went over the tail again from each word would show as a test that hardly ends.
        const QString text
            = QStringLiteral("Плаща се в 5 (пет) дни. ") + QStringLiteral("дума ").repeated(400000);
        QCOMPARE(tp::srokoveOtDogovora(text).size(), 1);
    }
};
ZMO_TEST(TestSrokove)
#include "tst_deadlines.moc"
