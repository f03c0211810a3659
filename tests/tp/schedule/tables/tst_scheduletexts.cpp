/*
 * Checks the Bulgarian prose made from a schedule: day ordinals, the legend, the short and the
 * detailed description, and lists joined with "и". Small builders make the tasks in memory, each
 * test puts them in a Schedule and compares the returned text, often line by line after a split on
 * newlines. Where rows nest under groups, buildTaskTree runs once the list is filled and before a
 * description is asked for. No test shares state with another.
 */
#include "domains/tp/schedule/schedulelegend.h"
#include "support/testmain.h"

#include <QTest>

using namespace tp;

namespace {
// Level 2 is the default so that a task sits under a level 1 group added before it. Tests that
// need another depth change the level afterwards.
ScheduleTask activity(int n, const QString &name, int first, int last, double workers = 0)
{
    ScheduleTask t;
    t.n = n;
    t.level = 2;
    t.name = name;
    t.firstDay = first;
    t.lastDay = last;
    // Both end days count: 11 to 20 gives 10 days, and a task within a single day gives 1.
    t.days = last - first + 1;
    t.workers = workers;
    return t;
}

// Built on activity() and then raised to the wanted level. Workers stay 0, so the crew figures
// expected for a group come from the activities below it.
ScheduleTask group(int n, const QString &name, int level, int first, int last)
{
    ScheduleTask t = activity(n, name, first, last);
    t.level = level;
    t.group = true;
    return t;
}

ScheduleTask point(int n, const QString &name, int day)
{
    ScheduleTask t = activity(n, name, day, day);
    t.milestone = true;
    // activity() has just counted the single day as 1, so the length is put back to 0 after the
    // call.
    t.days = 0;
    return t;
}
} // namespace

