/*
 * Feeds short estimate texts to ing::parse and compares the plan and the messages it gives back.
 * Messages come out through a list passed by the caller and carry a line number counted from 1
 * over the whole text. EngineeringDocument has to agree with the parser: a text that gives a
 * message fails its validate, which is also shown refusing a position number used twice.
 */
#include "domains/ing/plan.h"
#include "support/testmain.h"

#include <QTest>

class TestIngPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The term and the items as the estimate's writer lays them out, other
    // sections passed over, columns found by the start of their header.
    void reads()
    {
        // The term holds a second colon and ends in CR LF, so the split is at the first colon and
        // the CR stays out of the value. The kind column stands before the number here, and the
        // row of 2.1 is one cell short.
        const QString text = QStringLiteral(
            "# Инженерингова сметка\n\n"
            "Прогнозна стойност, € без ДДС: 950\n"
            "Срок: проектиране – 45 календарни дни: строителство – 120\r\n"
            "Изпитвания: \n\n"
            "## Точки\n| Т | Файл | Раздел | Точка | Вид | Текст | Бележка |\n|---|---|---|---|---|---|---|\n"
            "| Т1 | zadanie.pdf | | т. 1 | работа | Проект | |\n\n"
            "## Позиции\n"
            "| Вид | № | Основание |\n|---|---|---|\n"
            "  | проектиране | 1 | Т1 |\n"
            "| надзор | 2.1 |\n"
            "| | 3 | |\n");
        // The entry already in the list shows that parse appends and clears nothing.
        QStringList errors{QStringLiteral("преди")};
        const ing::Plan plan = ing::parse(text, &errors);
        QCOMPARE(plan.term, QStringLiteral("проектиране – 45 календарни дни: строителство – 120"));
        QCOMPARE(plan.items, (QList<ing::Item>{{"1", "проектиране"}, {"2.1", "надзор"}, {"3", ""}}));
        QCOMPARE(errors, (QStringList{"преди", "Ред 17: непознат вид на позиция „“."}));
        QCOMPARE(plan.itemIndex(QStringLiteral("2.1")), 1);
        // Whole numbers are matched, so 2 does not find 2.1.
        QCOMPARE(plan.itemIndex(QStringLiteral("2")), -1);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no colon") << "Срок 45" << "Ред 1: очаква се „Параметър: стойност“.";
        QTest::newRow("colon first") << ": 45" << "Ред 1: очаква се „Параметър: стойност“.";
        QTest::newRow("unknown parameter") << "Цена: 5" << "Ред 1: непознат параметър „Цена“.";
        // The table row under the unknown section adds no message of its own.
        QTest::newRow("unknown section") << "\n## Други\n| a |\n" << "Ред 2: непознат раздел „Други“.";
        QTest::newRow("not a table row") << "## Позиции\nтекст" << "Ред 2: очаква се ред от таблица.";
        QTest::newRow("unknown kind") << "## Позиции\n| № | Вид |\n| 1 | ремонт |"
                                      << "Ред 3: непознат вид на позиция „ремонт“.";
    }
    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QStringList errors;
        (void)ing::parse(text, &errors);
        QCOMPARE(errors, QStringList{message});
        // validate has to work without a message list too.
        QVERIFY(!ing::EngineeringDocument().validate(text, nullptr));
    }

    void validation()
    {
        const ing::EngineeringDocument kind;
        QStringList messages;
        QVERIFY(kind.validate(QStringLiteral("Срок: 90\n\n## Позиции\n| № | Вид |\n|---|---|\n| 1 | смр |\n"), &messages));
        QVERIFY(messages.isEmpty());
        QVERIFY(!kind.validate(QStringLiteral("## Позиции\n| № | Вид |\n| 1 | смр |\n| 1 | друго |\n"), &messages));
        QCOMPARE(messages, QStringList{QStringLiteral("Позиция 1 е записана два пъти.")});
        QCOMPARE(kind.fileName(QStringLiteral("ing")), QStringLiteral("ксс/inzhenering.md"));
        QCOMPARE(ing::load(nullptr, QStringLiteral("o1")), ing::Plan());
    }
};

ZMO_TEST(TestIngPlan)
#include "tst_ing.moc"
