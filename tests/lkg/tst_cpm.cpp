/*
 * Checks the scheduling arithmetic on plans small enough to work out by hand. scheduleByLinks()
 * moves the rows of a plan in place to the days their links allow, while cpm() takes the dates as
 * they stand and returns late dates and floats, one entry per row. Both depend on the links having
 * no loop, which topoOrder() reports. Days are numbered from 1 and a row's end day is included in
 * it.
 */
#include "domains/lkg/plan.h"
#include "support/testmain.h"

#include <QTest>

using namespace lkg;

namespace {

// Start 0 means not yet placed, and the end is then 0 too. Links are given as text such as
// "1FS+2", where a bare number means FS. Text that does not parse aborts the whole run, so a
// typing mistake cannot pass for a row without links.
Row row(int number, int start, int days, const QString &links = QString())
{
    Row r;
    r.number = number;
    r.description = QStringLiteral("Ред %1").arg(number);
    r.start = start;
    r.days = days;
    r.end = start > 0 ? start + days - 1 : 0;
    if (!parseLinks(links, &r.links, nullptr))
        qFatal("bad links in a test");
    return r;
}

// Fixes the order of the numbers in the expected lists: start, end, days.
QList<int> span(const Row &r)
{
    return {r.start, r.end, r.days};
}

// The order in the expected lists is late start, late finish, total float, free float.
QList<int> late(const CpmRow &c)
{
    return {c.lateStart, c.lateFinish, c.totalFloat, c.freeFloat};
}

} // namespace

