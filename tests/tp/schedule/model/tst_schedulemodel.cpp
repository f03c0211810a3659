/*
 * Checks the schedule model and its JSON form. The first class covers finding a task by what a
 * user may type, building the tree from outline levels, and counting working days on a calendar.
 * The second writes schedules with tp::scheduleToJson() and reads them back with
 * tp::scheduleFromJson(), including broken or missing values. Levels are the source of the tree:
 * parents and children follow from them, both in buildTaskTree() and after reading. Positions in
 * the task list start at 0, while task numbers and days start at 1.
 */
#include "domains/tp/schedule/schedulejson.h"
#include "fixtures.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace fixtures;

namespace {

// Outline codes, numbers and names that find() has to tell apart.
tp::Schedule findSample()
{
    // The numbers jump from 4 to 7, so number, position and outline code differ. Code "2" is the
    // group numbered 4 at index 3, while the task numbered 2 has code "1.1".
    tp::Schedule s;
    auto add = [&s](tp::ScheduleTask t, const char *wbs, int level) {
        t.wbs = QString::fromLatin1(wbs);
        t.level = level;
        s.tasks.append(t);
    };
    add(group(1, 1, QStringLiteral("Земни работи")), "1", 1);
    add(task(2, 1, 3, 3, QStringLiteral("Изкоп ⟦ПРОВЕРИ⟧")), "1.1", 2);
    add(task(3, 4, 5, 2, QStringLiteral("Насип")), "1.2", 2);
    add(group(4, 1, QStringLiteral("Бетонови работи")), "2", 1);
    add(task(7, 6, 8, 3, QStringLiteral("Бетон за основи")), "2.1", 2);
    add(task(8, 9, 9, 1, QStringLiteral("Бетон за плочи")), "2.2", 2);
    add(task(9, 9, 9, 1, QStringLiteral("Сондаж n 7")), "3", 1);
    add(task(10, 9, 9, 1, QStringLiteral("„Кофраж“")), "4", 1);
    add(group(11, 1, QStringLiteral("кофраж")), "5", 1);
    return s;
}

// Used where the written form of a number matters. A check for "lag":2 with the comma after it
// fails if more digits follow.
QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject firstTaskJson(const tp::ScheduleTask &t)
{
    tp::Schedule s;
    s.tasks.append(t);
    return tp::scheduleToJson(s).value("zadachi").toArray().first().toObject();
}

// Text that is not valid JSON gives an empty object and so a default schedule, not an error. A
// slip in a test string therefore shows up as missing tasks.
tp::Schedule readJson(const char *text)
{
    return tp::scheduleFromJson(QJsonDocument::fromJson(QByteArray(text)).object());
}

// Every field set, numbers already at two decimals, the tree built.
tp::Schedule fullSchedule()
{
    tp::Schedule s;
    s.title = QStringLiteral("Ремонт на училище");
    weekdaysOnly(s);
    s.restDates = {QDate(2024, 1, 3)};
    s.days = 12;
    s.deadline = 30;
    s.minutesPerDay = 450;
    s.tasks = {group(1, 1, QStringLiteral("Етап 1")), task(2, 1, 5, 4.5), task(3, 6, 12, 5)};
    s.tasks[1].level = s.tasks[2].level = 2;
    s.tasks[1].unit = QStringLiteral("м3");
    s.tasks[1].quantity = 12.25;
    s.tasks[1].basis = QStringLiteral("КСС 1.1");
    s.tasks[1].workers = 4;
    s.tasks[1].onDemand = true;
    s.tasks[1].resources = {{QStringLiteral("Багер"), 1}, {QStringLiteral("Самосвал"), 2.5}};
    s.tasks[1].materials = {QStringLiteral("Пясък")};
    s.tasks[1].speciality = QStringLiteral("Общ работник 4 бр.");
    s.tasks[1].experts = QStringLiteral("Технически ръководител");
    s.tasks[1].manHours = 144.5;
    s.tasks[1].manDays = 18.06;
    s.tasks[1].fieldDays = 4;
    // The second link has number 0 and is known by its UID alone, a form that must survive writing
    // and reading too.
    s.tasks[2].links = {link(2, QStringLiteral("SS"), 50, true), link(0)};
    s.tasks[2].links[1].uid = 44;
    s.tasks[2].milestone = true;
    // The reader builds the tree anew, so the original needs its tree as well or the two would not
    // compare equal.
    tp::buildTaskTree(s);
    s.resources = {{QStringLiteral("Работна ръка"), QStringLiteral("труд"), 4, 1, 18, 1, 1, 5}};
    s.peakWorkers = 4;
    s.peakWorkersDay = 1;
    s.workerDays = 18;
    s.manHours = 144.5;
    s.manDays = 18.06;
    s.notes = {{0, 2, QStringLiteral("grafik-x"), QStringLiteral("Грешка.")},
               {1, 0, QStringLiteral("grafik-y"), QStringLiteral("Бележка.")}};
    s.deliveries = {{QStringLiteral("Цимент"), QStringLiteral("т"), 3.5, QStringLiteral("Доставчик"), 5, 2,
                     QStringLiteral("1; 3"), QStringLiteral("1.1")}};
    s.indicators = {{QStringLiteral("Общи"), QStringLiteral("Срок"), QStringLiteral("12 дни"), QString()}};
    return s;
}

} // namespace

class TestScheduleModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The index is a position in findSample(), not a task number. An outline code wins over a
    // number, and a sign such as № asks for the number. Names come after both, and -1 stands for
    // nothing found or no clear choice.
    void find_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        QTest::newRow("outline code with full stop") << "1.2." << 2;
        QTest::newRow("outline code before number") << "2" << 3;
        QTest::newRow("number sign") << "№7" << 4;
        QTest::newRow("number sign and space") << "№ 7" << 4;
        QTest::newRow("hash") << "#7" << 4;
        QTest::newRow("capital N") << "N 7" << 4;
        // Just the capital N works as a number sign. The small one is searched as text and found
        // inside the name "Сондаж n 7".
        QTest::newRow("small n is a name") << "n 7" << 6;
        QTest::newRow("unknown number") << "№ 99" << -1;
        // A number too large for int must be refused, not wrapped round to some other task.
        QTest::newRow("number beyond int") << "№ 99999999999" << -1;
        QTest::newRow("quoted name, marker ignored") << "„Изкоп“" << 1;
        QTest::newRow("plain name, other case") << "изкоп" << 1;
        // Three names contain this text, but just one of them is a group, and that settles it. The
        // next row has two activities and no group, so there is no answer.
        QTest::newRow("contained in one group and activities") << "бетон" << 3;
        QTest::newRow("contained in two activities") << "за" << -1;
        // Quotes and case are ignored, so the two names are equal. Unlike a partial match, the tie
        // is not settled in favour of the group.
        QTest::newRow("two equal names, one a group") << "Кофраж" << -1;
        QTest::newRow("empty") << " . " << -1;
    }
    void find()
    {
        QFETCH(QString, key);
        QFETCH(int, index);
        QCOMPARE(findSample().find(key), index);
    }

    void treeFromLevels()
    {
        tp::Schedule s;
        // The step from level 1 straight to 3 is on purpose: the last task still becomes a child
        // of the nearest shallower one, at index 3.
        for (int level : {1, 2, 2, 1, 3}) {
            s.tasks.append(task(s.tasks.size() + 1, 1, 1, 1));
            s.tasks.last().level = level;
        }
        s.tasks[4].group = true; // a source's group mark stays without children
        s.tasks[1].parent = 3;   // stale tree fields are replaced
        s.tasks[1].children = {4};
        tp::buildTaskTree(s);
        // Parents and children are positions, with -1 for a task at the top. The wrong parent 3
        // set above is gone.
        QCOMPARE(parents(s), QList<int>({-1, 0, 0, -1, 3}));
        QCOMPARE(s.tasks[0].children, QList<int>({1, 2}));
        QCOMPARE(s.tasks[1].children, QList<int>());
        QCOMPARE(s.tasks[3].children, QList<int>({4}));
        QList<bool> groups;
        for (const tp::ScheduleTask &t : s.tasks)
            groups.append(t.group);
        // Index 0 and 3 are groups because they have children, and index 4 because it was marked
        // as one before. That makes 3 groups and 2 activities.
        QCOMPARE(groups, QList<bool>({true, false, false, true, true}));
        QCOMPARE(s.groups(), 3);
        QCOMPARE(s.activities(), 2);
    }

    // buildTaskTree() is not called, so the answers have to come from the levels 1, 2, 3, 2, 1.
    // Descendants are the tasks that follow as long as they are deeper. A position outside the
    // list gives an empty list.
    void descendantsAndPath()
    {
        tp::Schedule s;
        s.tasks = {group(1, 1, "A"), group(2, 2, "B"), task(3, 1, 1, 1), group(4, 2, "C"), task(5, 1, 1, 1)};
        s.tasks[2].level = 3;
        s.tasks[4].level = 1;
        QCOMPARE(s.descendants(0), QList<int>({1, 2, 3}));
        QCOMPARE(s.descendants(3), QList<int>()); // next task is not deeper
        QCOMPARE(s.descendants(4), QList<int>()); // the last task
        QCOMPARE(s.descendants(-1), QList<int>());
        QCOMPARE(s.path(2), QStringList({"A", "B"}));
        QCOMPARE(s.path(3), QStringList({"A"}));
        QCOMPARE(s.path(4), QStringList());
        QCOMPARE(s.path(9), QStringList());
    }

    void countsAndMilestones()
    {
        tp::Schedule s;
        s.tasks = {group(1, 1, "A"), task(2, 1, 1, 0), task(3, 1, 1, 1)};
        // The group carries the mark too, yet the count is 1: milestones are counted among
        // activities.
        s.tasks[0].milestone = s.tasks[1].milestone = true;
        QCOMPARE(s.milestones(), 1);
        QCOMPARE(s.indexOf(3), 2);
        QCOMPARE(s.indexOf(5), -1);
    }

    void workingDays()
    {
        tp::Schedule s;
        s.restWeekdays = {6, 7};
        // A Monday, so day 6 is Saturday 6 January and day 7 is Sunday. Day d is the start plus d
        // - 1 days, which makes 9 January day 9.
        s.start = QDate(2024, 1, 1);
        QVERIFY(s.workingDay(6)); // every day works while allDaysWorking is set
        s.allDaysWorking = false;
        QVERIFY(!s.workingDay(6));
        QVERIFY(!s.workingDay(7));
        QVERIFY(s.workingDay(8));
        s.restDates = {QDate(2024, 1, 9)};
        QVERIFY(!s.workingDay(9));
        // Without a start no day can be matched to a weekday, so day 6 counts as working even
        // though allDaysWorking is still false.
        s.start = QDate();
        QVERIFY(s.workingDay(6)); // no calendar without a start date
    }

    void workingDaysOf_data()
    {
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<bool>("onDemand");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("upTo");
        QTest::addColumn<QList<int>>("days");
        // The steps are 7 days from the first: 1, 8, 15. Day 22 would be next but lies beyond the
        // task's last day 20.
        QTest::newRow("on demand, every seventh day") << false << true << 1 << 20 << 30 << QList<int>{1, 8, 15};
        QTest::newRow("first day 0 starts on day 1") << false << false << 0 << 3 << 30 << QList<int>{1, 2, 3};
        QTest::newRow("cut at the last day given") << false << false << 2 << 9 << 4 << QList<int>{2, 3, 4};
        QTest::newRow("empty range") << false << false << 5 << 4 << 30 << QList<int>{};
        QTest::newRow("rest days skipped") << true << false << 4 << 9 << 30 << QList<int>{4, 5, 8, 9};
        // Working days 1–5, 8–12, 15–19: the 1st, 8th and 15th of them.
        QTest::newRow("on demand counts working days") << true << true << 1 << 29 << 30 << QList<int>{1, 10, 19};
    }
    void workingDaysOf()
    {
        QFETCH(bool, calendar);
        QFETCH(bool, onDemand);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, upTo);
        QFETCH(QList<int>, days);
        tp::Schedule s;
        if (calendar)
            weekdaysOnly(s);
        tp::ScheduleTask t = task(1, first, last, last - first + 1);
        t.onDemand = onDemand;
        QCOMPARE(tp::workingDaysOf(s, t, upTo), days);
    }

    void workingDaysOfHugeRange()
    {
        tp::Schedule s;
        // Counting up to the largest int would overflow on the last step and take very long. The
        // result is cut at kMaxScheduleDay instead.
        const tp::ScheduleTask t = task(1, 1, std::numeric_limits<int>::max(), 1);
        QCOMPARE(tp::workingDaysOf(s, t, std::numeric_limits<int>::max()).size(), tp::kMaxScheduleDay);
    }

    // Quotes, asterisks and the ⟦…⟧ marker are removed, a non-breaking space counts as a space,
    // runs of spaces shrink to one and the ends are trimmed. Names that differ just in these ways
    // become equal.
    void normTaskName()
    {
        QCOMPARE(tp::normTaskName(QStringLiteral("  „Изкоп“ ⟦ПРОВЕРИ⟧  на\u00A0*ръка*  ")), QStringLiteral("изкоп на ръка"));
        QCOMPARE(tp::normTaskName(QStringLiteral("«A» 'b' \"C\"")), QStringLiteral("a b c"));
    }
};

class TestScheduleJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbersAndOptionalKeys()
    {
        tp::ScheduleTask t = task(1, 1, 2, 2);
        // 0.125 is exact in binary, so this is a true half; it has to go up to 0.13 and not to the
        // even 0.12.
        t.quantity = 0.125;
        // Zero is a real value and is written. A negative number means that the field is absent,
        // and then the key is left out.
        t.fieldDays = 0;
        t.links = {link(5, "FS", 2.0000000001)};
        QJsonObject o = firstTaskJson(t);
        QCOMPARE(o.value("kvo").toDouble(), 0.13);
        QCOMPARE(o.value("poleDni").toDouble(), 0.0);
        const QJsonObject l = o.value("vrazki").toArray().first().toObject();
        QVERIFY(!l.contains("uid"));
        QVERIFY(compact(l).contains("\"lag\":2,"));

        t.quantity = 3;
        t.fieldDays = -1;
        t.links = {link(0)};
        t.links[0].uid = 17;
        o = firstTaskJson(t);
        QVERIFY(compact(o).contains("\"kvo\":3,"));
        QVERIFY(!o.contains("poleDni"));
        QVERIFY(compact(o.value("vrazki").toArray().first().toObject()).contains("\"uid\":17"));
    }

    void bareTaskWritesTenKeys()
    {
        const QJsonObject o = firstTaskJson(task(1, 1, 2, 2));
        QStringList keys = o.keys();
        keys.sort();
        // Keys for empty values are left out to keep a task short, but the list of links is
        // written even when empty.
        QCOMPARE(keys, QStringList({"dni", "do", "ime", "n", "nivo", "ot", "roditel", "uid", "vrazki", "wbs"}));
    }

    void scheduleWithoutStartOrLists()
    {
        const QJsonObject o = tp::scheduleToJson(tp::Schedule());
        // A missing start is written as an empty string, which the reader turns back into an
        // invalid date. The rest days are written even when empty, unlike the deliveries and
        // indicators.
        QCOMPARE(o.value("nachalo").toString(), QString());
        QVERIFY(o.value("pochivniDni").isArray());
        QVERIFY(!o.contains("dostavki"));
        QVERIFY(!o.contains("pokazateli"));
        QVERIFY(!tp::scheduleFromJson(o).start.isValid());
    }

    void readDefaults()
    {
        tp::Schedule s = readJson(R"({"zadachi":[{"nivo":0},{"nivo":-3,"roditel":0},7,
            {"nivo":2.5,"vrazki":[{"n":2}],"poleDni":"x"}],
            "zabelezhki":[{"vid":"warning"},{"vid":"грешка"},{},{"vid":"error"}],
            "pochivniDni":[6,"7",7.5],"pochivniDati":["2024-01-03","не"]})");
        // The entry 7 is not an object, but it keeps its place as a default task, so the positions
        // of those after it do not shift.
        QCOMPARE(s.tasks.size(), 4);
        QCOMPARE(s.tasks[0].level, 1);
        QCOMPARE(s.tasks[1].level, 1);
        QCOMPARE(s.tasks[1].parent, -1); // the stored parent plays no part
        QCOMPARE(s.tasks[2], tp::ScheduleTask());
        QCOMPARE(s.tasks[3].level, 1); // not a whole number
        QCOMPARE(s.tasks[3].links.first().type, QStringLiteral("FS"));
        // An absent key means no field value, -1, whereas a key with an unusable value reads as 0.
        QCOMPARE(s.tasks[0].fieldDays, -1.0);
        QCOMPARE(s.tasks[3].fieldDays, 0.0);
        // Just the word "error" gives severity 0. Unknown words and a missing key fall back to 1,
        // like a warning.
        QCOMPARE(s.notes[0].severity, 1);
        QCOMPARE(s.notes[1].severity, 1);
        QCOMPARE(s.notes[2].severity, 1);
        QCOMPARE(s.notes[3].severity, 0);
        // Values that are not whole numbers become 0, and an unreadable date becomes an invalid
        // one. Neither is dropped, so both lists keep their length.
        QCOMPARE(s.restWeekdays, QList<int>({6, 0, 0}));
        QCOMPARE(s.restDates.size(), 2);
        QVERIFY(!s.restDates[1].isValid());
        QVERIFY(s.allDaysWorking);
        QCOMPARE(s.minutesPerDay, 480.0);
    }

    void roundTrip()
    {
        tp::Schedule s = fullSchedule();
        // This mark is not stored in the JSON. It is set for the writing and cleared before the
        // comparison, to show that it comes back as false.
        s.tasks[1].workersFromResources = true;
        const QJsonObject o = tp::scheduleToJson(s);
        const tp::Schedule back = tp::scheduleFromJson(QJsonDocument::fromJson(QJsonDocument(o).toJson()).object());
        s.tasks[1].workersFromResources = false;
        QCOMPARE(back.tasks, s.tasks);
        QCOMPARE(back, s);
    }

    void roundTripRoundsNumbers()
    {
        tp::Schedule s = fullSchedule();
        s.tasks[1].workers = 2.3456;
        s.workerDays = 17.999999999999;
        // Passes the object on without turning it into text, so the rounding to two decimals is
        // the work of the schedule's own JSON functions.
        const tp::Schedule back = tp::scheduleFromJson(tp::scheduleToJson(s));
        QCOMPARE(back.tasks[1].workers, 2.35);
        QCOMPARE(back.workerDays, 18.0);
    }
};

ZMO_TEST(TestScheduleModel)
ZMO_TEST(TestScheduleJson)

#include "tst_schedulemodel.moc"
