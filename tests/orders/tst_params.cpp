/*
 * Checks how the text of an order's parameters is made, read and judged. The cases go from writing
 * text (a first text with just a name, a map rendered to lines) to reading it back with parse, and
 * then to the verdicts of validate and checkValue. Errors are compared as whole Bulgarian
 * sentences, line number included, so a change of wording in the document class breaks these
 * tests. Each case builds its own document and shares no state with the others.
 */
#include "orders/paramsdocument.h"
#include "testkinds.h"
#include "support/testmain.h"

#include <QTest>

// Qt Test runs lines() once for each row that lines_data() adds, pairing the two by the _data
// suffix.
class TestParams : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initialText()
    {
        const ParamsDocument doc(anyChoice());
        const QString t = doc.initialText(QStringLiteral("Тест"));
        QVERIFY(t.startsWith(QStringLiteral("# Параметри на поръчката\n\nНаименование: Тест\nОбект: \n")));
        QVERIFY(t.endsWith(QStringLiteral("\nКСС: \n")));
        // Two newlines come from the heading and the empty line after it, the other 18 from one
        // line per field. A field added to or taken from the document changes this number.
        QCOMPARE(t.count(QLatin1Char('\n')), 2 + 18);
        QStringList errors;
        const auto map = doc.parse(t, &errors);
        QVERIFY(errors.isEmpty());
        // Of the 18 field lines just the name has a value: a label with nothing after its colon
        // gives neither an error nor a map entry.
        QCOMPARE(map.size(), 1);
        QCOMPARE(map.value(QStringLiteral("Наименование")), QStringLiteral("Тест"));
    }

    void renderDropsUnknownLabels()
    {
        QMap<QString, QString> m;
        m.insert(QStringLiteral("Възложител"), QStringLiteral("  Община  "));
        m.insert(QStringLiteral("Непознато"), QStringLiteral("x"));
        const QString t = ParamsDocument::render(m);
        // The spaces around the value are trimmed on rendering, and the newlines on both sides
        // show that the field fills a whole line.
        QVERIFY(t.contains(QStringLiteral("\nВъзложител: Община\n")));
        QVERIFY(!t.contains(QStringLiteral("Непознато")));
    }

    // Each row: one line put at line 7 of the document (after the heading,
    // an empty line and four fields), and the report expected for it.
    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("report");
        QTest::newRow("deadline too big") << "Срок за изпълнение, дни: 3651"
                                          << "ред 7: „Срок за изпълнение, дни“ трябва да е цяло число от 1 до 3650";
        QTest::newRow("deadline zero") << "Срок за изпълнение, дни: 0"
                                       << "ред 7: „Срок за изпълнение, дни“ трябва да е цяло число от 1 до 3650";
        // The whole value must be a number: a leading 12 does not save it.
        QTest::newRow("deadline words") << "Срок за изпълнение, дни: 12 дни"
                                        << "ред 7: „Срок за изпълнение, дни“ трябва да е цяло число от 1 до 3650";
        QTest::newRow("deadline max") << "Срок за изпълнение, дни: 3650" << "";
        QTest::newRow("rate comma") << "Часова ставка, €/ч: 12,50" << "";
        QTest::newRow("rate zero") << "Часова ставка, €/ч: 0" << "ред 7: „Часова ставка, €/ч“ трябва да е положително число (най-много 1 000 000)";
        QTest::newRow("rate negative") << "Часова ставка, €/ч: -3" << "ред 7: „Часова ставка, €/ч“ трябва да е положително число (най-много 1 000 000)";
        QTest::newRow("rate max") << "Часова ставка, €/ч: 1000000" << "";
        QTest::newRow("rate beyond its bound") << "Часова ставка, €/ч: 1e300"
                                               << "ред 7: „Часова ставка, €/ч“ трябва да е положително число (най-много 1 000 000)";
        // Qt's number parsing reads "inf" as infinity, so a check for a positive number alone
        // would let it through; the upper bound has to stop it.
        QTest::newRow("rate inf") << "Часова ставка, €/ч: inf"
                                  << "ред 7: „Часова ставка, €/ч“ трябва да е положително число (най-много 1 000 000)";
        QTest::newRow("category lower") << "Категория на строежа: iv" << "";
        QTest::newRow("category VII") << "Категория на строежа: VII" << "ред 7: „Категория на строежа“ е от I до VI";
        QTest::newRow("min pages 0") << "Минимум страници на ТП: 0" << "";
        QTest::newRow("min pages 2000") << "Минимум страници на ТП: 2000" << "";
        QTest::newRow("min pages 2001") << "Минимум страници на ТП: 2001"
                                        << "ред 7: „Минимум страници на ТП“ е цяло число от 0 до 2000 (0 — без минимум)";
        QTest::newRow("min pages -1") << "Минимум страници на ТП: -1"
                                      << "ред 7: „Минимум страници на ТП“ е цяло число от 0 до 2000 (0 — без минимум)";
        QTest::newRow("no colon") << "просто текст" << "ред 7: очаква се „Поле: стойност“";
        QTest::newRow("colon first") << ": стойност" << "ред 7: очаква се „Поле: стойност“";
        // Labels are matched with their case, while the category's value above passes in lower
        // case.
        QTest::newRow("other case") << "обект: x" << "ред 7: непознато поле „обект“";
        QTest::newRow("empty value") << "Категория на строежа: " << "";
    }
    void lines()
    {
        QFETCH(QString, line);
        QFETCH(QString, report);
        const QString text = QStringLiteral("# Параметри на поръчката\n\nНаименование: Тест\nОбект: x\n"
                                            "Възложител: y\nМестоположение: z\n")
                             + line + QLatin1Char('\n');
        const ParamsDocument doc(anyChoice());
        QStringList errors;
        const auto map = doc.parse(text, &errors);
        // Joining compares the list in one step: no errors give the empty string of the good rows,
        // and a second error would add a "|" that no row expects.
        QCOMPARE(errors.join(QLatin1Char('|')), report);
        QStringList messages;
        QCOMPARE(doc.validate(text, &messages), report.isEmpty());
        // a reported value is still read
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString value = line.mid(colon + 1).trimmed();
        // Skips the rows with nothing to look up: no colon (-1), an empty label (0), an empty
        // value and the unknown label. For the rest the map holds the text as typed, so "12,50"
        // keeps its comma and "iv" its case.
        if (colon > 0 && !value.isEmpty() && !line.startsWith(QStringLiteral("обект")))
            QCOMPARE(map.value(line.left(colon).trimmed()), value);
    }

    void valueKeepsLaterColons()
    {
        // The line is split at its first colon, and when a label comes twice the later line wins.
        const auto map = ParamsDocument::parse(QStringLiteral("Обект: Ремонт: покрив\nОбект: Второ: x\n"));
        QCOMPARE(map.value(QStringLiteral("Обект")), QStringLiteral("Второ: x"));
        QCOMPARE(ParamsDocument::parse(QStringLiteral("Обект: Ремонт: покрив")).value(QStringLiteral("Обект")),
                 QStringLiteral("Ремонт: покрив"));
    }

    // Looks a field up by its key for checkValue. Qt Test does not run it as a case, although it
    // stands among the slots, because it takes an argument.
    static ParamsDocument::Field field(const char *key)
    {
        for (const auto &f : ParamsDocument::fields())
            if (f.key == QLatin1String(key))
                return f;
        // An unknown key gives an empty field instead of a failure here, so a mistyped key shows
        // up later, in the caller's checks.
        return {};
    }

    void recognisedChoices()
    {
        ParamsRecognisers r = anyChoice();
        // Replaces one recogniser, so that the verdict on "tp_kind" depends on this function:
        // "вариант Б" contains the word and passes, "нещо" does not.
        r.tpKind = [](const QString &v) { return v.contains(QStringLiteral("вариант")); };
        const ParamsDocument doc(r);
        QString err;
        QVERIFY(doc.checkValue(field("tp_kind"), QStringLiteral("вариант Б"), &err));
        QVERIFY(!doc.checkValue(field("tp_kind"), QStringLiteral("нещо"), &err));
        QCOMPARE(err, QStringLiteral("„Вид на ТП“ е „вариант А“ или „вариант Б“"));
    }

    // A document built without the proposal's recognisers passes no choice
    // (a debug build stops at its construction instead).
    void missingRecogniserRefuses()
    {
#ifndef QT_NO_DEBUG
        QSKIP("a debug build asserts on the missing recogniser");
#else
        const ParamsDocument doc({});
        QString err;
        QVERIFY(!doc.checkValue(field("tp_kind"), QStringLiteral("глупост"), &err));
        QCOMPARE(err, QStringLiteral("Стойността на „Вид на ТП“ не може да се провери: проверката "
                                     "липсва в програмата."));
        QStringList messages;
        // "вариант А" is one of the choices the usual error sentence offers, yet it is refused
        // too, since nothing is there to recognise it.
        QVERIFY(!doc.validate(QStringLiteral("Вид на ТП: вариант А\n"), &messages));
        // The client is free text and needs no recogniser, so the refusal stays limited to the
        // choice fields.
        QVERIFY(doc.checkValue(field("client"), QStringLiteral("Община"), &err));
#endif
    }
};

ZMO_TEST(TestParams)
#include "tst_params.moc"
