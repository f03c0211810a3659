/*
 * Builds small mpp::Project values in memory, writes them with mpp::toMsProjectXml and checks the
 * MS Project XML that comes out. Most checks go through parse, which turns the bytes into a tree
 * of nodes, so a test can compare child names in order, read values by name and walk repeated
 * elements. The raw bytes are inspected only where the tree cannot answer: the XML declaration,
 * and text that must not occur anywhere. The local builders fill in just the fields a test needs,
 * and the rest keep their defaults, which are part of what is tested.
 */
#include "formats/mppxml.h"
#include "support/testmain.h"
#include "xmlnode.h"

#include <QTest>

namespace {

using xmlnode::Node;

// The document element of the project as written; fails the test on broken XML.
Node parse(const mpp::Project &p)
{
    return xmlnode::parse(mpp::toMsProjectXml(p));
}

// Sets only the identifying fields. Tests lean on the untouched defaults: a task built by this
// call alone is written with the duration PT0H0M0S.
mpp::Task xmlTask(int uid, int id, const QString &name = {})
{
    mpp::Task t;
    t.uid = uid;
    t.id = id;
    t.name = name;
    return t;
}

// A baseUid of -1 stands for a calendar without a base and is written as BaseCalendarUID -1. Any
// calendar that names a base is a derived one.
mpp::Calendar xmlCalendar(int uid, const QString &name, int baseUid = -1)
{
    mpp::Calendar c;
    c.uid = uid;
    c.name = name;
    c.baseUid = baseUid;
    return c;
}

// Both dates are inclusive, so a one-day exception passes the same date twice. Recurrence and
// weekdays stay at their defaults; calendars() sets them afterwards for its weekly case.
mpp::CalendarException xmlException(QDate from, QDate to, bool working)
{
    mpp::CalendarException e;
    e.from = from;
    e.to = to;
    e.working = working;
    return e;
}

} // namespace

