/*
 * Checks the block that opens a group of cards with the sequence of its front: the numbered
 * activities, the crew table, the box with duration, machinery and experts, and the marker to be
 * filled in. frontBlockLines is called directly where exact lines matter, and through cardsText
 * where several groups follow each other. The set called shown is the shared state: a front whose
 * table has been given is entered there, and later groups and calls with the same set leave the
 * table out.
 */
#include "cardfixtures.h"
#include "support/testmain.h"

#include "domains/tp/schedule/crews.h"
#include "domains/tp/schedule/front.h"

using namespace cardfix;

namespace {

// ВиК: the front group 1.2 holds a free activity (3), the activities of
// positions 3.1 and 3.2, and one that names a position of another group.
tp::Schedule waterSchedule()
{
    tp::ScheduleTask front = task(2, 2, QStringLiteral("Водопровод"));
    front.wbs = QStringLiteral("1.2");
    // Names no position, so it is a free activity: it comes in with the front that holds it and
    // opens the sequence as step 1.
    tp::ScheduleTask survey = task(3, 3, QStringLiteral("Трасиране"), 1, 1, 1);
    survey.experts = QStringLiteral("Инж. Иванов (ключов експерт)");
    tp::ScheduleTask pipes = task(4, 3, QStringLiteral("Полагане на тръби"), 2, 5, 4, QStringLiteral("поз. 3.1"));
    // The first expert here is also the one of survey, where a note in brackets follows the name.
    // The box drops the note and lists that expert once.
    pipes.experts = QStringLiteral("Инж. Иванов; Техник Петров");
    tp::ScheduleTask test = task(5, 3, QStringLiteral("Изпитване"), 6, 6, 1, QStringLiteral("поз. 3.2"));
    tp::ScheduleTask other = task(6, 3, QStringLiteral("Дезинфекция"), 2, 3, 2, QStringLiteral("поз. 9.9"));
    return finish({task(1, 1, QStringLiteral("ВиК")), front, survey, pipes, test, other});
}

QList<tp::CardItem> waterItems()
{
    // The last arguments, 3 and 4, are places in the schedule, so the positions belong to
    // activities 4 and 5.
    return {item(QStringLiteral("3.1"), QStringLiteral("Полагане на PE тръби"), QStringLiteral("Част ВиК"), 120, QStringLiteral("м"), 3),
            item(QStringLiteral("3.2"), QStringLiteral("Изпитване на водопровода"), QStringLiteral("Част: Канализация"), 120,
                 QStringLiteral("м"), 4)};
}

QString frontMarker(const QString &numbers)
{
    return QStringLiteral("⟦ФРОНТ %1: организацията на фронта за ТОЗИ обект — участъците (захватките) и посоката, достъпът, "
                          "временните депа и пътища, отводняването, връзките между позициите по графика, технологичните "
                          "прекъсвания и атмосферните ограничения; схемата от проекта (снимка)⟧")
        .arg(numbers);
}

} // namespace

class TestFrontBlock : public QObject
{
    Q_OBJECT

private slots:
    void firstGroupOfAFront()
    {
        const tp::Schedule s = waterSchedule();
        QSet<int> shown;
        // Only item 0 is passed, so the block covers activity 4 and the free activity 3: days 1 to
        // 5, two activities. Activities 5 and 6 lie under the same group but name positions that
        // are not among the chosen items.
        const QStringList got = tp::frontBlockLines(waterItems(), {0}, QStringLiteral("Част ВиК"), &s, tp::frontGroups(s), &shown);
        const QStringList expected{
            QString(),
            QStringLiteral("#### Част „ВиК“ – организация на фронта и последователност"),
            QStringLiteral("Отнася се за позиции:"),
            QStringLiteral("- Полагане на PE тръби – 120 м"),
            QString(),
            QStringLiteral("**Последователност на фронта по линейния календарен график (дни 1 ÷ 5):**"),
            QStringLiteral("1. Трасиране – дейност № 3, ден 1 (1 ден)."),
            QStringLiteral("2. Полагане на тръби (поз. 3.1) – дейност № 4, дни 2 ÷ 5 (4 дни)."),
            QString(),
            QStringLiteral("{{tablica: sastav-1.2.json}}"),
            QString(),
            QStringLiteral("::: каре Специфика на фронта"),
            QStringLiteral("Продължителност на фронта: дни 1 ÷ 5 – 2 дейности по графика."),
            QStringLiteral("Ключови експерти: Инж. Иванов; Техник Петров."),
            QStringLiteral(":::"),
            QString(),
            frontMarker(QStringLiteral("3.1"))};
        QCOMPARE(got, expected);
        // The set holds the place of the front in the task list, not its number: group 2 stands at
        // index 1.
        QCOMPARE(shown, QSet<int>{1});
    }

