/*
 * Tests the schedule check by building small schedules in memory and comparing its findings word
 * for word with the expected Bulgarian text. Most tests call proverka() and pick one group of
 * findings by its title, while two compare the complete report from proverkaTekst(). Every test
 * builds its own schedule, so none depends on the order in which they run. The day numbers are
 * chosen so that the finding under test appears, and often so that a neighbouring case stays
 * silent.
 */
#include "domains/tp/schedule/reader/check.h"
#include "support/testmain.h"

#include <QTest>

using namespace tp::g5;

namespace {
// Makes an ordinary level 1 row with no links. A row made this way that starts after day 1 will be
// reported as having no predecessor unless the caller adds a link.
Zadacha prTask(int id, const QString &name, std::optional<int> s, std::optional<int> e)
{
    Zadacha t;
    t.id = id;
    t.nivo = 1;
    t.ime = name;
    t.den_nachalo = s;
    t.den_krai = e;
    t.hora = 2; // workers: not in the information list
    return t;
}

// Titles are compared exactly, and a missing group gives the same empty list as a group without
// items. Where a test expects an empty list, the title must therefore match the one the check
// uses, or the comparison proves nothing.
QStringList prItems(const QList<ProverkaGrupa> &groups, const QString &title)
{
    for (const ProverkaGrupa &g : groups)
        if (g.zaglavie == title)
            return g.stavki;
    return {};
}
} // namespace

class TestG5Proverka : public QObject
{
    Q_OBJECT

private slots:
    void emptySchedule()
    {
        // With no project name, nothing stands between the colon and the bracket, which leaves the
        // two spaces in the expected heading.
        QCOMPARE(proverkaTekst(Grafik()), QStringLiteral("ПРОВЕРКА НА ГРАФИКА:  (срок 0 дни, 0 реда)\n\nНяма забележки.\n"));
    }

