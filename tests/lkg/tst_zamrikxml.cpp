/*
 * Checks the schedule XML that lkg::zmganttXml and lkg::zm7Xml make from a plan. Each test builds
 * a small lkg::Plan, exports it, parses the bytes into xmlnode::Node trees and compares single
 * values, link texts or the whole tree written as one line. The helpers at the top do the reading:
 * schedulingOf finds the schedule in either kind of document, and the activity, shape and link
 * readers work on that part. Plan days are counted from 1 at the start date, here mostly Monday 3
 * March 2025, so day 5 is a Friday and day 8 the next Monday.
 */
#include "analyses/anexportfixture.h"
#include "core/clock.h"
#include "domains/lkg/files/files.h"
#include "lkg/filesfixture.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QTest>

Q_DECLARE_METATYPE(lkg::Row)

using namespace lkgfiles;
using xmlnode::Node;

namespace {

// Returns a copy, since the parsed root lives only in this call. A document without a schedule
// gives an empty Node, and lookups in it find nothing.
Node schedulingOf(const QByteArray &xml)
{
    const Node root = parseAny(xml);
    const Node *s = root.child(QStringLiteral("Scheduling"));
    return s ? *s : Node();
}

// The activity of that name anywhere in the schedule.
Node zmActivity(const QByteArray &xml, const QString &name)
{
    // Searches at any depth, because activities nest inside the Items of branches. The first match
    // wins, so a test should give its rows distinct names.
    for (const Node &a : everywhere(schedulingOf(xml), QStringLiteral("ScheduleActivityModel"))) {
        if (a.value(QStringLiteral("ActivityName")) == name)
            return a;
    }
    return Node();
}

// The tree of a list of activities as "A, B[C, D]".
QString shape(const Node *list)
{
    QStringList parts;
    for (const Node &a : list->all(QStringLiteral("ScheduleActivityModel"))) {
        const Node *items = a.child(QStringLiteral("Items"));
        // Brackets appear only around a non-empty Items, so a branch without children reads the
        // same as a plain activity.
        const QString inner = items && !items->kids.isEmpty()
            ? QStringLiteral("[%1]").arg(shape(items))
            : QString();
        parts << a.value(QStringLiteral("ActivityName")) + inner;
    }
    return parts.join(QStringLiteral(", "));
}

QString shapeOf(const QByteArray &xml)
{
    const Node s = schedulingOf(xml);
    const Node *list = s.child(QStringLiteral("Activities"));
    // A missing Activities element gives "-", while one that is present but empty gives an empty
    // string.
    return list ? shape(list) : QStringLiteral("-");
}

// "TYPE LAG" of every link of an activity.
QStringList linksOf(const Node &a)
{
    QStringList out;
    const Node *links = a.child(QStringLiteral("Links"));
    // An activity without a Links element gives an empty list, just like one whose Links is empty.
    for (const Node &l : links ? links->all(QStringLiteral("ScheduleLinkModel")) : QList<Node>())
        out << l.value(QStringLiteral("LinkType")) + QLatin1Char(' ')
                + l.value(QStringLiteral("Lag"));
    return out;
}

// The GUIDs of the estimate's rows: every "Guid" before the schedule.
QStringList estimateGuids(const QByteArray &xml)
{
    // Cutting at the schedule keeps the GUIDs of activities out of the list. The cut text lacks
    // its closing tags, so the reader stops with an error at the end; what was collected by then
    // is the result, in document order.
    QXmlStreamReader r(xml.left(xml.indexOf("<Scheduling>")));
    QStringList out;
    while (!r.atEnd() && !r.hasError()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"Guid")
            out << r.readElementText();
    }
    return out;
}

// Takes the row by value, so a fixture row can be renamed inside the expression that adds it to
// the plan.
lkg::Row named(lkg::Row r, const QString &name)
{
    r.description = name;
    return r;
}

} // namespace