    // Two groups of one front: the crew table and the free activities come
    // once, with the first group; the shared set carries the front across calls.
    void frontTableOnce()
    {
        const tp::Schedule s = waterSchedule();
        QSet<int> shown;
        const QString text = tp::cardsText(waterItems(), &s, {}, &shown);
        QCOMPARE(text.count(QStringLiteral("{{tablica: sastav-1.2.json}}")), 1);
        QCOMPARE(text.count(QStringLiteral("Трасиране")), 1);
        QVERIFY(text.contains(QStringLiteral("#### Част „Канализация“ – организация на фронта и последователност\n")));
        // The front is already in shown when the second group comes, so its block goes from the
        // sequence straight to the box, with no table between them.
        QVERIFY(text.contains(QStringLiteral("**Последователност на фронта по линейния календарен график (ден 6):**\n"
                                             "1. Изпитване (поз. 3.2) – дейност № 5, ден 6 (1 ден).\n\n::: каре")));
        QVERIFY(text.contains(QStringLiteral("Продължителност на фронта: ден 6 – 1 дейност по графика.\n:::")));
        QVERIFY(!text.contains(QStringLiteral("Дезинфекция")));
        QVERIFY(!text.contains(QStringLiteral("Механизация:")));
        QCOMPARE(shown, QSet<int>{1});
        // The same set is passed again, so now even the first group goes without its table.
        QVERIFY(!tp::cardsText(waterItems(), &s, {}, &shown).contains(QStringLiteral("{{tablica:")));
    }

    // Activities under two top-level groups share no ancestor: no table, no
    // free activities; machines and experts listed once in first-mention order.
    void noCommonAncestor()
    {
        tp::ScheduleTask a = task(11, 2, QStringLiteral("Изкоп"), 4, 6, 3, QStringLiteral("поз. 1.1"));
        a.resources = {tp::TaskResource{QStringLiteral("Багер"), 1}, tp::TaskResource{QStringLiteral("Самосвал"), 2}};
        tp::ScheduleTask b = task(21, 2, QStringLiteral("Насип"), 4, 9, 6, QStringLiteral("поз. 1.2"));
        // Багер occurs in both activities and is named once, in the place of its first mention.
        b.resources = {tp::TaskResource{QStringLiteral("Валяк"), 1}, tp::TaskResource{QStringLiteral("Багер"), 1}};
        // A lone dash counts as no expert, so the box gets no line for experts.
        b.experts = QStringLiteral("–");
        const tp::Schedule s = finish({task(10, 1, QStringLiteral("А")), a, task(20, 1, QStringLiteral("Б")), b});
        // The items name 1.2 before 1.1. The sequence still puts activity 11 before 21, both
        // starting on day 4, while the marker keeps the order of the items and reads "1.2–1.1".
        const QList<tp::CardItem> items{item(QStringLiteral("1.2"), QStringLiteral("Насип"), QStringLiteral("Земни"), 1, QString(), 3),
                                        item(QStringLiteral("1.1"), QStringLiteral("Изкоп"), QStringLiteral("Земни"), 1, QString(), 1)};
        QSet<int> shown;
        const QStringList got = tp::frontBlockLines(items, {0, 1}, QStringLiteral("Земни"), &s, tp::frontGroups(s), &shown);
        QVERIFY(!got.join(QLatin1Char('\n')).contains(QStringLiteral("{{tablica:")));
        QVERIFY(shown.isEmpty());
        const qsizetype first = got.indexOf(QStringLiteral("1. Изкоп (поз. 1.1) – дейност № 11, дни 4 ÷ 6 (3 дни)."));
        QVERIFY(first > 0);
        QCOMPARE(got.at(first + 1), QStringLiteral("2. Насип (поз. 1.2) – дейност № 21, дни 4 ÷ 9 (6 дни)."));
        QVERIFY(got.contains(QStringLiteral("Механизация: Багер; Самосвал; Валяк.")));
        QVERIFY(!got.join(QLatin1Char('\n')).contains(QStringLiteral("Ключови експерти")));
        QCOMPARE(got.last(), frontMarker(QStringLiteral("1.2–1.1")));
        // Without a schedule, or with no activity among the items, there is no block.
        QVERIFY(tp::frontBlockLines(items, {0, 1}, QStringLiteral("Земни"), nullptr, {}, &shown).isEmpty());
        QList<tp::CardItem> loose = items;
        // The schedule has four tasks, so 7 points past its end and has to be treated like -1, as
        // no activity.
        loose[0].task = 7;
        loose[1].task = -1;
        QVERIFY(tp::frontBlockLines(loose, {0, 1}, QStringLiteral("Земни"), &s, tp::frontGroups(s), &shown).isEmpty());
    }
};

ZMO_TEST(TestFrontBlock)

#include "tst_frontblock.moc"
