/*
 * Tests tp::checkPositions, which compares the position headings of a chapter, and the facts
 * written under them, with the schedule. Each test parses a small Markdown text, builds a schedule
 * in memory and compares the codes, messages and lines of the issues. The heading tests cover the
 * name and number of the activity; the fact tests cover its days, range and activity number.
 */
#include "domains/tp/chapters/positioncheck.h"
#include "rulesfixture.h"
#include "support/testmain.h"

#include <QTest>

namespace {

tp::Schedule scheduleOf(const tp::ScheduleTask &t)
{
    tp::Schedule s;
    s.tasks << t;
    return s;
}

// Adds the duration and the first and last day, which the fact tests compare; task() leaves them
// at their defaults.
tp::ScheduleTask activity(int n, const QString &name, double days, int first, int last)
{
    tp::ScheduleTask t = task(n, name);
    t.days = days;
    t.firstDay = first;
    t.lastDay = last;
    return t;
}

// Keeps order and repetitions, so a comparison with the expected list also catches an extra issue.
QStringList codes(const QList<tp::Issue> &issues)
{
    QStringList out;
    for (const tp::Issue &i : issues)
        out << i.code;
    return out;
}

} // namespace

class TestPositionCheck : public QObject
{
    Q_OBJECT

private slots:
    // Names are compared by word stems, without the short words. The long heading has three stems
    // and shares one with the task about kerbs, which is too few. With two stems one shared is
    // enough, and a task name of a single stem is satisfied by that stem.
    void headings_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("taskName");
        QTest::addColumn<QStringList>("expected");
        const QString asphalt = QStringLiteral("## Позиция 3 – Полагане на асфалт с плътност");
        QTest::newRow("one stem of three") << asphalt << QStringLiteral("Полагане на бордюри")
                                           << QStringList{QStringLiteral("position-name")};
        QTest::newRow("task of one stem") << asphalt << QStringLiteral("Полагане") << QStringList{};
        QTest::newRow("one stem of two") << QStringLiteral("## Позиция 3 – Полагане на асфалт")
                                         << QStringLiteral("Полагане на бордюри") << QStringList{};
        // The words for asphalt have different endings but the same beginning, so both stems of
        // the heading are found in the task.
        QTest::newRow("shared five-letter stem") << QStringLiteral("## Позиция 3 – Полагане на асфалт")
                                                 << QStringLiteral("Полагане на асфалтова настилка") << QStringList{};
        QTest::newRow("bold heading") << QStringLiteral("## **Позиция 3 – Ремонт на покрив**")
                                      << QStringLiteral("Полагане на бордюри")
                                      << QStringList{QStringLiteral("position-name")};
        // The name would not match the task, so the empty result shows that the heading was not
        // read as a position at all.
        QTest::newRow("small letters are no position") << QStringLiteral("## позиция 3 – Ремонт на покрив")
                                                       << QStringLiteral("Полагане") << QStringList{};
        QTest::newRow("no such task") << QStringLiteral("## Позиция 4 – Полагане на бордюри")
                                      << QStringLiteral("Полагане на бордюри")
                                      << QStringList{QStringLiteral("position-missing")};
    }

    void headings()
    {
        QFETCH(QString, heading);
        QFETCH(QString, taskName);
        QFETCH(QStringList, expected);
        const tp::Chapter ch = tp::parseChapter(QStringLiteral("# Глава\n\n") + heading + QStringLiteral("\n\nТекст.\n"), 1);
        // The task always has number 3, so the row with position 4 finds no activity.
        const QList<tp::Issue> issues = tp::checkPositions(ch, scheduleOf(task(3, taskName)));
        QCOMPARE(codes(issues), expected);
        for (const tp::Issue &i : issues)
            QCOMPARE(i.severity, 1);
    }

    void messages()
    {
        const tp::Chapter ch = tp::parseChapter(
            QStringLiteral("# Глава\n\n## Позиция 3 – Полагане на асфалт с плътност\n\n## Позиция 5 – Група\n"), 1);
        tp::Schedule s = scheduleOf(task(3, QStringLiteral("Полагане на бордюри")));
        tp::ScheduleTask group = task(5, QStringLiteral("Пътни работи"));
        // A group is a heading in the schedule, not work to be done, so its number may not stand
        // for a position.
        group.group = true;
        s.tasks << group;
        const QList<tp::Issue> issues = tp::checkPositions(ch, s);
        QCOMPARE(issues.size(), 2);
        QCOMPARE(issues.at(0).message, QStringLiteral("„Позиция 3“: в графика № 3 е „Полагане на бордюри“."));
        QCOMPARE(issues.at(0).line, 3);
        QCOMPARE(issues.at(1).code, QStringLiteral("position-group"));
        QCOMPARE(issues.at(1).message,
                 QStringLiteral("„Позиция 5“: № 5 в графика е група („Пътни работи“), а не дейност."));
        // With an empty schedule there is nothing to compare with, so even unknown numbers give no
        // issue.
        QVERIFY(tp::checkPositions(ch, tp::Schedule()).isEmpty());
    }

    // The first row agrees in every fact and the others break one each. In the second the duration
    // of 5 days still matches, while 3 ÷ 7 differs from 4 ÷ 8, so only the range is reported.
    void facts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("days");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral(
            "Продължителност 5 дни – дни 3 ÷ 7 (дейност № 12 от линейния календарен график)");
        QTest::newRow("agrees") << range << 5.0 << 3 << 7 << QStringList{} << QString();
        QTest::newRow("other days") << range << 5.0 << 4 << 8 << QStringList{QStringLiteral("position-range")}
                                    << QStringLiteral("„Позиция 12“: дни 3 ÷ 7, а в графика — дни 4 ÷ 8.");
        // The days agree with the schedule, so the wrong activity number is the single issue.
        QTest::newRow("other activity") << QStringLiteral("Контролна точка – ден 45 (дейност № 7 от графика)")
                                        << 0.0 << 45 << 45 << QStringList{QStringLiteral("position-number")}
                                        << QStringLiteral("„Позиция 12“: редът под нея е за дейност № 7.");
        QTest::newRow("decimal comma") << QStringLiteral("Продължителност 2,5 дни") << 2.5 << 1 << 3
                                       << QStringList{} << QString();
        // The difference is only 0.05 days and still counts. The message needs both decimals,
        // since 2,45 rounded to one could look equal to 2,5.
        QTest::newRow("other duration") << QStringLiteral("Продължителност 2,5 дни") << 2.45 << 1 << 3
                                        << QStringList{QStringLiteral("position-days")}
                                        << QStringLiteral("„Позиция 12“: продължителността е 2,5, а в графика — 2,45 дни.");
    }

    void facts()
    {
        QFETCH(QString, line);
        QFETCH(double, days);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        const tp::Chapter ch = tp::parseChapter(
            QStringLiteral("# Глава\n\n## Позиция 12 – Полагане на бордюри\n\n") + line
                + QStringLiteral("\n\nПродължителност 9 дни (дейност № 1).\n\n## Друго\n\nПродължителност 9 дни.\n"),
            1);
        const QList<tp::Issue> issues =
            tp::checkPositions(ch, scheduleOf(activity(12, QStringLiteral("Полагане на бордюри"), days, first, last)));
        QCOMPARE(codes(issues), expected);
        // The agreeing rows have no issue, and first() may not be called on an empty list.
        if (!issues.isEmpty()) {
            QCOMPARE(issues.first().message, message);
            QCOMPARE(issues.first().line, 5);
        }
    }
};

ZMO_TEST(TestPositionCheck)
#include "tst_positioncheck.moc"