class TestLkgZamrikXml : public QObject
{
    Q_OBJECT
    zclock::Override m_clock { &fixedNow };

private Q_SLOTS:
    // Lags recomputed from the days; the link's own lag is not read.
    void lags_data()
    {
        QTest::addColumn<int>("workDays");
        QTest::addColumn<lkg::Row>("successor");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("duration");
        // P ends on day 12 and S starts on day 13: 13 - 12 - 1 = 0. The "+3" in the link text
        // would give another result if it were read.
        QTest::newRow("FS, the next day") << 7 << activity(2, 13, 14, 0, "1FS+3") << "FS 0"
                                          << "2";
        // Start to start: 7 - 3 = 4.
        QTest::newRow("SS") << 7 << activity(2, 7, 8, 0, "1SS") << "SS 4"
                            << "2";
        // End to end: 14 - 12 = 2. The duration counts both end days: 14 - 5 + 1 = 10.
        QTest::newRow("FF") << 7 << activity(2, 5, 14, 0, "1FF") << "FF 2"
                            << "10";
        // From the start of P on day 3 to the end of S on day 9, both days counted: 9 - 3 + 1 = 7.
        QTest::newRow("SF") << 7 << activity(2, 1, 9, 0, "1SF") << "SF 7"
                            << "9";
        // A milestone stands at the end of its day here: 14 - 12 = 2, where an activity starting
        // on day 14 would get 1.
        QTest::newRow("FS into a milestone") << 7 << milestone(2, 14, "1") << "FS 2"
                                             << "0";
        // Day 12 is a Friday and day 15 the Monday after it, so no working day lies between them.
        // A link with only a number is read as FS.
        QTest::newRow("working days, FS over a weekend")
            << 5 << activity(2, 15, 16, 0, "1") << "FS 0"
            << "2";
        // From Wednesday, day 3, to Monday, day 8, there are three working days: Wednesday,
        // Thursday and Friday. The calendar difference would be 5.
        QTest::newRow("working days, SS") << 5 << activity(2, 8, 12, 0, "1SS") << "SS 3"
                                          << "5";
    }
    void lags()
    {
        QFETCH(int, workDays);
        QFETCH(lkg::Row, successor);
        lkg::Plan p = plan(QDate(2025, 3, 3), workDays, 30);
        p.rows << named(activity(1, 3, 12), "P") << named(successor, "S"); // P ends on a Friday
        const Node s = zmActivity(lkg::zmganttXml(p), "S");
        QTEST(linksOf(s).value(0), "link");
        QTEST(s.value("ManualDurationDays"), "duration");
    }

    void calendarType_data()
    {
        QTest::addColumn<int>("workDays");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("duration");
        // Days 1 to 9 run from a Monday to the Tuesday of the next week; without the weekend on
        // days 6 and 7 that leaves 7.
        QTest::newRow("five days") << 5 << "WorkingDays"
                                   << "7";
        // Only the five-day week is written as working days. A six-day week falls back to calendar
        // days, so its Sunday is counted and the duration is 9.
        QTest::newRow("six days") << 6 << "CalendarDays"
                                  << "9";
        QTest::newRow("seven days") << 7 << "CalendarDays"
                                    << "9";
    }
    void calendarType()
    {
        QFETCH(int, workDays);
        lkg::Plan p = plan(QDate(2025, 3, 3), workDays, 30);
        p.rows << named(activity(1, 1, 9), "A");
        const QByteArray xml = lkg::zmganttXml(p);
        QTEST(schedulingOf(xml).value("CalendarType"), "type");
        QTEST(zmActivity(xml, "A").value("ManualDurationDays"), "duration");
    }

    // A row that no link holds is tied to the first activity of day 1.
    void anchor()
    {
        lkg::Plan p = plan(QDate(2025, 3, 3), 7, 30);
        lkg::Row m = named(milestone(6, 20), "M");
        // Workers on a milestone are set on purpose: the export must write 0 for them.
        m.workers = 5;
        p.rows << named(activity(1, 2, 4), "Z") << named(activity(2, 1, 5), "A")
               << named(activity(3, 15, 16), "B") << named(activity(4, 15, 16, 0, "2"), "C")
               << named(activity(5, 1, 3), "D") << m;
        const QByteArray xml = lkg::zmganttXml(p);
        // A is the first row that starts on day 1, so it is the anchor and has no link itself,
        // although Z stands before it in the plan.
        QCOMPARE(linksOf(zmActivity(xml, "A")), QStringList());
        // Tied start to start with A: 15 - 1 = 14.
        QCOMPARE(linksOf(zmActivity(xml, "B")), QStringList { "SS 14" });
        // C has a link of its own, so it is not tied to the anchor as well: 15 - 5 - 1 = 9.
        QCOMPARE(linksOf(zmActivity(xml, "C")), QStringList { "FS 9" });
        // D also starts on day 1 and is left without a link.
        QCOMPARE(linksOf(zmActivity(xml, "D")), QStringList());
        QCOMPARE(linksOf(zmActivity(xml, "Z")), QStringList { "SS 1" });
        const Node ms = zmActivity(xml, "M");
        QCOMPARE(linksOf(ms), QStringList { "SS 19" });
        QCOMPARE(ms.value("ManualDurationDays"), QStringLiteral("0"));
        QCOMPARE(ms.value("Workers"), QStringLiteral("0"));
        const Node a = zmActivity(xml, "A");
        const Node b = zmActivity(xml, "B");
        // A link names its predecessor by the Guid of the activity, not by row number.
        QCOMPARE(b.child("Links")->child("ScheduleLinkModel")->value("PredecessorGuid"),
            a.value("Guid"));
        // Without an activity on day 1 nothing is tied.
        p.rows.removeAt(1);
        // The first removal took out A and moved the rest up, so index 3 is now D, the other row
        // that starts on day 1.
        p.rows.removeAt(3);
        QCOMPARE(linksOf(zmActivity(lkg::zmganttXml(p), "B")), QStringList());
    }