class TestLkgCpm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void byLinks_data()
    {
        QTest::addColumn<QString>("links");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // Row 1 takes days 1 to 5 and row 2 lasts 5 days, so plain FS starts it on day 6, a lag of
        // 2 on day 8 and an overlap of 2 on day 4.
        QTest::newRow("FS") << "1" << 6 << 10;
        QTest::newRow("FS with lag") << "1FS+2" << 8 << 12;
        QTest::newRow("FS overlap") << "1FS-2" << 4 << 8;
        // Row 2 was put on day 3 and moves back to day 2: the links replace the old start, they do
        // not merely push it later.
        QTest::newRow("SS with lag") << "1SS+1" << 2 << 6;
        QTest::newRow("FF") << "1FF" << 1 << 5;
        // SF ties the end of row 2 to the start of row 1: 1 + 9 = 10, so a 5-day row starts on day
        // 6.
        QTest::newRow("SF with lag") << "1SF+9" << 6 << 10;
        // The two links ask for day 2 and day 6; the later one holds.
        QTest::newRow("largest bound wins") << "1SS+1; 1" << 6 << 10;
        // No usable link is left, so the row keeps its own start.
        QTest::newRow("missing row ignored") << "7" << 3 << 7;
    }
    void byLinks()
    {
        QFETCH(QString, links);
        QFETCH(int, start);
        QFETCH(int, end);
        Plan p;
        p.rows = {row(1, 1, 5), row(2, 3, 5, links)};
        scheduleByLinks(p);
        QCOMPARE(span(p.rows.at(1)), (QList<int>{start, end, 5}));
        QCOMPARE(span(p.rows.at(0)), (QList<int>{1, 5, 5}));
    }

    void milestonesWholeTermAndBranches()
    {
        Plan p;
        Row branch = row(1, 0, 0);
        branch.kind = RowKind::Branch;
        Row a = row(2, 1, 20);
        a.level = 2;
        // The stated 4 days are dropped. A milestone falls on the day its predecessor ends, day
        // 20, not on the day after; with a lag of 79 the next one falls on day 99.
        Row m = row(3, 1, 4, QStringLiteral("2"));
        m.kind = RowKind::Milestone;
        Row end = row(4, 0, 0, QStringLiteral("2FS+79"));
        end.kind = RowKind::Milestone;
        // A whole-term row takes its start from one link and its end from the other and stretches
        // between them: day 21 to day 99 is 79 days.
        Row whole = row(5, 0, 1, QStringLiteral("2; 4FF"));
        whole.wholeTerm = true;
        // With no links, no start and no days, the row becomes one day long on day 1.
        Row loose = row(6, 0, 0);
        p.rows = {branch, a, m, end, whole, loose};
        scheduleByLinks(p);
        QCOMPARE(span(p.rows.at(2)), (QList<int>{20, 20, 0}));
        QCOMPARE(span(p.rows.at(3)), (QList<int>{99, 99, 0}));
        QCOMPARE(span(p.rows.at(4)), (QList<int>{21, 99, 79}));
        QCOMPARE(span(p.rows.at(5)), (QList<int>{1, 1, 1}));
        // The branch covers the one row under it, days 1 to 20, and not the later rows outside it.
        QCOMPARE(span(p.rows.at(0)), (QList<int>{1, 20, 20}));
    }

    void cycleChangesNothing()
    {
        Plan p;
        p.term = 10;
        p.rows = {row(1, 1, 5, QStringLiteral("2")), row(2, 3, 5, QStringLiteral("1"))};
        const Plan before = p;
        scheduleByLinks(p);
        QCOMPARE(p, before);
        // Starts false, so that a true result must have been set by topoOrder(); the next test
        // starts from true for the opposite reason.
        bool cycle = false;
        (void)topoOrder(p, &cycle);
        QVERIFY(cycle);
        // On a loop the result still has one entry per row, each with default values, so indexing
        // by row stays valid.
        QCOMPARE(cpm(p), QList<CpmRow>(2));
    }

    void topoOrderRows()
    {
        Plan p;
        Row branch = row(4, 0, 0);
        branch.kind = RowKind::Branch;
        p.rows = {row(1, 1, 1, QStringLiteral("3")), row(2, 1, 1, QStringLiteral("1; 99")), row(3, 1, 1), branch};
        bool cycle = true;
        // The result holds positions in the list, not row numbers. Row 3 comes first, then row 1,
        // then row 2; the unknown link 99 is ignored and the branch is left out.
        QCOMPARE(topoOrder(p, &cycle), (QList<int>{2, 0, 1}));
        QVERIFY(!cycle);
    }

    // The lag belongs to the relation: it is not float of the predecessor.
    void criticalPath_data()
    {
        QTest::addColumn<QString>("links");
        QTest::addColumn<int>("start2");
        QTest::addColumn<int>("days2");
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        // Row 2 ends on day 10, the term, in each case, so it never has float. Here it starts on
        // day 8, the first day that FS+2 permits after day 5, so row 1 cannot slip either.
        QTest::newRow("FS lag") << "1FS+2" << 8 << 3 << QList<int>{1, 5, 0, 0} << QList<int>{8, 10, 0, 0};
        // The link would permit day 6 but row 2 starts on day 8, so row 1 may slip 2 days, to 3–7.
        QTest::newRow("FS slack") << "1" << 8 << 3 << QList<int>{3, 7, 2, 2} << QList<int>{8, 10, 0, 0};
        QTest::newRow("SS lag") << "1SS+3" << 4 << 7 << QList<int>{1, 5, 0, 0} << QList<int>{4, 10, 0, 0};
        QTest::newRow("FF lag") << "1FF+5" << 6 << 5 << QList<int>{1, 5, 0, 0} << QList<int>{6, 10, 0, 0};
        QTest::newRow("SF lag") << "1SF+9" << 6 << 5 << QList<int>{1, 5, 0, 0} << QList<int>{6, 10, 0, 0};
        // Row 2 must end no earlier than 7 days after row 1 starts. It ends on day 10, so row 1
        // may start as late as day 3, which is 2 days of float.
        QTest::newRow("SF slack") << "1SF+7" << 6 << 5 << QList<int>{3, 7, 2, 2} << QList<int>{6, 10, 0, 0};
    }
    void criticalPath()
    {
        QFETCH(QString, links);
        QFETCH(int, start2);
        QFETCH(int, days2);
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        Plan p;
        p.term = 10;
        p.rows = {row(1, 1, 5), row(2, start2, days2, links)};
        const QList<CpmRow> c = cpm(p);
        QCOMPARE(late(c.at(0)), first);
        QCOMPARE(late(c.at(1)), second);
        QCOMPARE(c.at(0).earlyStart, 1);
        QCOMPARE(c.at(0).earlyFinish, 5);
    }

    void criticalPathEnds()
    {
        Plan p; // no term: the project ends with the last activity
        Row m = row(3, 0, 0, QStringLiteral("1"));
        m.kind = RowKind::Milestone;
        // The milestone shares day 12 with the end of row 1, which leaves that row without float.
        m.start = m.end = 12;
        Row branch = row(4, 0, 0);
        branch.kind = RowKind::Branch;
        p.rows = {row(1, 1, 12), row(2, 1, 4), m, branch};
        QList<CpmRow> c = cpm(p);
        QCOMPARE(late(c.at(0)), (QList<int>{1, 12, 0, 0}));
        // Nothing follows row 2, so it may run up to the project's end: 12 - 4 = 8 days of float.
        QCOMPARE(late(c.at(1)), (QList<int>{9, 12, 8, 8}));
        QCOMPARE(late(c.at(2)), (QList<int>{12, 12, 0, 0}));
        QCOMPARE(c.at(3), CpmRow());
        // Past the term: no negative total float, a negative free float.
        p.term = 10;
        c = cpm(p);
        // The milestone stands on day 12, two days past the term. Its late dates do not go before
        // its own day, and the overrun shows as 10 - 12 = -2 in the free float.
        QCOMPARE(late(c.at(2)), (QList<int>{12, 12, 0, -2}));
    }

    void longChain()
    {
        Plan p;
        // Each row waits for the one before it, so the chain is as deep as the list is long. A
        // pass that recursed once per link could run out of stack here, and one that searched the
        // list for each link would be very slow.
        const int n = 100000;
        p.rows.reserve(n);
        for (int i = 1; i <= n; ++i) {
            Row r;
            r.number = i;
            r.days = 1;
            if (i > 1)
                r.links = {{i - 1, LinkType::FS, 0}};
            p.rows.append(r);
        }
        scheduleByLinks(p);
        QCOMPARE(p.rows.last().start, n);
        p.term = n;
        const QList<CpmRow> c = cpm(p);
        QCOMPARE(c.size(), n);
        QCOMPARE(c.first().totalFloat, 0);
        QCOMPARE(c.first().lateFinish, 1);
    }

    void daysFromLabour_data()
    {
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("ownDays");
        QTest::addColumn<int>("days");
        // 100 units at 0.8 hours are 80 hours, or 10 man-days of 8 hours. Three workers need 3.33
        // days, rounded up to 4, and four need 2.5, rounded up to 3.
        QTest::newRow("3 workers") << 3 << 9 << 4;
        QTest::newRow("4 workers") << 4 << 9 << 3;
        // The division comes out even, so a small floating-point excess must not round 2 up to 3.
        QTest::newRow("5 workers exactly") << 5 << 9 << 2;
        QTest::newRow("no workers: own days") << 0 << 9 << 9;
        // Without workers the row's own days are used, but never fewer than one.
        QTest::newRow("no workers, no days") << 0 << 0 << 1;
    }
    void daysFromLabour()
    {
        QFETCH(int, workers);
        QFETCH(int, ownDays);
        QFETCH(int, days);
        Row r = row(1, 1, ownDays);
        r.workers = workers;
        r.hasQuantity = r.hasNorm = true;
        r.quantity = 100;
        r.norm = 0.8;
        QCOMPARE(daysFromLabor(r), days);
    }
};

ZMO_TEST(TestLkgCpm)
#include "tst_cpm.moc"
