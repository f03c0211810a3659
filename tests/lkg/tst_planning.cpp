/*
 * Checks how the rows of a plan get their start and end days and their links, both by laying a
 * chain of rows into a span with detail::layChain and by running autoPlan on whole plans. Small
 * builders make the rows and plans, and the results are turned back into text so that one
 * comparison covers a whole plan. The remaining tables check nkpdFor, framedDays and closingDays.
 * Each test builds its own plan, so no state passes between tests.
 */
#include "domains/lkg/internal.h"
#include "domains/lkg/ramka.h"
#include "support/testmain.h"

#include <QTest>

using namespace lkg;

namespace planningtest {

// The flags are letters in any order: m makes a milestone, f sets framework, w sets wholeTerm.
// Start, end, links and crew keep the defaults of Row.
Row activity(int number, int days, const QString &flags = QString())
{
    Row r;
    r.number = number;
    r.level = 2;
    r.description = QStringLiteral("Дейност %1").arg(number);
    r.days = days;
    if (flags.contains(QLatin1Char('m')))
        r.kind = RowKind::Milestone;
    r.framework = flags.contains(QLatin1Char('f'));
    r.wholeTerm = flags.contains(QLatin1Char('w'));
    return r;
}

// "start–end" of every row, for one comparison per plan.
QStringList spans(const Plan &p)
{
    QStringList out;
    for (const Row &r : p.rows)
        out << QStringLiteral("%1–%2").arg(r.start).arg(r.end);
    return out;
}

QStringList links(const Plan &p)
{
    QStringList out;
    for (const Row &r : p.rows)
        out << linksText(r.links);
    return out;
}

Plan plan(int term, const QList<Row> &rows)
{
    Plan p;
    p.term = term;
    p.rows = rows;
    return p;
}

QList<int> ints(const QString &text)
{
    QList<int> out;
    // Empty parts are skipped so that "" gives an empty list. Otherwise an empty milestones column
    // would read as 0 and turn the first row into a milestone.
    for (const QString &s : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << s.trimmed().toInt();
    return out;
}

// The test class stays in the namespace too, so that its helpers reach no
// other test file of the area.

class TestLkgPlanning : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows with their days laid into a span; "m" marks a milestone.
    void layChain_data()
    {
        QTest::addColumn<QString>("durations");
        // Zero-based positions in durations, not row numbers: "1" marks the second row.
        QTest::addColumn<QString>("milestones");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QStringList>("spans");
        QTest::addColumn<QStringList>("links");
        // 24 days go into the 16 days from 5 to 20. The last row has to start on 20 − 10 + 1 = 11,
        // and the starts are spread evenly from 5 to 11, hence the steps of 3 days.
        QTest::newRow("overlapped") << "8,6,10"
                                    << "" << 5 << 20 << QStringList { "5–12", "8–13", "11–20" }
                                    << QStringList { "", "1SS+3", "2SS+3" };
        // 19 days fill 25: 4 × 25 / 19 = 5.3 and 6 × 25 / 19 = 7.9 become 5 and 8, and the last
        // row ends on day 25 with 12.
        QTest::newRow("stretched") << "4,6,9"
                                   << "" << 1 << 25 << QStringList { "1–5", "6–13", "14–25" }
                                   << QStringList { "", "1", "2" };
        // The milestone's day is taken off first, so 24 days are shared by 4 + 9 = 13: 7.4 becomes
        // 7 and 16.6 becomes 17.
        QTest::newRow("milestone keeps one day")
            << "4,1,9"
            << "1" << 1 << 25 << QStringList { "1–7", "8–8", "9–25" }
            << QStringList { "", "1", "2" };
        // The shares 32.3, 32.3 and 35.5 round to 32, 32 and 35, one day short of 100. The last
        // row gets that day and has 36.
        QTest::newRow("rest from the last row back")
            << "30,30,33"
            << "" << 1 << 100 << QStringList { "1–32", "33–64", "65–100" }
            << QStringList { "", "1", "2" };
        QTest::newRow("exact fit")
            << "3,2"
            << "" << 4 << 8 << QStringList { "4–6", "7–8" } << QStringList { "", "1" };
        // The even starts would be 1, 2.5 and 4. The middle one becomes 3, just after row 1 ends,
        // so its link is a plain one and not start to start.
        QTest::newRow("overlap past the end of the row before")
            << "2,2,2"
            << "" << 1 << 5 << QStringList { "1–2", "3–4", "4–5" }
            << QStringList { "", "1", "2SS+1" };
    }
    void layChain()
    {
        QFETCH(QString, durations);
        QFETCH(QString, milestones);
        QFETCH(int, a);
        QFETCH(int, b);
        const QList<int> d = ints(durations);
        Plan p;
        QList<int> chain;
        for (int k = 0; k < d.size(); ++k) {
            Row r = activity(k + 1, d.at(k));
            if (ints(milestones).contains(k))
                r.kind = RowKind::Milestone;
            r.links = { { 9, LinkType::FF, 0 } }; // old links go
            p.rows << r;
            chain << k;
        }
        // The chain holds positions in p.rows, while links name row numbers: position 0 is "1" in
        // the expected links.
        detail::layChain(p, chain, d, a, b);
        QTEST(spans(p), "spans");
        QTEST(links(p), "links");
    }

    void mainWorksToTheTerm_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<QStringList>("spans");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("stretched")
            << 60 << QStringList { "1–20", "21–40", "41–60" } << QStringList { "", "1", "2" };
        // 30 days in a term of 20: the last row starts on 11, so the starts are 5 days apart.
        QTest::newRow("overlapped") << 20 << QStringList { "1–10", "6–15", "11–20" }
                                    << QStringList { "", "1SS+5", "2SS+5" };
    }
    void mainWorksToTheTerm()
    {
        QFETCH(int, term);
        Plan p = plan(term, { activity(1, 10), activity(2, 10), activity(3, 10) });
        autoPlan(p);
        QTEST(spans(p), "spans");
        QTEST(links(p), "links");
    }