    // A row hangs under the nearest earlier branch of a lower level: rows two
    // levels deeper, rows after an activity and top rows of level 2 stay.
    void tree()
    {
        lkg::Plan p = plan(QDate(2025, 3, 3), 7, 30);
        lkg::Row outside = atLevel(named(activity(8, 1, 2), "Извън"), 3);
        outside.kind = lkg::RowKind::OutsideTerm;
        p.rows << atLevel(named(activity(1, 1, 2), "Горе"), 2) << branch(2, 1, "Б1")
               << atLevel(named(activity(3, 1, 2), "Две нива"), 3) << named(activity(4, 1, 2), "A")
               << atLevel(named(activity(5, 1, 2), "Под дейност"), 2) << branch(6, 1, "Б2")
               << branch(7, 2, "Б3") << outside << branch(9, 1, "Б4") << branch(10, 2, "Б5")
               << atLevel(named(milestone(11, 5), "Ж"), 3)
               << atLevel(named(activity(12, 1, 2), "Извън корен"), 1);
        p.rows.last().kind = lkg::RowKind::OutsideTerm;
        const QByteArray xml = lkg::zmganttXml(p);
        // "Под дейност" passes over the activity A and goes under Б1, since only branches can be
        // parents. Б2 and Б3 are gone: the one row below them is outside the term and is not
        // written, and a branch left without activities is dropped with it. The last row is
        // outside the term too.
        QCOMPARE(shapeOf(xml), QStringLiteral("Горе, Б1[Две нива, Под дейност], A, Б4[Б5[Ж]]"));
        const Node b1 = zmActivity(xml, "Б1");
        QCOMPARE(b1.value("IsBranch"), QStringLiteral("true"));
        QCOMPARE(b1.value("DurationSource"), QStringLiteral("Proposed"));
        // A branch has no duration of its own; it is marked as nil and its source is "Proposed",
        // where plain activities have "Manual".
        QCOMPARE(b1.value("ManualDurationDays"), QStringLiteral("nil"));
        QCOMPARE(b1.value("ParentRowGuid"), QStringLiteral("-"));
        QCOMPARE(zmActivity(xml, "Две нива").value("ParentRowGuid"), b1.value("Guid"));
        QCOMPARE(zmActivity(xml, "Ж").value("ParentRowGuid"), zmActivity(xml, "Б5").value("Guid"));
        QCOMPARE(zmActivity(xml, "Горе").value("ParentRowGuid"), QStringLiteral("-"));
        QCOMPARE(zmActivity(xml, "A").value("IsCustom"), QStringLiteral("true"));
    }

