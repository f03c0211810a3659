/*
 * Checks the small functions that turn schedule data into table cells and rows: runs of numbers
 * and days, names with their days, expert lists, machinery rows, word stems and references to
 * activities. Most tests compare the finished Bulgarian text, so dashes, separators and singular
 * or plural words are part of what is fixed here. Rows are compared as compact JSON through
 * tablefx::compact, which also shows whether a cell is a number or a string.
 */
#include "domains/tp/schedule/kindcells.h"
#include "domains/tp/chapters/positionwords.h"
#include "support/testmain.h"
#include "tablefixtures.h"

#include <QTest>

using namespace tablefx;

class TestKindCells : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Numbers are sorted and repeats dropped before runs are formed: 7, 1, 2, 3, 5, 6, 3 becomes
    // 1, 2, 3, 5, 6, 7 and then "1–3, 5–7". A run needs at least three numbers to be joined.
    void numberRunsText_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("text");
        QTest::newRow("unsorted with repeats") << QList<int>{7, 1, 2, 3, 5, 6, 3} << QStringLiteral("1–3, 5–7");
        QTest::newRow("pairs stay apart") << QList<int>{1, 2, 4, 5, 9} << QStringLiteral("1, 2, 4, 5, 9");
        QTest::newRow("three joined") << QList<int>{4, 5, 6} << QStringLiteral("4–6");
        QTest::newRow("empty") << QList<int>{} << QString();
    }
    void numberRunsText()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QString, text);
        QCOMPARE(tp::numberRunsText(numbers), text);
    }

    // Unlike numberRunsText, a run of two days is joined here ("4–5") and runs are parted by
    // semicolons.
    void dayRunsAndRanges()
    {
        QCOMPARE(tp::dayRunsText({3, 4, 5, 9, 10, 14}), QStringLiteral("3–5; 9–10; 14"));
        QCOMPARE(tp::dayRunsText({4, 5}), QStringLiteral("4–5"));
        QCOMPARE(tp::dayRunsText({}), QString());
        // When the first day is after the last, only the last is shown.
        QCOMPARE(tp::rangeText(8, 5), QStringLiteral("5"));
        QCOMPARE(tp::rangeText(5, 5), QStringLiteral("5"));
        QCOMPARE(tp::rangeText(3, 5), QStringLiteral("3–5"));
    }

    // A name that already ends in a lower-case day mark is left alone, even with no space before
    // the number, so the days are not written twice. A capital "Ден" is not seen as a mark, and a
    // second one is added.
    void nameWithDays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("text");
        QTest::newRow("range") << QStringLiteral("Кофражни работи") << 12 << 20
                               << QStringLiteral("Кофражни работи (дни 12–20)");
        QTest::newRow("one day") << QStringLiteral("Кофражни работи") << 7 << 7
                                 << QStringLiteral("Кофражни работи (ден 7)");
        QTest::newRow("marked") << QStringLiteral("Изкопни работи (дни 3–9)") << 3 << 9
                                << QStringLiteral("Изкопни работи (дни 3–9)");
        QTest::newRow("marked without space") << QStringLiteral("Огледи (ден3)") << 3 << 3
                                              << QStringLiteral("Огледи (ден3)");
        QTest::newRow("capital is no mark") << QStringLiteral("Огледи (Ден 3)") << 3 << 3
                                            << QStringLiteral("Огледи (Ден 3) (ден 3)");
    }
    void nameWithDays()
    {
        QFETCH(QString, name);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, text);
        QCOMPARE(tp::nameWithDays(activity(1, name, first, last)), text);
    }

    void peakDaysText()
    {
        tp::DayLoad load;
        // The index is the day number and entry 0 belongs to no day. The value 12 stands at 5, 6,
        // 7 and 10, which gives "дни 5–7; 10".
        load.perDay = {0, 3, 0, 4, 6, 12, 12, 12, 3, 0, 12};
        load.peak = 12;
        QCOMPARE(tp::peakDaysText(load), QStringLiteral("дни 5–7; 10"));
        load.perDay = {0, 3, 0, 4, 12, 3};
        QCOMPARE(tp::peakDaysText(load), QStringLiteral("ден 4"));
        // With a peak of 0 no day is listed, although day 2 has a load of 0 too; just the word and
        // its space remain.
        load.peak = 0;
        QCOMPARE(tp::peakDaysText(load), QStringLiteral("дни "));
    }

    void rowShapes()
    {
        // The width counts the text cell itself, so 3 gives the text and two blanks. A width of 0
        // still keeps the text.
        QCOMPARE(compact(tp::groupRow(tp::paddedRow(QStringLiteral("Етап"), 3))),
                 QStringLiteral("{\"grupa\":true,\"kletki\":[\"Етап\",\"\",\"\"]}"));
        QCOMPARE(compact(tp::paddedRow(QStringLiteral("А"), 0)), QStringLiteral("[\"А\"]"));
        QJsonArray rows;
        tp::appendPairRow(rows, QStringLiteral("Срок"), QStringLiteral("5 дни"));
        QCOMPARE(compact(rows), QStringLiteral("[[\"Срок\",\"5 дни\"]]"));
    }

    // Names come from activities only, so the group's "Проектант" is missing. Names holding
    // "технически ръководител", in either letter case, move to the front; within both parts the
    // order of appearance stays.
    void expertNames()
    {
        QList<tp::ScheduleTask> tasks{activity(1, QStringLiteral("А")), activity(2, QStringLiteral("Б")),
                                      groupTask(3, QStringLiteral("Група"), 1)};
        tasks[0].experts = QStringLiteral("Инженер по качеството; Технически ръководител");
        tasks[1].experts = QStringLiteral("Координатор по безопасност; технически ръководител обект");
        tasks[2].experts = QStringLiteral("Проектант");
        QCOMPARE(tp::expertNames(tasks),
                 (QStringList{QStringLiteral("Технически ръководител"), QStringLiteral("технически ръководител обект"),
                              QStringLiteral("Инженер по качеството"), QStringLiteral("Координатор по безопасност")}));
        // Works as a "comes before" test for sorting: true when the first name is a technical
        // manager and the second is not.
        QVERIFY(tp::technicalManagerFirst(QStringLiteral("ТЕХНИЧЕСКИ РЪКОВОДИТЕЛ"), QStringLiteral("Инженер")));
        QVERIFY(!tp::technicalManagerFirst(QStringLiteral("Инженер"), QStringLiteral("Технически ръководител")));
    }

    void findExpert()
    {
        const QStringList names{QStringLiteral("Технически ръководител"), QStringLiteral("ИНЖЕНЕР-ГЕОДЕЗИСТ")};
        // The search matches part of a name without regard to case and returns the name as it is
        // written in the list.
        QCOMPARE(tp::findExpert(names, QStringLiteral("геодез")), QStringLiteral("ИНЖЕНЕР-ГЕОДЕЗИСТ"));
        QCOMPARE(tp::findExpert(names, QStringLiteral("електр")), QString());
    }

    // Rows follow the machines, not the tasks: both excavator rows come before the truck, and the
    // repeated name is replaced by a ditto mark. Resources with count 0, crews, the laptop and
    // resources set on a group give no row.
    void machineryRows()
    {
        QList<tp::ScheduleTask> tasks{groupTask(1, QStringLiteral("Земни работи"), 1, 2, 9),
                                      activity(3, QStringLiteral("Изкоп"), 2, 4),
                                      activity(8, QStringLiteral("Извозване"), 5, 5),
                                      groupTask(9, QStringLiteral("Група"), 2, 6, 9),
                                      activity(10, QStringLiteral("Други"), 6, 9, 3)};
        tasks[1].resources = {{QStringLiteral("Багер"), 1}, {QStringLiteral("Самосвал"), 0},
                              {QStringLiteral("бригада"), 4}, {QStringLiteral("Лаптоп"), 1}};
        // The same machine twice in one task gives one row with the sum.
        tasks[2].resources = {{QStringLiteral("Багер"), 1}, {QStringLiteral("Самосвал"), 2},
                              {QStringLiteral("Багер"), 1}};
        tasks[3].resources = {{QStringLiteral("Кран"), 1}};
        const tp::Schedule s = withTree(tasks);
        QJsonArray rows;
        // Starts at 1 to show that the function adds to the count. Three machine rows make it 4;
        // the heading is not counted.
        int count = 1;
        tp::machineryRows(s, rows, count, 0, s.descendants(0));
        QCOMPARE(count, 4);
        QCOMPARE(compact(rows),
                 QStringLiteral("[{\"grupa\":true,\"kletki\":[\"Земни работи (дни 2–9)\",\"\",\"\",\"\",\"\"]},"
                                "[\"Багер\",1,3,\"Изкоп\",\"2–4\"],[\"〃\",2,8,\"Извозване\",\"5\"],"
                                "[\"Самосвал\",2,8,\"Извозване\",\"5\"]]"));

        QJsonArray none;
        int zero = 0;
        // Position 3 is a group and position 4 has no resources, so not even the heading is
        // written.
        tp::machineryRows(s, none, zero, 0, {3, 4});
        QVERIFY(none.isEmpty());
        QCOMPARE(zero, 0);
    }

    // Words are put in lower case and cut to five letters, so "кофража" and "кофражи" both give
    // "кофра". Short words and numbers are dropped, as is the text inside ⟦ ⟧.
    void wordStems()
    {
        QCOMPARE(tp::wordStems(QStringLiteral("Кофраж на стени (монолитни)")),
                 (QSet<QString>{QStringLiteral("кофра"), QStringLiteral("стени"), QStringLiteral("монол")}));
        QCOMPARE(tp::wordStems(QStringLiteral("Изкоп")), QSet<QString>{QStringLiteral("изкоп")});
        QVERIFY(tp::wordStems(QStringLiteral("на и за 1234")).isEmpty());
        QCOMPARE(tp::wordStems(QStringLiteral("⟦ЕТАПИ⟧ „Кофража“ на СТЕНИ")),
                 tp::wordStems(QStringLiteral("кофражи на стени")));
    }

    void activityRef()
    {
        // Marks and spaces at the end of the name are cut, but the closing quote stays. Two
        // activities share number 3, and the first one is used.
        const tp::Schedule s = withTree({activity(3, QStringLiteral("Кофраж на „стени“., ;")),
                                         activity(3, QStringLiteral("Второ")), activity(4, QString())});
        QCOMPARE(tp::activityRef(s, 3), QStringLiteral("дейност № 3 „Кофраж на „стени““"));
        QCOMPARE(tp::activityRef(s, 4), QStringLiteral("дейност № 4 „“"));
        QCOMPARE(tp::activityRef(s, 99), QStringLiteral("дейност № 99"));
    }

    void positionWarning()
    {
        // An issue already in the list shows that the warning is appended and the earlier entry
        // kept.
        QList<tp::Issue> issues{tp::Issue::error(1, QStringLiteral("x"), QStringLiteral("първа"))};
        tp::positionWarning(issues, 12, QLatin1String("position-name"), QStringLiteral("Името се различава."));
        QCOMPARE(issues.size(), 2);
        const tp::Issue &w = issues.last();
        QCOMPARE(w.severity, 1);
        QCOMPARE(w.line, 12);
        QCOMPARE(w.code, QStringLiteral("position-name"));
        QCOMPARE(w.message, QStringLiteral("Името се различава."));
    }
};

ZMO_TEST(TestKindCells)

#include "tst_kindcells.moc"
