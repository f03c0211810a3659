/*
 * Checks how a schedule is completed from its activities: resource totals, worker counts, group
 * dates and overall length, plus the day-by-day load of workers and machines. Most tests build a
 * few tasks with the shared fixtures, run finishSchedule, which writes its results back into the
 * same schedule, and compare those fields. The load functions are separate calls that read the
 * schedule's days and tasks, so some tests set those by hand and skip finishSchedule. Days count
 * from 1, and per-day lists are indexed by day number, which leaves slot 0 at zero.
 */
#include "domains/kss/schedule.h"
#include "fixtures.h"
#include "support/testmain.h"

#include <QTest>

using namespace fixtures;

namespace {

const QString kWorkforce = QStringLiteral("Работна ръка");

// Returns the first resource with exactly this name, or null when there is none. The pointer
// refers into the schedule's own list, so it must not be used after that list changes or the
// schedule is gone.
const tp::ScheduleResource *resource(const tp::Schedule &s, const QString &name)
{
    for (const tp::ScheduleResource &r : s.resources) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

QStringList resourceNames(const tp::Schedule &s)
{
    QStringList out;
    for (const tp::ScheduleResource &r : s.resources)
        out.append(r.name);
    return out;
}

// The duration is set to the full span, so days 3 to 5 give 3. A test whose range crosses rest
// days has to overwrite it with the number of working days.
tp::ScheduleTask workersTask(int n, int first, int last, double workers)
{
    tp::ScheduleTask t = task(n, first, last, last - first + 1);
    t.workers = workers;
    return t;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows from the slot of the same name
// ending in _data. Because the Q_OBJECT class is defined in a .cpp, the moc output has to be
// included at the end.
class TestScheduleComplete : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptySchedule()
    {
        tp::Schedule s;
        // With no activities the length stays 0, but the load still covers the three days of the
        // deadline: slots 0 to 3, hence four zeros.
        s.deadline = 3;
        tp::finishSchedule(s);
        QCOMPARE(s.days, 0);
        QVERIFY(s.resources.isEmpty());
        QCOMPARE(s.peakWorkers, 0.0);
        const tp::DayLoad load = tp::workerLoad(s);
        QCOMPARE(load.days, 3);
        QCOMPARE(load.perDay, QList<double>({0, 0, 0, 0}));
        // With neither length nor deadline there are no days to divide by, and the average and k1
        // must come out as plain zeros.
        s.deadline = 0;
        const tp::DayLoad none = tp::machineLoad(s);
        QCOMPARE(none.days, 0);
        QCOMPARE(none.k1, 0.0);
        QCOMPARE(none.average, 0.0);
    }

    void workforceOnWorkingDays_data()
    {
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<int>("last");
        QTest::addColumn<double>("usage");
        QTest::newRow("all days, days 1–5") << false << 5 << 15.0;
        // Monday start, weekend resting: five working days of three workers.
        QTest::newRow("weekend resting, days 1–7") << true << 7 << 15.0;
    }
    void workforceOnWorkingDays()
    {
        QFETCH(bool, calendar);
        QFETCH(int, last);
        tp::Schedule s;
        if (calendar)
            weekdaysOnly(s);
        s.tasks = {workersTask(1, 1, last, 3)};
        // Replaces the span set by the helper, which would be 7 in the weekend row. Both rows then
        // expect 3 workers × 5 days = 15.
        s.tasks[0].days = 5;
        tp::finishSchedule(s);
        const tp::ScheduleResource *r = resource(s, kWorkforce);
        QVERIFY(r);
        QCOMPARE(r->kind, QStringLiteral("труд"));
        QCOMPARE(r->peak, 3.0);
        QCOMPARE(r->peakDay, 1);
        QTEST(r->usage, "usage");
        QCOMPARE(r->activities, 1);
        QCOMPARE(s.peakWorkers, 3.0);
        QCOMPARE(s.peakWorkersDay, 1);
        QTEST(s.workerDays, "usage");
    }

    void onDemandMachinesAndMaterials()
    {
        tp::Schedule s;
        tp::ScheduleTask dig = task(1, 1, 20, 20);
        // An on-demand activity uses its machine one day in seven, not throughout its 20 days.
        dig.onDemand = true;
        dig.resources = {{QStringLiteral("Багер"), 1}};
        dig.materials = {QStringLiteral("Пясък")};
        tp::ScheduleTask haul = task(2, 5, 14, 8); // count × days, not the range
        // Usage is 2 trucks × 8 days = 16, although days 5 to 14 span ten. The office phone and
        // the roller with a count of 0 must not appear among the resources.
        haul.resources = {{QStringLiteral("Самосвал"), 2}, {QStringLiteral("Служебен телефон"), 1},
                          {QStringLiteral("Валяк"), 0}};
        haul.materials = {QStringLiteral("Пясък")};
        haul.workers = 2;
        s.tasks = {dig, haul};
        tp::finishSchedule(s);
        QCOMPARE(s.days, 20);
        QCOMPARE(resourceNames(s), QStringList({kWorkforce, "Багер", "Самосвал", "Пясък"}));
        QCOMPARE(resource(s, "Багер")->usage, 3.0); // days 1, 8 and 15
        QCOMPARE(resource(s, "Багер")->peak, 1.0);
        QCOMPARE(resource(s, "Самосвал")->usage, 16.0);
        // Both activities name the same material, so it becomes one entry covering days 1 to 20
        // with no usage or peak.
        const tp::ScheduleResource *sand = resource(s, "Пясък");
        QCOMPARE(sand->kind, QStringLiteral("материал"));
        QCOMPARE(sand->usage, 0.0);
        QCOMPARE(sand->peak, 0.0);
        QCOMPARE(sand->activities, 2);
        QCOMPARE(sand->firstDay, 1);
        QCOMPARE(sand->lastDay, 20);
    }

    // Resources sort by kind (workforce, machinery, the rest), then by first
    // day; equal keys keep the order of first use.
    void resourceOrder()
    {
        tp::ScheduleTask early = task(1, 1, 4, 4);
        early.resources = {{QStringLiteral("Кран"), 1}, {QStringLiteral("Помпа"), 1}};
        early.materials = {QStringLiteral("Бетон")};
        tp::ScheduleTask late = workersTask(2, 9, 10, 4);
        late.resources = {{QStringLiteral("Багер"), 1}};
        tp::Schedule s;
        // The later activity is listed first, so the excavator is met before the crane, yet day 1
        // sorts ahead of day 9. The concrete also starts on day 1 but stays last because kind
        // outranks day.
        s.tasks = {late, early};
        tp::finishSchedule(s);
        QCOMPARE(resourceNames(s), QStringList({kWorkforce, "Кран", "Помпа", "Багер", "Бетон"}));
        tp::ScheduleResource labour{kWorkforce, "труд", 0, 0, 0, 0, 9, 9};
        tp::ScheduleResource machine{"Багер", "механизация", 0, 0, 0, 0, 1, 1};
        QVERIFY(tp::resourceKindLess(labour, machine));
        QVERIFY(!tp::resourceKindLess(machine, labour));
        tp::ScheduleResource later = machine;
        later.firstDay = 3;
        QVERIFY(tp::resourceKindLess(machine, later));
        // An item must never be less than itself, as sorting needs a strict ordering.
        QVERIFY(!tp::resourceKindLess(machine, machine));
    }

    void workersOfActivity_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("speciality");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("workers");
        // Counts in the speciality text replace the given number: 2 + 3 = 5, not 9. One trade
        // without a count makes the sum incomplete, so the next row keeps 9.
        QTest::newRow("trades all counted") << 9.0 << false << "Кофражист 2 бр.; Арматурист 3 бр." << 0.0 << 5.0;
        QTest::newRow("a trade without count") << 9.0 << false << "Кофражист 2 бр.; Арматурист" << 0.0 << 9.0;
        // Supervising staff alone do not make a working crew, so 4 drops to 0, unless the activity
        // has a quantity of work to carry out.
        QTest::newRow("staff only, no quantity") << 4.0 << false << "Технически ръководител" << 0.0 << 0.0;
        QTest::newRow("staff only, with quantity") << 4.0 << false << "Технически ръководител" << 12.0 << 4.0;
        QTest::newRow("fixed by the importer") << 7.0 << true << "Кофражист 2 бр." << 0.0 << 7.0;
    }
    void workersOfActivity()
    {
        QFETCH(double, given);
        QFETCH(bool, fixed);
        QFETCH(QString, speciality);
        QFETCH(double, quantity);
        tp::Schedule s;
        s.tasks = {workersTask(1, 1, 2, given)};
        s.tasks[0].workersFromResources = fixed;
        s.tasks[0].speciality = speciality;
        s.tasks[0].quantity = quantity;
        tp::finishSchedule(s);
        QTEST(s.tasks[0].workers, "workers");
    }

    void peopleLeaveTheResources()
    {
        tp::Schedule s;
        s.tasks = {task(1, 1, 2, 2)};
        s.tasks[0].resources = {{QStringLiteral("Багер"), 1}, {QStringLiteral("Бригада"), 4},
                                {QStringLiteral("Технически ръководител"), 1}};
        tp::finishSchedule(s);
        // The crew of 4 moves from the resources to the worker count. The technical manager leaves
        // the list too but is not counted, otherwise this would be 5.
        QCOMPARE(s.tasks[0].workers, 4.0);
        QCOMPARE(s.tasks[0].resources, QList<tp::TaskResource>({{QStringLiteral("Багер"), 1}}));
    }

    void groupsRollUp()
    {
        tp::Schedule s;
        s.tasks = {group(1, 1, "Обект"), group(2, 2, "Етап"), task(3, 5, 6, 2), task(4, 0, 0, 0),
                   task(5, 7, 9, 3), group(6, 2, "Празен етап"), task(7, 0, 0, 0), task(8, 0, 3, 0)};
        // Levels decide membership: tasks 3 to 5 fall under the first level 2 group, and tasks 7
        // and 8 under the second.
        for (int i : {2, 3, 4})
            s.tasks[i].level = 3;
        s.tasks[6].level = s.tasks[7].level = 3;
        s.tasks[1].milestone = true;
        tp::finishSchedule(s);
        // A first day of 0 means unset and must not win the minimum. The group therefore runs from
        // 5 to 9, which is 5 days.
        QCOMPARE(s.tasks[1].firstDay, 5); // first days 5, 0, 7
        QCOMPARE(s.tasks[1].lastDay, 9);
        QCOMPARE(s.tasks[1].days, 5.0);
        QVERIFY(!s.tasks[1].milestone);
        QCOMPARE(s.tasks[5].firstDay, 0);
        QCOMPARE(s.tasks[5].lastDay, 3);
        QCOMPARE(s.tasks[5].days, 0.0); // no member has days
        // The second stage ends on day 3 but has no days, so it does not pull the top group's
        // start forward.
        QCOMPARE(s.tasks[0].firstDay, 5);
        QCOMPARE(s.tasks[0].lastDay, 9);
        QCOMPARE(s.days, 9);
    }

    void groupDaysStayOnRestCalendar()
    {
        tp::Schedule s;
        weekdaysOnly(s);
        s.tasks = {group(1, 1, "Етап"), task(2, 1, 10, 8)};
        // Days 1 to 10 contain one weekend, so the group must keep 8 working days and not take the
        // span of 10.
        s.tasks[0].days = 8;
        s.tasks[1].level = 2;
        tp::finishSchedule(s);
        QCOMPARE(s.tasks[0].lastDay, 10);
        QCOMPARE(s.tasks[0].days, 8.0);
    }

    void lengthFromActivitiesWithDays()
    {
        tp::Schedule s;
        s.tasks = {task(1, 1, 5, 5), task(2, 30, 30, 0)};
        tp::finishSchedule(s);
        QCOMPARE(s.days, 5);
        // While some activity has a duration, the zero-day entry on day 30 does not extend the
        // schedule. Once none has, the latest last day counts. The second call also shows that the
        // length is worked out afresh.
        s.tasks[0].days = 0;
        tp::finishSchedule(s);
        QCOMPARE(s.days, 30);
    }

    void equalPeaksReportFirstDay()
    {
        tp::Schedule s;
        s.tasks = {workersTask(1, 3, 3, 2), workersTask(2, 7, 7, 2), workersTask(3, 5, 5, 1)};
        // The total is rounded to two decimals, with the half going up: 10.005 becomes 10.01.
        s.tasks[1].manHours = 10.005;
        s.tasks[2].manDays = 1.5;
        tp::finishSchedule(s);
        QCOMPARE(s.peakWorkers, 2.0);
        QCOMPARE(s.peakWorkersDay, 3);
        QCOMPARE(s.manHours, 10.01);
        QCOMPARE(s.manDays, 1.5);
    }

    void workerLoadCoefficients()
    {
        tp::Schedule s;
        s.days = 4;
        s.tasks = {workersTask(1, 1, 3, 2), workersTask(2, 3, 3, 2), group(3, 1, "Група")};
        s.tasks[2].workers = 50; // a group's own workers never count
        s.tasks[2].days = 4;
        s.tasks[2].firstDay = 1;
        s.tasks[2].lastDay = 4;
        // Day 3 has both activities, 2 + 2 = 4. The total of 8 over 4 days averages 2, and days
        // exactly at the average are not counted as above it.
        const tp::DayLoad load = tp::workerLoad(s);
        QCOMPARE(load.perDay, QList<double>({0, 2, 2, 4, 0}));
        QCOMPARE(load.total, 8.0);
        QCOMPARE(load.average, 2.0);
        QCOMPARE(load.peak, 4.0);
        QCOMPARE(load.daysAboveAverage, 1);
        QCOMPARE(load.k1, 0.5);
        QCOMPARE(load.k2, 0.25);
    }

    void machineLoadSkipsPeopleAndOffice()
    {
        tp::Schedule s;
        weekdaysOnly(s);
        s.days = 10;
        // From a Monday start, days 6 and 7 rest, so three working days remain: 5, 8 and 9, with
        // two excavators each. The crew, the laptop and the negative count add nothing.
        tp::ScheduleTask t = task(1, 5, 9, 3);
        t.resources = {{QStringLiteral("Багер"), 2}, {QStringLiteral("Бригада"), 5}, {QStringLiteral("Лаптоп"), 1},
                       {QStringLiteral("Валяк"), -1}};
        s.tasks = {t};
        const tp::DayLoad load = tp::machineLoad(s);
        QCOMPARE(load.perDay, QList<double>({0, 0, 0, 0, 0, 2, 0, 0, 2, 2, 0}));
        QCOMPARE(load.peak, 2.0);
    }

    void hugeDaysAreClamped()
    {
        tp::Schedule s;
        s.tasks = {workersTask(1, 1, 2000000000, 3)};
        s.tasks[0].resources = {{QStringLiteral("Багер"), 1}};
        tp::finishSchedule(s);
        // The stored length keeps the full value; only the per-day loads are cut at
        // kMaxScheduleDay, which bounds the size of their lists. One machine a day makes the total
        // equal to that limit.
        QCOMPARE(s.days, 2000000000);
        QCOMPARE(resource(s, kWorkforce)->peak, 3.0);
        QCOMPARE(tp::workerLoad(s).days, tp::kMaxScheduleDay);
        QCOMPARE(tp::machineLoad(s).total, double(tp::kMaxScheduleDay));
    }

    void workforceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("workforce");
        // Names match regardless of case, and a no-break space counts as an ordinary one.
        QTest::newRow("no-break space") << "Работна\u00A0ръка" << true;
        QTest::newRow("upper case") << "РАБОТНИЦИ" << true;
        QTest::newRow("crew") << "Бригада за кофраж" << true;
        QTest::newRow("staff") << "Технически персонал" << true;
        QTest::newRow("machine") << "Багер" << false;
    }
    void workforceNames()
    {
        QFETCH(QString, name);
        QTEST(tp::isWorkforceName(name), "workforce");
    }
};

ZMO_TEST(TestScheduleComplete)

#include "tst_schedulecomplete.moc"
