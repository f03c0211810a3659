/*
 * Checks the handling of bracketed designations such as [УЧАСТНИК], which stand in copied text for
 * the data of an order. oboznacheniaVRed() finds them in one line and oboznachenia() counts them
 * over a text. zamestiEdnoznachnoto() puts in the participant and the object where the context is
 * unambiguous, and fills a Zamestvane with what it did and what remains. zamestvaneOtchet() turns
 * that record into a message for the user.
 */
#include "domains/tp/knowledge/designations.h"
#include "support/testmain.h"

#include <QTest>

using Counts = QMap<QString, int>;

class TestOboznachenia : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The results come in text order with repeats kept, and a trailing number is dropped, so [ЛИЦЕ
    // 3] and [ЛИЦЕ] are the same designation.
    void inLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("picture: caption only") << QStringLiteral("![[ОБЕКТ]](снимки/[ОБЕКТ].png)")
                                               << QStringList{QStringLiteral("[ОБЕКТ]")};
        // The one result comes from [ФИРМА 2] at the end. The designation inside the link target
        // is passed over, like the one in a picture path.
        QTest::newRow("link target") << QStringLiteral("[виж](http://x/[ФИРМА]) и [ФИРМА 2]")
                                     << QStringList{QStringLiteral("[ФИРМА]")};
        QTest::newRow("numbers, repeats")
            << QStringLiteral("[ЛИЦЕ 3] и [ЛИЦЕ], [УЧАСТНИК 2]")
            << QStringList{QStringLiteral("[ЛИЦЕ]"), QStringLiteral("[ЛИЦЕ]"), QStringLiteral("[УЧАСТНИК]")};
        // Small letters and a double space before the number both stop a match, which leaves three
        // of the five.
        QTest::newRow("case and spacing")
            << QStringLiteral("[лице] [ЛИЦЕ  3] [ДДС №] [ИМЕ НА ОБЕКТ 1] [IBAN]")
            << QStringList{QStringLiteral("[ДДС №]"), QStringLiteral("[ИМЕ НА ОБЕКТ]"), QStringLiteral("[IBAN]")};
        QTest::newRow("none") << QStringLiteral("[1] текст") << QStringList{};
    }
    void inLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, found);
        QCOMPARE(tp::oboznacheniaVRed(line), found);
    }

    // Lines are judged one at a time. The source line and the line that opens the comment are
    // skipped, but the comment's second line does not begin with the opening mark, so its [ЛИЦЕ 2]
    // counts. With the one on the last line that makes 2.
    void inText()
    {
        const QString text = QStringLiteral("**ИЗТОЧНИК: [ФИРМА]**\n  <!-- [ЛИЦЕ]\n[ЛИЦЕ 2] -->\n"
                                            "[ЛИЦЕ] и [ОБЕКТ]\n");
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(tp::oboznachenia(text),
                 (Counts{{QStringLiteral("[ЛИЦЕ]"), 2}, {QStringLiteral("[ОБЕКТ]"), 1}}));
    }

    // Each row gives the text, the two values, the result and three counts. A designation is
    // replaced only where its surroundings leave no doubt; otherwise it stays as it is and is not
    // counted.
    void substitution_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("participant");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QList<int>>("counts"); // participants, objects, fallen checks
        const QString firm = QStringLiteral("Строй Инвест ЕООД");
        // The quotes and „ДЗЗД“ go together with the designation, since the firm's name brings its
        // own legal form. The object is given with quotes of its own, and they are dropped so as
        // not to double those in the text.
        QTest::newRow("association, quotes, object")
            << QStringLiteral("ДЗЗД „[УЧАСТНИК]“ ще изпълни поръчката „[ОБЕКТ]“ като…") << firm
            << QStringLiteral("„Ремонт на ул. Иван Вазов“")
            << QStringLiteral("Строй Инвест ЕООД ще изпълни поръчката „Ремонт на ул. Иван Вазов“ като…")
            << QList<int>{1, 1, 0};
        // „ЕООД“ after the closing quote is replaced too, or it would appear twice.
        QTest::newRow("legal form taken in") << QStringLiteral("„[УЧАСТНИК]“ ЕООД ще започне.") << firm
                                             << QString() << QStringLiteral("Строй Инвест ЕООД ще започне.")
                                             << QList<int>{1, 0, 0};
        // A number marks some other participant, so [УЧАСТНИК 2] must not get this firm's name.
        // The value itself is trimmed and its runs of spaces are reduced to one.
        QTest::newRow("numbered participant stays") << QStringLiteral("[УЧАСТНИК 2] и [УЧАСТНИК]")
                                                    << QStringLiteral("  Строй   ЕООД ") << QString()
                                                    << QStringLiteral("[УЧАСТНИК 2] и Строй ЕООД")
                                                    << QList<int>{1, 0, 0};
        QTest::newRow("picture path stays") << QStringLiteral("![[УЧАСТНИК]](снимки/[УЧАСТНИК].png)") << firm
                                            << QString()
                                            << QStringLiteral("![Строй Инвест ЕООД](снимки/[УЧАСТНИК].png)")
                                            << QList<int>{1, 0, 0};
        // A value of spaces only counts as not given, so the designation is kept and not replaced
        // by a blank.
        QTest::newRow("empty participant") << QStringLiteral("[УЧАСТНИК] ще изпълни.") << QStringLiteral(" ")
                                           << QString() << QStringLiteral("[УЧАСТНИК] ще изпълни.")
                                           << QList<int>{0, 0, 0};
        // With quoted names inside, the value's outer quotes are kept, and the text's own pair
        // goes round them. That is why three closing quotes stand together at the end.
        QTest::newRow("object name with two inner quotes")
            << QStringLiteral("Обектът: „[ОБЕКТ]“.") << QString() << QStringLiteral("„Парк „Юг“ и „Север““")
            << QStringLiteral("Обектът: „„Парк „Юг“ и „Север“““.") << QList<int>{0, 1, 0};
        // The object needs quotes round it in the text, and what follows them matters too: before
        // „като“ or a full stop it is replaced, before „бързо“ it is not.
        QTest::newRow("object without quotes, or before another word")
            << QStringLiteral("поръчката [ОБЕКТ] ще\nпредмет „[ОБЕКТ]“ бързо") << QString() << QStringLiteral("Парк")
            << QStringLiteral("поръчката [ОБЕКТ] ще\nпредмет „[ОБЕКТ]“ бързо") << QList<int>{0, 0, 0};
        QTest::newRow("source and comment lines stay")
            << QStringLiteral("**ИЗТОЧНИК: [УЧАСТНИК]**\n<!-- [УЧАСТНИК] -->") << firm << QString()
            << QStringLiteral("**ИЗТОЧНИК: [УЧАСТНИК]**\n<!-- [УЧАСТНИК] -->") << QList<int>{0, 0, 0};
        // The check marker with its following space is dropped once the participant is filled in
        // and the line has nothing else to verify.
        QTest::newRow("check falls") << QStringLiteral("⟦ПРОВЕРИ⟧ [УЧАСТНИК] ще изпълни работите.") << firm
                                     << QString() << QStringLiteral("Строй Инвест ЕООД ще изпълни работите.")
                                     << QList<int>{1, 0, 1};
        // Here and in the next three rows the name is put in but the marker stays. It is kept by a
        // second marker, by a designation still open, by standing at the end of the line, and by a
        // figure such as 120 м.
        QTest::newRow("check stays: second marker")
            << QStringLiteral("⟦ПРОВЕРИ⟧ [УЧАСТНИК] ще изпълни ⟦ПОПЪЛНИ: срок⟧.") << firm << QString()
            << QStringLiteral("⟦ПРОВЕРИ⟧ Строй Инвест ЕООД ще изпълни ⟦ПОПЪЛНИ: срок⟧.") << QList<int>{1, 0, 0};
        QTest::newRow("check stays: designation left")
            << QStringLiteral("⟦ПРОВЕРИ⟧ [УЧАСТНИК] в [НАСЕЛЕНО МЯСТО].") << firm << QString()
            << QStringLiteral("⟦ПРОВЕРИ⟧ Строй Инвест ЕООД в [НАСЕЛЕНО МЯСТО].") << QList<int>{1, 0, 0};
        QTest::newRow("check stays: at the end")
            << QStringLiteral("[УЧАСТНИК] ще изпълни работите ⟦ПРОВЕРИ⟧") << firm << QString()
            << QStringLiteral("Строй Инвест ЕООД ще изпълни работите ⟦ПРОВЕРИ⟧") << QList<int>{1, 0, 0};
        QTest::newRow("check stays: another fact")
            << QStringLiteral("⟦ПРОВЕРИ⟧ [УЧАСТНИК] ще положи 120 м бордюри.") << firm << QString()
            << QStringLiteral("⟦ПРОВЕРИ⟧ Строй Инвест ЕООД ще положи 120 м бордюри.") << QList<int>{1, 0, 0};
    }
    void substitution()
    {
        QFETCH(QString, text);
        QFETCH(QString, participant);
        QFETCH(QString, object);
        QFETCH(QString, result);
        QFETCH(QList<int>, counts);
        tp::Zamestvane z;
        // A wrong starting value shows that the function sets the record anew and does not add to
        // what it finds.
        z.padnaliProveri = 99;
        QCOMPARE(tp::zamestiEdnoznachnoto(text, participant, object, &z), result);
        QCOMPARE((QList<int>{z.zameneniUchastnik, z.zameneniObekt, z.padnaliProveri}), counts);
        // What remains is counted by the same rules as oboznachenia(), so a designation left in a
        // picture path is not listed, while [УЧАСТНИК 2] is listed as [УЧАСТНИК].
        QCOMPARE(z.ostavat, tp::oboznachenia(result));
    }

    // The report has up to three lines, joined without a closing line break: what was replaced, a
    // hint that the participant is not given, and what remains. A kind with a count of 0 is left
    // out, and with nothing to say the report is empty.
    void report_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<Counts>("left");
        QTest::addColumn<bool>("participantGiven");
        QTest::addColumn<QString>("report");
        QTest::newRow("nothing") << QList<int>{0, 0, 0} << Counts{} << false << QString();
        QTest::newRow("both replaced") << QList<int>{1, 1, 0} << Counts{} << true
                                       << QStringLiteral("Програмата замени с данните от параметрите: "
                                                         "[УЧАСТНИК] × 1, „[ОБЕКТ]“ × 1.");
        QTest::newRow("checks fell") << QList<int>{0, 2, 2} << Counts{} << true
                                     << QStringLiteral("Програмата замени с данните от параметрите: „[ОБЕКТ]“ × 2 "
                                                       "(⟦ПРОВЕРИ⟧ падна от 2 реда без друг факт).");
        const Counts left{{QStringLiteral("[УЧАСТНИК]"), 1}};
        const QString leftLine = QStringLiteral("Остават обозначения за замяна с данните на тази поръчка (или "
                                                "изречението без тях): [УЧАСТНИК] × 1.");
        // The hint appears only while [УЧАСТНИК] remains in the text. The first row also has no
        // participant given, but nothing is left there, so no hint is expected.
        QTest::newRow("participant not given")
            << QList<int>{0, 0, 0} << left << false
            << QStringLiteral("„Участник“ не е попълнен в параметрите — [УЧАСТНИК] остава за ръчна замяна; "
                              "попълни го (update_order_params) преди следващото копиране.\n")
                   + leftLine;
        QTest::newRow("participant given, one left") << QList<int>{1, 0, 0} << left << true
                                                     << QStringLiteral("Програмата замени с данните от параметрите: "
                                                                       "[УЧАСТНИК] × 1.\n")
                                                            + leftLine;
    }
    void report()
    {
        QFETCH(QList<int>, counts);
        QFETCH(Counts, left);
        QFETCH(bool, participantGiven);
        QFETCH(QString, report);
        // The braces fill the members in their declared order: participants, objects, fallen
        // checks, then the remaining designations.
        tp::Zamestvane z{counts.at(0), counts.at(1), counts.at(2), left};
        QCOMPARE(tp::zamestvaneOtchet(z, participantGiven), report);
    }

    // Higher counts come first and equal ones go by name, so [ЛИЦЕ] stands before [ФИРМА] at 2
    // each. An empty map gives an empty string.
    void byCount()
    {
        QCOMPARE(tp::oboznacheniaPoBroi({{QStringLiteral("[ФИРМА]"), 2},
                                         {QStringLiteral("[ОБЩИНА]"), 3},
                                         {QStringLiteral("[ЛИЦЕ]"), 2}}),
                 QStringLiteral("[ОБЩИНА] × 3, [ЛИЦЕ] × 2, [ФИРМА] × 2"));
        QCOMPARE(tp::oboznacheniaPoBroi({}), QString());
    }
};
ZMO_TEST(TestOboznachenia)

#include "tst_designations.moc"
