/*
 * Feeds small hand-made plans to check() and compares its two message lists, errors and warnings,
 * with the expected Bulgarian texts. The helpers build rows that break no rule, and each case then
 * spoils a field or adds rows that do. The lists are compared whole, so an extra message, a
 * changed word or another order fails a case just as a missing message does.
 */
#include "domains/lkg/plan.h"
#include "support/testmain.h"

#include <QTest>

// Registers Plan with Qt's meta-types, so that a whole plan can be a test column and come back
// through QFETCH.
Q_DECLARE_METATYPE(lkg::Plan)

using namespace lkg;

namespace {

// Days are counted inclusively: start 3 with 5 days gives end 7. With 0 days the end falls one
// before the start, which is why the milestones below set their end by hand.
Row act(int number, const QString &description, int start, int days, int workers = 2)
{
    Row r;
    r.number = number;
    r.description = description;
    r.start = start;
    r.days = days;
    r.end = start + days - 1;
    r.workers = workers;
    return r;
}

// A clean plan: one staff activity over the whole term. Staff count no
// workers, so the workforce coefficients stay out of the cases that do not
// set workers on purpose (an even workforce has K2 = 0).
Plan clean(int term)
{
    Plan p;
    p.term = term;
    // The row lasts as long as the term, so it ends on the last day and the finish rule has
    // nothing to report.
    Row r = act(1, QStringLiteral("Изкоп"), 1, term, 0);
    r.itr = true;
    p.rows << r;
    return p;
}

// Works on its own copy and leaves workers as they were; the flag alone takes the row out of the
// workforce count.
Row staff(Row r)
{
    r.itr = true;
    return r;
}

} // namespace

class TestLkgCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowRules_data()
    {
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");

        Plan days = clean(10);
        days.rows[0] = act(1, QStringLiteral("Изкоп"), 3, 5);
        // act() gave end 7; day 3 to day 9 is 9 - 3 + 1 = 7 days against the 5 stated.
        days.rows[0].end = 9;
        QTest::newRow("days against dates") << days << QStringList{QStringLiteral("№ 1 „Изкоп“: дни 5, а от ден 3 до ден 9 са 7")}
                                            << QStringList();

        Plan numbering = clean(10);
        // The plan's third row gets number 4, so the number and the place in the list disagree
        // there.
        for (int n : {2, 4}) {
            Row staff = act(n, QStringLiteral("Надзор"), 1, 3, 0);
            staff.itr = true;
            numbering.rows << staff;
        }
        numbering.rows[0].end = 5; // the finish differs, but errors came first
        // Kept equal to the new end, or the days rule would add a second error for row 1.
        numbering.rows[0].days = 5;
        QTest::newRow("numbering") << numbering << QStringList{QStringLiteral("№ 4 е на ред 3 — номерата са поредни")}
                                   << QStringList();

        Plan labour = clean(4);
        labour.rows[0].itr = false;
        labour.rows[0].workers = 2;
        labour.rows[0].hasQuantity = labour.rows[0].hasNorm = true;
        // 100 units at 0.8 hours make 80 hours, or 10 man-days of 8 hours; 2 workers need 5 days
        // and the row has 4. The row now counts workers evenly, so the K2 warning comes as well.
        labour.rows[0].quantity = 100;
        labour.rows[0].norm = 0.8;
        QTest::newRow("labour") << labour << QStringList()
                                << QStringList{QStringLiteral("№ 1 „Изкоп“: 4 дни при 10 ч.д. и 2 хора — нужни са поне 5 "
                                               "(увеличете хората или дните)"),
                                QStringLiteral("К2 = 0 < 0,5 — неравномерно натоварване във времето")};

        Plan finish = clean(100);
        // This replaces the staff row by one with 2 even workers, yet no K2 warning is expected:
        // the error stands alone.
        finish.rows[0] = act(1, QStringLiteral("Изкоп"), 1, 95);
        QTest::newRow("finish before the term")
            << finish
            << QStringList{QStringLiteral("Графикът свършва на ден 95, а срокът е 100 — последната дейност (жалонът) е на последния ден.")}
            << QStringList();

        Plan noTerm = clean(3);
        // Set after the row is built, so the row keeps its valid 3 days and the missing term is
        // the one error.
        noTerm.term = 0;
        QTest::newRow("no term") << noTerm << QStringList{QStringLiteral("Няма срок (календарни дни).")} << QStringList();

        Plan links = clean(10);
        Row branch = act(2, QStringLiteral("Етап"), 1, 10);
        branch.kind = RowKind::Branch;
        branch.links = {{77, LinkType::FS, 0}}; // a branch's links are not checked
        Row under = staff(act(3, QStringLiteral("Насип"), 1, 10));
        under.level = 2;
        // One bad link of each sort: a missing row, a branch and the row itself. Messages follow
        // the order of the links, and the self link is also a loop, so the cycle message closes
        // the list.
        under.links = {{99, LinkType::FS, 0}, {2, LinkType::SS, 0}, {3, LinkType::FF, 0}};
        links.rows << branch << under;
        QTest::newRow("links") << links
                               << QStringList{QStringLiteral("№ 3 „Насип“: връзка към несъществуващ № 99"),
                                              QStringLiteral("№ 3 „Насип“: връзка към клон № 2 — връзките са между дейности"),
                                              QStringLiteral("№ 3 „Насип“: връзка към себе си"),
                                              QStringLiteral("Цикъл във връзките.")}
                               << QStringList();

        Plan levels = clean(10);
        // Going one level deeper (2 to 3) and dropping back by two (3 to 1) both pass; rising from
        // 1 to 3 on the last row is the jump.
        const int lv[] = {2, 3, 1, 3};
        for (int i = 0; i < 4; ++i) {
            Row r = staff(act(i + 2, QStringLiteral("Р%1").arg(i + 2), 1, 10));
            r.level = lv[i];
            levels.rows << r;
        }
        QTest::newRow("level jump") << levels << QStringList{QStringLiteral("№ 5 „Р5“: нивото 3 прескача (над него е 1)")}
                                    << QStringList();

        Plan branches = clean(10);
        // Nothing follows this row, so the search for its activities has to cope with the end of
        // the list. Its end is -1, and no date error is expected for a branch.
        Row b = act(2, QStringLiteral("Клон"), 0, 0);
        b.kind = RowKind::Branch;
        branches.rows << b;
        QTest::newRow("empty branch at the end") << branches << QStringList{QStringLiteral("№ 2 „Клон“: клон без дейности")}
                                                 << QStringList();

        Plan kinds = clean(20);
        Row m = act(2, QString(60, QLatin1Char('x')), 20, 0, 0);
        m.kind = RowKind::Milestone;
        // A milestone has 0 days but starts and ends on the same day, so the days rule for
        // activities must not apply to it.
        m.end = 20;
        Row m0 = act(3, QStringLiteral("Жалон"), 0, 0, 0);
        m0.kind = RowKind::Milestone;
        m0.end = 0;
        Row out = act(4, QStringLiteral("Извън"), 0, 0, 0);
        // Zero dates are an error for the milestone above but not for a row of this kind.
        out.kind = RowKind::OutsideTerm;
        out.end = 0;
        // 18 + 5 - 1 = 22, past the term of 20.
        Row late = act(5, QStringLiteral("Късно"), 18, 5, 0);
        late.itr = true;
        kinds.rows << m << m0 << out << late;
        QTest::newRow("kinds and a late end")
            << kinds
            << QStringList{QStringLiteral("№ 3 „Жалон“: начало 0, край 0"), QStringLiteral("№ 5 „Късно“: свършва на ден 22 — след срока (20)")}
            << QStringList();

        Plan norms = clean(10);
        norms.rows[0].kssPosition = QStringLiteral("1.1"); // before the first framework row: exempt
        Row fw = staff(act(2, QStringLiteral("Рамкова"), 1, 10));
        fw.framework = true;
        // Follows the framework row, is not staff, and has neither workers nor a norm, so both
        // warnings are due. With no workers in the whole plan, K1 and K2 stay silent.
        Row pos = act(3, QStringLiteral("Позиция"), 1, 10, 0);
        pos.kssPosition = QStringLiteral("2.1");
        norms.rows << fw << pos;
        QTest::newRow("norm and workers") << norms << QStringList()
                                          << QStringList{QStringLiteral("№ 3 „Позиция“: без хора"),
                                                         QStringLiteral("№ 3 „Позиция“: без Нвр (ч.ч./ед.)")};

        Plan cycle = clean(10);
        // Rows 1 and 2 wait for each other. The loop is reported once for the plan, without a row
        // number.
        cycle.rows[0].links = {{2, LinkType::FS, 0}};
        Row back = staff(act(2, QStringLiteral("Б"), 1, 10));
        back.links = {{1, LinkType::FS, 0}};
        cycle.rows << back;
        QTest::newRow("cycle") << cycle << QStringList{QStringLiteral("Цикъл във връзките.")} << QStringList();
    }
    void rowRules()
    {
        QFETCH(Plan, plan);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        const CheckResult r = check(plan);
        QCOMPARE(r.errors, errors);
        QCOMPARE(r.warnings, warnings);
    }

    void parseMessagesComeFirst()
    {
        Plan p = clean(10);
        // Messages already held by the plan are carried into the result and count as errors for
        // the rules that run afterwards.
        p.errors << QStringLiteral("ред 3: текст извън раздел");
        p.rows[0].end = 9;
        p.rows[0].days = 9;
        // The finish error is held back while other errors stand.
        QCOMPARE(check(p).errors, QStringList{QStringLiteral("ред 3: текст извън раздел")});
    }

    void longLabelAndPlaceHolders()
    {
        Plan p = clean(10);
        // The text holds place markers that a chain of arg() calls would fill with later values.
        // It is 66 characters long and is cut to 50: the 6 of the markers and 44 letters, with no
        // ellipsis.
        p.rows[0].description = QStringLiteral("%2 %3 ") + QString(60, QLatin1Char('y'));
        p.rows[0].itr = false;
        const QString shown = (QStringLiteral("%2 %3 ") + QString(60, QLatin1Char('y'))).left(50);
        QCOMPARE(check(p).warnings, QStringList{QStringLiteral("№ 1 „%1“: без хора").arg(shown)});
    }

    void evenness_data()
    {
        // K1 is the average workforce over the peak. First case: (10·2 + 3·5) / 10 = 3.5 against 7
        // gives exactly 0.5, which passes. Second: (20 + 20) / 10 = 4 against 22 gives 0.18. K2
        // matches the share of days above the average, 3 of 10 and 1 of 10.
        QTest::addColumn<int>("busyDays");
        QTest::addColumn<int>("extra");
        QTest::addColumn<QStringList>("warnings");
        // 10 days of 2 workers plus `extra` workers on the first busyDays days.
        QTest::newRow("K1 exactly 0,5 passes")
            << 3 << 5 << QStringList{QStringLiteral("К2 = 0,3 < 0,5 — неравномерно натоварване във времето")};
        QTest::newRow("K1 and K2 low")
            << 1 << 20 << QStringList{QStringLiteral("К1 = 0,18 < 0,5 — изразен пик на работната ръка (R_макс 22, R_ср 4)"),
                                      QStringLiteral("К2 = 0,1 < 0,5 — неравномерно натоварване във времето")};
    }
    void evenness()
    {
        QFETCH(int, busyDays);
        QFETCH(int, extra);
        QFETCH(QStringList, warnings);
        Plan p = clean(10);
        // The base row must count its workers here, or the peak row would be the whole workforce.
        p.rows[0].itr = false;
        p.rows[0].workers = 2;
        p.rows << act(2, QStringLiteral("Пик"), 1, busyDays, extra);
        QCOMPARE(check(p).warnings, warnings);
    }
};

ZMO_TEST(TestLkgCheck)
#include "tst_check.moc"