    void linkDays_data()
    {
        // The values streamed into each row must follow this column order and these types, since
        // linkDays() fetches them by name and type.
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("lag");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("milestone");
        QTest::addColumn<QString>("expected");
        // The predecessor covers days 5 to 10. A finish-to-start link with lag 0 allows day 10 + 0
        // + 1 = 11 at the earliest, so a start on day 10 is one day early.
        QTest::newRow("FS starts on the end day")
            << "FS" << 0 << 10 << false
            << QStringLiteral("№ 6 „Б“ ← 5: предшественикът завършва на 10-ия ден, а дейността започва на 10-ия ден "
                              "(по връзката – не по-рано от 11-ия ден)");
        // The milestone flag goes to the predecessor. A milestone takes up no day, so its
        // successor may start on the same day 10.
        QTest::newRow("FS with a milestone") << "FS" << 0 << 10 << true << QString();
        QTest::newRow("FS next day") << "FS" << 0 << 11 << false << QString();
        // A start-to-start link counts from the predecessor's first day: 5 - 2 = 3, so day 3 is
        // accepted and day 2 in the next row is not.
        QTest::newRow("SS -2 allows day 3") << "SS" << -2 << 3 << false << QString();
        QTest::newRow("SS -2 day 2") << "SS" << -2 << 2 << false
                                     << QStringLiteral("№ 6 „Б“ ← 5SS-2 дни: започва на 2-рия ден, а по връзката – не по-рано от 3-тия ден");
    }
    void linkDays()
    {
        QFETCH(QString, tip);
        QFETCH(int, lag);
        QFETCH(int, start);
        QFETCH(bool, milestone);
        QFETCH(QString, expected);
        Grafik g;
        g.srok_dni = 12;
        g.zadachi << prTask(5, QStringLiteral("А"), 5, 10);
        // The list holds its own copy of the task, so the flag has to be set on the element in the
        // list.
        g.zadachi[0].zhalon = milestone;
        Zadacha b = prTask(6, QStringLiteral("Б"), start, 12);
        b.vrazki = {Vrazka{5, tip, lag}};
        g.zadachi << b;
        const QStringList found = prItems(proverka(g), QStringLiteral("Несъответствие между връзка и дни"));
        // An empty expectation means no finding at all, so it becomes an empty list and not a list
        // with one empty string.
        QCOMPARE(found, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    void reportLayout()
    {
        Grafik g;
        g.proekt = QStringLiteral("Училище");
        g.srok_dni = 12;
        g.zadachi << prTask(5, QStringLiteral("А"), 1, 10);
        Zadacha b = prTask(6, QStringLiteral("Б"), 10, 12);
        // Task 5 ends on day 10 and this one starts that same day, which yields the single
        // warning. Its end on day 12 equals the deadline, so no note about the last day is added.
        b.vrazki = {Vrazka{5, QStringLiteral("FS"), 0}};
        g.zadachi << b;
        Zadacha info = prTask(7, QStringLiteral("Надзор"), 1, 12);
        info.vrazki = {Vrazka{5, QStringLiteral("SS"), 0}};
        // Without workers and machinery the row moves to the information group, where its expert
        // is printed after the name. That group isn't counted in the total, which is why the
        // report ends with 1 although it lists two groups.
        info.hora.reset();
        info.eksperti = {QStringLiteral("Инженер")};
        g.zadachi << info;
        QCOMPARE(proverkaTekst(g),
                 QStringLiteral("ПРОВЕРКА НА ГРАФИКА: Училище (срок 12 дни, 3 реда)\n\n"
                                "ВНИМАНИЕ – Несъответствие между връзка и дни (1):\n"
                                "  • № 6 „Б“ ← 5: предшественикът завършва на 10-ия ден, а дейността започва на 10-ия ден "
                                "(по връзката – не по-рано от 11-ия ден)\n\n"
                                "СВЕДЕНИЕ – дейности без работници и механизация (организационни/ИТР – допустимо) (1):\n"
                                "  • № 7 „Надзор“ – Инженер\n\nОбщо забележки: 1.\n"));
    }

    // One schedule sets off several groups at once, and the last two comparisons make sure that
    // two others stay empty.
    void summaryLinksAndNumbers()
    {
        Grafik g;
        Zadacha root = prTask(0, QStringLiteral("Проект"), 1, 3);
        root.obobshtavashta = true;
        // Workers and a basis on row 0 should both be named in a single finding. The zero workers
        // of the next summary row count as no data, so that row isn't reported.
        root.hora = 4;
        root.osn = QStringLiteral("х");
        Zadacha sum = prTask(1, QStringLiteral("Раздел"), 1, 3);
        sum.obobshtavashta = true;
        sum.hora = 0;
        Zadacha a = prTask(2, QStringLiteral("А"), 1, 3);
        // The first link points at its own row, the second at a number that doesn't exist. The
        // second is also of type SF, so it's expected in two groups.
        a.vrazki = {Vrazka{2, QStringLiteral("FS"), 0}, Vrazka{40, QStringLiteral("SF"), 0}};
        // Only the excavator lacks a count; the crane has one and must not be listed.
        a.mehanizacia = {{QStringLiteral("Багер"), std::nullopt}, {QStringLiteral("Кран"), 1.0}};
        // Repeats number 2 on purpose. The duplicate is reported once, after the link findings of
        // the same group.
        Zadacha dup = prTask(2, QStringLiteral("А2"), 2, 3);
        dup.vrazki = {Vrazka{1, QStringLiteral("FS"), 0}};
        g.zadachi << root << sum << a << dup;
        g.srok_dni = 3;
        const auto groups = proverka(g);
        QCOMPARE(prItems(groups, QStringLiteral("Обобщаващи редове с данни")),
                 QStringList{QStringLiteral("№ 0 „Проект“: ред 0 (проектът) с данни (осн., хора)")});
        QCOMPARE(prItems(groups, QStringLiteral("Механизация без брой (без ръчните инструменти)")),
                 QStringList{QStringLiteral("№ 2 „А“: Багер")});
        QCOMPARE(prItems(groups, QStringLiteral("Връзки към липсващ ред или към самия ред")),
                 QStringList({QStringLiteral("№ 2 „А“: връзка към самия ред (2)"),
                              QStringLiteral("№ 2 „А“: връзка към несъществуващ № 40 (40SF)"),
                              QStringLiteral("№ 2 се среща повече от веднъж")}));
        QCOMPARE(prItems(groups, QStringLiteral("Връзки SF")),
                 QStringList{QStringLiteral("№ 2 „А“ ← 40SF: връзка „начало – край“ (SF) – рядко оправдана")});
        QCOMPARE(prItems(groups, QStringLiteral("Дейности без предшественик")), QStringList());
        // The last day used is 3, the same as the deadline.
        QCOMPARE(prItems(groups, QStringLiteral("Краен ден ≠ срок")), QStringList());
    }

    void activitiesChecks()
    {
        Grafik g;
        g.srok_dni = 40;
        g.nachalna_data = QStringLiteral("2024-11-01");
        // Day 1 is 1 November 2024, so day 31 is 1 December and day 35 is 5 December. Of days 20
        // to 35 only the last five fall in winter.
        g.zadachi << prTask(4, QStringLiteral("Полагане на бетон"), 20, 35);
        Zadacha frac = prTask(5, QStringLiteral("Кофраж"), 2, 3);
        frac.hora = 2.5;
        Zadacha workers = prTask(6, QStringLiteral("Армировка"), 1, 3);
        // The overall count from prTask() is a whole 2, so this finding can come only from the
        // trades, and only the one with 1.5 is named.
        workers.rabotnici = {{QStringLiteral("Бетонджия"), 1.5}, {QStringLiteral("Кофражист"), 2.0}};
        g.zadachi << frac << workers;
        const auto groups = proverka(g);
        QCOMPARE(prItems(groups, QStringLiteral("Сезонно чувствителни дейности през декември – февруари (по началната дата на графика)")),
                 QStringList{QStringLiteral("№ 4 „Полагане на бетон“: 01.12.2024 – 05.12.2024 (5 дни през XII–II) – мерки "
                                            "по 01, раздел 6.9 или преместване")});
        QCOMPARE(prItems(groups, QStringLiteral("Дробен брой работници")),
                 QStringList({QStringLiteral("№ 5 „Кофраж“: дробен брой работници (2.5)"),
                              QStringLiteral("№ 6 „Армировка“: дробен брой работници (Бетонджия)")}));
        // The third task has no link either, but it starts on day 1 and so needs no predecessor.
        QCOMPARE(prItems(groups, QStringLiteral("Дейности без предшественик")),
                 QStringList({QStringLiteral("№ 4 „Полагане на бетон“: няма предшественик, а започва на 20-ия ден („висяща“ "
                                             "дейност – свържете я в графика)"),
                              QStringLiteral("№ 5 „Кофраж“: няма предшественик, а започва на 2-рия ден („висяща“ дейност – "
                                             "свържете я в графика)")}));
        QCOMPARE(prItems(groups, QStringLiteral("Краен ден ≠ срок")),
                 QStringList{QStringLiteral("последният ден в графика е 35, а срокът е 40 дни")});
        // A winter spanning the turn of the year counts every day of December to February.
        g.zadachi = {prTask(4, QStringLiteral("Мазилка"), 30, 150)};
        // Days 30 to 150 run from 30 November to 30 March, and the winter part is 31 + 31 + 28 =
        // 90 days. value(0) gives an empty string when nothing is found, so the check then fails
        // without reading past the end of the list.
        QVERIFY(prItems(proverka(g), QStringLiteral("Сезонно чувствителни дейности през декември – февруари (по началната дата на графика)"))
                    .value(0)
                    .contains(QStringLiteral("01.12.2024 – 28.02.2025 (90 дни през XII–II)")));
        // One winter day reads "1 ден".
        g.zadachi = {prTask(4, QStringLiteral("Мазилка"), 30, 31)};
        QVERIFY(prItems(proverka(g), QStringLiteral("Сезонно чувствителни дейности през декември – февруари (по началната дата на графика)"))
                    .value(0)
                    .contains(QStringLiteral("01.12.2024 – 01.12.2024 (1 ден през XII–II)")));
    }
};

// The .moc include that follows brings in the meta-object code Qt needs for a Q_OBJECT class
// declared in a .cpp file.
ZMO_TEST(TestG5Proverka)
#include "tst_check.moc"
