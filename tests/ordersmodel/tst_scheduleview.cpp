// The schedule view of the orders model over schedules stored in an order:
// its keys, rows, workers per day and indicators.
#include "domains/lkg/plan.h"
#include "fixture.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// The schedules the rows of the tables name.
QString scheduleText(const QString &name)
{
    // The weekday matters: in a five-day week starting on a Monday, days 6 and 7 are the weekend,
    // which the "daily" row of keys_data relies on.
    const QString monday = QStringLiteral("03.03.2025");
    // One task of 4 workers on days 1–7: 40 units at 0,5 man-hours each.
    const LkgRow dig{1, {}, QStringLiteral("Изкоп"), QStringLiteral("м3"), QStringLiteral("40"), QStringLiteral("4"),
                     QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("7"), {}, {}, QStringLiteral("0,5")};
    // The milestone on day 10 stretches the plan beyond the task's last day, 7, so the view has
    // ten days to report, the last three without workers.
    const LkgRow end{1, QStringLiteral("жалон"), QStringLiteral("Край"), {}, {}, {}, {}, QStringLiteral("10"),
                     QStringLiteral("10"), QStringLiteral("1"), {}, {}};
    if (name == u"labour")
        return lkgText(10, monday, 5, {dig, end});
    // The task is copied and stretched to days 1–34 against a term of 30. The week has seven days
    // here, and there is no milestone, so the task alone sets the finish.
    if (name == u"late") {
        LkgRow late = dig;
        late.days = QStringLiteral("34");
        late.end = QStringLiteral("34");
        return lkgText(30, monday, 7, {late});
    }
    // The same rows with an empty start date; the view must then give "start" as an empty text.
    if (name == u"no start")
        return lkgText(10, QString(), 7, {dig, end});
    if (name == u"letter")
        return lkgText(10, monday, 5, {dig, end}, QStringLiteral("по норми"), QStringLiteral("с възлагателно писмо"));
    // The fallback for any name not handled above, "warehouse" among them; a misspelt name in a
    // table would also get this plan.
    return lkgText(10, monday, 5, warehouseRows());
}

// A plan the schedule's kind refuses, laid into the order by hand: rows 3
// and 4 link to each other.
QString cycleText()
{
    // The list counts from 0, so rows[2] is row 3. Row 4 already follows row 3 in the warehouse
    // plan, and this link back closes the circle.
    QList<LkgRow> rows = warehouseRows();
    rows[2].links = QStringLiteral("4");
    return lkgText(10, QStringLiteral("03.03.2025"), 5, rows);
}

} // namespace