    void crewEnlargedToFitTheSpan()
    {
        Row big = activity(1, 1);
        big.quantity = 480; // 480 × 1 × 0,125 = 60 man-days
        big.hasQuantity = big.hasNorm = true;
        big.norm = 1;
        big.workers = 2;
        Plan p = plan(20, { big });
        autoPlan(p);
        // Two workers would need 60 / 2 = 30 days, but the term has 20, so the crew grows to 60 /
        // 20 = 3.
        QCOMPARE(p.rows.at(0).workers, 3);
        QCOMPARE(spans(p), QStringList { "1–20" });
        QCOMPARE(p.rows.at(0).days, 20);
    }

    // Design rows, opening framework rows, main works, closing groups
    // {A, B}, {C}, the final milestone and a whole-term row, in one plan.
    void wholeFrame()
    {
        Plan p = plan(40,
            { activity(1, 3), activity(2, 4), activity(3, 2, "f"), activity(4, 1, "f"),
                activity(5, 1, "w"), activity(6, 5), activity(7, 5), activity(8, 2, "f"),
                activity(9, 3, "f"), activity(10, 1, "f"), activity(11, 0, "fm") });
        p.designDays = 5;
        p.rows[3].links
            = { { 2, LinkType::FS, 0 }, { 3, LinkType::FS, 0 } }; // the design link goes
        p.rows[4].links = { { 10, LinkType::FF, 0 } };
        p.rows[8].links = { { 8, LinkType::SS, 0 } };
        autoPlan(p);
        // The design rows overlap within days 1–5, the opening rows take 6–8 and the closing
        // groups 37–39 and 40. That leaves 9–36 for the main works, 14 days each. The outer
        // parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(spans(p),
            (QStringList { "1–3", "2–5", "6–7", "8–8", "9–40", "9–22", "23–36", "37–38", "37–39",
                "40–40", "40–40" }));
        // Links inside the frame survive (10FF, 8SS), and the final milestone follows every row of
        // the closing groups.
        QCOMPARE(links(p),
            (QStringList { "", "1SS+1", "2", "3", "10FF", "4", "6", "7", "8SS", "9", "8; 9; 10" }));
        QCOMPARE(p.rows.at(10).days, 0);
    }

    void noRoomForTheMainWorks()
    {
        Plan p = plan(10,
            { activity(1, 6, "f"), activity(2, 5), activity(3, 4, "f"), activity(4, 4, "f"),
                activity(5, 0, "fm") });
        autoPlan(p);
        // The opening row keeps its 6 days. The closing rows shrink from 4 days to 1 each, which
        // leaves days 7 and 8 for a main work of 5.
        QCOMPARE(spans(p), (QStringList { "1–6", "7–8", "9–9", "10–10", "10–10" }));
        QCOMPARE(p.rows.at(2).days, 1);
        QCOMPARE(p.rows.at(3).days, 1);
    }

    void nothingWithoutTerm()
    {
        Plan p = plan(0, { activity(1, 3), activity(2, 4) });
        const Plan before = p;
        autoPlan(p);
        QCOMPARE(p, before);
    }

    void occupationCodes_data()
    {
        QTest::addColumn<QString>("trade");
        QTest::addColumn<QString>("code");
        QTest::newRow("painter") << "Бояджия"
                                 << "7131 0001";
        QTest::newRow("tiler") << "Плочкаджия"
                               << "7122 0002";
        QTest::newRow("steel fixer") << "Арматурист"
                                     << "7214 0001";
        // The text names both trades, and the electrician's code has to win.
        QTest::newRow("electrician before welder") << "Ел. заварчик"
                                                   << "7411 0001";
        QTest::newRow("welder") << "Заварчик"
                                << "7212 0001";
        QTest::newRow("operator") << "Машинист на багер"
                                  << "8342 0001";
        QTest::newRow("lumberjack") << "Дървар"
                                    << "6210 1005";
        QTest::newRow("labourer") << "Общ работник"
                                  << "9313 0001";
        QTest::newRow("any worker last") << "Работник по поддръжка"
                                         << "9313 0001";
        QTest::newRow("capital letters") << "ЗИДАР"
                                         << "7112 0001";
        // A trade without a code gives an empty text, not the labourer's code.
        QTest::newRow("surveyor") << "Геодезист"
                                  << "";
        QTest::newRow("crane operator") << "Кранист"
                                        << "";
    }
    void occupationCodes()
    {
        QFETCH(QString, trade);
        QTEST(nkpdFor(trade), "code");
    }

    // d(5), d(4), d(6), d(3) and the closing days for construction days C.
    void frameDays_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<QList<int>>("days");
        // The first four values match days × c / 365, rounded and at least 1: for c = 292, 4 days
        // give 3.2, so 3, and 6 give 4.8, so 5.
        QTest::newRow("365") << 365 << QList<int> { 5, 4, 6, 3, 5 };
        QTest::newRow("292") << 292 << QList<int> { 4, 3, 5, 2, 5 };
        QTest::newRow("100") << 100 << QList<int> { 1, 1, 2, 1, 2 };
        QTest::newRow("1") << 1 << QList<int> { 1, 1, 1, 1, 1 };
        // The closing days match 2% of c, held between 1 and 5: 75 gives 1.5, so 2, while 365
        // would give 7.3 and stays at 5.
        QTest::newRow("closing half rounds up") << 75 << QList<int> { 1, 1, 1, 1, 2 };
    }
    void frameDays()
    {
        QFETCH(int, c);
        const QList<int> got = { framedDays(c, 5), framedDays(c, 4), framedDays(c, 6),
            framedDays(c, 3), closingDays(c) };
        QTEST(got, "days");
    }
};

ZMO_TEST(TestLkgPlanning)

} // namespace planningtest

#include "tst_planning.moc"
