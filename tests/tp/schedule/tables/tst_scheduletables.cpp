/*
 * Checks the JSON tables made from a schedule: the work sequence, the crews, a single stage and
 * the resources. Most tests take the five-task stage below, change a few fields and compare rows
 * as compact JSON text, so cell order, number format and the difference between a number and a
 * string all count. A group row is an object with a flag and its cells, an activity row a plain
 * array, and the fixture helpers rowsOf and cellsOf are used to reach them. Column widths are
 * summed separately, since they must agree with the number of columns.
 */
#include "domains/tp/schedule/scheduletables.h"
#include "support/testmain.h"
#include "tablefixtures.h"

#include <QTest>

using namespace tablefx;

namespace {

// A missing list gives 0. A width that isn't a whole number would also count as 0, because toInt
// falls back to its default, and so spoil the sum.
int widthSum(const QJsonObject &table)
{
    int sum = 0;
    for (const QJsonValue &w : table.value(QStringLiteral("shirini")).toArray())
        sum += w.toInt();
    return sum;
}

// A stage with a group of two activities and one activity of its own.
tp::Schedule stageSchedule()
{
    // The level is the third argument of groupTask but the last of activity. Positions run one
    // behind task numbers: tasks[2] is task 3, and it alone is given a unit, a quantity and
    // workers here.
    QList<tp::ScheduleTask> tasks{groupTask(1, QStringLiteral("Етап"), 1, 1, 9),
                                  groupTask(2, QStringLiteral("Земни работи"), 2, 1, 5),
                                  activity(3, QStringLiteral("Изкоп"), 1, 3, 3),
                                  activity(4, QStringLiteral("Насип"), 4, 5, 3),
                                  activity(5, QStringLiteral("Бетон"), 6, 9, 2)};
    tasks[0].days = 9;
    tasks[2].unit = QStringLiteral("м3");
    tasks[2].quantity = 40;
    tasks[2].workers = 4;
    return withTree(tasks);
}

} // namespace

class TestScheduleTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Values are rounded to two decimals and written without trailing zeros, and one within
    // rounding of a whole number becomes an integer. This keeps a computed duration such as
    // 3.0000000001 from showing its error in a table.
    void numberCell_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("json");
        QTest::newRow("almost whole") << 3.0000000001 << QStringLiteral("3");
        QTest::newRow("two decimals") << 2.678 << QStringLiteral("2.68");
        QTest::newRow("half") << 2.5 << QStringLiteral("2.5");
        QTest::newRow("negative whole") << -4.0 << QStringLiteral("-4");
    }
    void numberCell()
    {
        QFETCH(double, value);
        QFETCH(QString, json);
        QCOMPARE(compact(tp::numberCell(value)), json);
    }

    void sequenceColumnsFollowSpecialities()
    {
        tp::Schedule s = stageSchedule();
        const QJsonObject plain = tp::sequenceTable(s);
        QCOMPARE(plain.value(QStringLiteral("koloni")).toArray().size(), 8);
        QCOMPARE(widthSum(plain), 100);
        for (const QJsonValue &row : rowsOf(plain))
            QCOMPARE(cellsOf(row).size(), 8);

        // One task with a speciality is enough to add the ninth column for the whole table. The
        // width total grows from 100 to 116, and rows without a speciality get an empty cell so
        // that each row still matches the header.
        s.tasks[4].speciality = QStringLiteral("Бетонджии – 4");
        const QJsonObject nine = tp::sequenceTable(s);
        QCOMPARE(nine.value(QStringLiteral("koloni")).toArray().last().toString(),
                 QStringLiteral("Изпълнителски състав"));
        QCOMPARE(widthSum(nine), 116);
        const QJsonArray rows = rowsOf(nine);
        for (const QJsonValue &row : rows)
            QCOMPARE(cellsOf(row).size(), 9);
        QCOMPARE(cellsOf(rows.at(2)).at(8).toString(), QString());
        QCOMPARE(cellsOf(rows.at(4)).at(8).toString(), QStringLiteral("Бетонджии – 4"));
    }

    void sequenceRows()
    {
        tp::Schedule s = stageSchedule();
        // The links cover the ways one is written: a finish-to-start link without lag is the bare
        // number, "3"; with lag it gains type and days, "2FS+2 дни"; another type is always named,
        // "7SS". Task 7 doesn't exist in this schedule, and its number is printed all the same.
        s.tasks[1].links = {tp::ScheduleLink{7, 0, QStringLiteral("SS"), 0, false}};
        s.tasks[1].workers = 3;
        s.tasks[2].days = 3.0000000001;
        s.tasks[3].days = 2.678;
        s.tasks[3].links = {tp::ScheduleLink{3, 0, QStringLiteral("FS"), 0, false},
                            tp::ScheduleLink{2, 0, QStringLiteral("FS"), 2, false}};
        s.tasks[3].resources = {tp::TaskResource{QStringLiteral("Валяк"), 1}};
        const QJsonArray rows = rowsOf(tp::sequenceTable(s));
        QCOMPARE(rows.size(), 5);
        // A group keeps its links but has no workers or machinery.
        QCOMPARE(compact(rows.at(1)),
                 QStringLiteral("{\"grupa\":true,\"kletki\":[2,\"Земни работи\",5,\"7SS\",1,5,\"\",\"\"]}"));
        QCOMPARE(compact(rows.at(2)), QStringLiteral("[3,\"Изкоп\",3,\"\",1,3,4,\"\"]"));
        QCOMPARE(compact(rows.at(3)),
                 QStringLiteral("[4,\"Насип\",2.68,\"3; 2FS+2 дни\",4,5,\"\",\"Валяк – 1 бр.\"]"));
    }

    void crewTable()
    {
        tp::Schedule s = stageSchedule();
        // The three activities differ on purpose: one has only a quantity, one only a basis and
        // one both, and the bracket after the name is built from whatever is present. In such text
        // 6.5 is written with a decimal comma.
        s.tasks[3].basis = QStringLiteral("поз. 7");
        s.tasks[4].basis = QStringLiteral("поз. 8");
        s.tasks[4].unit = QStringLiteral("м3");
        s.tasks[4].quantity = 6.5;
        s.tasks[4].speciality = QStringLiteral("Бетонджии – 4");
        s.tasks[4].experts = QStringLiteral("Инженер");
        s.tasks[4].resources = {tp::TaskResource{QStringLiteral("Бетоновоз"), 2}};
        int count = -1;
        // The 0 is a position in the task list, not a task number. The count starts at -1 so that
        // the 5, which includes the stage itself, must have been written by the call.
        const QJsonObject table = tp::crewTable(s, 0, &count);
        QCOMPARE(count, 5);
        QCOMPARE(table.value(QStringLiteral("zaglavie")).toString(),
                 QStringLiteral("Изпълнителски състав, механизация и ключови експерти – Етап"));
        const QJsonArray rows = rowsOf(table);
        QCOMPARE(compact(rows.at(0)),
                 QStringLiteral("{\"grupa\":true,\"kletki\":[1,\"Етап\",\"\",\"\",\"\",\"дни 1 ÷ 9\"]}"));
        // Without a speciality the crew cell falls back to the number of workers, and with neither
        // it is a dash. Group rows leave these cells empty instead.
        QCOMPARE(compact(rows.at(2)),
                 QStringLiteral("[3,\"Изкоп (40 м3)\",\"работници – 4\",\"—\",\"—\",\"дни 1 ÷ 3 (3 дни)\"]"));
        QCOMPARE(compact(rows.at(3)), QStringLiteral("[4,\"Насип (поз. 7)\",\"—\",\"—\",\"—\",\"дни 4 ÷ 5 (2 дни)\"]"));
        QCOMPARE(compact(rows.at(4)),
                 QStringLiteral("[5,\"Бетон (поз. 8 – 6,5 м3)\",\"Бетонджии – 4\",\"Бетоновоз – 2 бр.\",\"Инженер\","
                                "\"дни 6 ÷ 9 (4 дни)\"]"));
    }

    // The two nearest invalid positions: one before the list and one just past its five tasks.
    void outOfRangeIndexes_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("minus one") << -1;
        QTest::newRow("task count") << 5;
    }
    void outOfRangeIndexes()
    {
        QFETCH(int, index);
        const tp::Schedule s = stageSchedule();
        int count = -1;
        QCOMPARE(tp::stageTable(s, index, true, 0, &count), QJsonObject());
        QCOMPARE(count, 0);
        // Set back to -1 so that the zero checked next comes from crewTable and isn't left over
        // from the call before.
        count = -1;
        QCOMPARE(tp::crewTable(s, index, &count), QJsonObject());
        QCOMPARE(count, 0);
        QCOMPARE(tp::stageTable(s, index, false, 1), QJsonObject());
    }

    void stageTableDepthAndQuantities()
    {
        const tp::Schedule s = stageSchedule();
        int count = 0;
        // Depth 1 stops one level below the stage, so the group is listed without its two
        // activities and task 5 moves up to row 2. The false leaves out the cells for unit and
        // quantity: six cells here against eight in the deep table.
        const QJsonObject shallow = tp::stageTable(s, 0, false, 1, &count);
        QCOMPARE(count, 3); // the stage, its group and its own activity
        QCOMPARE(shallow.value(QStringLiteral("zaglavie")).toString(), QStringLiteral("Етап – дни 1 ÷ 9 (9 дни)"));
        QCOMPARE(widthSum(shallow), 100);
        QCOMPARE(compact(rowsOf(shallow).at(2)), QStringLiteral("[5,\"Бетон\",6,9,4,\"\"]"));

        // A depth of 0 means no limit, so all five tasks are listed.
        const QJsonObject deep = tp::stageTable(s, 0, true, 0, &count);
        QCOMPARE(count, 5);
        QCOMPARE(widthSum(deep), 100);
        const QJsonArray rows = rowsOf(deep);
        QVERIFY(rows.at(0).isObject());
        QCOMPARE(compact(rows.at(1)),
                 QStringLiteral("{\"grupa\":true,\"kletki\":[2,\"Земни работи\",\"\",\"\",1,5,5,\"\"]}"));
        QCOMPARE(compact(rows.at(2)), QStringLiteral("[3,\"Изкоп\",\"м3\",40,1,3,3,\"работници – 4\"]"));
        QCOMPARE(compact(rows.at(3)), QStringLiteral("[4,\"Насип\",\"\",\"\",4,5,2,\"\"]"));
    }

    void resourcesTable()
    {
        tp::Schedule s;
        // The material row shows dashes where the machine row has 2 and 10.5, although the input
        // holds 5 and 20 there. A resource that starts and ends on the same day is written "den 4"
        // in Cyrillic, not as a range.
        s.resources = {tp::ScheduleResource{QStringLiteral("Багер"), QStringLiteral("механизация"), 2, 3, 10.5, 2, 3, 8},
                       tp::ScheduleResource{QStringLiteral("Бетон"), QStringLiteral("материал"), 5, 4, 20, 1, 4, 4}};
        const QJsonObject table = tp::resourcesTable(s);
        QCOMPARE(widthSum(table), 100);
        QCOMPARE(compact(rowsOf(table)),
                 QStringLiteral("[[\"Багер\",\"механизация\",2,\"дни 3 ÷ 8\",2,10.5],"
                                "[\"Бетон\",\"материал\",\"—\",\"ден 4\",1,\"—\"]]"));
        // An empty schedule still gives a usable table: no rows, but the sequence keeps its eight
        // column headings.
        QVERIFY(rowsOf(tp::resourcesTable(tp::Schedule())).isEmpty());
        QCOMPARE(tp::sequenceTable(tp::Schedule()).value(QStringLiteral("koloni")).toArray().size(), 8);
    }
};

ZMO_TEST(TestScheduleTables)

#include "tst_scheduletables.moc"
