/*
 * Checks how tp::scheduleByLinks() turns durations and links into days, and which notes
 * tp::checkSchedule() gives on a finished schedule. Schedules are built in memory from the
 * fixtures task(), group() and link(). Days count from 1 and both ends of a span belong to it. A
 * test that depends on groups sets the levels first and then calls buildTaskTree(), since the
 * check looks at the group above a task. Notes are compared by code where the choice matters and
 * by full text where the wording does.
 */
#include "domains/kss/schedule.h"
#include "fixtures.h"
#include "support/testmain.h"

#include <QTest>

using namespace fixtures;

namespace {

using Span = QPair<int, int>;

// Groups are listed too, in task order, so a test can also see that the days of a group were left
// as they were.
QList<Span> spans(const tp::Schedule &s)
{
    QList<Span> out;
    for (const tp::ScheduleTask &t : s.tasks)
        out.append({t.firstDay, t.lastDay});
    return out;
}

// n tasks of `days` days in one finish-to-start chain. Reversed, every task
// waits for the task after it, so the first task visited ends the chain.
tp::Schedule chain(int n, bool reversed, double days = 1)
{
    // The tasks keep days 0 to 0 until scheduleByLinks() is called; only the links and durations
    // are set here.
    tp::Schedule s;
    s.tasks.reserve(n);
    for (int i = 1; i <= n; ++i) {
        tp::ScheduleTask t = task(i, 0, 0, days);
        // One worker per task keeps the note on missing resources away, so that longChains() can
        // expect no notes at all.
        t.workers = 1;
        const int pred = reversed ? i + 1 : i - 1;
        // Drops the neighbour that does not exist, which leaves one end of the chain without a
        // predecessor: task 1, or task n when reversed.
        if (pred >= 1 && pred <= n)
            t.links = {link(pred)};
        s.tasks.append(t);
    }
    return s;
}

QStringList codes(const QList<tp::ScheduleNote> &notes)
{
    QStringList out;
    for (const tp::ScheduleNote &n : notes)
        out.append(n.code);
    return out;
}

// Keeps the order of the notes, so first() on the result is the earliest note with that code.
QList<tp::ScheduleNote> withCode(const QList<tp::ScheduleNote> &notes, const QString &code)
{
    QList<tp::ScheduleNote> out;
    for (const tp::ScheduleNote &n : notes) {
        if (n.code == code)
            out.append(n);
    }
    return out;
}

} // namespace

class TestScheduleLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One schedule is reused for all rows. This works because the stream operator stores a copy in
    // the row, so later edits do not reach the rows before.
    void byLinks_data()
    {
        QTest::addColumn<tp::Schedule>("schedule");
        QTest::addColumn<QList<Span>>("days");
        tp::Schedule s;
        // The days given, 9 to 9, are dropped: without links a task starts on day 1. Half a day
        // still takes up a whole one.
        s.tasks = {task(1, 0, 0, 5), task(2, 9, 9, 0.5)};
        QTest::newRow("no links") << s << QList<Span>{{1, 5}, {1, 1}};
        // A milestone has no length, so it falls on day 3, when its predecessor ends, and not on
        // day 4 as a task with work would.
        s.tasks = {task(1, 0, 0, 3), task(2, 0, 0, 0)};
        s.tasks[1].milestone = true;
        s.tasks[1].links = {link(1)};
        QTest::newRow("milestone after 3 days") << s << QList<Span>{{1, 3}, {3, 3}};
        // Task 2 starts two days after day 1, so it runs on days 3 to 6. Task 4 must end no
        // earlier than day 10 and takes 4 days, hence days 7 to 10.
        s.tasks = {task(1, 0, 0, 5), task(2, 0, 0, 4), task(3, 0, 0, 10), task(4, 0, 0, 4)};
        s.tasks[1].links = {link(1, "SS", 2)};
        s.tasks[3].links = {link(3, "FF")};
        QTest::newRow("SS +2 and FF 0") << s << QList<Span>{{1, 5}, {3, 6}, {1, 10}, {7, 10}};
        // By SF +4 task 2 may not end before day 4, and with 3 days it runs on days 2 to 4. Task 3
        // has to wait for day 3 by its first link; the unknown kind with lag -10 asks for a day
        // long before that and changes nothing.
        s.tasks = {task(1, 0, 0, 2), task(2, 0, 0, 3), task(3, 0, 0, 2)};
        s.tasks[1].links = {link(1, "SF", 4)};
        s.tasks[2].links = {link(1, "fs"), link(2, "XX", -10)};
        QTest::newRow("SF, other kinds as FS, negative lag") << s << QList<Span>{{1, 2}, {2, 4}, {3, 4}};
        // Each task waits for the other, so one link has to give way. Task 2 is placed as if free,
        // on days 1 to 3, and task 1 follows on days 4 and 5.
        s.tasks = {task(1, 0, 0, 2), task(2, 0, 0, 3)};
        s.tasks[0].links = {link(2)};
        s.tasks[1].links = {link(1)};
        QTest::newRow("ring: the higher index first") << s << QList<Span>{{4, 5}, {1, 3}};
        // Task 3 has a link to the group, one to itself and one to number 99; none of them holds
        // it back, so it starts on day 1. Task 4 waits 3.0000000001 days after day 3, and the tiny
        // excess must not push it from day 7 to day 8.
        s.tasks = {group(1, 1, "Етап"), task(2, 0, 0, 3), task(3, 0, 0, 2), task(4, 0, 0, 1)};
        s.tasks[0].firstDay = 40;
        s.tasks[0].lastDay = 44;
        s.tasks[0].links = {link(2)};
        s.tasks[2].links = {link(1), link(3), link(99)};
        s.tasks[3].links = {link(2, "FS", 3.0000000001)};
        QTest::newRow("groups, self and unknown ignored; 7.0000000001 is day 7")
            << s << QList<Span>{{40, 44}, {1, 3}, {1, 2}, {7, 7}};
    }
    void byLinks()
    {
        QFETCH(tp::Schedule, schedule);
        tp::scheduleByLinks(schedule);
        QTEST(spans(schedule), "days");
        // Days from an earlier run must not act as input, so a second run has to change nothing.
        tp::scheduleByLinks(schedule); // the same days again
        QTEST(spans(schedule), "days");
    }

    // Both directions matter: walking the links by recursion would nest up to 60000 calls deep in
    // the reversed chain, whose first task depends on all the others. With 2 days each, the end
    // task takes days 119999 and 120000.
    void longChains()
    {
        for (bool reversed : {false, true}) {
            tp::Schedule s = chain(60000, reversed, 2);
            tp::scheduleByLinks(s);
            const tp::ScheduleTask &end = reversed ? s.tasks.first() : s.tasks.last();
            QCOMPARE(end.lastDay, 120000);
            QCOMPARE(end.firstDay, 119999);
            // Fills in s.days, which the check needs next: a task that ends on the last day of the
            // schedule is not an open end.
            tp::finishSchedule(s);
            QCOMPARE(s.days, 120000);
            QCOMPARE(tp::checkSchedule(s, 0), QList<tp::ScheduleNote>());
        }
        tp::Schedule ring = chain(60000, true);
        // The last task was the one without a predecessor. Linking it to task 1 closes the ring.
        // The text names a predecessor before its follower, hence 1, 60000, 59999; just its
        // beginning is compared.
        ring.tasks.last().links = {link(1)};
        const QList<tp::ScheduleNote> cycle = withCode(tp::checkSchedule(ring, 0), "link-cycle");
        QCOMPARE(cycle.size(), 1);
        QVERIFY(cycle.first().text.startsWith(QStringLiteral("Връзките образуват кръг: № 1 → № 60000 → № 59999")));
    }
};

class TestScheduleCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Notes already in the schedule come first and unchanged, and the check adds its own after
    // them. With no tasks there is just the one note, even though a term is given.
    void emptySchedule()
    {
        tp::Schedule s;
        s.notes = {{1, 0, "grafik-a", "Първа."}, {0, 3, "grafik-b", "Втора."}};
        const QList<tp::ScheduleNote> notes = tp::checkSchedule(s, 10);
        QCOMPARE(notes.size(), 3);
        QCOMPARE(notes.mid(0, 2), s.notes);
        QCOMPARE(notes[2], (tp::ScheduleNote{0, 0, "grafik-empty", "Графикът няма дейности."}));
    }

    // Zero and negative terms mean that there is no term. The note appears when the schedule is
    // longer than the term, so 10 days against 10 is still in order.
    void termAndCalendar_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("no term") << 0 << false << QStringList();
        QTest::newRow("negative term") << -5 << false << QStringList();
        QTest::newRow("term equal to days") << 10 << false << QStringList();
        QTest::newRow("term shorter") << 9 << false << QStringList{"grafik-deadline"};
        QTest::newRow("rest days") << 0 << true << QStringList{"grafik-calendar"};
    }
    void termAndCalendar()
    {
        QFETCH(int, term);
        QFETCH(bool, calendar);
        tp::Schedule s;
        s.days = 10;
        // The single task covers days 1 to 10 and has workers, so it causes no notes and the codes
        // come from the term and the calendar alone.
        s.tasks = {task(1, 1, 10, 10)};
        s.tasks[0].workers = 2;
        if (calendar)
            weekdaysOnly(s);
        const QList<tp::ScheduleNote> notes = tp::checkSchedule(s, term);
        QTEST(codes(notes), "codes");
        if (term == 9)
            QCOMPARE(notes[0].text, QStringLiteral("Графикът е 10 дни, а срокът за изпълнение по поръчката е 9 дни."));
    }

    // One schedule with many findings at once, to fix their order: severity 0 first, then severity
    // 1 task by task. The indexes used on notes below rely on this order.
    void taskFindings()
    {
        tp::Schedule s;
        s.days = 10;
        s.tasks = {group(1, 1, "Етап"),      task(2, 1, 10, 10, "Изкоп"), task(3, 2, 4, 3, "Насип"),
                   task(4, 5, 5, 0),          task(5, 6, 6, 0),            task(6, 0, 0, 0),
                   task(7, 1, 10, 2, "Надзор")};
        for (int i = 1; i < s.tasks.size(); ++i)
            s.tasks[i].level = 2;
        // Number 9 is in no task, so the link counts as missing. As it stands on a group, it is
        // also reported a second time as a summary link.
        s.tasks[0].links = {link(9)};
        s.tasks[0].links[0].uid = 25;
        s.tasks[1].workers = 2;
        s.tasks[1].fieldDays = 12;
        // A speciality is enough as a resource, so this task is not reported as having none. The
        // field value 3.005 lies within 0.01 of its 3 days and brings no note.
        s.tasks[2].speciality = "Общ работник";
        s.tasks[2].fieldDays = 3.005; // within 0.01
        // Task 4 has 0 days like tasks 5 and 6, but the milestone mark spares it the task-zero
        // note.
        s.tasks[3].milestone = true;
        s.tasks[4].links = {link(0)};
        s.tasks[4].links[0].uid = 31;
        s.tasks[5].name.clear();
        // Must follow the level changes above, since it derives parents and children from them.
        tp::buildTaskTree(s);
        const QList<tp::ScheduleNote> notes = tp::checkSchedule(s, 0);
        QStringList got;
        for (const tp::ScheduleNote &n : notes)
            got.append(QStringLiteral("%1 %2 %3").arg(n.n).arg(n.severity).arg(n.code));
        QCOMPARE(got, QStringList({"1 0 link-missing", "5 0 link-missing", "1 1 summary-link", "2 1 field-days",
                                   "3 1 no-successor", "4 1 no-successor", "5 1 task-zero", "5 1 no-successor",
                                   "6 1 task-name", "6 1 task-zero", "6 1 no-successor", "7 1 task-no-resources"}));
        QCOMPARE(notes[0].text, QStringLiteral("№ 1 „Етап“: връзка към дейност, която я няма в графика (UID 25)."));
        QVERIFY(notes[1].text.endsWith(QStringLiteral("(UID 31).")));
        QCOMPARE(notes[2].text,
                 QStringLiteral("Групата № 1 „Етап“ има връзки — в графика за ТП връзките са между дейностите."));
        QCOMPARE(notes[3].text, QStringLiteral("№ 2 „Изкоп“: полето „Дни“ е 12, а продължителността в графика — 10 "
                                               "(полетата на шаблона не са преизчислени)."));
        QCOMPARE(notes[4].text,
                 QStringLiteral("№ 3 „Насип“ завършва на ден 4, но никоя дейност не следва след нея (отворен край)."));
        QCOMPARE(notes[6].text,
                 QStringLiteral("№ 5 „Дейност 5“ е с продължителност 0 дни, но не е контролна точка."));
        QCOMPARE(notes[8].text, QStringLiteral("№ 6 е без име."));
        QCOMPARE(notes[11].text,
                 QStringLiteral("№ 7 „Надзор“ няма ресурси — нито работна ръка, нито механизация."));
    }

    void noPredecessorText()
    {
        tp::Schedule s;
        s.days = 4;
        // The name holds a "%1" of its own. If the text were built by arg() calls in a row, a
        // later value would replace it inside the name.
        s.tasks = {task(1, 3, 4, 2, "Боядисване %1")};
        s.tasks[0].workers = 1;
        const QList<tp::ScheduleNote> notes = tp::checkSchedule(s, 0);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0].text, QStringLiteral("№ 1 „Боядисване %1“ започва на ден 3 без предхождаща дейност — "
                                               "свържете я с дейността, след която започва."));
    }

    // The codes are those expected for task 2 alone. A start on day 1 needs no predecessor. A link
    // on the group covers the start of its task, and a link to the group covers the task's end; an
    // FF link of its own covers both.
    void looseStartsAndOpenEnds_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("day 1, no links") << 1 << "" << QStringList{"no-successor"};
        QTest::newRow("day 2, no links") << 2 << "" << QStringList{"no-predecessor", "no-successor"};
        QTest::newRow("day 2, group linked") << 2 << "group-linked" << QStringList{"no-successor"};
        QTest::newRow("predecessor of another") << 2 << "successor" << QStringList{"no-predecessor"};
        QTest::newRow("own FF link") << 2 << "ff" << QStringList();
        QTest::newRow("group is a predecessor") << 2 << "group-successor" << QStringList{"no-predecessor"};
    }
    void looseStartsAndOpenEnds()
    {
        QFETCH(int, first);
        QFETCH(QString, setup);
        // A group (1) holding the task (2), and the last task (3) on days 9–10
        // that starts the schedule's end; 3 always follows 4 (day 1).
        tp::Schedule s;
        s.days = 10;
        // Task 4 stands before task 3, so the position is not the number: s.tasks[3] is task 3 and
        // s.tasks[2] is task 4.
        s.tasks = {group(1, 1, "Етап"), task(2, first, 5, 6 - first), task(4, 1, 1, 1), task(3, 9, 10, 2)};
        s.tasks[1].level = 2;
        for (tp::ScheduleTask &t : s.tasks)
            t.workers = 1;
        // Task 4 ends on day 1, and 7 days of lag put the earliest start on day 9, where task 3
        // stands, so this link is kept.
        s.tasks[3].links = {link(4, "FS", 7)};
        if (setup == "group-linked")
            s.tasks[0].links = {link(4, "SS")};
        // Appended, not assigned, so that the link from task 4 remains.
        if (setup == "successor")
            s.tasks[3].links.append(link(2, "SS"));
        if (setup == "ff")
            s.tasks[1].links = {link(4, "FF", 3)};
        if (setup == "group-successor")
            s.tasks[3].links.append(link(1, "SS"));
        tp::buildTaskTree(s);
        QStringList got;
        for (const tp::ScheduleNote &n : tp::checkSchedule(s, 0)) {
            if (n.n == 2)
                got.append(n.code);
        }
        QTEST(got, "codes");
    }

    // An empty text means that the link is kept. The others show how a link is written: "1" for FS
    // without lag, the kind and lag otherwise, a decimal comma, and "ден" for one day but "дни"
    // for more.
    void violatedLinks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("lag");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<bool>("milestone");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("text");
        // The predecessor is task 1 "A" on days 1–5.
        QTest::newRow("FS kept") << "FS" << 0.0 << false << false << 6 << 7 << "";
        QTest::newRow("FS on day 5")
            << "FS" << 0.0 << false << false << 5 << 7
            << "№ 2 „B“ не спазва връзката 1: започва на ден 5, а по нея — не по-рано от ден 6.";
        // Day 5 plus 2.5 days ends in the middle of day 8, so the first whole day is 9. A start on
        // day 8 breaks the link and one on day 9 keeps it.
        QTest::newRow("FS +2.5 from day 8")
            << "FS" << 2.5 << false << false << 8 << 9
            << "№ 2 „B“ не спазва връзката 1FS+2,5 дни: започва на ден 8, а по нея — не по-рано от ден 9.";
        QTest::newRow("FS +2.5 from day 9") << "FS" << 2.5 << false << false << 9 << 9 << "";
        QTest::newRow("unknown kind is FS")
            << "X" << 0.0 << false << false << 5 << 7
            << "№ 2 „B“ не спазва връзката 1X: започва на ден 5, а по нея — не по-рано от ден 6.";
        // A start on day 1 would break even an FS link without lag. With a lag in per cent the
        // link is skipped altogether.
        QTest::newRow("per cent never tested") << "FS" << 50.0 << true << false << 1 << 1 << "";
        QTest::newRow("SS +2")
            << "SS" << 2.0 << false << false << 2 << 7
            << "№ 2 „B“ не спазва връзката 1SS+2 дни: започва на ден 2, а по нея — не по-рано от ден 3.";
        QTest::newRow("FF +1")
            << "FF" << 1.0 << false << false << 2 << 5
            << "№ 2 „B“ не спазва връзката 1FF+1 ден: завършва на ден 5, а по нея — не по-рано от ден 6.";
        QTest::newRow("SF 0 kept") << "SF" << 0.0 << false << false << 1 << 1 << "";
        // The start of task 1 lies before day 1, so SF 0 asks for an end on day 0 or later, and a
        // lag of 1 moves that to day 1.
        QTest::newRow("SF +1")
            << "SF" << 1.0 << false << false << 1 << 0
            << "№ 2 „B“ не спазва връзката 1SF+1 ден: завършва на ден 0, а по нея — не по-рано от ден 1.";
        // A milestone may share the predecessor's last day, so the limit is day 5 and not day 6 as
        // for a task with work.
        QTest::newRow("milestone on the finish")
            << "FS" << 0.0 << false << true << 4 << 4
            << "№ 2 „B“ не спазва връзката 1: започва на ден 4, а по нея — не по-рано от ден 5.";
    }
    void violatedLinks()
    {
        QFETCH(QString, type);
        QFETCH(double, lag);
        QFETCH(bool, percent);
        QFETCH(bool, milestone);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, text);
        tp::Schedule s;
        s.days = 20;
        s.tasks = {task(1, 1, 5, 5, "A"), task(2, first, last, 3, "B")};
        s.tasks[1].milestone = milestone;
        s.tasks[1].links = {link(1, type, lag, percent)};
        const QList<tp::ScheduleNote> found = withCode(tp::checkSchedule(s, 0), "link-violated");
        // A null QString equals an empty one, so rows with an empty text pass when no such note is
        // found.
        QCOMPARE(found.isEmpty() ? QString() : found.first().text, text);
        weekdaysOnly(s); // links are not tested on a calendar with rest days
        QVERIFY(withCode(tp::checkSchedule(s, 0), "link-violated").isEmpty());
    }

    // There are two rings, 1–2–3 and 4–5, but a single note, and it names the one that holds the
    // first task.
    void firstCycleOnly()
    {
        tp::Schedule s;
        s.days = 3;
        s.tasks = {task(1, 1, 1, 1), task(2, 2, 2, 1), task(3, 3, 3, 1), task(4, 1, 1, 1), task(5, 2, 2, 1)};
        s.tasks[1].links = {link(1)};
        s.tasks[2].links = {link(2)};
        s.tasks[0].links = {link(3)};
        s.tasks[3].links = {link(5)};
        s.tasks[4].links = {link(4)};
        const QList<tp::ScheduleNote> cycles = withCode(tp::checkSchedule(s, 0), "link-cycle");
        QCOMPARE(cycles.size(), 1);
        QCOMPARE(cycles.first(),
                 (tp::ScheduleNote{0, 1, "link-cycle", "Връзките образуват кръг: № 1 → № 2 → № 3 → № 1."}));
    }
};

ZMO_TEST(TestScheduleLinks)
ZMO_TEST(TestScheduleCheck)

#include "tst_schedulelinks.moc"