    void rowValues()
    {
        lkg::Plan p = plan(QDate(2025, 3, 3), 7, 30);
        lkg::Row r = named(activity(1, 1, 4, 3), QStringLiteral("Бетон\x02"));
        r.unit = QStringLiteral("м3");
        r.quantity = 12.5;
        r.hasQuantity = true;
        r.norm = 1.25;
        r.hasNorm = true;
        r.basis = QStringLiteral("КСС поз. 2.1");
        r.kssPosition = QStringLiteral("2.1");
        // Covers the splitting at semicolons: the blank entry is skipped, spaces around a name are
        // trimmed and the control character is removed.
        r.materials = QStringLiteral("Бетон C25/30; ;  Арматура\x1B ");
        // Holds a machine with a count, a trade and a machine without a count. Only the machines
        // may reach MachineAllocations, and a missing count becomes 1.
        r.resources = QStringLiteral("Автобетонпомпа [2]; Общ работник [3]; Вибратор");
        lkg::Row staff = named(activity(2, 1, 4, 2), "Надзор");
        // Technical staff are exported with 0 workers, even though this row has 2.
        staff.itr = true;
        p.rows << r << staff;
        const QByteArray xml = lkg::zmganttXml(p); // what XML 1.0 cannot hold is dropped
        const Node a = zmActivity(xml, "Бетон");
        // Compares the order as well as the presence of the elements. A top row of a stand-alone
        // schedule has neither RowGuid nor ParentRowGuid.
        QCOMPARE(a.names(),
            QStringList({ "Guid", "IsCustom", "IsBranch", "IsExpanded", "Items", "Code",
                "ActivityName", "RowDimension", "Quantity", "QuantityOverride", "LaborNormHours",
                "MechanizationNormShifts", "Workers", "DurationSource", "ManualDurationDays",
                "Predecessors", "Links", "MachineAllocations", "MaterialAllocations" }));
        QCOMPARE(a.value("Code"), QStringLiteral("2.1"));
        QCOMPARE(a.value("RowDimension"), QStringLiteral("м3"));
        QCOMPARE(a.value("Quantity"), QStringLiteral("12.5"));
        QCOMPARE(a.value("QuantityOverride"), QStringLiteral("nil"));
        QCOMPARE(a.value("LaborNormHours"), QStringLiteral("1.25"));
        QCOMPARE(a.value("Workers"), QStringLiteral("3"));
        QCOMPARE(a.value("DurationSource"), QStringLiteral("Manual"));
        QStringList machines, materials;
        for (const Node &m : a.child("MachineAllocations")->kids)
            machines << m.value("Name") + QStringLiteral("×") + m.value("Count");
        for (const Node &m : a.child("MaterialAllocations")->kids)
            materials << m.value("Name") + QLatin1Char('|') + m.value("Norm");
        QCOMPARE(machines, QStringList({ "Автобетонпомпа×2", "Вибратор×1" }));
        QCOMPARE(materials, QStringList({ "Бетон C25/30|0", "Арматура|0" }));
        const Node s = zmActivity(xml, "Надзор");
        QCOMPARE(s.value("Workers"), QStringLiteral("0"));
        // A row without a quantity gets a nil element, but a missing norm is written as 0.
        QCOMPARE(s.value("Quantity"), QStringLiteral("nil"));
        QCOMPARE(s.value("LaborNormHours"), QStringLiteral("0"));
        // Checked apart from its value, so that an empty Code element is told from a missing one.
        QVERIFY(s.child("Code"));
        QCOMPARE(s.value("Code"), QString()); // an empty element
    }

    void document()
    {
        const QByteArray xml = lkg::zmganttXml(plan(QDate(2025, 3, 3), 5, 10));
        // Compared as raw bytes, because parsing would hide the declaration, the line breaks and
        // the indentation.
        QVERIFY(xml.startsWith(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScheduleDocument "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" FormatVersion=\"1\">\n"
            "  <Scheduling>\n"));
        const Node s = schedulingOf(xml);
        QCOMPARE(s.names(),
            QStringList({ "Activities", "StartDate", "CalendarType", "StatusDate", "ColumnStates",
                "BarStyles" }));
        // A plan without rows still gets its Activities element.
        QVERIFY(s.child("Activities")->kids.isEmpty());
        QCOMPARE(s.value("StartDate"), QStringLiteral("2025-03-03T00:00:00"));
        QCOMPARE(s.value("StatusDate"), QStringLiteral("nil"));
        // A plan built with defaults, with no date set by the test, must still give a full
        // StartDate.
        QCOMPARE(schedulingOf(lkg::zmganttXml(lkg::Plan())).value("StartDate"),
            QStringLiteral("2025-02-20T00:00:00"));
    }