class TestScheduleView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the schedule (see scheduleText; "-" no schedule, "?" an
    // unknown order), a path into the view and its value.
    void keys_data()
    {
        // A path steps through the view by dots: a key, then a list index from 0, and "#" for the
        // length of a list. An empty path means the whole view.
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        // A known order without a schedule says so with "exists" false, while an unknown order
        // gives a map with no keys at all.
        const QVariantMap noSchedule{{QStringLiteral("exists"), false}};
        QTest::newRow("unknown order") << "?" << "" << QVariant(QVariantMap());
        QTest::newRow("no schedule") << "-" << "" << QVariant(noSchedule);
        // The task runs on days 1–7 with 4 workers, but days 6 and 7 are a weekend and count 0.
        // Days 8–10 hold nothing but the milestone, which brings no workers.
        QTest::newRow("weekend counts 0") << "labour" << "daily"
                                          << QVariant(QVariantList{4, 4, 4, 4, 4, 0, 0, 0, 0, 0});
        // Worked from "daily": 4 workers on 5 days make 20, and over all 10 days the average is 2,
        // which 5 days exceed. The hours come from the quantity instead, 40 × 0,5 = 20, and 20 / 8
        // gives 2,5 man-days. The average appears both as text with a decimal comma and as a
        // number.
        QTest::newRow("stats") << "labour" << "stats"
                               << QVariant(QVariantMap{{"rMax", 4},
                                                       {"rAvg", "2"},
                                                       {"rAvgValue", 2.0},
                                                       {"k1", "0,5"},
                                                       {"k2", "0,5"},
                                                       {"manHours", "20"},
                                                       {"manDays", "2,5"},
                                                       {"daysAbove", 5}});
        QTest::newRow("version") << "labour" << "version" << QVariant(1);
        QTest::newRow("mode") << "labour" << "mode" << QVariant(5);
        QTest::newRow("start") << "labour" << "start" << QVariant("03.03.2025");
        QTest::newRow("act 2") << "labour" << "frame" << QVariant("с акт 2");
        QTest::newRow("by norms") << "labour" << "fromAnalyses" << QVariant(false);
        QTest::newRow("standalone") << "labour" << "zmExt" << QVariant("zmgantt");
        // The term and the real finish are reported separately: 30 stays as written although the
        // work ends on day 34, and "daily" runs to the finish, not to the term.
        QTest::newRow("late deadline") << "late" << "deadline" << QVariant(30);
        QTest::newRow("late finish") << "late" << "finish" << QVariant(34);
        QTest::newRow("late days") << "late" << "daily.#" << QVariant(34);
        QTest::newRow("no start") << "no start" << "start" << QVariant("");
        QTest::newRow("letter") << "letter" << "frame" << QVariant("с възлагателно писмо");
        QTest::newRow("branch") << "warehouse" << "rows.0.kind" << QVariant("branch");
        QTest::newRow("branch not critical") << "warehouse" << "rows.0.crit" << QVariant(false);
        QTest::newRow("task") << "warehouse" << "rows.1.kind" << QVariant("task");
        QTest::newRow("kss") << "warehouse" << "rows.1.kss" << QVariant("2.4");
        QTest::newRow("no kss") << "warehouse" << "rows.2.kss" << QVariant("");
        QTest::newRow("qty") << "warehouse" << "rows.1.qty" << QVariant("40");
        QTest::newRow("nvr") << "warehouse" << "rows.1.nvr" << QVariant("0,5");
        QTest::newRow("no nvr") << "warehouse" << "rows.2.nvr" << QVariant("");
        QTest::newRow("no links") << "warehouse" << "rows.1.linkList" << QVariant(QVariantList());
        QTest::newRow("no links text") << "warehouse" << "rows.1.links" << QVariant("");
        // Indexes in the path start at 0 but links name rows from 1: rows.3 is row 4, and its
        // predecessor 3 is the entry at rows.2. The lag of 2 is a number in the list and part of
        // the text in "links".
        QTest::newRow("FS with lag") << "warehouse" << "rows.3.linkList"
                                     << QVariant(QVariantList{QVariantMap{{"pred", 3}, {"type", "FS"}, {"lag", 2}}});
        QTest::newRow("FS with lag text") << "warehouse" << "rows.3.links"
                                          << QVariant(lkg::linksText({lkg::Link{3, lkg::LinkType::FS, 2}}));
        QTest::newRow("SS") << "warehouse" << "rows.4.linkList.0.type" << QVariant("SS");
        QTest::newRow("FF") << "warehouse" << "rows.5.linkList.0.type" << QVariant("FF");
        QTest::newRow("SF") << "warehouse" << "rows.6.linkList.0.type" << QVariant("SF");
        QTest::newRow("critical task") << "warehouse" << "rows.3.crit" << QVariant(true);
        // The row has a crew of 6, yet its labour is 0, unlike the ordinary task below, whose 4
        // people count in full.
        QTest::newRow("engineering hora") << "warehouse" << "rows.7.hora" << QVariant(6);
        QTest::newRow("engineering labor") << "warehouse" << "rows.7.labor" << QVariant(0);
        QTest::newRow("engineering flag") << "warehouse" << "rows.7.itr" << QVariant(true);
        QTest::newRow("task labor") << "warehouse" << "rows.1.labor" << QVariant(4);
        QTest::newRow("milestone") << "warehouse" << "rows.8.kind" << QVariant("milestone");
        QTest::newRow("milestone labor") << "warehouse" << "rows.8.labor" << QVariant(0);
        // A row outside the term has a kind of its own and, like a branch, is never marked
        // critical.
        QTest::newRow("outside the term") << "warehouse" << "rows.9.kind" << QVariant("info");
        QTest::newRow("outside not critical") << "warehouse" << "rows.9.crit" << QVariant(false);
    }

    void keys()
    {
        QFETCH(QString, schedule);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        ModelFixture f;
        QString id = QStringLiteral("нищо");
        // With "?" the id stays a name no order has; with "-" the order is made but gets no
        // schedule, which are the two cases the first rows of the table tell apart.
        if (schedule != u"?") {
            id = f.newOrder(QStringLiteral("Склад"));
            // The late schedule breaks its term: the kind refuses it, a hand
            // edit leaves it.
            if (schedule == u"late")
                QVERIFY(f.lay(id, QStringLiteral("lkg"), scheduleText(QStringLiteral("labour")), scheduleText(schedule)));
            else if (schedule != u"-")
                QVERIFY(f.write(id, QStringLiteral("lkg"), scheduleText(schedule)));
        }
        const QVariantMap view = f.model->schedule(id);
        // The key counts hold for every stored schedule, even the one in error, so each row of the
        // table also guards the shape of the view. The two cases without a schedule have none of
        // these keys and skip the check.
        if (view.value(QStringLiteral("exists")).toBool()) {
            QCOMPARE(view.size(), 14);
            QCOMPARE(view.value(QStringLiteral("stats")).toMap().size(), 8);
            for (const QVariant &row : view.value(QStringLiteral("rows")).toList())
                QCOMPARE(row.toMap().size(), 22);
        }
        const QVariant actual = valueAt(view, path);
        QVERIFY2(sameValue(actual, value), shown(actual) + " != " + shown(value));
    }

    // Links in a cycle leave every float at 0: every task and milestone is
    // critical and the check names the cycle.
    void cycle()
    {
        ModelFixture f;
        const QString id = f.newOrder(QStringLiteral("Склад"));
        // The sound warehouse plan goes in first and the cyclic text is laid over it, because the
        // kind would refuse the cycle if it were written the usual way.
        QVERIFY(f.lay(id, QStringLiteral("lkg"), scheduleText(QStringLiteral("warehouse")), cycleText()));
        const QVariantMap view = f.model->schedule(id);
        // The message only has to be among the errors; the check may report others beside it.
        QVERIFY(view.value(QStringLiteral("errors")).toStringList().contains(QStringLiteral("Цикъл във връзките.")));
        const QVariantList rows = view.value(QStringLiteral("rows")).toList();
        QCOMPARE(rows.size(), 10);
        for (const QVariant &v : rows) {
            const QVariantMap row = v.toMap();
            const QString kind = row.value(QStringLiteral("kind")).toString();
            // Compared as an equality, so it works both ways: tasks and milestones must be
            // critical, and branches and rows outside the term must not be, even in a cycle.
            QCOMPARE(row.value(QStringLiteral("crit")).toBool(), kind == u"task" || kind == u"milestone");
        }
    }
};

// Q_OBJECT in a source file needs the generated moc code in the same unit, after the class, hence
// the include that follows.
ZMO_TEST(TestScheduleView)
#include "tst_scheduleview.moc"
