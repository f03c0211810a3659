/*
 * Runs the schedule rules over small hand-made schedules and compares the findings word for word.
 * Each case builds tasks, groups and links with the seqtest helpers, passes them to check() with a
 * contract term and an optional bill, and looks at the code, number, related number and text of
 * what comes back. A term of 0 and a null bill switch those comparisons off, which keeps them out
 * of the other cases. withCode() narrows the result to one rule; cases that skip it also prove
 * that no other rule speaks up.
 */
#include "domains/kss/bill.h"
#include "domains/seq/rules.h"
#include "seqtest.h"
#include "support/testmain.h"

#include <QTest>

using namespace seq;
using seqtest::group;
using seqtest::link;
using seqtest::schedule;
using seqtest::task;

namespace {

// Keeps the order in which check() returned the findings, so the cases can rely on positions such
// as at(0) and last() within one rule.
QList<Finding> withCode(const QList<Finding> &all, const QString &code)
{
    QList<Finding> out;
    for (const Finding &f : all) {
        if (f.code == code)
            out << f;
    }
    return out;
}

// Comparing whole lists of texts checks the count, the order and the wording at once, and a
// failure prints the sentences.
QStringList texts(const QList<Finding> &findings)
{
    QStringList out;
    for (const Finding &f : findings)
        out << f.text;
    return out;
}

// The id doubles as the number that references in a task's basis are matched with. A quantity of 0
// means the position has none, so hasQty is false for it.
tp::KssPosition position(const QString &id, const QString &name, double qty, const QString &unit)
{
    tp::KssPosition p;
    p.id = id;
    p.number = id;
    p.name = name;
    p.qty = qty;
    p.hasQty = qty != 0;
    p.unit = unit;
    return p;
}

} // namespace

class TestSeqRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labelsAndNames()
    {
        // Line breaks and runs of blanks in the name collapse to single blanks in the label, and
        // the ends are trimmed.
        tp::ScheduleTask t = task(7, QStringLiteral("  Зидария \n с тухли "), 1, 2);
        QCOMPARE(activityLabel(t), QStringLiteral("№ 7 „Зидария с тухли“"));
        // 70 characters still fit whole. One more, 71, cuts the name to its first 68 characters
        // and an ellipsis, so the cut name is shorter than the longest uncut one.
        t.name = QString(70, QChar(u'а'));
        QCOMPARE(activityLabel(t), QStringLiteral("№ 7 „%1“").arg(t.name));
        t.name += QChar(u'б');
        QCOMPARE(activityLabel(t), QStringLiteral("№ 7 „%1…“").arg(QString(68, QChar(u'а'))));
        // Names are compared in lower case with dashes, quotes, brackets, slashes and commas
        // turned into single blanks. I/II therefore becomes two words, and nothing is left at the
        // ends.
        QCOMPARE(normName(QStringLiteral(" Изкоп — „ръчен“ (I/II кат.), ")), QStringLiteral("изкоп ръчен i ii кат"));
    }

    void units_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // The pairs state only which spellings are equal, not what normUnit() returns, so its
        // canonical form can change without touching these rows.
        QTest::newRow("кв.м") << "кв.м" << "м2" << true;
        QTest::newRow("м²") << "м²" << "М2" << true;
        QTest::newRow("куб. м") << "куб. м" << "м3" << true;
        QTest::newRow("бр.") << "бр." << "брой" << true;
        // Linear metres count as plain metres, while square and cubic metres stay apart from them
        // and from each other.
        QTest::newRow("л.м") << "л.м" << "м" << true;
        QTest::newRow("мл") << "мл" << "лм" << true;
        QTest::newRow("м2 and м3") << "м2" << "м3" << false;
        QTest::newRow("бр and м") << "бр" << "м" << false;
    }
    void units()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(normUnit(a) == normUnit(b), same);
    }

    // Link findings by type and lag: "" when the link holds.
    void links_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("lag");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("milestoneBefore");
        QTest::addColumn<bool>("milestoneAfter");
        QTest::addColumn<QString>("text");
        // In these rows № 1 runs on days 1–5 and № 2 takes four days from the given start. Days
        // are inclusive, so FS without lag allows day 6 at the earliest and day 5 is one too
        // early.
        QTest::newRow("FS on the end day")
            << "FS" << 0.0 << 5 << false << false
            << "№ 2 „Б“ (дни 5–8) тръгва преди предшественика си № 1 „А“ (дни 1–5): по връзката FS трябва да "
               "започне след края на № 1.";
        QTest::newRow("FS the day after") << "FS" << 0.0 << 6 << false << false << "";
        // A milestone at either end of an FS link takes no day of its own, so a start on the end
        // day 5 is accepted.
        QTest::newRow("FS after a milestone") << "FS" << 0.0 << 5 << true << false << "";
        QTest::newRow("FS of a milestone") << "FS" << 0.0 << 5 << false << true << "";
        // Lags are rounded to whole days before they are added: 1.5 becomes 2, so the earliest
        // start is 5 + 1 + 2 = 8. Day 7 fails, and the text names the rounded lag.
        QTest::newRow("lag 1,5 counts 2")
            << "FS" << 1.5 << 7 << false << false
            << "№ 2 „Б“ (дни 7–10) тръгва преди предшественика си № 1 „А“ (дни 1–5): по връзката FS трябва да "
               "започне след края на № 1 + 2 дни.";
        QTest::newRow("lag 1,5 met") << "FS" << 1.5 << 8 << false << false << "";
        // Rounding goes away from zero for a negative half too: -1.5 becomes -2 and the earliest
        // start is 5 + 1 - 2 = 4.
        QTest::newRow("lag -1,5 counts -2") << "FS" << -1.5 << 4 << false << false << "";
        QTest::newRow("lag -1,5 too early")
            << "FS" << -1.5 << 3 << false << false
            << "№ 2 „Б“ (дни 3–6) тръгва преди предшественика си № 1 „А“ (дни 1–5): по връзката FS трябва да "
               "започне след края на № 1 + -2 дни.";
        // 0.4 rounds to 0, so the limit remains day 6 and the text leaves the lag out.
        QTest::newRow("lag 0,4 adds nothing")
            << "FS" << 0.4 << 5 << false << false
            << "№ 2 „Б“ (дни 5–8) тръгва преди предшественика си № 1 „А“ (дни 1–5): по връзката FS трябва да "
               "започне след края на № 1.";
        // SS counts from the start of № 1 without the extra day: 1 + 2 = 3 is the earliest start,
        // so day 2 fails and day 3 passes.
        QTest::newRow("SS")
            << "SS" << 2.0 << 2 << false << false
            << "№ 2 „Б“ (дни 2–5) тръгва преди предшественика си № 1 „А“ (дни 1–5): по връзката SS трябва да "
               "започне след началото на № 1 + 2 дни.";
        QTest::newRow("SS met") << "SS" << 2.0 << 3 << false << false << "";
        // The allowance of one day for milestones belongs to FS. Under SS the limit stays at day
        // 1, and day 0 fails.
        QTest::newRow("SS of a milestone")
            << "SS" << 0.0 << 0 << false << true
            << "№ 2 „Б“ (дни 0–3) тръгва преди предшественика си № 1 „А“ (дни 1–5): по връзката SS трябва да "
               "започне след началото на № 1.";
        // FF compares the ends: № 2 ends on day 1 + 3 = 4, before № 1 ends on day 5.
        QTest::newRow("FF")
            << "FF" << 0.0 << 1 << false << false
            << "№ 2 „Б“ (дни 1–4) тръгва преди предшественика си № 1 „А“ (дни 1–5): по връзката FF трябва да "
               "свърши след края на № 1.";
        // SF compares the end of № 2, day 4, with the start of № 1, day 1. It would hold without
        // the lag; the 5 days make it fail, although the text does not mention them.
        QTest::newRow("SF")
            << "SF" << 5.0 << 1 << false << false
            << "№ 2 „Б“ (дни 1–4) тръгва преди предшественика си № 1 „А“ (дни 1–5): по връзката SF трябва да "
               "свърши след началото на № 1.";
    }
    void links()
    {
        QFETCH(QString, type);
        QFETCH(double, lag);
        QFETCH(int, from);
        QFETCH(bool, milestoneBefore);
        QFETCH(bool, milestoneAfter);
        QFETCH(QString, text);
        tp::ScheduleTask a = task(1, QStringLiteral("А"), 1, 5);
        a.milestone = milestoneBefore;
        tp::ScheduleTask b = task(2, QStringLiteral("Б"), from, from + 3);
        b.milestone = milestoneAfter;
        b.links << link(1, type, lag);
        const QList<Finding> found = withCode(check(schedule({a, b}), 0, nullptr), QStringLiteral("link"));
        // An empty expected text stands for no finding at all. Comparing lists also fails when the
        // same link is reported twice.
        QCOMPARE(texts(found), text.isEmpty() ? QStringList() : QStringList{text});
        if (!found.isEmpty()) {
            // The finding belongs to the successor, which is the activity that has to move; the
            // predecessor is the related one.
            QCOMPARE(found.at(0).n, 2);
            QCOMPARE(found.at(0).related, 1);
            QCOMPARE(found.at(0).sev, Sev::Error);
        }
    }

    // A link without a number names its predecessor by unique id; a percent
    // lag is that share of the predecessor's days, rounded; a link to no task
    // is ignored.
    void linkByUidAndPercent()
    {
        tp::ScheduleTask a = task(1, QStringLiteral("А"), 1, 4);
        a.uid = 501;
        tp::ScheduleTask b = task(2, QStringLiteral("Б"), 6, 8);
        // No number is set, so only the uid can lead to № 1, whose own uid differs from its
        // number.
        tp::ScheduleLink byUid;
        byUid.uid = 501;
        // Half of 4 days is 2, so the earliest start is 4 + 1 + 2 = 7: day 6 fails here and day 7
        // passes below.
        byUid.lag = 50; // 50 % of 4 days
        byUid.percent = true;
        tp::ScheduleLink nowhere;
        // No activity has the number 99, and the single expected finding shows that this link adds
        // none.
        nowhere.n = 99;
        b.links << byUid << nowhere;
        QCOMPARE(texts(withCode(check(schedule({a, b}), 0, nullptr), QStringLiteral("link"))),
                 QStringList{QStringLiteral("№ 2 „Б“ (дни 6–8) тръгва преди предшественика си № 1 „А“ (дни 1–4): по "
                                            "връзката FS трябва да започне след края на № 1 + 2 дни.")});
        // The schedule is built again from the changed task, because the earlier one was made from
        // the old values.
        b.firstDay = 7;
        QVERIFY(withCode(check(schedule({a, b}), 0, nullptr), QStringLiteral("link")).isEmpty());
    }

    void cycles_data()
    {
        QTest::addColumn<QList<int>>("linksOf2");
        QTest::addColumn<QList<int>>("linksOf3");
        QTest::addColumn<QList<int>>("linksOf5");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("related");
        QTest::addColumn<QString>("text");
        // The path is written from an activity to its predecessor: 2 names 5 and 5 names 2, which
        // reads 2 → 5 → 2. The related number is the second step of the path.
        QTest::newRow("two") << QList<int>{5} << QList<int>{} << QList<int>{2} << 2 << 5
                             << "Връзките образуват цикъл: 2 → 5 → 2.";
        // A link to itself has no other activity to name, so the related number is 0.
        QTest::newRow("itself") << QList<int>{} << QList<int>{3} << QList<int>{} << 3 << 0
                                << "Връзките образуват цикъл: 3 → 3.";
        // The loop between 2 and 5 and the loop of 3 on itself exist side by side; one cycle is
        // reported and the other is left out.
        QTest::newRow("only the first") << QList<int>{5} << QList<int>{3} << QList<int>{2} << 2 << 5
                                        << "Връзките образуват цикъл: 2 → 5 → 2.";
        // The path starts at 2, the earliest member in the schedule, wherever the walk happens to
        // close the loop.
        QTest::newRow("three, found from the tail") << QList<int>{3} << QList<int>{5} << QList<int>{2} << 2 << 3
                                                    << "Връзките образуват цикъл: 2 → 3 → 5 → 2.";
        // 3 is reached twice, directly from 5 and by way of 2. Meeting an activity again on
        // another path is not a cycle.
        QTest::newRow("none") << QList<int>{3} << QList<int>{} << QList<int>{2, 3} << 0 << 0 << "";
    }
    void cycles()
    {
        QFETCH(QList<int>, linksOf2);
        QFETCH(QList<int>, linksOf3);
        QFETCH(QList<int>, linksOf5);
        QFETCH(int, n);
        QFETCH(int, related);
        QFETCH(QString, text);
        // Number 4 is left out on purpose of the index: tasks[3] is № 5, so a mix-up of numbers
        // and list positions would show in the texts.
        QList<tp::ScheduleTask> tasks{task(1, QStringLiteral("А"), 1, 2), task(2, QStringLiteral("Б"), 3, 4),
                                      task(3, QStringLiteral("В"), 5, 6), task(5, QStringLiteral("Г"), 7, 8)};
        for (int p : linksOf2)
            tasks[1].links << link(p);
        for (int p : linksOf3)
            tasks[2].links << link(p);
        for (int p : linksOf5)
            tasks[3].links << link(p);
        // Only cycle findings are kept, as the links may break their day limits too.
        const QList<Finding> found = withCode(check(schedule(tasks), 0, nullptr), QStringLiteral("cycle"));
        QCOMPARE(texts(found), text.isEmpty() ? QStringList() : QStringList{text});
        if (!found.isEmpty()) {
            QCOMPARE(found.at(0).n, n);
            QCOMPARE(found.at(0).related, related);
        }
    }

    void deadlineAfterTheTerm()
    {
        // The group stands first in the list, yet the first finding for a single activity below is
        // for № 1, so the group gets none.
        QList<tp::ScheduleTask> tasks{group(100, QStringLiteral("Обект"))};
        // The integer division gives two activities to each end day: 1 and 2 end on day 31, 19 and
        // 20 on day 40. All 20 are past the term of 30.
        for (int i = 1; i <= 20; ++i)
            tasks << task(i, QStringLiteral("Дейност %1").arg(i), 1, 30 + (i + 1) / 2, 2);
        const QList<Finding> found = withCode(check(schedule(tasks), 30, nullptr), QStringLiteral("deadline"));
        // One finding for the whole schedule, with number 0, and then the first 15 of the 20 late
        // activities.
        QCOMPARE(found.size(), 16);
        QCOMPARE(found.at(0).text,
                 QStringLiteral("Графикът свършва на ден 40 — след срока по договора (30 кал. дни)."));
        QCOMPARE(found.at(0).n, 0);
        QCOMPARE(found.at(1).text, QStringLiteral("№ 1 „Дейност 1“ свършва на ден 31 — след срока (30)."));
        QCOMPARE(found.at(1).n, 1);
        QCOMPARE(found.last().n, 15);
    }

    void deadline_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("deadline");
        QTest::addColumn<QStringList>("text");
        // The activity ends on day 10 in each row, so only a term of exactly 10 is met; a later
        // term is reported as well.
        QTest::newRow("ends on the term") << 1 << 10 << QStringList{};
        QTest::newRow("no term") << 1 << 0 << QStringList{};
        // Starting before day 1 is reported without a term, so this part of the rule does not
        // depend on the deadline.
        QTest::newRow("before day 1, no term")
            << -2 << 0 << QStringList{QStringLiteral("Има дейности преди ден 1 (най-ранно начало — ден -2).")};
        QTest::newRow("ends before the term")
            << 1 << 12
            << QStringList{QStringLiteral("Графикът свършва на ден 10, а срокът е 12 кал. дни — краят трябва да "
                                          "съвпада със срока (последната дейност — Акт 15 / предаването).")};
    }
    void deadline()
    {
        QFETCH(int, from);
        QFETCH(int, deadline);
        QFETCH(QStringList, text);
        const tp::Schedule s = schedule({task(1, QStringLiteral("А"), from, 10)});
        QCOMPARE(texts(withCode(check(s, deadline, nullptr), QStringLiteral("deadline"))), text);
    }

    void emptySchedule()
    {
        // A schedule without activities ends on day 0, so with a term it still gets the finding
        // about ending early. Without a term nothing is left to say.
        QCOMPARE(texts(check(tp::Schedule(), 30, nullptr)),
                 QStringList{QStringLiteral("Графикът свършва на ден 0, а срокът е 30 кал. дни — краят трябва да "
                                            "съвпада със срока (последната дейност — Акт 15 / предаването).")});
        QVERIFY(check(tp::Schedule(), 0, nullptr).isEmpty());
    }

    // Kinds of work in order at one place: masonry and plaster (not before),
    // plaster and paint (after, pause 7), installations and fixtures (after,
    // pause 0: staggered work passes).
    void orderOfKinds_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("firstFrom");
        QTest::addColumn<int>("firstTo");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        const QString masonry = QStringLiteral("Тухлена зидария");
        const QString plaster = QStringLiteral("Вътрешни мазилки");
        const QString paint = QStringLiteral("Боядисване с латекс");
        // The second kind may neither start before the first one starts nor end before it ends:
        // here 8 is before 10, and in the next row 18 is before 20.
        QTest::newRow("plaster starts before masonry")
            << masonry << 10 << 20 << plaster << 8 << 30 << "order"
            << "№ 2 „Вътрешни мазилки“ (мазилки) започва на ден 8 — преди № 1 „Тухлена зидария“ (зидария, ден "
               "10): мазилката е върху готовата зидария.";
        QTest::newRow("plaster ends before masonry")
            << masonry << 10 << 20 << plaster << 12 << 18 << "order"
            << "№ 2 „Вътрешни мазилки“ (мазилки) свършва на ден 18 — преди края на № 1 „Тухлена зидария“ "
               "(зидария, ден 20): мазилката е върху готовата зидария.";
        // Overlapping is fine for this pair: 12 is not before 10 and 25 is not before 20.
        QTest::newRow("plaster alongside masonry") << masonry << 10 << 20 << plaster << 12 << 25 << "" << "";
        // The pause counts the free days in between: after an end on day 12 and before a start on
        // day 15 lie days 13 and 14, so 2. A start on day 20 leaves 15 - 12 = 3 fewer than needed
        // no longer, but the full 7.
        QTest::newRow("paint too soon")
            << plaster << 5 << 12 << paint << 15 << 20 << "pause"
            << "Между № 1 „Вътрешни мазилки“ (край ден 12) и № 2 „Боядисване с латекс“ (начало ден 15) има 2 дни "
               "— нужна е технологична пауза ≥ 7 дни: боядисване върху изсъхнала мазилка (≥ 7 дни).";
        QTest::newRow("paint after the pause") << plaster << 5 << 12 << paint << 20 << 25 << "" << "";
        // The days are staggered just as in the fixtures row below, but this pair needs a pause,
        // so any overlap is reported, and under the code order instead of pause.
        QTest::newRow("paint over plaster")
            << plaster << 5 << 20 << paint << 10 << 25 << "order"
            << "№ 2 „Боядисване с латекс“ (боядисване, дни 10–25) се застъпва с № 1 „Вътрешни мазилки“ "
               "(мазилки, дни 5–20): боядисване върху изсъхнала мазилка (≥ 7 дни).";
        QTest::newRow("fixtures staggered")
            << "Електрически инсталации" << 5 << 20 << "Монтаж на осветителни тела" << 10 << 25 << "" << "";
        // With a pause of 0 the overlap alone is accepted; starting on day 3, before the
        // installations start on day 5, is not.
        QTest::newRow("fixtures from the start")
            << "Електрически инсталации" << 5 << 20 << "Монтаж на осветителни тела" << 3 << 25 << "order"
            << "№ 2 „Монтаж на осветителни тела“ (крайни монтажи, дни 3–25) се застъпва с № 1 „Електрически "
               "инсталации“ (инсталации (скрити), дни 5–20): крайните монтажи са след инсталациите.";
        // 15 - 10 - 1 = 4 free days are too few, while the start on day 18 in the next row gives
        // exactly 7.
        QTest::newRow("backfill too soon")
            << "Бетониране на фундаменти" << 5 << 10 << "Обратно засипване" << 15 << 16 << "pause"
            << "Между № 1 „Бетониране на фундаменти“ (край ден 10) и № 2 „Обратно засипване“ (начало ден 15) има "
               "4 дни — нужна е технологична пауза ≥ 7 дни: засипване до бетона след набиране на якост (≥ 7 "
               "дни).";
        QTest::newRow("backfill in time") << "Бетониране на фундаменти" << 5 << 10 << "Обратно засипване" << 18
                                          << 20 << "" << "";
        // One free day takes the singular ден in the text; the next case has the singular on the
        // side of the required pause.
        QTest::newRow("a pause of one day")
            << plaster << 5 << 12 << paint << 14 << 20 << "pause"
            << "Между № 1 „Вътрешни мазилки“ (край ден 12) и № 2 „Боядисване с латекс“ (начало ден 14) има 1 ден "
               "— нужна е технологична пауза ≥ 7 дни: боядисване върху изсъхнала мазилка (≥ 7 дни).";
        // Work that starts the day after the end leaves 0 free days, which is too little even for
        // a pause of 1.
        QTest::newRow("a pause of one day needed")
            << "Гипсова шпакловка" << 5 << 10 << paint << 11 << 12 << "pause"
            << "Между № 1 „Гипсова шпакловка“ (край ден 10) и № 2 „Боядисване с латекс“ (начало ден 11) има 0 дни "
               "— нужна е технологична пауза ≥ 1 ден: боядисване след изсъхване на шпакловката.";
        // The rules between kinds of the structure compare one element with
        // itself: the slab's formwork says nothing of the columns' concrete.
        QTest::newRow("lean concrete needs no formwork")
            << "Кофраж за фундаменти" << 3 << 5 << "Подложен бетон C12/15" << 1 << 1 << "" << "";
        QTest::newRow("lean concrete needs no rebar")
            << "Армировка B500B за фундаменти" << 3 << 5 << "Подложен бетон C12/15" << 1 << 1 << "" << "";
        QTest::newRow("foundations before the columns' formwork")
            << "Кофраж на колони" << 10 << 12 << "Бетон C25/30 за фундаменти" << 5 << 6 << "" << "";
        QTest::newRow("columns before the slab's formwork")
            << "Кофраж за плоча" << 20 << 22 << "Бетониране на колони" << 13 << 14 << "" << "";
        QTest::newRow("columns before the slab's rebar")
            << "Армировка на плоча" << 20 << 22 << "Бетон C25/30 за колони" << 13 << 14 << "" << "";
        // Concrete for a slab does not wait for an excavation; the rows for lean concrete further
        // down show that foundations do.
        QTest::newRow("excavation before the slab is cast")
            << "Изкоп" << 20 << 22 << "Бетон C25/30 за плоча" << 13 << 14 << "" << "";
        QTest::newRow("columns cast before their formwork")
            << "Кофраж на колони" << 10 << 12 << "Бетониране на колони" << 9 << 9 << "order"
            << "№ 2 „Бетониране на колони“ (бетониране) започва на ден 9 — преди № 1 „Кофраж на колони“ (кофраж, ден "
               "10): бетонира се в готов кофраж.";
        // Formwork that names no element is compared with the concrete of any element, so it is
        // held against the columns here.
        QTest::newRow("formwork of no element")
            << "Кофраж" << 10 << 12 << "Бетониране на колони" << 9 << 9 << "order"
            << "№ 2 „Бетониране на колони“ (бетониране) започва на ден 9 — преди № 1 „Кофраж“ (кофраж, ден 10): "
               "бетонира се в готов кофраж.";
        QTest::newRow("slab cast before its rebar")
            << "Армировка на плоча" << 20 << 22 << "Бетон C25/30 за плоча" << 18 << 25 << "order"
            << "№ 2 „Бетон C25/30 за плоча“ (бетониране) започва на ден 18 — преди № 1 „Армировка на плоча“ "
               "(армировка, ден 20): бетонира се след армировката.";
        // Lean concrete names no foundation itself but is treated as part of the foundations, and
        // so has to wait for their excavation.
        QTest::newRow("lean concrete before the excavation")
            << "Изкоп за фундаменти" << 5 << 6 << "Подложен бетон C12/15" << 3 << 3 << "order"
            << "№ 2 „Подложен бетон C12/15“ (бетониране) започва на ден 3 — преди № 1 „Изкоп за фундаменти“ (изкоп, "
               "ден 5): фундаментите се бетонират в готовия изкоп.";
        QTest::newRow("plain excavation before lean concrete")
            << "Изкоп" << 5 << 6 << "Подложен бетон C12/15" << 3 << 3 << "order"
            << "№ 2 „Подложен бетон C12/15“ (бетониране) започва на ден 3 — преди № 1 „Изкоп“ (изкоп, ден 5): "
               "фундаментите се бетонират в готовия изкоп.";
    }
    void orderOfKinds()
    {
        QFETCH(QString, first);
        QFETCH(int, firstFrom);
        QFETCH(int, firstTo);
        QFETCH(QString, second);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, code);
        QFETCH(QString, text);
        // The list is not filtered by code, so a row without a text demands silence from every
        // rule, and the others exactly one finding. The activity listed second carries it.
        const QList<Finding> found =
            check(schedule({task(1, first, firstFrom, firstTo), task(2, second, from, to)}), 0, nullptr);
        QCOMPARE(texts(found), text.isEmpty() ? QStringList() : QStringList{text});
        if (!found.isEmpty()) {
            QCOMPARE(found.at(0).code, code);
            QCOMPARE(found.at(0).n, 2);
            QCOMPARE(found.at(0).related, 1);
        }
    }

    // Places are the first groups that are not stages: two buildings are two
    // places, a stage or an organisational parent is none.
    void places_data()
    {
        QTest::addColumn<QString>("groupA");
        QTest::addColumn<QString>("groupB");
        QTest::addColumn<int>("findings");
        // The last column is the number of order findings: 1 when both activities fall in the same
        // place, 0 when their places differ.
        QTest::newRow("two buildings") << "Сграда А" << "Сграда Б" << 0;
        QTest::newRow("one building") << "Сграда А" << "Сграда А" << 1;
        // Neither stage is a place, so both activities are left without one and are compared with
        // each other.
        QTest::newRow("two stages") << "Етап 1" << "Етап 2" << 1;
        QTest::newRow("preparatory works are a place") << "Подготвителни работи" << "Етап 2" << 0;
        QTest::newRow("stage named preparation") << "Подготовка на площадката" << "Етап 2" << 1;
    }
    void places()
    {
        QFETCH(QString, groupA);
        QFETCH(QString, groupB);
        QFETCH(int, findings);
        // The plaster starts on day 8, before the masonry on day 10, so the pair breaks the order
        // whenever both share a place.
        const tp::Schedule s = schedule({group(1, groupA), task(2, QStringLiteral("Тухлена зидария"), 10, 20, 2),
                                         group(3, groupB), task(4, QStringLiteral("Вътрешни мазилки"), 8, 30, 2)});
        QCOMPARE(withCode(check(s, 0, nullptr), QStringLiteral("order")).size(), findings);
    }

    // Stages above a building leave the building the place; a building
    // under a stage is one too.
    void placeBelowStages()
    {
        // № 8 is in the same building as the masonry № 3 although the stages differ, so the pair
        // is compared. № 6 has the same days in another building and gets nothing.
        const tp::Schedule s = schedule({group(1, QStringLiteral("Етап 1")), group(2, QStringLiteral("Сграда А"), 2),
                                         task(3, QStringLiteral("Тухлена зидария"), 10, 20, 3),
                                         group(4, QStringLiteral("Етап 2")), group(5, QStringLiteral("Сграда Б"), 2),
                                         task(6, QStringLiteral("Вътрешни мазилки"), 8, 30, 3),
                                         group(7, QStringLiteral("Сграда А"), 2),
                                         task(8, QStringLiteral("Вътрешни мазилки"), 8, 30, 3)});
        const QList<Finding> found = withCode(check(s, 0, nullptr), QStringLiteral("order"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).n, 8);
        QCOMPARE(found.at(0).related, 3);
    }

    // At most 12 findings a rule; a pair already reported by an earlier rule
    // is not reported again; organisational tasks and milestones take no part.
    void orderLimits()
    {
        QList<tp::ScheduleTask> tasks{task(1, QStringLiteral("Тухлена зидария"), 10, 20)};
        // 15 activities start on day 5, before the masonry on day 10, which is more than the limit
        // lets through. The 12 reported are № 2 to № 13.
        for (int i = 2; i <= 16; ++i)
            tasks << task(i, QStringLiteral("Вътрешни мазилки"), 5, 30);
        tasks << task(17, QStringLiteral("Контрол на мазилки"), 5, 30);
        tasks << task(18, QStringLiteral("Мазилки"), 5, 5);
        tasks.last().milestone = true;
        const QList<Finding> found = withCode(check(schedule(tasks), 0, nullptr), QStringLiteral("order"));
        QCOMPARE(found.size(), 12);
        QCOMPARE(found.last().n, 13);
    }

    void demolition()
    {
        // The demolition ends on day 15. The plaster shares days 14 and 15 with it, and the
        // laminate starts on day 16, so it shares none.
        QList<tp::ScheduleTask> tasks{task(1, QStringLiteral("Демонтаж на облицовки"), 10, 15),
                                      task(2, QStringLiteral("Вътрешни мазилки"), 14, 30),
                                      task(3, QStringLiteral("Полагане на ламинат"), 16, 30)};
        // Seven more activities touch the demolition on its first day only. With the plaster that
        // makes 8 overlaps, of which 6 are reported.
        for (int i = 4; i <= 10; ++i)
            tasks << task(i, QStringLiteral("Боядисване"), 1, 10);
        const QList<Finding> found = withCode(check(schedule(tasks), 0, nullptr), QStringLiteral("overlap"));
        QCOMPARE(found.size(), 6);
        QCOMPARE(found.at(0).text,
                 QStringLiteral("№ 2 „Вътрешни мазилки“ (мазилки) върви едновременно с демонтажа № 1 „Демонтаж на "
                                "облицовки“ на същото място (дни 14–15) — прах и отпадъци върху довършителните работи."));
        QCOMPARE(found.at(0).related, 1);
        // № 3 is passed over and № 4 comes next. A single shared day is written as a range with
        // equal ends.
        QCOMPARE(found.at(1).n, 4);
        QVERIFY(found.at(1).text.contains(QStringLiteral("(дни 10–10)")));
    }

    void resourcesAndDurations()
    {
        // The next three tasks are copies of this one without workers. A machine, a responsible
        // expert or being a milestone is each enough to avoid the finding.
        tp::ScheduleTask none = task(1, QStringLiteral("Склад"), 1, 5);
        none.workers = 0;
        tp::ScheduleTask machine = none;
        machine.n = 2;
        machine.resources << tp::TaskResource{QStringLiteral("Багер"), 1};
        tp::ScheduleTask staff = none;
        staff.n = 3;
        staff.experts = QStringLiteral("Инженер");
        tp::ScheduleTask milestone = none;
        milestone.n = 4;
        milestone.milestone = true;
        tp::ScheduleTask tight = task(5, QStringLiteral("Зидария"), 1, 4);
        tight.workers = 3;
        // 12.345 / 3 = 4.115, which rounds up to 5 days against the 4 planned. The text shows the
        // man-days with two decimals and a decimal comma.
        tight.manDays = 12.345;
        tp::ScheduleTask exact = task(6, QStringLiteral("Мазилка"), 1, 4);
        exact.workers = 3;
        // The quotient lies a hair above 4. A plain round-up would ask for 5 days, so the rule has
        // to allow for such tiny remainders.
        exact.manDays = 12.0000000001;
        const QList<Finding> found = check(schedule({none, machine, staff, milestone, tight, exact}), 0, nullptr);
        QCOMPARE(texts(withCode(found, QStringLiteral("resource"))),
                 QStringList{QStringLiteral("№ 1 „Склад“ няма ресурс — нито работници, нито механизация, нито "
                                            "отговорни лица.")});
        QCOMPARE(texts(withCode(found, QStringLiteral("duration"))),
                 QStringList{QStringLiteral("№ 5 „Зидария“: 4 дни при 12,35 ч.д. и 3 работници — нужни са поне 5 "
                                            "дни (ROUNDUP(ч.д. / хора)).")});
    }

    void resourcesLimited()
    {
        QList<tp::ScheduleTask> tasks;
        for (int i = 1; i <= 30; ++i) {
            tasks << task(i, QStringLiteral("Работа"), 1, 1);
            tasks.last().workers = 0;
        }
        // 30 activities lack a resource, and the rule stops at 25 findings.
        QCOMPARE(withCode(check(schedule(tasks), 0, nullptr), QStringLiteral("resource")).size(), 25);
    }

    void kssMissing()
    {
        tp::Kss kss;
        // Position 1 has no quantity and is still listed, with 0 in the text; the others show 2.5
        // with a decimal comma.
        for (int i = 1; i <= 45; ++i)
            kss.positions << position(QString::number(i), QStringLiteral("Позиция %1").arg(i), i == 1 ? 0 : 2.5,
                                      QStringLiteral("м2"));
        const QList<Finding> found =
            withCode(check(schedule({task(1, QStringLiteral("Изкоп"), 1, 2)}), 0, &kss), QStringLiteral("kss-missing"));
        // 40 positions are named one by one, and a last finding with number 0 sums up the
        // remaining 45 - 40 = 5.
        QCOMPARE(found.size(), 41);
        QCOMPARE(found.at(0).text, QStringLiteral("Позиция 1 от КСС „Позиция 1“ (0 м2) няма дейност в графика."));
        QCOMPARE(found.at(1).text, QStringLiteral("Позиция 2 от КСС „Позиция 2“ (2,5 м2) няма дейност в графика."));
        QCOMPARE(found.last().text, QStringLiteral("… и още 5 позиции от КСС без дейност."));
        QCOMPARE(found.last().n, 0);
        tp::Kss none;
        // A bill without positions gives no finding, the same as passing no bill.
        QVERIFY(check(schedule({task(1, QStringLiteral("Изкоп"), 1, 2)}), 0, &none).isEmpty());
    }

    void kssReferences_data()
    {
        QTest::addColumn<QString>("basis");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QString>("extra");
        QTest::newRow("поз.") << "поз. 3.2" << true << "";
        QTest::newRow("позиция №") << "позиция № 3.2" << true << "";
        QTest::newRow("КСС поз.") << "КСС поз. 3.2" << true << "";
        QTest::newRow("КСР") << "КСР 3.2" << true << "";
        // The letter belongs to the reference, so 3.2а is not cut down to 3.2: the position stays
        // without an activity and the activity points to an unknown position.
        QTest::newRow("a letter after") << "поз. 3.2а" << false << "3.2а";
        // Without a reference nothing can be unknown, so only the missing activity is reported.
        QTest::newRow("no reference") << "по проект" << false << "";
    }
    void kssReferences()
    {
        QFETCH(QString, basis);
        QFETCH(bool, matched);
        QFETCH(QString, extra);
        tp::Kss kss;
        // The name differs from that of the task, so only the basis can match the two. With no
        // quantity and no unit there is nothing else to compare.
        kss.positions << position(QStringLiteral("3.2"), QStringLiteral("Мазилка"), 0, QString());
        tp::ScheduleTask t = task(4, QStringLiteral("Мазилки по стени"), 1, 5);
        t.basis = basis;
        const QList<Finding> found = check(schedule({t}), 0, &kss);
        QCOMPARE(withCode(found, QStringLiteral("kss-missing")).isEmpty(), matched);
        QCOMPARE(texts(withCode(found, QStringLiteral("kss-extra"))),
                 extra.isEmpty() ? QStringList()
                                 : QStringList{QStringLiteral("№ 4 „Мазилки по стени“ сочи позиция %1, каквато няма в "
                                                              "КСС.")
                                                   .arg(extra)});
    }

    // A position is found by its number, else by the name; a task found by
    // name serves one position only. Quantities and units are compared;
    // errors come before warnings whatever rule gave them.
    void kssQuantitiesAndUnits()
    {
        tp::Kss kss;
        // The first two names are equal once normalised. The first digging task takes position 1,
        // which leaves position 2 for № 3.
        kss.positions << position(QStringLiteral("1"), QStringLiteral("Изкоп, ръчен"), 100, QStringLiteral("куб.м"))
                      << position(QStringLiteral("2"), QStringLiteral("Изкоп ръчен"), 100, QStringLiteral("м3"))
                      << position(QStringLiteral("3"), QStringLiteral("Кофраж"), 100, QStringLiteral("м2"));
        tp::ScheduleTask dig = task(1, QStringLiteral("Изкоп – ръчен"), 1, 5);
        // A difference of 0.00005 from 100 is tolerated, while the 0.001 of the formwork below is
        // reported.
        dig.quantity = 100.00005;
        dig.unit = QStringLiteral("м3");
        tp::ScheduleTask form = task(2, QStringLiteral("Кофраж на стени"), 6, 9);
        // The reference is what ties this task to position 3, as its name is longer than that of
        // the position.
        form.basis = QStringLiteral("поз. 3");
        form.quantity = 100.001;
        form.unit = QStringLiteral("кв.м");
        // No quantity is set and none is reported as differing; only the unit is.
        tp::ScheduleTask zero = task(3, QStringLiteral("Изкоп ръчен"), 6, 9);
        zero.unit = QStringLiteral("бр.");
        tp::ScheduleTask none = task(4, QStringLiteral("Нищо"), 6, 9);
        none.workers = 0;
        const QList<Finding> found = check(schedule({dig, form, zero, none}), 0, &kss);
        QStringList codes;
        for (const Finding &f : found)
            codes << f.code + QLatin1Char(':') + QString::number(f.n);
        // The order is not that of the activity numbers: the quantity error of № 2 leads, and the
        // warnings for № 4 and № 3 follow.
        QCOMPARE(codes, (QStringList{"kss-qty:2", "resource:4", "kss-unit:3"}));
        QCOMPARE(found.at(0).text,
                 QStringLiteral("№ 2 „Кофраж на стени“: количеството 100,001 не съвпада с КСС поз. 3 (100)."));
        QCOMPARE(found.at(2).text,
                 QStringLiteral("№ 3 „Изкоп ръчен“: мярката „бр.“ не съвпада с КСС поз. 2 („м3“)."));
    }

    // Long chains and cycles are walked without deep recursion.
    void longChainAndCycle()
    {
        constexpr int count = 100000;
        QList<tp::ScheduleTask> tasks;
        tasks.reserve(count);
        for (int i = 1; i <= count; ++i) {
            // Each activity starts one day after the one it is linked to, so every SS link holds
            // and the chain alone gives no finding.
            tasks << task(i, QStringLiteral("Дейност"), i, i);
            if (i > 1)
                tasks.last().links << link(i - 1, QStringLiteral("SS"));
        }
        tp::Schedule s = schedule(tasks);
        QVERIFY(check(s, 0, nullptr).isEmpty());
        // This link closes the chain into a loop of 100000 activities. It also breaks its own day
        // limit, since day 1 is before day 100000, which is why the result is filtered.
        s.tasks[0].links << link(count, QStringLiteral("SS"));
        const QList<Finding> found = withCode(check(s, 0, nullptr), QStringLiteral("cycle"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).n, 1);
        // The path goes from № 1 to its predecessor, the last activity, and then down the chain,
        // so it ends with 2 and 1.
        QCOMPARE(found.at(0).related, count);
        QVERIFY(found.at(0).text.endsWith(QStringLiteral(" → 2 → 1.")));
    }
};

// As the class is defined in this .cpp file, its moc output has to be included after it.
ZMO_TEST(TestSeqRules)
#include "tst_rules.moc"
