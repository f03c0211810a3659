/*
 * Checks the MS Project XML that lkg::mspXml() writes for a plan. The tests build a plan from
 * fixture rows, write it, parse the bytes back into nodes and compare elements, so they depend on
 * content and, in header(), on element order. Two numberings meet here: plan days, counted from 1
 * on the start date with rest days included, and the file's dates and durations, which count
 * working days of 8 hours. Tests that write several rows look a task up by its description, while
 * the project itself is task 0. A fixed clock stands in for the current time in the whole class.
 */
#include "core/clock.h"
#include "domains/lkg/files/files.h"
#include "formats/mpptext.h"
#include "lkg/filesfixture.h"
#include "support/testmain.h"

#include <QTest>

using namespace lkgfiles;
using xmlnode::Node;

namespace {

// Custom fields are stored under a numeric id, not a name, so the name is turned into its id
// first. definitions() checks those ids.
QString msp(const Node &task, const char *field)
{
    return lkgfiles::field(task, mpp::customFieldId(QString::fromLatin1(field)));
}

// The task of the row with that description.
Node taskNamed(const QByteArray &xml, const QString &name)
{
    // The first match wins and no match gives an empty node, so a test needs descriptions that
    // differ from each other and from the project's title.
    for (const Node &t : tasks(xml)) {
        if (t.value(QStringLiteral("Name")) == name)
            return t;
    }
    return Node();
}

// Puts the DayWorking values together in file order, which starts with Sunday: "0111110" rests on
// Sunday and Saturday. A calendar without a week gives "-", which no real week can equal.
QString weekText(const Node &calendar)
{
    QString out;
    const Node *days = calendar.child(QStringLiteral("WeekDays"));
    if (!days)
        return QStringLiteral("-");
    for (const Node &d : days->all(QStringLiteral("WeekDay")))
        out += d.value(QStringLiteral("DayWorking"));
    return out;
}

// Monday 3 March 2025, five days a week: the base of the task cases.
lkg::Plan monday()
{
    // Day 1 is Monday 3 March, so days 6 and 7 are the weekend and day 8 is Monday 10 March.
    return plan(QDate(2025, 3, 3), 5, 30);
}

// Fills Monday to Friday of the first week with 3 workers; the fixture's third argument is the
// last day, not the length. Quantity 10 at norm 4 makes 40 hours, or 5 person-days, while 3
// workers present for 5 days make 120 hours. The two totals differ on purpose of the checks in
// activityTask(), which tell them apart.
lkg::Row activityA()
{
    lkg::Row a = activity(1, 1, 5, 3);
    a.description = QStringLiteral("A");
    a.quantity = 10;
    a.hasQuantity = true;
    a.norm = 4;
    a.hasNorm = true;
    return a;
}

} // namespace

