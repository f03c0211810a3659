/*
 * Checks the plan model by value: reading and writing numbers and links, the row tree, the staff
 * rule, branch spans, the calendar and the statistics. Each test builds its own input in memory,
 * calls the model and compares what comes back, so no test needs a file or the result of another.
 * Table-driven tests come in pairs, where a _data slot fills the table and its partner reads one
 * line of it per run.
 */
#include "domains/lkg/plan.h"
#include "support/testmain.h"

#include <QTest>

using namespace lkg;

namespace {

// The end day belongs to the row, so start 4 with 3 days ends on day 6. With 0 and 0 the end comes
// to -1; rollupBranches() uses such a row as one without a schedule.
Row activity(int number, int start, int days, int workers = 0)
{
    Row r;
    r.number = number;
    r.description = QStringLiteral("Дейност %1").arg(number);
    r.start = start;
    r.days = days;
    r.end = start + days - 1;
    r.workers = workers;
    return r;
}

} // namespace

// Qt Test finds the table of numbers() by the name numbers_data(), so both slots of a pair must be
// renamed together. The names and types in QFETCH must match those given to addColumn.
class TestLkgModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("grouped with a comma") << "1 234,5" << true << 1234.5;
        QTest::newRow("no-break spaces") << "\u00A012\u202F000.25 " << true << 12000.25;
        QTest::newRow("point groups") << "1.234,5" << false << 0.0;
        QTest::newRow("empty") << "  " << false << 0.0;
        QTest::newRow("exponent") << "-1,5e2" << true << -150.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("infinite") << "inf" << false << 0.0;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        QTest::newRow("text") << "12 м" << false << 0.0;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // No table line expects this start value, so the last check shows that a refused text
        // leaves the output alone.
        double out = -7;
        QCOMPARE(parseNumber(text, &out), ok);
        QCOMPARE(out, ok ? value : -7.0);
    }

    void integersSaturate()
    {
        int n = 0;
        // Halves round away from zero on both sides. A number that is too large still counts as
        // read: the call returns true with the value cut to kMaxDays or its negative.
        QVERIFY(parseInt(QStringLiteral("2,5"), &n));
        QCOMPARE(n, 3);
        QVERIFY(parseInt(QStringLiteral("-2,5"), &n));
        QCOMPARE(n, -3);
        QVERIFY(parseInt(QStringLiteral("99999999999"), &n));
        QCOMPARE(n, kMaxDays);
        QVERIFY(parseInt(QStringLiteral("-1e12"), &n));
        QCOMPARE(n, -kMaxDays);
    }

    void numText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("shortest") << 2.5 << -1 << "2,5";
        QTest::newRow("whole") << 3.0 << -1 << "3";
        QTest::newRow("fixed") << 12.5 << 2 << "12,50";
        QTest::newRow("tenth") << 0.1 << -1 << "0,1";
        QTest::newRow("no grouping") << 1234567.0 << 0 << "1234567";
    }
    void numText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(num(value, decimals), text);
    }

    void links_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("error");
        QTest::newRow("mixed") << "3; 2ss + 1 дни, 7FF" << true << "3; 2SS+1; 7FF" << "";
        QTest::newRow("bulgarian, minus sign") << "5КН\u22122" << true << "5FS-2" << "";
        QTest::newRow("bulgarian kinds") << "1нн; 2кк+3д; 4НК-1" << true << "1SS; 2FF+3; 4SF-1" << "";
        QTest::newRow("empty") << "" << true << "" << "";
        QTest::newRow("dash") << "—" << true << "" << "";
        QTest::newRow("hyphen") << "-" << true << "" << "";
        QTest::newRow("huge number saturates") << "123456789012 + 99999 days" << true << "36500FS+36500" << "";
        // Reading stops at the bad part: link 1 stays, 3x gives the message and the good 4 after
        // it is not taken.
        QTest::newRow("bad part keeps earlier links")
            << "1; 3x; 4" << false << "1" << "връзката „3x“ не е като „3“, „2SS“, „7FF“, „17SS+2“";
    }
    void links()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, written);
        QFETCH(QString, error);
        // The list starts with a link that no line expects, so a parser that appends, or that
        // leaves the list alone on empty text, fails here.
        QList<Link> out{{99, LinkType::SF, 1}};
        QString err;
        QCOMPARE(parseLinks(text, &out, &err), ok);
        QCOMPARE(linksText(out), written);
        QCOMPARE(err, error);
    }

    void linkFields()
    {
        QList<Link> out;
        QVERIFY(parseLinks(QStringLiteral("3; 2ss + 1 дни, 7FF"), &out, nullptr));
        QCOMPARE(out, (QList<Link>{{3, LinkType::FS, 0}, {2, LinkType::SS, 1}, {7, LinkType::FF, 0}}));
    }

    void subtreeAndRenumber()
    {
        Plan p;
        const int levels[] = {1, 2, 3, 2, 1};
        for (int i = 0; i < 5; ++i) {
            Row r = activity((i + 1) * 10, 1, 1);
            r.level = levels[i];
            p.rows << r;
        }
        // children() gives the indexes of the whole subtree, not just of the next level: row 0
        // takes 1, 2 and 3 and stops at row 4, which is back on level 1.
        QCOMPARE(p.children(0), (QList<int>{1, 2, 3}));
        QCOMPARE(p.children(1), (QList<int>{2}));
        QCOMPARE(p.children(4), QList<int>());
        QCOMPARE(p.indexOf(30), 2);
        QVERIFY(p.row(31) == nullptr);
        // renumber() carries links over to the new numbers: 10 becomes 1 with its lag kept, while
        // the link to 99, a number no row has, is dropped.
        p.rows[2].links = {{10, LinkType::SS, 2}, {99, LinkType::FS, 0}};
        p.renumber();
        QCOMPARE(p.rows.at(2).number, 3);
        QCOMPARE(p.rows.at(2).links, (QList<Link>{{1, LinkType::SS, 2}}));
    }

    void staffRule_data()
    {
        QTest::addColumn<QString>("resources");
        QTest::addColumn<QString>("specialists");
        QTest::addColumn<bool>("measured");
        QTest::addColumn<bool>("itr");
        QTest::newRow("staff only") << "Технически ръководител" << "" << false << true;
        // One worker among the resources is enough to keep the 3 workers of the row; a machine
        // beside staff, as in the next line, is not.
        QTest::newRow("staff then workers") << "Технически ръководител; Работник" << "" << false << false;
        QTest::newRow("expert and a machine") << "Багер" << "Ръководител на обекта" << false << true;
        QTest::newRow("measured work untouched") << "Технически ръководител" << "" << true << false;
        QTest::newRow("machines only") << "Багер; Самосвал" << "" << false << false;
    }
    void staffRule()
    {
        QFETCH(QString, resources);
        QFETCH(QString, specialists);
        QFETCH(bool, measured);
        QFETCH(bool, itr);
        Row r = activity(1, 1, 5, 3);
        r.resources = resources;
        r.specialists = specialists;
        r.hasQuantity = measured;
        r.quantity = measured ? 10 : 0;
        workersOnly(r);
        QCOMPARE(r.itr, itr);
        QCOMPARE(r.workers, itr ? 0 : 3);
    }

    void staffRuleKinds()
    {
        Row m = activity(1, 1, 1, 4);
        m.kind = RowKind::Milestone;
        workersOnly(m);
        QCOMPARE(m.workers, 0);
        // A framework row is left as it is, although its resources alone would make it a staff
        // row.
        Row f = activity(2, 1, 1, 4);
        f.framework = true;
        f.resources = QStringLiteral("Технически ръководител");
        workersOnly(f);
        QCOMPARE(f.workers, 4);
        QVERIFY(!f.itr);
    }

    void rollupBranches()
    {
        Plan p;
        Row b1;
        b1.number = 1;
        b1.kind = RowKind::Branch;
        Row b2 = b1;
        b2.number = 2;
        b2.level = 2;
        Row a = activity(3, 4, 3);
        a.level = 3;
        Row o = activity(4, 1, 50);
        o.level = 2;
        o.kind = RowKind::OutsideTerm;
        Row b3 = b1;
        b3.number = 5;
        b3.start = 7;
        b3.end = 9;
        b3.days = 3;
        Row u = activity(6, 0, 0);
        u.level = 2;
        p.rows = {b1, b2, a, o, b3, u};
        rollup(p);
        // The row outside the term covers days 1 to 50 and must not count, or branch 1 would start
        // on day 1. The level 3 row gives both branches above it the span 4 to 6.
        QCOMPARE((QList<int>{p.rows[0].start, p.rows[0].end, p.rows[0].days}), (QList<int>{4, 6, 3}));
        QCOMPARE((QList<int>{p.rows[1].start, p.rows[1].end, p.rows[1].days}), (QList<int>{4, 6, 3}));
        // Only an unscheduled row under it: no span.
        QCOMPARE((QList<int>{p.rows[4].start, p.rows[4].end, p.rows[4].days}), (QList<int>{0, 0, 0}));
    }

    void calendar()
    {
        Plan p;
        p.workDays = 5;
        QVERIFY(workingDay(p, 2)); // no start date: every day
        p.startDate = QDate(2025, 2, 28); // a Friday
        QVERIFY(workingDay(p, 1));
        QVERIFY(!workingDay(p, 2));
        QVERIFY(!workingDay(p, 3));
        QVERIFY(workingDay(p, 4));
        p.workDays = 6;
        QVERIFY(workingDay(p, 2));
        QVERIFY(!workingDay(p, 3));
        QCOMPARE(nextMonday(QDate(2025, 3, 3)), QDate(2025, 3, 10));
        QCOMPARE(nextMonday(QDate(2025, 3, 2)), QDate(2025, 3, 3));
    }

    void statistics()
    {
        Plan p;
        p.term = 10;
        Row r = activity(1, 1, 10, 4);
        r.hasQuantity = r.hasNorm = true;
        r.quantity = 100;
        r.norm = 0.8;
        // The milestone moves the finish to day 12, but its 9 workers stay out of the load. The
        // row outside the term, up to day 40, adds neither days nor workers.
        Row m = activity(2, 12, 1, 9);
        m.kind = RowKind::Milestone;
        m.end = 12;
        Row o = activity(3, 1, 40, 9);
        o.kind = RowKind::OutsideTerm;
        p.rows = {r, m, o};
        const Stats s = stats(p);
        QCOMPARE(s.finish, 12);
        QCOMPARE(s.peakWorkers, 4);
        QCOMPARE(s.averageWorkers, 4.0);
        QCOMPARE(s.daysAboveAverage, 0);
        QCOMPARE(s.k1, 1.0);
        QCOMPARE(s.k2, 0.0);
        // 100 units at 0.8 hours each make 80 hours, which is 10 days of 8 hours.
        QCOMPARE(s.labourHours, 80.0);
        QCOMPARE(s.labourDays, 10.0);
        // The list is indexed by day number, so it needs one entry more than the last day. Day 11
        // lies after the work has ended and reads 0.
        QCOMPARE(s.workersPerDay.size(), 13); // horizon 12: the milestone's day
        QCOMPARE(s.workersPerDay.at(11), 0);
    }

    void statisticsEmptyAndBounded()
    {
        Plan p;
        p.term = 5;
        Stats s = stats(p);
        QCOMPARE(s.workersPerDay, QList<int>(6, 0));
        QCOMPARE(s.peakWorkers, 0);
        // A plan made in memory with an end far away keeps a bounded list.
        p.rows << activity(1, 1, 2000000000, 1);
        s = stats(p);
        QCOMPARE(s.finish, 2000000000);
        QCOMPARE(s.workersPerDay.size(), kMaxDays + 1);
    }
};

ZMO_TEST(TestLkgModel)
#include "tst_model.moc"