class TestScheduleTexts : public QObject
{
    Q_OBJECT

private slots:
    void dayOrdinals_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("expected");
        struct Row
        {
            int day;
            const char *text;
        };
        // The last digit picks the ending (21 takes "-вия", 22 "-рия", 27 "-мия"), but 11, 12 and
        // 13 break that pattern and take "-ия". 111 shows that the exception looks at the last two
        // digits, since its last digit alone would give "-вия". 105 and 120 cover plain "-ия"
        // above one hundred.
        static const Row rows[] = {{1, "1-вия"},   {11, "11-ия"},  {12, "12-ия"},   {13, "13-ия"},  {21, "21-вия"},
                                   {22, "22-рия"}, {23, "23-тия"}, {24, "24-тия"},  {27, "27-мия"}, {28, "28-мия"},
                                   {111, "111-ия"}, {120, "120-ия"}, {105, "105-ия"}};
        for (const Row &r : rows)
            QTest::newRow(r.text) << r.day << QString::fromUtf8(r.text);
    }
    void dayOrdinals()
    {
        QFETCH(int, day);
        QFETCH(QString, expected);
        QCOMPARE(dayOrdinal(day), expected);
    }

    // The legend grows with the links in use. An SS link with a positive lag adds nothing to the
    // text of an empty schedule, while an SF link and a negative lag each bring their own
    // explanation.
    void legendPieces()
    {
        Schedule s;
        ScheduleTask a = activity(2, QStringLiteral("А"), 1, 2);
        a.links = {ScheduleLink{1, 0, QStringLiteral("SS"), 2, false}};
        s.tasks << a;
        const QString plain = legendText(s);
        QVERIFY(!plain.contains(QStringLiteral("(НОМЕР)SF")));
        QVERIFY(!plain.contains(QStringLiteral("Знакът „-“")));
        QVERIFY(plain.contains(QStringLiteral("толкова дни след края на посочената. Когато има само число")));
        QVERIFY(plain.endsWith(QStringLiteral("(ден 1).\n")));
        QCOMPARE(legendText(Schedule()), plain);
        // One link brings in both optional pieces: its SF type and its lag of -5. The expected
        // text also fixes their place, SF first, then the minus sign, both ahead of the sentence
        // starting with "Когато".
        s.tasks[0].links << ScheduleLink{1, 0, QStringLiteral("SF"), -5, true};
        const QString full = legendText(s);
        QVERIFY(full.contains(QStringLiteral("посочената; (НОМЕР)SF – завършва след началото на посочената (връзка "
                                             "„начало–край“). Знакът „-“ вместо „+“ (напр. SS-2 дни) означава толкова дни "
                                             "по-рано. Когато")));
    }

    // The text is one paragraph or heading per line with an empty line between, so the content
    // sits at the even indexes. The full stops typed in the group name, the basis and the
    // speciality test that none is doubled in the finished sentences.
    void detailedDescription()
    {
        Schedule s;
        s.days = 20;
        s.tasks << group(1, QStringLiteral("Груби работи."), 1, 1, 20);
        s.tasks << activity(2, QStringLiteral("Изкоп"), 1, 10, 5) << activity(3, QStringLiteral("Кофраж"), 11, 20, 5)
                << activity(4, QStringLiteral("Бетон"), 15, 20, 6) << point(5, QStringLiteral("Приемане"), 20);
        // List positions are one less than the row numbers, so tasks[2] is activity № 3. Its FS
        // lag of -1 is what becomes "1 ден преди завършването" and the remark about overlapping.
        s.tasks[2].links = {ScheduleLink{2, 0, QStringLiteral("FS"), -1, false}};
        s.tasks[2].basis = QStringLiteral("орг.");
        // With a speciality set, the sentence for № 4 names the crew and leaves out the number of
        // workers, though the activity has 6.
        s.tasks[3].speciality = QStringLiteral("Бетонджии.");
        buildTaskTree(s);
        // The peak of 11 falls on days 15 to 20, where the 5 workers of № 3 and the 6 of № 4
        // overlap. The opening counts 4 activities because the milestone is counted with the other
        // three.
        const QStringList lines = detailedDescriptionText(s).split(QLatin1Char('\n'));
        // (5·10 + 5·10 + 6·6) / 20 = 6.8 workers a day, 11 at the peak.
        QCOMPARE(lines.value(0), QStringLiteral("Съгласно линейния календарен график общият срок за изпълнение е 20 календарни "
                                                "дни – от 1-вия до 20-ия ден. Графикът обхваща 4 дейности, групирани в 1 раздел. "
                                                "Средният състав на обекта е 6,8 работници, а максималният – 11 работници."));
        QCOMPARE(lines.mid(1, 4), QStringList({QString(), QStringLiteral("#### Груби работи"), QString(),
                                               QStringLiteral("Разделът „Груби работи“ се изпълнява от 1-вия до 20-ия ден (20 дни) "
                                                              "при среден състав 6,8 работници и максимален – 11 работници.")}));
        // Neighbouring activities are worded differently on purpose of variety in the output: № 2,
        // № 3 and № 4 each open with another sentence pattern, so moving a row can change its
        // expected wording.
        QCOMPARE(lines.value(6), QStringLiteral("Дейност № 2 „Изкоп“ е с продължителност 10 дни – от 1-вия до 10-ия ден. Работници: 5."));
        QCOMPARE(lines.value(8), QStringLiteral("„Кофраж“ (дейност № 3) се изпълнява от 11-ия до 20-ия ден – общо 10 дни. "
                                                "Дейността започва 1 ден преди завършването на дейност № 2 „Изкоп“ (застъпване на "
                                                "дейностите). Основание: орг. Работници: 5."));
        QCOMPARE(lines.value(10), QStringLiteral("Дейност № 4 „Бетон“ започва на 15-ия ден и завършва на 20-ия ден (6 дни). "
                                                 "Изпълнителски състав: Бетонджии."));
        QCOMPARE(lines.value(12), QStringLiteral("„Приемане“ (дейност № 5) е контролна точка на 20-ия ден."));
        // Seven text lines, six empty ones between them and the empty piece after the final
        // newline make 14.
        QCOMPARE(lines.size(), 14);
    }

    // A schedule of one day, one activity, one milestone, one group and one
    // worker: every count agrees with its noun.
    void countsOfOne()
    {
        Schedule s;
        s.days = 1;
        s.tasks << group(1, QStringLiteral("Етап"), 1, 1, 1) << activity(2, QStringLiteral("Изкоп"), 1, 1, 1)
                << point(3, QStringLiteral("Край"), 1);
        buildTaskTree(s);
        // The two descriptions count differently. Here the milestone stands apart as "1 контролна
        // точка", while the detailed text below adds it to the activities and says 2.
        QVERIFY(descriptionText(s, 4).startsWith(QStringLiteral(
            "Линейният календарен график обхваща 1 дейност и 1 контролна точка в 1 група за срок от 1 календарен ден — "
            "от ден 1 до ден 1.")));
        const QStringList lines = detailedDescriptionText(s).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("Съгласно линейния календарен график общият срок за изпълнение е 1 календарен "
                                                "ден – от 1-вия до 1-вия ден. Графикът обхваща 2 дейности, групирани в 1 раздел. "
                                                "Средният състав на обекта е 1 работник, а максималният – 1 работник."));
        QVERIFY(lines.contains(QStringLiteral("Разделът „Етап“ се изпълнява от 1-вия до 1-вия ден (1 ден) при среден състав "
                                              "1 работник и максимален – 1 работник.")));
    }

    void averageOfTheWholeSchedule()
    {
        Schedule s;
        s.days = 20;
        // The average is weighted by duration: (5·10 + 5.6·10) / 20 = 5.3. The crews never
        // overlap, so the peak is the larger one, 5.6, and both figures are printed with a decimal
        // comma.
        s.tasks << activity(1, QStringLiteral("А"), 1, 10, 5) << activity(2, QStringLiteral("Б"), 11, 20, 5.6);
        QVERIFY(detailedDescriptionText(s).contains(QStringLiteral("Средният състав на обекта е 5,3 работници, а максималният – 5,6 работници.")));
    }

    // Covers zero counts with plural nouns first, then the depth limit given as the second
    // argument: rows deeper than it are left out but still counted in their group.
    void shortDescription()
    {
        Schedule s;
        s.days = 10;
        s.tasks << point(1, QStringLiteral("Начало"), 1) << point(2, QStringLiteral("Край"), 10);
        QVERIFY(descriptionText(s, 4).startsWith(QStringLiteral(
            "Линейният календарен график обхваща 0 дейности и 2 контролни точки в 0 групи за срок от 10 календарни дни — от ден 1 до ден 10.")));
        Schedule t;
        t.days = 10;
        t.tasks << group(1, QStringLiteral("Етап"), 1, 1, 10) << group(2, QStringLiteral("Подетап"), 2, 1, 10);
        ScheduleTask deep = activity(3, QStringLiteral("Скрита"), 1, 5);
        // Level 3 places the task under "Подетап" and one step below the limit of 2 used here. It
        // gets no line of its own, yet shows up as "1 дейност" in the line of "Подетап".
        deep.level = 3;
        t.tasks << deep << group(4, QStringLiteral("Видим"), 2, 6, 10) << activity(5, QStringLiteral("Видима"), 6, 10);
        // Two links on one task make the text join them with " и ", which the last check looks
        // for.
        t.tasks.last().links = {ScheduleLink{3, 0, QStringLiteral("FS"), 0, false}, ScheduleLink{2, 0, QStringLiteral("SS"), 0, false}};
        buildTaskTree(t);
        const QStringList lines = descriptionText(t, 2).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(2), QStringLiteral("**Етап** – дни 1 ÷ 10 (10 дни):"));
        QCOMPARE(lines.value(4), QStringLiteral("- Подетап – дни 1 ÷ 10 (10 дни), 1 дейност."));
        QVERIFY(lines.value(5).startsWith(QStringLiteral("- Видим – дни 6 ÷ 10 (5 дни)")));
        QVERIFY(lines.value(6).startsWith(QStringLiteral("- № 5 Видима – дни 6 ÷ 10 (5 дни), ")));
        QVERIFY(lines.value(6).contains(QStringLiteral(" и ")));
    }

    void joinsWithAnd()
    {
        // An empty list gives an empty string, a single item comes back unchanged, and "и" stands
        // before the last item alone.
        QCOMPARE(joinWithAnd({}), QString());
        QCOMPARE(joinWithAnd({QStringLiteral("а")}), QStringLiteral("а"));
        QCOMPARE(joinWithAnd({QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")}), QStringLiteral("а, б и в"));
    }
};

ZMO_TEST(TestScheduleTexts)
#include "tst_scheduletexts.moc"