// The clock override is a member, so it holds for as long as the test object lives and covers each
// slot. The header dates and the case without a start date rely on it giving 20 February 2025,
// 09:30:15.
class TestLkgMspXml : public QObject
{
    Q_OBJECT
    zclock::Override m_clock { &fixedNow };

private Q_SLOTS:
    void projectDates_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("workDays");
        QTest::addColumn<int>("term");
        QTest::addColumn<QString>("startDate");
        QTest::addColumn<QString>("finishDate");
        const QDate saturday(2025, 3, 1);
        // The start stays on the Saturday although nobody works then. Day 10 counted from 1 March
        // is Monday 10 March, a working day, so the finish is not moved.
        QTest::newRow("Saturday, term 10") << saturday << 5 << 10 << "2025-03-01T08:00:00"
                                           << "2025-03-10T17:00:00";
        // The Friday before the start would end the project before it begins.
        QTest::newRow("Saturday, term 1") << saturday << 5 << 1 << "2025-03-01T08:00:00"
                                          << "2025-03-01T17:00:00";
        QTest::newRow("Saturday, no term") << saturday << 5 << 0 << "2025-03-01T08:00:00"
                                           << "2025-03-01T17:00:00";
        // Day 7 is Sunday 9 March, and the finish goes back to the last working day: Friday the
        // 7th here, Saturday the 8th with six working days.
        QTest::newRow("term ends on a Sunday")
            << QDate(2025, 3, 3) << 5 << 7 << "2025-03-03T08:00:00"
            << "2025-03-07T17:00:00";
        QTest::newRow("six days, Sunday") << QDate(2025, 3, 3) << 6 << 7 << "2025-03-03T08:00:00"
                                          << "2025-03-08T17:00:00";
        // Without a start date the five-day week is not applied: day 3 from Thursday 20 February
        // is Saturday the 22nd, and it stays there.
        QTest::newRow("no start date: today, every day")
            << QDate() << 5 << 3 << "2025-02-20T08:00:00"
            << "2025-02-22T17:00:00";
    }
    void projectDates()
    {
        QFETCH(QDate, start);
        QFETCH(int, workDays);
        QFETCH(int, term);
        const Node root = xmlnode::parse(lkg::mspXml(plan(start, workDays, term), QString()));
        QTEST(root.value("StartDate"), "startDate");
        QTEST(root.value("FinishDate"), "finishDate");
    }

    void header()
    {
        const QByteArray xml = lkg::mspXml(lkg::Plan(), QStringLiteral("Строител ООД"));
        // Compares raw bytes, since the parsed tree no longer shows the declaration, the namespace
        // or the indent of four spaces.
        QVERIFY(xml.startsWith(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Project "
            "xmlns=\"http://schemas.microsoft.com/project\">\n    <SaveVersion>14"));
        const Node root = xmlnode::parse(xml);
        const QStringList names = root.names();
        // The positions pin the order of the elements, which the MS Project schema fixes as a
        // sequence. An element added or left out earlier in the header moves index 55 and fails
        // here; the next check shows that nothing follows Assignments.
        QCOMPARE(names.indexOf("ExtendedAttributes"), 55);
        QCOMPARE(names.mid(55),
            QStringList(
                { "ExtendedAttributes", "Calendars", "Tasks", "Resources", "Assignments" }));
        QCOMPARE(names.mid(0, 10),
            QStringList({ "SaveVersion", "Name", "Title", "Author", "CreationDate", "Revision",
                "LastSaved", "ScheduleFromStart", "StartDate", "FinishDate" }));
        QCOMPARE(names.at(45), QStringLiteral("CurrentDate"));
        QCOMPARE(names.at(54), QStringLiteral("AdminProject"));
        QCOMPARE(root.value("Title"), QStringLiteral("Линеен календарен график"));
        QCOMPARE(root.value("Author"), QStringLiteral("Строител ООД"));
        QCOMPARE(root.value("CreationDate"), QStringLiteral("2025-02-20T09:30:15"));
        QCOMPARE(root.value("CurrentDate"), QStringLiteral("2025-02-20T09:30:15"));
        QCOMPARE(root.value("CurrencySymbol"), QStringLiteral("€"));
        // This has to be the UID of the plan's own calendar, which calendars() finds in second
        // place, not that of Standard.
        QCOMPARE(root.value("CalendarUID"), QStringLiteral("3"));
        lkg::Plan named;
        named.object = QStringLiteral("Ремонт на училище");
        QCOMPARE(xmlnode::parse(lkg::mspXml(named, {})).value("Title"),
            QStringLiteral("Ремонт на училище"));
    }

    // Always all 36 definitions, with MS Project's own field ids.
    void definitions()
    {
        const Node root = xmlnode::parse(lkg::mspXml(lkg::Plan(), QString()));
        const QList<Node> defs = root.child("ExtendedAttributes")->all("ExtendedAttribute");
        QCOMPARE(defs.size(), 36);
        QStringList names;
        for (const Node &d : defs) {
            // msp() looks fields up through the same function, so a definition with another id
            // would describe a field the other tests never read.
            QCOMPARE(d.value("FieldID"), QString::number(mpp::customFieldId(d.value("FieldName"))));
            QVERIFY(d.value("Alias") != QLatin1String("-"));
            names << d.value("FieldName");
        }
        QCOMPARE(names.mid(0, 14),
            QStringList({ "Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7", "Text8",
                "Text9", "Text10", "Flag1", "Flag2", "Flag3", "Number1" }));
        QCOMPARE(names.mid(22, 3), QStringList({ "Number10", "Text11", "Text12" }));
        QCOMPARE(names.last(), QStringLiteral("Text23"));
        const QHash<QString, QString> ids = [&] {
            QHash<QString, QString> h;
            for (const Node &d : defs)
                h.insert(d.value("FieldName"), d.value("FieldID"));
            return h;
        }();
        // Literal ids check customFieldId() itself, which the loop above only takes as its
        // measure. Text ids are not one run: 13 steps on from Text1 would give 188743744, while
        // Text14 has 188744000. From there Text23 is again 9 further.
        QCOMPARE(ids.value("Text14"), QStringLiteral("188744000"));
        QCOMPARE(ids.value("Text1"), QStringLiteral("188743731"));
        QCOMPARE(ids.value("Flag3"), QStringLiteral("188743754"));
        QCOMPARE(ids.value("Number6"), QStringLiteral("188743982"));
        QCOMPARE(ids.value("Text23"), QStringLiteral("188744009"));
        // Text11 stands at index 23, so index 26 is Text14.
        QCOMPARE(defs.at(26).value("Alias"), QStringLiteral("Специалност"));
    }

    void calendars_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("workDays");
        QTest::addColumn<QString>("week"); // Sunday to Saturday
        QTest::newRow("five days") << QDate(2025, 3, 3) << 5 << "0111110";
        QTest::newRow("six days") << QDate(2025, 3, 3) << 6 << "0111111";
        QTest::newRow("seven days") << QDate(2025, 3, 3) << 7 << "1111111";
        QTest::newRow("no start date") << QDate() << 5 << "1111111";
    }
    void calendars()
    {
        QFETCH(QDate, start);
        QFETCH(int, workDays);
        const Node root = xmlnode::parse(lkg::mspXml(plan(start, workDays, 10), QString()));
        const QList<Node> calendars = root.child("Calendars")->all("Calendar");
        QCOMPARE(calendars.size(), 3);
        QCOMPARE(calendars.at(0).value("Name"), QStringLiteral("Standard"));
        // Standard keeps Monday to Friday in each case; only the second calendar follows the
        // plan's working days.
        QCOMPARE(weekText(calendars.at(0)), QStringLiteral("0111110"));
        QCOMPARE(calendars.at(1).value("Name"), QStringLiteral("Календар"));
        QCOMPARE(calendars.at(1).value("UID"), QStringLiteral("3"));
        QTEST(weekText(calendars.at(1)), "week");
        // The week starts with Sunday, so index 1 is Monday. The local name hides the monday()
        // helper in this slot.
        const Node *monday = &calendars.at(1).child("WeekDays")->kids.at(1);
        const QList<Node> times = monday->child("WorkingTimes")->all("WorkingTime");
        QCOMPARE(times.size(), 2);
        QCOMPARE(times.at(1).value("FromTime"), QStringLiteral("13:00:00"));
        QVERIFY(
            !calendars.at(0).child("WeekDays")->kids.at(0).child("WorkingTimes")); // Sunday rests
        QCOMPARE(calendars.at(2).value("Name"), QStringLiteral("Работна ръка"));
        // The calendar of the labour resource has no week of its own and takes its days from the
        // plan's calendar, UID 3. A week written here would override that one.
        QCOMPARE(calendars.at(2).value("BaseCalendarUID"), QStringLiteral("3"));
        QVERIFY(!calendars.at(2).child("WeekDays"));
    }

    void activityTask()
    {
        lkg::Plan p = monday();
        p.rows << activityA();
        const QByteArray xml = lkg::mspXml(p, QString());
        const Node a = taskNamed(xml, "A");
        QCOMPARE(a.value("UID"), QStringLiteral("1"));
        QCOMPARE(a.value("Start"), QStringLiteral("2025-03-03T08:00:00"));
        QCOMPARE(a.value("Finish"), QStringLiteral("2025-03-07T17:00:00"));
        QCOMPARE(a.value("Duration"), QStringLiteral("PT40H0M0S"));
        QCOMPARE(a.value("RemainingDuration"), QStringLiteral("PT40H0M0S"));
        // Work comes from presence, 5 days x 8 hours x 3 workers, and not from the norm, whose 40
        // hours appear in Text5.
        QCOMPARE(a.value("Work"), QStringLiteral("PT120H0M0S"));
        QCOMPARE(a.value("EarlyStart"), a.value("Start"));
        QCOMPARE(msp(a, "Text3"), QStringLiteral("10"));
        QCOMPARE(msp(a, "Text4"), QStringLiteral("4"));
        // The number is padded to six characters, hence one space before 40.00 and two before
        // 5.00.
        QCOMPARE(msp(a, "Text5"), QStringLiteral(" 40.00 ч.ч."));
        QCOMPARE(msp(a, "Text6"), QStringLiteral("  5.00 ч.д."));
        // 5 person-days shared by 3 workers are 1.67 days, given as 2 whole days; the row itself
        // still lasts 5.
        QCOMPARE(msp(a, "Text8"), QStringLiteral("2 дни"));
        QCOMPARE(msp(a, "Number3"), QStringLiteral("2"));
        QCOMPARE(msp(a, "Number6"), QStringLiteral("1"));
        QCOMPARE(msp(a, "Text9"), QStringLiteral("Работна ръка[3]"));
        QCOMPARE(msp(a, "Text17"), QStringLiteral("3 раб."));
        QCOMPARE(msp(a, "Flag2"), QStringLiteral("1"));
        QCOMPARE(msp(a, "Flag1"), QStringLiteral("-"));
        const Node root = xmlnode::parse(xml);
        const QList<Node> assignments = root.child("Assignments")->all("Assignment");
        QCOMPARE(assignments.size(), 1);
        QCOMPARE(assignments.at(0).value("Units"), QStringLiteral("3"));
        QCOMPARE(assignments.at(0).value("TaskUID"), QStringLiteral("1"));
        QCOMPARE(assignments.at(0).value("Work"), QStringLiteral("PT120H0M0S"));
        QCOMPARE(
            root.child("Resources")->child("Resource")->value("MaxUnits"), QStringLiteral("3"));
        const Node project = tasks(xml).at(0);
        QCOMPARE(project.value("UID"), QStringLiteral("0"));
        QCOMPARE(project.value("Work"), QStringLiteral("PT120H0M0S"));
        QCOMPARE(msp(project, "Number5"), QStringLiteral("30"));
        QVERIFY(project.value("Notes").contains(
            QStringLiteral("R_макс = 3 раб.   Σ трудоемкост = 5.00 ч.д. (40.00 ч.ч.)")));
    }

    // Lags in working days from where both rows were placed.
    void links_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("links");
        QTest::addColumn<bool>("isMilestone");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("lag");
        // LinkLag is in tenths of a minute, so one working day of 480 minutes is 4800. The type
        // codes are 0 for FF, 1 for FS, 2 for SF and 3 for SS. A ends on Friday, day 5, and day 8
        // is the Monday after it: the weekend between them adds no lag.
        QTest::newRow("FS, the next Monday") << 8 << 9 << "1" << false << "1"
                                             << "0";
        QTest::newRow("FS, a day later") << 9 << 9 << "1" << false << "1"
                                         << "4800";
        // Day 4 is Thursday, so B overlaps A on Thursday and Friday, which gives minus two days.
        QTest::newRow("FS, overlapping") << 4 << 9 << "1" << false << "1"
                                         << "-9600";
        QTest::newRow("SS") << 3 << 9 << "1SS" << false << "3"
                            << "9600";
        // From A's finish on Friday to B's finish on Tuesday, day 9, there are two working days,
        // Monday and Tuesday.
        QTest::newRow("FF") << 3 << 9 << "1FF" << false << "0"
                            << "9600";
        // Runs from A's start on Monday the 3rd to B's finish on Tuesday the 11th: 5 + 2 working
        // days, 7 x 4800 = 33600.
        QTest::newRow("SF") << 3 << 9 << "1SF" << false << "2"
                            << "33600";
        // Day 12 is a week after A's finish, yet the lag is 0: the gap before this milestone is
        // not written as a lag.
        QTest::newRow("FS into a milestone") << 12 << 12 << "1" << true << "1"
                                             << "0";
        // The link asks for 5 days, but the rows are placed with none between them, and the
        // placing decides.
        QTest::newRow("own lag not read") << 8 << 9 << "1FS+5" << false << "1"
                                          << "0";
    }
    void links()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, links);
        QFETCH(bool, isMilestone);
        lkg::Plan p = monday();
        lkg::Row b = isMilestone ? milestone(2, end, links) : activity(2, start, end, 1, links);
        b.description = QStringLiteral("B");
        p.rows << activityA() << b;
        const Node task = taskNamed(lkg::mspXml(p, QString()), "B");
        const QList<Node> predecessors = task.all("PredecessorLink");
        QCOMPARE(predecessors.size(), 1);
        QCOMPARE(predecessors.at(0).value("PredecessorUID"), QStringLiteral("1"));
        QTEST(predecessors.at(0).value("Type"), "type");
        QTEST(predecessors.at(0).value("LinkLag"), "lag");
        QCOMPARE(predecessors.at(0).value("LagFormat"), QStringLiteral("7"));
        // 0 is "as soon as possible": a linked task gets its place from the link and its lag, so
        // it needs no date of its own.
        QCOMPARE(task.value("ConstraintType"), QStringLiteral("0"));
    }

    // Rows are placed on working days; a milestone at the end of its day.
    void placing()
    {
        lkg::Plan p = monday();
        // Days 6 and 7 are both at rest, so the activity moves forward to Monday and keeps one
        // day, with 8 hours x 2 workers as its work. The milestone on day 6 moves the other way,
        // back to the end of Friday.
        lkg::Row c = activity(1, 6, 7, 2);
        c.description = QStringLiteral("C");
        lkg::Row m = milestone(2, 6);
        m.description = QStringLiteral("M");
        p.rows << c << m;
        const QByteArray xml = lkg::mspXml(p, QString());
        const Node ct = taskNamed(xml, "C");
        QCOMPARE(ct.value("Start"), QStringLiteral("2025-03-10T08:00:00"));
        QCOMPARE(ct.value("Finish"), QStringLiteral("2025-03-10T17:00:00"));
        QCOMPARE(ct.value("Duration"), QStringLiteral("PT8H0M0S"));
        QCOMPARE(ct.value("Work"), QStringLiteral("PT16H0M0S"));
        const Node mt = taskNamed(xml, "M");
        QCOMPARE(mt.value("Start"), QStringLiteral("2025-03-07T17:00:00"));
        QCOMPARE(mt.value("Finish"), QStringLiteral("2025-03-07T17:00:00"));
        QCOMPARE(mt.value("EarlyStart"), QStringLiteral("2025-03-07T17:00:00"));
        QCOMPARE(mt.value("Duration"), QStringLiteral("PT0H0M0S"));
        QCOMPARE(mt.value("Milestone"), QStringLiteral("1"));
        QCOMPARE(msp(mt, "Text10"), QStringLiteral("0 дни"));
        // Number4 counts the days before the event and Text11 is that count plus one. The end of
        // day 6 has six days behind it, so the text says 7; in branches() a start on day 2 gives 1
        // and 2. Both keep the plan's day, not the Friday the milestone was moved to.
        QCOMPARE(msp(mt, "Text11"), QStringLiteral("7 ден"));
        QCOMPARE(msp(mt, "Number4"), QStringLiteral("6"));
        // The project runs from the earliest start to the latest finish.
        const Node project = tasks(xml).at(0);
        QCOMPARE(project.value("Start"), QStringLiteral("2025-03-07T08:00:00"));
        QCOMPARE(project.value("Finish"), QStringLiteral("2025-03-10T17:00:00"));
        // Friday the 7th and Monday the 10th are the two working days, 16 hours; the weekend
        // between them does not count.
        QCOMPARE(project.value("Duration"), QStringLiteral("PT16H0M0S"));
    }

    void outline()
    {
        lkg::Plan p = monday();
        // The last row skips level 2 under its branch. The missing level is written as 0, which
        // gives 2.0.1, and the counters of the first branch must not carry over into the second.
        p.rows << branch(1, 1, QStringLiteral("Груб строеж")) << atLevel(activity(2, 1, 2), 2)
               << atLevel(activity(3, 3, 4), 2) << branch(4, 1, QStringLiteral("Довършителни"))
               << atLevel(activity(5, 5, 5), 3);
        QStringList wbs, levels, outline;
        for (const Node &t : tasks(lkg::mspXml(p, QString()))) {
            wbs << t.value("WBS");
            outline << t.value("OutlineNumber");
            levels << t.value("OutlineLevel");
        }
        QCOMPARE(wbs, QStringList({ "0", "1", "1.1", "1.2", "2", "2.0.1" }));
        QCOMPARE(outline, wbs);
        QCOMPARE(levels, QStringList({ "0", "1", "2", "2", "1", "3" }));
    }

    void branches()
    {
        lkg::Plan p = monday();
        lkg::Row outside = atLevel(activity(4, 1, 3), 2);
        outside.kind = lkg::RowKind::OutsideTerm;
        lkg::Row x = atLevel(activity(2, 2, 4, 2), 2);
        x.quantity = 3;
        x.hasQuantity = true;
        x.norm = 1.5;
        x.hasNorm = true;
        // Three branches show three outcomes: the first has tasks and is written, the second holds
        // only a row outside the term and the third holds nothing. The last two become no task and
        // are named in the project's notes instead.
        p.rows << branch(1, 1, QStringLiteral("Груб строеж")) << x << atLevel(milestone(6, 8), 2)
               << branch(3, 1, QStringLiteral("Проектиране")) << outside
               << branch(5, 1, QStringLiteral("Празен"));
        const QByteArray xml = lkg::mspXml(p, QString());
        const QList<Node> all = tasks(xml);
        QCOMPARE(all.size(), 4); // the project, one branch, an activity, a milestone
        const Node b = all.at(1);
        QCOMPARE(b.value("Name"), QStringLiteral("Груб строеж"));
        QCOMPARE(b.value("Summary"), QStringLiteral("1"));
        QCOMPARE(b.value("Type"), QStringLiteral("1"));
        QCOMPARE(b.value("Critical"), QStringLiteral("0"));
        // A branch takes its dates from the rows under it and carries no early start, unlike the
        // activity and the milestone in the tests above.
        QVERIFY(!b.child("EarlyStart"));
        QCOMPARE(b.value("Start"), QStringLiteral("2025-03-04T08:00:00"));
        QCOMPARE(b.value("Finish"), QStringLiteral("2025-03-10T17:00:00"));
        // The span runs from Tuesday the 4th, where the activity starts, to the milestone on
        // Monday the 10th: 5 working days, 40 hours. The work is the activity's alone, 3 days x 8
        // hours x 2 workers.
        QCOMPARE(b.value("Duration"), QStringLiteral("PT40H0M0S"));
        QCOMPARE(b.value("Work"), QStringLiteral("PT48H0M0S"));
        // Quantity 3 at norm 1.5 makes 4.5 hours, summed into the branch: padded text in Text5,
        // the plain number in Number1.
        QCOMPARE(msp(b, "Text5"), QStringLiteral("  4.50 ч.ч."));
        QCOMPARE(msp(b, "Number1"), QStringLiteral("4.5"));
        QCOMPARE(msp(b, "Text11"), QStringLiteral("2 ден"));
        QCOMPARE(msp(b, "Text12"), QStringLiteral("8 ден"));
        QCOMPARE(msp(b, "Number4"), QStringLiteral("1"));
        QCOMPARE(msp(b, "Flag1"), QStringLiteral("1"));
        QCOMPARE(msp(b, "Flag2"), QStringLiteral("-"));
        QVERIFY(all.at(0).value("Notes").endsWith(QStringLiteral(
            "натоварване).\nИнформативно (не е част от оферирания срок): Проектиране; Празен")));
    }

    // An activity of engineering staff takes no work and no assignment.
    void staffActivity()
    {
        lkg::Plan p = monday();
        lkg::Row r = activity(1, 1, 5, 2);
        r.itr = true;
        r.wholeTerm = true;
        p.rows << r;
        const QByteArray xml = lkg::mspXml(p, QString());
        const Node t = tasks(xml).at(1);
        // The head count is still shown in the text fields; only the hours and the labour resource
        // are left out.
        QCOMPARE(msp(t, "Text7"), QStringLiteral("2"));
        QCOMPARE(msp(t, "Text17"), QStringLiteral("2 раб."));
        QCOMPARE(msp(t, "Text9"), QStringLiteral("-"));
        QCOMPARE(msp(t, "Flag3"), QStringLiteral("1"));
        QCOMPARE(t.value("Work"), QStringLiteral("PT0H0M0S"));
        QVERIFY(xmlnode::parse(xml).child("Assignments")->kids.isEmpty());
    }

    void constraint_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("links");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("date");
        // Type 4 is "start no earlier than". A task without links would slide to the project
        // start, so it is held by a date; on day 1 it is there already and needs none.
        QTest::newRow("day 1, no links") << 1 << ""
                                         << "0"
                                         << "-";
        QTest::newRow("day 2, no links") << 2 << ""
                                         << "4"
                                         << "2025-03-04T08:00:00";
        // The date is that of the placed row, so Saturday the 8th turns into Monday the 10th.
        QTest::newRow("a Saturday, no links") << 6 << ""
                                              << "4"
                                              << "2025-03-10T08:00:00";
        QTest::newRow("linked") << 8 << "1"
                                << "0"
                                << "-";
        // A row outside the term is no task: the link is not written and the
        // row would otherwise move to the project start.
        QTest::newRow("linked to a row outside the term") << 8 << "3"
                                                          << "4"
                                                          << "2025-03-10T08:00:00";
    }
    void constraint()
    {
        QFETCH(int, start);
        QFETCH(QString, links);
        lkg::Plan p = monday();
        lkg::Row outside = activity(3, 1, 3);
        outside.kind = lkg::RowKind::OutsideTerm;
        lkg::Row r = activity(2, start, start + 1, 0, links);
        r.description = QStringLiteral("B");
        p.rows << activityA() << r << outside;
        const Node t = taskNamed(lkg::mspXml(p, QString()), "B");
        QTEST(t.value("ConstraintType"), "type");
        QTEST(t.value("ConstraintDate"), "date");
    }

    void emptyPlan()
    {
        const QByteArray xml = lkg::mspXml(monday(), QString());
        const Node root = xmlnode::parse(xml);
        const QList<Node> all = tasks(xml);
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.at(0).value("Name"), QStringLiteral("Линеен календарен график"));
        QCOMPARE(all.at(0).value("Start"), QStringLiteral("2025-03-03T08:00:00"));
        // With no rows to span, the project still takes one working day of 8 hours from the start
        // date, and the labour resource keeps one unit although nobody is planned.
        QCOMPARE(all.at(0).value("Finish"), QStringLiteral("2025-03-03T17:00:00"));
        QCOMPARE(all.at(0).value("Duration"), QStringLiteral("PT8H0M0S"));
        QCOMPARE(all.at(0).value("Work"), QStringLiteral("PT0H0M0S"));
        QCOMPARE(
            root.child("Resources")->child("Resource")->value("MaxUnits"), QStringLiteral("1"));
        QVERIFY(root.child("Assignments")->kids.isEmpty());
        // The element is written even when empty; header() counts on its place in the order.
        QVERIFY(xml.contains("<Assignments/>"));
    }

    // What XML 1.0 cannot hold is dropped; the rest of the text stays.
    void foreignCharacters()
    {
        lkg::Plan p = monday();
        p.object = QStringLiteral("Обект\x01 <&>");
        lkg::Row r = activity(1, 1, 2);
        // A lone surrogate cannot be part of a valid literal, so it is added as a QChar. The sign
        // after it is a correct surrogate pair and must survive, so the filter has to look at
        // pairs and not drop each surrogate it meets.
        r.description = QStringLiteral("Изкоп\x0B") + QChar(0xD800) + QStringLiteral(" \U0001F6A7");
        r.basis = QStringLiteral("КСС поз. 1\x1F");
        p.rows << r;
        const QByteArray xml = lkg::mspXml(p, QString());
        const Node root = xmlnode::parse(xml);
        // A parsed root with a name shows that the file as a whole was readable, before single
        // texts are compared.
        QVERIFY(!root.name.isEmpty());
        QCOMPARE(root.value("Title"), QStringLiteral("Обект <&>"));
        const Node t = tasks(xml).at(1);
        QCOMPARE(t.value("Name"), QStringLiteral("Изкоп \U0001F6A7"));
        QCOMPARE(msp(t, "Text1"), QStringLiteral("КСС поз. 1"));
    }
};

ZMO_TEST(TestLkgMspXml)
#include "tst_mspxml.moc"