    // In a ".zm7" the rows point at the estimate's rows; the framework branch
    // of the works themselves stands once, at the top, for the estimate's root.
    void estimate()
    {
        // Two analyses, one directly in the section "Груб строеж" and one in its subsection
        // "Зидария", so that both nested branches of the plan have a section to match.
        const an::Book book = bookOf(wallBookText({},
            wallAnalysis("2.1", "10", "Груб строеж")
                + wallAnalysis("2.2", "5", "Груб строеж › Зидария")));
        lkg::Plan p = plan(QDate(2025, 3, 3), 5, 30);
        p.normsFromAnalyses = true;
        lkg::Row frame = branch(2, 2, "Същинско изпълнение на СМР");
        frame.framework = true;
        lkg::Row a = atLevel(named(activity(4, 1, 5, 2), "Зидария 2.1"), 4);
        a.kssPosition = QStringLiteral("2.1");
        lkg::Row b = atLevel(named(activity(6, 6, 8, 2, "4"), "Зидария 2.2"), 5);
        b.kssPosition = QStringLiteral("2.2");
        lkg::Row c = atLevel(named(activity(7, 6, 8, 2, "4"), "Почистване"), 5);
        // No analysis has this position, so the row has nothing in the estimate to point at.
        c.kssPosition = QStringLiteral("9.9");
        p.rows << branch(1, 1, "Изпълнение") << frame << branch(3, 3, "Груб строеж") << a
               << branch(5, 4, "Зидария") << b << c << atLevel(named(milestone(8, 20), "Край"), 2);
        const QByteArray xml = lkg::zm7Xml(p, &book, kSchool);
        QVERIFY(xml.contains("<EstimatingModel "));
        QVERIFY(xml.indexOf("</AddOns>") < xml.indexOf("<Scheduling>"));
        QVERIFY(xml.indexOf("</Scheduling>") < xml.indexOf("<CustomResourcesModel"));
        // The framework branch is lifted out of "Изпълнение" with all that hangs under it, while
        // the milestone stays behind as the only child.
        QCOMPARE(shapeOf(xml),
            QStringLiteral("Изпълнение[Край], Същинско изпълнение на СМР[Груб строеж[Зидария 2.1, "
                           "Зидария[Зидария 2.2, Почистване]]]"));
        const QStringList rows = estimateGuids(xml);
        // Five covers the root, the two sections and the two analyses.
        QVERIFY(rows.size() >= 5);
        const Node f = zmActivity(xml, "Същинско изпълнение на СМР");
        QCOMPARE(f.value("RowGuid"), rows.at(0)); // the root row
        QCOMPARE(f.value("IsCustom"), QStringLiteral("false"));
        QCOMPARE(f.value("ParentRowGuid"), QStringLiteral("-"));
        const Node g = zmActivity(xml, "Груб строеж");
        QVERIFY(rows.contains(g.value("RowGuid")));
        QVERIFY(rows.contains(zmActivity(xml, "Зидария").value("RowGuid")));
        QVERIFY(rows.contains(zmActivity(xml, "Зидария 2.1").value("RowGuid")));
        // The subsection must get a row of its own, not that of the section around it.
        QVERIFY(zmActivity(xml, "Зидария").value("RowGuid") != g.value("RowGuid"));
        const Node other = zmActivity(xml, "Почистване");
        QCOMPARE(other.value("RowGuid"), QStringLiteral("-"));
        QCOMPARE(other.value("IsCustom"), QStringLiteral("true"));
        // The parent is named by its estimate row when it has one. "Изпълнение" has none, so the
        // milestone below names it by the Guid of its activity instead.
        QCOMPARE(other.value("ParentRowGuid"), zmActivity(xml, "Зидария").value("RowGuid"));
        QCOMPARE(zmActivity(xml, "Край").value("ParentRowGuid"),
            zmActivity(xml, "Изпълнение").value("Guid"));
        QCOMPARE(zmActivity(xml, "Изпълнение").value("RowGuid"), QStringLiteral("-"));
        // Stand-alone, the same plan keeps its tree and ties nothing.
        const QByteArray gantt = lkg::zmganttXml(p);
        // With no estimate to attach to, the framework branch stays in its place under
        // "Изпълнение", before the milestone.
        QCOMPARE(shapeOf(gantt),
            QStringLiteral("Изпълнение[Същинско изпълнение на СМР[Груб строеж[Зидария 2.1, "
                           "Зидария[Зидария 2.2, Почистване]]], Край]"));
        QVERIFY(!gantt.contains("<RowGuid>"));
        // Without a book the ".zm7" is the stand-alone document.
        QCOMPARE(
            golden::canonicalXml(lkg::zm7Xml(p, nullptr, kSchool)), golden::canonicalXml(gantt));
    }
};

ZMO_TEST(TestLkgZamrikXml)
#include "tst_zamrikxml.moc"
