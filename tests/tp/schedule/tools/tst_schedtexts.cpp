/*
 * Checks the plain-text views of a schedule: its rows, the kinds of work, the resource summary,
 * and the cutting of long text into parts. Most tests start from the formwork() schedule, change a
 * few fields and compare whole lines. The group to show is passed as a position in the task list,
 * counted from 0, with -1 for the whole schedule. The parts test works on bare strings and needs
 * no schedule.
 */
#include "domains/tp/schedule/schedulereading.h"
#include "domains/tp/schedule/scheduletools.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// The outline code is taken as given and not worked out from the level, so callers must keep the
// two in step. Days count both ends: 6 to 10 is 5.
tp::ScheduleTask task(int n, const QString &name, int level, bool group, const QString &wbs, int first = 1,
                      int last = 1)
{
    tp::ScheduleTask t;
    t.n = n;
    t.name = name;
    t.level = level;
    t.group = group;
    t.wbs = wbs;
    t.firstDay = first;
    t.lastDay = last;
    t.days = last - first + 1;
    return t;
}

// Груб строеж with two sections, the same slab formwork in each, written
// once with a capital and once in lower case with a full stop.
tp::Schedule formwork()
{
    tp::Schedule s;
    s.title = QStringLiteral("Сграда");
    s.tasks = {task(1, QStringLiteral("Груб строеж"), 1, true, QStringLiteral("2"), 1, 10),
               task(2, QStringLiteral("Секция А"), 2, true, QStringLiteral("2.1"), 1, 5),
               task(3, QStringLiteral("Кофраж на плоча"), 3, false, QStringLiteral("2.1.1"), 1, 5),
               task(4, QStringLiteral("Секция Б"), 2, true, QStringLiteral("2.2"), 6, 10),
               task(5, QStringLiteral("кофраж на плоча."), 3, false, QStringLiteral("2.2.1"), 6, 10)};
    // Positions 2 and 4 are the two formwork rows. The same unit on both is needed for their
    // quantities to add up to 200.
    s.tasks[2].unit = s.tasks[4].unit = QStringLiteral("м2");
    s.tasks[2].quantity = 120;
    s.tasks[4].quantity = 80;
    tp::buildTaskTree(s);
    return s;
}

} // namespace

class TestScheduleTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The last formwork row gets every optional field and loses its outline code, so one line
    // shows the order in which the pieces are printed. № 3 has none of them and shows the bare
    // form.
    void rowsOfWholeScheduleAndGroup()
    {
        tp::Schedule s = formwork();
        s.tasks[4].wbs.clear();
        s.tasks[4].links = {tp::ScheduleLink{3}};
        s.tasks[4].workers = 4;
        s.tasks[4].speciality = QStringLiteral("кофражисти");
        s.tasks[4].basis = QStringLiteral("КСС 7");
        // Added after the tree was built, at level 1, to see a milestone printed without indent
        // and with one day in place of a range.
        s.tasks.append(task(6, QStringLiteral("Край"), 1, false, QStringLiteral("3"), 10, 10));
        s.tasks.last().milestone = true;
        s.days = 10;
        const QStringList whole = tp::rowsText(s, -1).split(QLatin1Char('\n'));
        // With no start date set, nothing follows "ден 1 =". The 3 activities are the two formwork
        // rows and the milestone.
        QCOMPARE(whole.first(), QStringLiteral("Линеен календарен график „Сграда“ · ден 1 =  · срок 10 дни · "
                                               "3 дейности, 3 групи."));
        QCOMPARE(whole.at(2), QStringLiteral("▸ 2 Груб строеж — дни 1 ÷ 10 (10 дни)"));
        QCOMPARE(whole.at(4), QStringLiteral("    № 3 · 2.1.1 · Кофраж на плоча — 120 м2 · дни 1 ÷ 5 (5 дни)"));
        // No outline code: an empty field, two separators after the number.
        QCOMPARE(whole.at(6), QStringLiteral("    № 5 ·  · кофраж на плоча. — 80 м2 · дни 6 ÷ 10 (5 дни) · "
                                             "връзки 3 · работници – 4 · състав: кофражисти · основание КСС 7"));
        QCOMPARE(whole.at(7), QStringLiteral("№ 6 · 3 · Край · контролна точка, ден 10"));
        QCOMPARE(whole.last(), QString());

        // Position 3 is the row numbered 4, "Секция Б". Its activity starts without the four
        // spaces it has in the full listing, because indent is measured from the chosen group. The
        // four pieces are the head, the key line, one row and the empty end.
        const QStringList group = tp::rowsText(s, 3).split(QLatin1Char('\n'));
        QCOMPARE(group.first(), QStringLiteral("Група 2.2 „Секция Б“ — дни 6 ÷ 10 (5 дни) · в Груб строеж"));
        QCOMPARE(group.size(), 4);
        QVERIFY(group.at(2).startsWith(QStringLiteral("№ 5 · ")));
        // An activity asked for as the group: head and key line only.
        QCOMPARE(tp::rowsText(s, 2).count(QLatin1Char('\n')), 2);
    }

    // Rows merge when their names match apart from letter case and a closing full stop and their
    // units agree. The first spelling met is shown, 120 + 80 gives 200, and each front is listed
    // under the name of its section. Asking for the top group or the whole schedule changes the
    // heading and not the list.
    void kindsOfWorkMergeFronts()
    {
        const tp::Schedule s = formwork();
        const QString expectedKind = QStringLiteral("- Кофраж на плоча – общо 200 м2 в 2 дейности:\n"
                                                    "  - № 3 Секция А – 120 м2 · дни 1 ÷ 5\n"
                                                    "  - № 5 Секция Б – 80 м2 · дни 6 ÷ 10\n");
        QCOMPARE(tp::workTypesText(s, 0),
                 QStringLiteral("Видове работи в 2 „Груб строеж“: 1 вида в 2 дейности (еднаквите дейности по "
                                "фронтове са събрани).\n")
                     + expectedKind);
        QCOMPARE(tp::workTypesText(s, -1),
                 QStringLiteral("Видове работи: 1 вида в 2 дейности (еднаквите дейности по фронтове са "
                                "събрани).\n")
                     + expectedKind);
    }

    void kindsOfWorkEdges()
    {
        tp::Schedule s = formwork();
        // Another unit spelling is another kind; zero totals show no quantity.
        s.tasks[4].unit = QStringLiteral("м²");
        s.tasks[2].quantity = s.tasks[4].quantity = 0;
        s.tasks[4].milestone = false;
        // The heading line is skipped. Each kind now has a single activity, so its number and days
        // go in brackets on the same line, and the closing full stop of the second name is
        // dropped.
        QCOMPARE(tp::workTypesText(s, 0).split(QLatin1Char('\n')).mid(1, 2),
                 (QStringList{QStringLiteral("- Кофраж на плоча (№ 3, дни 1 ÷ 5)"),
                              QStringLiteral("- кофраж на плоча (№ 5, дни 6 ÷ 10)")}));
        // Milestones are not work, so once both rows are milestones the section reports 0 kinds in
        // 0 activities and the heading stands alone.
        s.tasks[2].milestone = s.tasks[4].milestone = true;
        QCOMPARE(tp::workTypesText(s, 1),
                 QStringLiteral("Видове работи в 2.1 „Секция А“: 0 вида в 0 дейности (еднаквите дейности по "
                                "фронтове са събрани).\n"));
    }

    void resourcesSummaryLines()
    {
        tp::Schedule s;
        // An empty schedule still gives one newline, not an empty string.
        QCOMPARE(tp::resourcesSummary(s), QStringLiteral("\n"));
        s.manDays = 5; // without man-hours: no labour line
        tp::ScheduleResource concrete{QStringLiteral("Бетон"), QStringLiteral("материал"), 3, 5, 3, 1, 5, 5};
        // Copied before the changes, so the first resource keeps one activity on one day and gets
        // the short line. The copy differs in kind, number of activities, last day and usage, and
        // its line adds the peak, the range of days and the usage.
        tp::ScheduleResource capital = concrete;
        capital.kind = QStringLiteral("Материал");
        capital.activities = 2;
        capital.lastDay = 7;
        capital.usage = 1234.5;
        s.resources = {concrete, capital};
        QCOMPARE(tp::resourcesSummary(s), QStringLiteral("- Бетон (материал) – ден 5, 1 дейност\n"
                                                         "- Бетон (Материал) – най-много 3 едновременно (ден 5), "
                                                         "дни 5 ÷ 7, 2 дейности, 1 234,5 бройки × дни\n"));
    }

    // Sizes are in characters. Full parts keep their closing newline: 148 · 101 = 14948. The 104
    // lines left give 104 · 101 - 1 = 10503, as no newline follows the last one.
    void partsOfLongText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("sizes");
        const QString line(100, QLatin1Char('x'));
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << line;
        // 148 lines of 101 characters fill a part; the last is trimmed.
        QTest::newRow("40 000 in lines of 100") << lines.join(QLatin1Char('\n')) << QList<int>{14948, 14948, 10503};
        // The closing newline is trimmed, leaving 3 of the 4 characters.
        QTest::newRow("short") << QStringLiteral("a\nb\n") << QList<int>{3};
        // Empty text still yields one part, of size 0, so there is a first part to show in every
        // case tested here.
        QTest::newRow("empty") << QString() << QList<int>{0};
        // Cuts fall at line ends alone: a line of 20000 characters stays whole, even though it is
        // longer than the full parts above, and the short line before it becomes a part of its
        // own.
        QTest::newRow("one long line") << QStringLiteral("a\n") + QString(20000, QLatin1Char('y'))
                                       << QList<int>{2, 20000};
    }

    void partsOfLongText()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, sizes);
        const QStringList parts = tp::scheduleTextParts(text);
        QList<int> got;
        for (const QString &p : parts)
            got << int(p.size());
        QCOMPARE(got, sizes);
    }
};
ZMO_TEST(TestScheduleTexts)

#include "tst_schedtexts.moc"