// Each slot builds its own project and the class has no fields, so the tests can run alone or in
// any order. A slot whose name ends in _data feeds the slot of the same name, and its column names
// must match the names used in QFETCH and QTEST.
class TestMppXml : public QObject
{
    Q_OBJECT

private slots:
    void emptyProject()
    {
        // The declaration is checked on the raw bytes because the parsed tree starts at the
        // document element.
        const QByteArray xml = mpp::toMsProjectXml(mpp::Project());
        QVERIFY(xml.startsWith(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Project "));
        const Node root = parse(mpp::Project());
        QCOMPARE(root.name, QStringLiteral("Project"));
        // List comparison is ordered, so this fixes the sequence of the elements as well as their
        // set. It also shows that an unset title, date or currency symbol leaves no element
        // behind.
        QCOMPARE(root.names(),
            (QStringList { "SaveVersion", "DefaultStartTime", "DefaultFinishTime", "MinutesPerDay",
                "MinutesPerWeek", "DaysPerMonth", "ExtendedAttributes", "Calendars", "Tasks",
                "Resources", "Assignments" }));
        QCOMPARE(root.value("SaveVersion"), QStringLiteral("14"));
        QCOMPARE(root.value("DefaultStartTime"), QStringLiteral("08:00:00"));
        QCOMPARE(root.value("DefaultFinishTime"), QStringLiteral("17:00:00"));
        QCOMPARE(root.value("MinutesPerDay"), QStringLiteral("480"));
        // Empty lists still produce their section elements. The name check above returns from the
        // test on failure, so child() is known to find each of these here.
        for (const char *list :
            { "ExtendedAttributes", "Calendars", "Tasks", "Resources", "Assignments" })
            QVERIFY(root.child(QString::fromLatin1(list))->kids.isEmpty());
    }

    void header()
    {
        mpp::Project p;
        p.title = QStringLiteral("Ремонт");
        p.start = QDateTime(QDate(2025, 2, 3), QTime(8, 0));
        p.finish = QDateTime(QDate(2025, 2, 28), QTime(17, 0));
        // A fractional value has to survive: 450.5 is written as 450.5, not rounded to whole
        // minutes.
        p.minutesPerDay = 450.5;
        p.currencySymbol = QStringLiteral("€");
        const Node root = parse(p);
        QCOMPARE(root.names().mid(0, 4),
            (QStringList { "SaveVersion", "Title", "StartDate", "FinishDate" }));
        QCOMPARE(root.value("StartDate"), QStringLiteral("2025-02-03T08:00:00"));
        QCOMPARE(root.value("MinutesPerDay"), QStringLiteral("450.5"));
        QCOMPARE(root.value("CurrencySymbol"), QStringLiteral("€"));
    }

    void projectCalendar_data()
    {
        QTest::addColumn<QString>("calendarName");
        QTest::addColumn<QString>("uid");
        // Two calendars bear this name, 2 and 7. Calendar 2 is derived from 3, so the project's
        // calendar has to be 7.
        QTest::newRow("named") << "Нощен"
                               << "7";
        // No calendar has this name; the expected fallback is 3, the first in the list that has no
        // base.
        QTest::newRow("none named") << "Друг"
                                    << "3";
    }
    void projectCalendar()
    {
        QFETCH(QString, calendarName);
        mpp::Project p;
        p.calendarName = calendarName;
        // The derived namesake stands first on purpose: a lookup that took the first calendar with
        // a matching name would answer 2 instead of 7.
        p.calendars = { xmlCalendar(2, QStringLiteral("Нощен"), 3),
            xmlCalendar(3, QStringLiteral("Стандартен")), xmlCalendar(7, QStringLiteral("Нощен")) };
        QTEST(parse(p).value("CalendarUID"), "uid");
    }

    void tasks()
    {
        // A blank row keeps its place in the list but is reduced to UID, ID and IsNull. The name
        // is set here only to show that it is dropped.
        mpp::Task blank = xmlTask(9, 2);
        blank.isNull = true;
        blank.name = QStringLiteral("не се пише");
        mpp::Task t = xmlTask(3, 3, QStringLiteral("Бетон"));
        // Durations are in minutes and are rounded to whole ones: 90.4 becomes 90, written
        // PT1H30M0S. The unit does not change that text; together with the estimated flag it
        // selects DurationFormat, 37 for estimated hours.
        t.duration = 90.4;
        t.durationUnits = QStringLiteral("h");
        t.estimated = true;
        t.notes = QStringLiteral("a < b & c");
        t.start = QDateTime(QDate(2025, 2, 3), QTime(8, 0));
        t.baselineFinish = QDateTime(QDate(2025, 2, 4), QTime(17, 0));
        mpp::Link ss;
        ss.predecessorUid = 1;
        ss.type = QStringLiteral("SS");
        ss.lagRaw = 4800;
        ss.lagUnits = QStringLiteral("d");
        // Link types match case-sensitively. The lower-case "ss" is not recognised and is written
        // as Type -1, while "SS" gives 3; the link itself is kept in both cases.
        mpp::Link odd = ss;
        odd.type = QStringLiteral("ss");
        odd.lagRaw = 0;
        t.predecessors = { ss, odd };
        mpp::Project p;
        p.tasks = { xmlTask(0, 0), blank, t };
        const QList<Node> tasks = parse(p).child("Tasks")->all("Task");
        QCOMPARE(tasks.size(), 3);
        // value() gives "-" for an absent element, as the blank rows in outlineNumbers() show. An
        // empty string here therefore means that Name is written, but empty.
        QCOMPARE(tasks.at(0).value("Name"), QString());
        QCOMPARE(tasks.at(0).value("Duration"), QStringLiteral("PT0H0M0S"));
        QCOMPARE(tasks.at(1).names(), (QStringList { "UID", "ID", "IsNull" }));
        QCOMPARE(tasks.at(1).value("IsNull"), QStringLiteral("1"));
        const Node &task = tasks.at(2);
        QCOMPARE(task.value("IsNull"), QStringLiteral("0"));
        QCOMPARE(task.value("Duration"), QStringLiteral("PT1H30M0S"));
        QCOMPARE(task.value("DurationFormat"), QStringLiteral("37"));
        QCOMPARE(task.value("Work"), QStringLiteral("PT0H0M0S"));
        QCOMPARE(task.value("Priority"), QStringLiteral("500"));
        QCOMPARE(task.value("CalendarUID"), QStringLiteral("-1"));
        QCOMPARE(task.value("Notes"), QStringLiteral("a < b & c"));
        // The finish was never set, and an invalid date leaves its element out rather than writing
        // an empty one. The baseline below follows the same rule: only its finish is set, so it
        // holds Number and Finish.
        QVERIFY(!task.child("Finish"));
        const QList<Node> links = task.all("PredecessorLink");
        QCOMPARE(links.size(), 2);
        QCOMPARE(links.at(0).names(),
            (QStringList { "PredecessorUID", "Type", "CrossProject", "LinkLag", "LagFormat" }));
        QCOMPARE(links.at(0).value("Type"), QStringLiteral("3"));
        // The raw lag goes through unscaled, 4800 in and 4800 out, with the unit reported
        // separately in LagFormat.
        QCOMPARE(links.at(0).value("LinkLag"), QStringLiteral("4800"));
        QCOMPARE(links.at(1).value("Type"), QStringLiteral("-1"));
        QCOMPARE(task.child("Baseline")->names(), (QStringList { "Number", "Finish" }));
        QCOMPARE(task.names().last(), QStringLiteral("Baseline"));
    }

    // Outline numbers as MS Project shows them; the WBS code follows them
    // when the file stores none.
    void outlineNumbers()
    {
        // The jump from 1 to 3 is the case to watch. Numbers follow the nesting, not the stored
        // level: the level-3 task is the first child of "2" and becomes "2.1", not "2.1.1". The
        // level-2 task after it counts as its sibling and becomes "2.2". The blank row takes no
        // number and does not disturb the count.
        const QList<int> levels = { 0, 1, 2, 2, -1, 1, 3, 2 }; // -1: a blank row
        mpp::Project p;
        for (int i = 0; i < levels.size(); ++i) {
            mpp::Task t = xmlTask(i, i, QStringLiteral("Т%1").arg(i));
            t.isNull = levels.at(i) < 0;
            // The -1 marker belongs to this test only. It becomes isNull, and the level itself is
            // clamped to 0.
            t.outlineLevel = qMax(0, levels.at(i));
            p.tasks << t;
        }
        // A stored code wins over the derived one, so the last task has outline number 2.2 but
        // keeps its own WBS text.
        p.tasks.last().wbs = QStringLiteral("А-1");
        QStringList outline, wbs;
        for (const Node &t : parse(p).child("Tasks")->all("Task")) {
            outline << t.value("OutlineNumber");
            wbs << t.value("WBS");
        }
        QCOMPARE(outline, (QStringList { "0", "1", "1.1", "1.2", "-", "2", "2.1", "2.2" }));
        QCOMPARE(wbs, (QStringList { "0", "1", "1.1", "1.2", "-", "2", "2.1", "А-1" }));
    }

    void durations_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("format");
        // Hours are the largest part used: 2400 minutes are 2400 / 60 = 40 hours, never split into
        // days, even though the unit is days.
        QTest::newRow("week of days") << 2400.0 << "d"
                                      << "PT40H0M0S"
                                      << "7";
        // 89.5 minutes round to 90 before the split into hours and minutes, which gives 1 hour 30
        // minutes.
        QTest::newRow("half rounds away") << 89.5 << "m"
                                          << "PT1H30M0S"
                                          << "3";
        QTest::newRow("elapsed percent") << 60.0 << "e%"
                                         << "PT1H0M0S"
                                         << "20";
        // The sign is written once, before the hours, and the remaining parts are those of the
        // absolute value: 90 = 1 h 30 min.
        QTest::newRow("negative") << -90.0 << "ew"
                                  << "PT-1H30M0S"
                                  << "10";
        // An unknown unit falls back to the same format code as "d", which is 7.
        QTest::newRow("unknown units") << 1.0 << "x"
                                       << "PT0H1M0S"
                                       << "7";
    }
    void durations()
    {
        QFETCH(double, minutes);
        QFETCH(QString, units);
        mpp::Task t = xmlTask(1, 1);
        t.duration = minutes;
        t.durationUnits = units;
        mpp::Project p;
        p.tasks = { t };
        // QList::value returns a default node when the list is empty, so a missing task fails the
        // comparisons below instead of reading out of range.
        const Node task = parse(p).child("Tasks")->all("Task").value(0);
        QTEST(task.value("Duration"), "duration");
        QTEST(task.value("DurationFormat"), "format");
    }

    void calendars()
    {
        mpp::Calendar week = xmlCalendar(1, QStringLiteral("Стандартен"));
        // An exception that makes a day working matters only where the day is otherwise off. The
        // Saturday is written; the Tuesday is already a working day in this week, so it is left
        // out.
        week.exceptions = { xmlException(QDate(2025, 3, 8), QDate(2025, 3, 8), true), // a Saturday
            xmlException(QDate(2025, 3, 4), QDate(2025, 3, 4), true), // a Tuesday
            xmlException(QDate(2025, 3, 3), QDate(2025, 3, 3), false) }; // a holiday
        // The range 3 to 16 March holds two Tuesdays, 4 and 11, and two Thursdays, 6 and 13. The
        // rule is unrolled into four one-day exceptions. The dropped working exception on 4 March
        // does not cancel the day off that the rule puts there.
        mpp::CalendarException weekly = xmlException(QDate(2025, 3, 3), QDate(2025, 3, 16), false);
        weekly.recurrence = 6;
        weekly.weekdays = (1 << 2) | (1 << 4); // Tuesday and Thursday
        week.exceptions << weekly;
        mpp::Calendar resource = xmlCalendar(2, {}, 1);
        // Entries run from Sunday to Saturday, and entry i belongs to DayType i + 1. Sunday and
        // Saturday are inherited here, so only DayType 2 to 6 are written.
        resource.inherited = { true, false, false, false, false, false, true };
        mpp::Calendar onlyWorking = xmlCalendar(3, QStringLiteral("Делник"));
        // 4 to 6 March 2025 are Tuesday to Thursday, all working already, so nothing of this range
        // remains to be written.
        onlyWorking.exceptions = { xmlException(QDate(2025, 3, 4), QDate(2025, 3, 6), true) };
        mpp::Project p;
        p.calendars = { week, resource, onlyWorking };
        const QList<Node> calendars = parse(p).child("Calendars")->all("Calendar");
        QCOMPARE(calendars.size(), 3);
        const Node &standard = calendars.at(0);
        QCOMPARE(standard.names(),
            (QStringList {
                "UID", "Name", "IsBaseCalendar", "BaseCalendarUID", "WeekDays", "Exceptions" }));
        QCOMPARE(standard.value("BaseCalendarUID"), QStringLiteral("-1"));
        QCOMPARE(standard.child("WeekDays")->kids.size(), 7);
        const QList<Node> exceptions = standard.child("Exceptions")->all("Exception");
        QStringList written;
        // Flattens each exception to from/to/working, so that one list comparison covers dates,
        // flags and order. A day runs from 00:00 to 23:59.
        for (const Node &e : exceptions)
            written << e.child("TimePeriod")->value("FromDate") + QLatin1Char('/')
                    + e.child("TimePeriod")->value("ToDate") + QLatin1Char('/')
                    + e.value("DayWorking");
        QCOMPARE(written,
            (QStringList { "2025-03-08T00:00:00/2025-03-08T23:59:00/1",
                "2025-03-03T00:00:00/2025-03-03T23:59:00/0",
                "2025-03-04T00:00:00/2025-03-04T23:59:00/0",
                "2025-03-06T00:00:00/2025-03-06T23:59:00/0",
                "2025-03-11T00:00:00/2025-03-11T23:59:00/0",
                "2025-03-13T00:00:00/2025-03-13T23:59:00/0" }));
        const Node &own = calendars.at(1);
        QCOMPARE(own.value("IsBaseCalendar"), QStringLiteral("0"));
        QCOMPARE(own.value("Name"), QString());
        QStringList days;
        for (const Node &d : own.child("WeekDays")->kids)
            days << d.value("DayType") + d.value("DayWorking");
        QCOMPARE(days, (QStringList { "21", "31", "41", "51", "61" }));
        // A calendar with no exceptions at all has no Exceptions element. One whose exceptions
        // were all left out still has it, empty, as the next check shows.
        QVERIFY(!own.child("Exceptions"));
        QVERIFY(calendars.at(2).child("Exceptions")->kids.isEmpty());
    }

    void customFields()
    {
        mpp::Task a = xmlTask(1, 1, QStringLiteral("А"));
        a.textFields.insert(QStringLiteral("Text3"), QStringLiteral("Дунав АД"));
        // A name beyond the known text fields has no field ID, so it must appear neither in the
        // header nor on the task.
        a.textFields.insert(QStringLiteral("Text31"), QStringLiteral("никъде"));
        a.numberFields.insert(QStringLiteral("Number1"), 2.5);
        mpp::Task b = xmlTask(2, 2, QStringLiteral("Б"));
        b.textFields.insert(QStringLiteral("Text3"), QStringLiteral("Искър ООД"));
        b.textFields.insert(QStringLiteral("Number1"), QString()); // an empty text gives nothing
        // The text entry of the same name takes precedence over this number. As that text is
        // empty, the task gets no Number1 value at all, and the 4 is not used instead.
        b.numberFields.insert(QStringLiteral("Number1"), 4);
        mpp::Project p;
        p.fieldAliases.insert(QStringLiteral("Text3"), QStringLiteral("Доставчик"));
        // An alias entry is enough to list a field in the header, even if no task uses it. Its
        // empty text produces no Alias element, read back as "-".
        p.fieldAliases.insert(QStringLiteral("Flag1"), QString());
        p.tasks = { a, b };
        const Node root = parse(p);
        const QList<Node> fields = root.child("ExtendedAttributes")->all("ExtendedAttribute");
        QStringList header;
        for (const Node &f : fields)
            header << f.value("FieldID") + QLatin1Char(' ') + f.value("FieldName")
                    + QLatin1Char(' ') + f.value("Alias");
        // The header joins the fields that have an alias entry with those the tasks use: Flag1
        // comes only from the first, Number1 only from the second, and Text3 is in both but listed
        // once.
        QCOMPARE(header,
            (QStringList {
                "188743737 Text3 Доставчик", "188743752 Flag1 -", "188743767 Number1 -" }));
        const QList<Node> tasks = root.child("Tasks")->all("Task");
        const auto values = [](const Node &task) {
            QStringList out;
            for (const Node &v : task.all("ExtendedAttribute"))
                out << v.value("FieldID") + QLatin1Char('=') + v.value("Value");
            return out;
        };
        QCOMPARE(values(tasks.at(0)), (QStringList { "188743737=Дунав АД", "188743767=2.5" }));
        QCOMPARE(values(tasks.at(1)), (QStringList { "188743737=Искър ООД" }));
        // Searches the whole document, so the dropped value cannot hide in an element the checks
        // above do not read.
        QVERIFY(!mpp::toMsProjectXml(p).contains("никъде"));
    }

    void resourcesAndAssignments()
    {
        mpp::Project p;
        // Types 0 and 1 swap when written and 2 stays, hence the expected "1", "0", "2". Work is
        // in minutes: 480 / 60 gives PT8H0M0S.
        for (int type : { 0, 1, 2 }) {
            mpp::Resource r;
            r.uid = type + 1;
            r.id = type + 1;
            r.type = type;
            r.maxUnits = 1.5;
            r.work = 480;
            p.resources << r;
        }
        // Only the first resource has a group, and it is the one whose element names are compared
        // below, with Group among them.
        p.resources.first().group = QStringLiteral("Механизация");
        mpp::Assignment a;
        a.uid = 1;
        a.taskUid = 1;
        a.resourceUid = 1;
        a.units = 0.5;
        // Only the finish is set, so the assignment ends with Finish and has no Start element.
        a.finish = QDateTime(QDate(2025, 2, 3), QTime(17, 0));
        p.assignments = { a };
        const Node root = parse(p);
        const QList<Node> resources = root.child("Resources")->all("Resource");
        QCOMPARE(resources.at(0).names(),
            (QStringList { "UID", "ID", "Name", "Type", "IsNull", "Group", "MaxUnits",
                "StandardRate", "Cost", "Work" }));
        QStringList types;
        for (const Node &r : resources)
            types << r.value("Type");
        QCOMPARE(types, (QStringList { "1", "0", "2" }));
        QCOMPARE(resources.at(0).value("MaxUnits"), QStringLiteral("1.5"));
        QCOMPARE(resources.at(0).value("Work"), QStringLiteral("PT8H0M0S"));
        const Node assignment = root.child("Assignments")->all("Assignment").value(0);
        QCOMPARE(assignment.names(),
            (QStringList { "UID", "TaskUID", "ResourceUID", "Units", "Work", "Cost", "Finish" }));
        QCOMPARE(assignment.value("Units"), QStringLiteral("0.5"));
    }
};

ZMO_TEST(TestMppXml)
#include "tst_mppxml.moc"
