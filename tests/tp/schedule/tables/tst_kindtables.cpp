/*
 * Checks the tables that tp::scheduleKindTable builds from a schedule for each kind id. A test
 * makes a task tree with withTree, fills in fields by position in the task list, asks for one kind
 * and compares the rows as compact JSON. Headings of groups are objects and the other rows are
 * arrays, which is how the tests tell them apart. The count returned through the pointer covers
 * entries, not headings, so it can be smaller than the number of rows. Task fields may be changed
 * after the tree is built, but adding tasks calls for building it again.
 */
#include "domains/tp/schedule/kindtables.h"
#include "support/testmain.h"
#include "tablefixtures.h"

#include <QTest>

using namespace tablefx;

namespace {

QJsonArray widths(const QJsonObject &table)
{
    return table.value(QStringLiteral("shirini")).toArray();
}

// Plain ints make the expected widths easy to write and compare.
QList<int> widthList(const QJsonObject &table)
{
    QList<int> out;
    for (const QJsonValue &w : widths(table))
        out.append(w.toInt());
    return out;
}

// A stage over the group Изкопи (days 1–4), the activity Обратен насип and
// the activities 2, 3, 4 and 6.
tp::Schedule earthworks()
{
    // Positions and task numbers differ: tasks[2], tasks[3] and tasks[4] are the activities 2, 3
    // and 4, but tasks[5] is activity 6 and the group at position 1 has number 5. The tests below
    // set fields by position, while the expected rows show numbers.
    return withTree({groupTask(1, QStringLiteral("Земни работи"), 1, 1, 8),
                     groupTask(5, QStringLiteral("Изкопи"), 2, 1, 4),
                     activity(2, QStringLiteral("Машинен изкоп"), 1, 2, 3),
                     activity(3, QStringLiteral("Ръчен изкоп"), 2, 3, 3),
                     activity(4, QStringLiteral("Укрепване"), 3, 4, 3),
                     activity(6, QStringLiteral("Обратен насип"), 5, 8, 2)});
}

// One activity with `count` different expert names, so the matrix gets that many expert columns.
tp::Schedule withExperts(int count)
{
    tp::ScheduleTask t = activity(1, QStringLiteral("Дейност"), 1, 1, 1);
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(QStringLiteral("Експерт %1").arg(i));
    t.experts = names.join(QStringLiteral("; "));
    return withTree({t});
}

// The cell under `expert` in the matrix row of the activity numbered n.
QString matrixCell(const QJsonObject &table, int n, const QString &expert)
{
    const QJsonArray headers = table.value(QStringLiteral("koloni")).toArray();
    // The column is found by its header text, because the order of the experts in the table is not
    // the order in which the tasks list them.
    const qsizetype column = headers.toVariantList().indexOf(expert);
    for (const QJsonValue &row : rowsOf(table)) {
        // Group rows are objects and are passed over; in an activity row the number is in the
        // second cell.
        if (row.isArray() && row.toArray().at(1).toInt() == n)
            return row.toArray().at(column).toString();
    }
    // Differs from the marks the tests expect, so a missing row makes the comparison fail.
    return QStringLiteral("?");
}

} // namespace

class TestKindTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The order of the kinds is compared too. A title is found only by the exact id, so "Etapi"
    // with a capital gives an empty string.
    void kindsAndTitles()
    {
        QCOMPARE(tp::scheduleTableKinds(),
                 (QStringList{QStringLiteral("etapi"), QStringLiteral("specialnosti"), QStringLiteral("mehanizacia"),
                              QStringLiteral("resursi-dejnosti"), QStringLiteral("matrica"),
                              QStringLiteral("eksperti"), QStringLiteral("brigadi"), QStringLiteral("dostavki"),
                              QStringLiteral("pokazateli"), QStringLiteral("obobshteni")}));
        QCOMPARE(tp::scheduleKindTitle(QStringLiteral("obobshteni")),
                 QStringLiteral("Обобщените показатели (листът от ЛКГ)"));
        QCOMPARE(tp::scheduleKindTitle(QStringLiteral("Etapi")), QString());
    }

    // Each row is a case with nothing to show: either the id is not known, or the schedule lacks
    // what that kind is made from. The result is then an empty object with no title or columns,
    // not a table without rows.
    void unknownOrEmptyKinds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("groupsOnly");
        QTest::newRow("letter case") << QStringLiteral("Etapi") << false;
        QTest::newRow("empty id") << QString() << false;
        QTest::newRow("resources of groups only") << QStringLiteral("resursi-dejnosti") << true;
        QTest::newRow("stages without stages") << QStringLiteral("etapi") << true;
        QTest::newRow("matrix without experts") << QStringLiteral("matrica") << false;
        QTest::newRow("experts without experts") << QStringLiteral("eksperti") << false;
        QTest::newRow("no indicators sheet") << QStringLiteral("obobshteni") << false;
    }
    void unknownOrEmptyKinds()
    {
        QFETCH(QString, id);
        QFETCH(bool, groupsOnly);
        // The groups start at level 2, so this schedule has neither a stage nor an activity. The
        // other one has both, but no experts and no indicators.
        const tp::Schedule s = groupsOnly ? withTree({groupTask(1, QStringLiteral("Група"), 2),
                                                      groupTask(2, QStringLiteral("Подгрупа"), 3)})
                                          : earthworks();
        // Starts at -1 so that the 0 below proves the function wrote the count itself.
        int count = -1;
        QCOMPARE(tp::scheduleKindTable(s, id, &count), QJsonObject());
        QCOMPARE(count, 0);
        // The count pointer may be null.
        QCOMPARE(tp::scheduleKindTable(s, id, nullptr), QJsonObject());
    }

    void stages()
    {
        tp::Schedule s = earthworks();
        s.tasks[0].days = 8;
        s.tasks.append(groupTask(7, QStringLiteral("Довършване"), 1, 9, 9));
        s.tasks.append(activity(8, QStringLiteral("Почистване"), 9, 9, 2));
        // The appended tasks have no place in the tree until it is rebuilt; the new activity must
        // become a child of the new stage.
        tp::buildTaskTree(s);
        int count = 0;
        const QJsonObject table = tp::scheduleKindTable(s, QStringLiteral("etapi"), &count);
        QCOMPARE(count, 2);
        QCOMPARE(widthList(table), (QList<int>{22, 9, 12, 57}));
        // The last cell names what lies directly under the stage, with days for the subgroup only,
        // and then the numbers of the activities at all depths: 2, 3, 4 and 6 become "2–4, 6".
        // Both "ден" and "дейност" turn singular for one day or one activity.
        QCOMPARE(compact(rowsOf(table)),
                 QStringLiteral("[[\"Земни работи\",\"1–8\",\"8 дни\","
                                "\"Изкопи (дни 1–4); Обратен насип (дейности № 2–4, 6)\"],"
                                "[\"Довършване\",\"9\",\"1 ден\",\"Почистване (дейност № 8)\"]]"));
    }

    void specialities()
    {
        tp::Schedule s = earthworks();
        // General workers are needed in activities 2 and 3, with 2 and 4 people. The table shows
        // the larger figure, 4, and not the sum, although both activities run on day 2.
        s.tasks[2].speciality = QStringLiteral("Багеристи – 1; Общи работници – 2");
        s.tasks[3].speciality = QStringLiteral("Общи работници – 4");
        s.tasks[3].basis = QStringLiteral("поз. 1.3");
        // With no count given, the cell stays blank instead of showing 0.
        s.tasks[4].speciality = QStringLiteral("Монтажници");
        int count = 0;
        const QJsonObject table = tp::scheduleKindTable(s, QStringLiteral("specialnosti"), &count);
        QCOMPARE(count, 3);
        QCOMPARE(compact(rowsOf(table)),
                 QStringLiteral("[[\"Багеристи\",1,\"№ 2\"],[\"Общи работници\",4,\"№ 2; № 3 (поз. 1.3)\"],"
                                "[\"Монтажници\",\"\",\"№ 4\"]]"));
    }

    // Under a stage the machines come after its heading, which makes two rows for a count of 1.
    // Without stages the same machine row stands alone. The "Работна ръка" resource is labour, so
    // it gives no row in either case.
    void machineryWithAndWithoutStages()
    {
        tp::Schedule s = earthworks();
        s.tasks[2].resources = {{QStringLiteral("Багер"), 1}};
        s.tasks[5].resources = {{QStringLiteral("Работна ръка"), 5}};
        int count = 0;
        QJsonArray rows = rowsOf(tp::scheduleKindTable(s, QStringLiteral("mehanizacia"), &count));
        QCOMPARE(count, 1);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(0).isObject());

        // Copies of two activities without their stage; withTree sets their relations anew.
        const tp::Schedule flat = withTree({s.tasks[2], s.tasks[5]});
        rows = rowsOf(tp::scheduleKindTable(flat, QStringLiteral("mehanizacia"), &count));
        QCOMPARE(count, 1);
        QCOMPARE(compact(rows), QStringLiteral("[[\"Багер\",1,2,\"Машинен изкоп\",\"1–2\"]]"));
    }

    void resourcesPerActivity()
    {
        tp::Schedule s = earthworks();
        s.tasks[2].speciality = QStringLiteral("Багеристи – 1");
        s.tasks[2].resources = {{QStringLiteral("Багер"), 1}};
        s.tasks[2].unit = QStringLiteral("м3");
        s.tasks[2].quantity = 120;
        s.tasks[2].experts = QStringLiteral("Инженер (ключов експерт)\nГеодезист");
        s.tasks[3].workers = 3;
        int count = 0;
        const QJsonArray rows = rowsOf(tp::scheduleKindTable(s, QStringLiteral("resursi-dejnosti"), &count));
        QCOMPARE(count, 4);
        // The heading's text is in the fourth cell, the column of activity names, and not in the
        // first.
        QCOMPARE(compact(rows.at(0)),
                 QStringLiteral("{\"grupa\":true,\"kletki\":[\"\",\"\",\"\",\"Земни работи (дни 1–8)\",\"\",\"\",\"\"]}"));
        // Row 1 is the heading of the group Изкопи, so the activity at position 2 is also in row
        // 2. The experts' line break becomes a semicolon and the note in brackets is dropped.
        QCOMPARE(compact(rows.at(2)),
                 QStringLiteral("[\"Багеристи – 1\",\"Багер – 1 бр.\",2,\"Машинен изкоп\",\"м3\",120,"
                                "\"Инженер; Геодезист\"]"));
        // Without a speciality the number of workers is used. Missing crews, machines and experts
        // show a dash, but a missing unit or quantity is left blank.
        QCOMPARE(compact(rows.at(3)), QStringLiteral("[\"работници – 3\",\"–\",3,\"Ръчен изкоп\",\"\",\"\",\"–\"]"));
        QCOMPARE(compact(rows.at(4)), QStringLiteral("[\"–\",\"–\",4,\"Укрепване\",\"\",\"\",\"–\"]"));
    }

    // The name and number columns keep 40 and 8, and the other 52 is shared among the experts in
    // whole numbers: 52 / 3 gives 17 and 52 / 9 gives 6. The widths therefore add up to 99 for
    // three experts and 102 for nine.
    void matrixWidths_data()
    {
        QTest::addColumn<int>("experts");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("one") << 1 << QList<int>{40, 8, 52};
        QTest::newRow("three") << 3 << QList<int>{40, 8, 17, 17, 17};
        QTest::newRow("nine") << 9 << QList<int>{40, 8, 6, 6, 6, 6, 6, 6, 6, 6, 6};
    }
    void matrixWidths()
    {
        QFETCH(int, experts);
        QFETCH(QList<int>, widths);
        int count = 0;
        const QJsonObject table = tp::scheduleKindTable(withExperts(experts), QStringLiteral("matrica"), &count);
        QCOMPARE(count, 1);
        QCOMPARE(widthList(table), widths);
        QCOMPARE(table.value(QStringLiteral("koloni")).toArray().size(), 2 + experts);
    }

    // Each activity gives one of its experts the mark О, and the choice goes by the activity's
    // name, not just by the order in the list. The surveyor gets it for setting out the axis, the
    // electrician for the lighting although listed last, and the manager for the cable, where no
    // electrician is listed. An expert who isn't listed for an activity gets a dash.
    void matrixCells()
    {
        const QString surveyor = QStringLiteral("Инженер-геодезист");
        const QString manager = QStringLiteral("Технически ръководител");
        const QString electrician = QStringLiteral("Електроинженер");
        tp::Schedule s = withTree({groupTask(1, QStringLiteral("Етап"), 1, 1, 9),
                                   groupTask(2, QStringLiteral("Част"), 2, 1, 9),
                                   groupTask(3, QStringLiteral("Подчаст"), 3, 1, 9),
                                   activity(4, QStringLiteral("Трасиране на оста"), 1, 2, 4),
                                   activity(5, QStringLiteral("Трасиране на оградата"), 3, 3, 4),
                                   activity(6, QStringLiteral("Полагане на кабел 20 kV"), 4, 5, 4),
                                   activity(7, QStringLiteral("Монтаж на осветление"), 6, 9, 4)});
        // Positions 3 to 6 hold the activities 4 to 7, the numbers matrixCell looks for.
        s.tasks[3].experts = surveyor + QStringLiteral("; ") + manager;
        s.tasks[4].experts = manager;
        s.tasks[5].experts = surveyor + QStringLiteral("; ") + manager;
        s.tasks[6].experts = QStringLiteral("%1; %2; %3").arg(surveyor, manager, electrician);
        // Activity 7 is the only one with a quantity. The manager's mark is К there, but У in
        // activity 4, which has none.
        s.tasks[6].quantity = 3;
        int count = 0;
        const QJsonObject table = tp::scheduleKindTable(s, QStringLiteral("matrica"), &count);
        QCOMPARE(count, 4);
        // The manager's column comes first although activity 4 lists the surveyor before him.
        QCOMPARE(table.value(QStringLiteral("koloni")).toArray().at(2).toString(), manager);
        // Groups down to level 2 head rows; the level-3 group gives none.
        const QJsonArray rows = rowsOf(table);
        // Two headings and four activities.
        QCOMPARE(rows.size(), 6);
        // A heading has as many cells as the table has columns: the name, the number and three
        // experts.
        QCOMPARE(compact(rows.at(1)), QStringLiteral("{\"grupa\":true,\"kletki\":[\"Част (дни 1–9)\",\"\",\"\",\"\",\"\"]}"));
        QCOMPARE(matrixCell(table, 4, surveyor), QStringLiteral("О"));
        QCOMPARE(matrixCell(table, 4, manager), QStringLiteral("У"));
        QCOMPARE(matrixCell(table, 4, electrician), QStringLiteral("–"));
        QCOMPARE(matrixCell(table, 5, manager), QStringLiteral("О"));
        QCOMPARE(matrixCell(table, 6, manager), QStringLiteral("О"));
        QCOMPARE(matrixCell(table, 7, electrician), QStringLiteral("О"));
        QCOMPARE(matrixCell(table, 7, manager), QStringLiteral("К"));
        QCOMPARE(compact(rows.at(2).toArray().at(0)), QStringLiteral("\"Трасиране на оста (дни 1–2)\""));
    }

    // The cable work has neither an electrician nor a technical manager listed here, so the first
    // name is taken. With no experts at all the result is empty.
    void responsibleFallsBackToFirstExpert()
    {
        tp::ScheduleTask t = activity(1, QStringLiteral("Полагане на кабел 20 kV"));
        t.experts = QStringLiteral("Инженер по качеството; Геодезист");
        QCOMPARE(tp::responsibleExpert(t), QStringLiteral("Инженер по качеството"));
        t.experts.clear();
        QCOMPARE(tp::responsibleExpert(t), QString());
    }

    // One row per expert, with the number of activities, the activities by group, the days and the
    // number of days. An activity is put under its nearest group: number 4 is at level 2 and so
    // belongs to the stage itself, and number 5 has no group and goes under "Други".
    void expertEngagement()
    {
        tp::Schedule s = withTree({groupTask(1, QStringLiteral("Етап"), 1, 1, 9),
                                   groupTask(2, QStringLiteral("Основи"), 2, 1, 5),
                                   activity(3, QStringLiteral("Изкоп"), 0, 3, 3),
                                   activity(4, QStringLiteral("Кофраж"), 5, 6, 2),
                                   activity(5, QStringLiteral("Без група"), 9, 9, 1)});
        // These positions hold the activities 3, 4 and 5.
        for (int i : {2, 3, 4})
            s.tasks[i].experts = QStringLiteral("Инженер");
        int count = 0;
        const QJsonObject table = tp::scheduleKindTable(s, QStringLiteral("eksperti"), &count);
        QCOMPARE(count, 1);
        QCOMPARE(compact(rowsOf(table)),
                 QStringLiteral("[[\"Инженер\",3,\"Основи: № 3; Етап: № 4; Други: № 5\",\"1–3; 5–6; 9\",6]]"));
    }

    // One row for each level-2 group, with its specialities, activities and days, technical
    // manager and other experts. Counts are not added up: 4 and 6 general workers give 6, and a
    // speciality without a count is written without one.
    void brigades()
    {
        tp::Schedule s = withTree({groupTask(1, QStringLiteral("Етап"), 1, 1, 9),
                                   groupTask(2, QStringLiteral("Основи"), 2, 1, 5),
                                   activity(3, QStringLiteral("Изкоп"), 1, 3, 3),
                                   activity(4, QStringLiteral("Кофраж"), 4, 5, 3),
                                   activity(5, QStringLiteral("Бетон"), 5, 5, 3),
                                   groupTask(6, QStringLiteral("Покрив"), 2, 6, 9),
                                   activity(7, QStringLiteral("Покривна конструкция"), 6, 9, 3)});
        // Gives the group Основи a measured activity; Покрив gets a bill position further down
        // instead. These are the two measures by which tp::frontGroups picks groups in
        // tst_crews.cpp.
        s.tasks[2].quantity = 10;
        s.tasks[2].speciality = QStringLiteral("Общи работници – 4; Кофражисти");
        s.tasks[2].experts = QStringLiteral("Технически ръководител; Инженер");
        s.tasks[3].speciality = QStringLiteral("Общи работници – 6");
        // This longer title goes into the manager's cell, while the plain one from activity 3 is
        // listed among the other experts with its number.
        s.tasks[3].experts = QStringLiteral("Инженер; технически ръководител обект");
        s.tasks[4].experts = QStringLiteral("Инженер");
        s.tasks[6].basis = QStringLiteral("поз. 9");
        int count = 0;
        const QJsonObject table = tp::scheduleKindTable(s, QStringLiteral("brigadi"), &count);
        QCOMPARE(count, 2);
        // The second group has no crews or experts, so those cells hold dashes, but the row is
        // still written.
        QCOMPARE(compact(rowsOf(table)),
                 QStringLiteral("[[\"Бригада „Основи“\",\"Общи работници – 6; Кофражисти\",\"№ 3–5 / дни 1–5\","
                                "\"технически ръководител обект\",\"Технически ръководител (№ 3); Инженер (№ 3–5)\"],"
                                "[\"Бригада „Покрив“\",\"–\",\"№ 7 / дни 6–9\",\"–\",\"–\"]]"));
    }

    // Without a delivery list the table is put together from the materials of the activities. Each
    // text is split into name, quantity and unit, and entries with the same name and unit are
    // added up over activities. The days run from the earliest start to the latest end, and the
    // last cell is the day before the earliest start: 10 - 1 = 9.
    void materialDeliveries()
    {
        tp::Schedule s = withTree({activity(1, QStringLiteral("Основи"), 10, 12, 1),
                                   activity(2, QStringLiteral("Плоча"), 2, 14, 1),
                                   activity(3, QStringLiteral("Стени"), 20, 22, 1)});
        s.tasks[0].materials = {QStringLiteral("Бетон C25/30 – 12,5 м3"), QStringLiteral("Арматура")};
        s.tasks[0].basis = QStringLiteral("поз. 4");
        // The first text matches the concrete of activity 1 in spite of its small letter, double
        // space and hyphen, so 12.5 + 7 = 19.5, under the spelling met first. The second has the
        // unit "м³", which is not the same as "м3", and gets a row of its own.
        s.tasks[2].materials = {QStringLiteral("бетон  C25/30 - 7 м3"), QStringLiteral("Бетон C25/30 – 2 м³")};
        s.tasks[2].basis = QStringLiteral("поз. 6");
        int count = 0;
        const QJsonObject table = tp::scheduleKindTable(s, QStringLiteral("dostavki"), &count);
        QCOMPARE(count, 3);
        QCOMPARE(compact(rowsOf(table)),
                 QStringLiteral("[[\"Бетон C25/30\",\"м3\",19.5,\"№ 1, 3\",\"4, 6\",\"10–22\",9],"
                                "[\"Арматура\",\"\",\"\",\"№ 1\",\"4\",\"10–12\",9],"
                                "[\"Бетон C25/30\",\"м³\",2,\"№ 3\",\"6\",\"20–22\",19]]"));
        // Activity 2 starts on day 2 and now needs the same material, so the day moves from 9 to 2
        // - 1 = 1. The material keeps its place in the second row, where activity 1 put it.
        s.tasks[1].materials = {QStringLiteral("Арматура")};
        const QJsonArray rows = rowsOf(tp::scheduleKindTable(s, QStringLiteral("dostavki"), &count));
        QCOMPARE(compact(rows.at(1).toArray().at(6)), QStringLiteral("1"));
    }

    // When the schedule has its own deliveries, they are shown in their order and are not merged.
    // Quantities are rounded to two decimals, so 120.456 becomes 120.46. An empty fourth field and
    // a zero fifth one become dashes, while the last two stay blank; the sixth field is not shown.
    void listedDeliveries()
    {
        tp::Schedule s;
        s.deliveries = {tp::ScheduleDelivery{QStringLiteral("Тръби"), QStringLiteral("м"), 120.456, QString(), 0, 3,
                                             QString(), QString()},
                        tp::ScheduleDelivery{QStringLiteral("Бетон"), QStringLiteral("м3"), 40, QStringLiteral("Бетонов възел"),
                                             5, 2, QStringLiteral("дни 3, 9"), QStringLiteral("1.1")}};
        int count = 0;
        const QJsonObject table = tp::scheduleKindTable(s, QStringLiteral("dostavki"), &count);
        QCOMPARE(count, 2);
        QCOMPARE(table.value(QStringLiteral("zaglavie")).toString(),
                 QStringLiteral("График на доставките на основните материали"));
        QCOMPARE(compact(rowsOf(table)),
                 QStringLiteral("[[\"Тръби\",\"м\",120.46,\"–\",\"–\",\"\",\"\"],"
                                "[\"Бетон\",\"м3\",40,\"Бетонов възел\",5,\"дни 3, 9\",\"1.1\"]]"));
    }

    // Follows the figures of a small schedule through every indicator. Only activity 3 has
    // workers, 4 of them on days 2–3, which gives 4 × 2 = 8 man-days. The average is 8 / 45 =
    // 0.18, К1 is 0.178 / 4 = 0.04, and К2 is 2 days above the average out of 45, again 0.04. The
    // 100 man-hours are divided by 8 to give 12.5 man-days.
    void indicators()
    {
        QList<tp::ScheduleTask> tasks{groupTask(1, QStringLiteral("Подготовка"), 1, 1, 4)};
        for (int n = 2; n <= 4; ++n)
            tasks.append(activity(n, QStringLiteral("Подготвителна %1").arg(n), n - 1, n, 2));
        // The days in this name are cut off in the indicator, which shows just "Монтаж".
        tasks.append(groupTask(5, QStringLiteral("Монтаж (дни 5–9)"), 1, 5, 9));
        for (int n = 6; n <= 9; ++n)
            tasks.append(activity(n, QStringLiteral("Монтаж %1").arg(n), 5, 9, 2));
        // The last task at this point is activity 9, so this must come before the reserves are
        // appended. A milestone is left out of the total, so 9 activities give 8, but it is
        // counted in its stage's figure of 4.
        tasks.last().milestone = true;
        tasks.append(activity(12, QStringLiteral("Резерв време"), 40, 44, 1));
        // Its name also begins with "Резерв", yet the reserve row reports activity 12 alone: 5
        // days, not 6.
        tasks.append(activity(13, QStringLiteral("Резерв за неблагоприятни дни"), 45, 45, 1));
        // Positions 2 and 3 are the activities 3 and 4. The cranes work on days 3–4, which is
        // where the machine peak falls.
        tasks[2].workers = 4;
        tasks[2].experts = QStringLiteral("Инженер; Технически ръководител");
        tasks[3].resources = {{QStringLiteral("Кран"), 2}};
        tp::Schedule s = withTree(tasks);
        s.days = 45;
        s.manHours = 100;
        int count = 0;
        const QJsonArray rows = rowsOf(tp::scheduleKindTable(s, QStringLiteral("pokazateli"), &count));
        // This kind has no headings, so the count and the number of rows agree.
        QCOMPARE(count, rows.size());
        QStringList lines;
        for (const QJsonValue &row : rows)
            lines.append(row.toArray().at(0).toString() + QStringLiteral(": ") + row.toArray().at(1).toString());
        QCOMPARE(lines,
                 (QStringList{
                     QStringLiteral("Срок за изпълнение: 45 календарни дни"),
                     QStringLiteral("Брой дейности в графика: 8 (Подготовка – 3; Монтаж – 4)"),
                     QStringLiteral("Нормативна трудоемкост по анализите: 100 човекочаса = 12,5 човекодни"),
                     QStringLiteral("Вложен труд по графика (Σ работници по дни): 8 човекодни"),
                     QStringLiteral("Максимален брой работници R_max: 4 (дни 2–3)"),
                     QStringLiteral("Среден брой работници R_ср = Σ / T_о: 0,18"),
                     QStringLiteral("Коефициент К1 = R_ср / R_max: 0,04 (≥ 0,5)"),
                     QStringLiteral("Коефициент К2 = дни с R > R_ср / T_о: 0,04 (≥ 0,5)"),
                     QStringLiteral("Максимален брой машини и технологично оборудване едновременно: 2 бр. (дни 3–4)"),
                     QStringLiteral("Ключови експерти: 2 – Технически ръководител; Инженер"),
                     QStringLiteral("Резерв за неблагоприятни климатични условия: 5 дни (дни 40–44, дейност № 12)"),
                 }));
    }

    void indicatorsOfStagesAndEmptySchedule()
    {
        QList<tp::ScheduleTask> tasks{groupTask(1, QStringLiteral("Подготовка"), 1, 1, 4)};
        for (int n = 2; n <= 4; ++n)
            tasks.append(activity(n, QStringLiteral("П %1").arg(n), 1, 1, 2));
        tasks.append(groupTask(5, QStringLiteral("Монтаж (дни 5–9)"), 1, 5, 9));
        for (int n = 6; n <= 9; ++n)
            tasks.append(activity(n, QStringLiteral("М %1").arg(n), 5, 5, 2));
        tasks.last().milestone = true;
        int count = 0;
        const QJsonArray rows = rowsOf(tp::scheduleKindTable(withTree(tasks), QStringLiteral("pokazateli"), &count));
        // Seven activities without the milestone give 6. The reserves of the previous test are
        // absent here, so the total comes from the two stages only.
        QCOMPARE(compact(rows.at(1)),
                 QStringLiteral("[\"Брой дейности в графика\",\"6 (Подготовка – 3; Монтаж – 4)\"]"));

        // An empty schedule still gives the deadline and the number of activities, both 0. Rows
        // with nothing to measure are left out, so this kind never yields the empty object for
        // lack of tasks.
        const QJsonObject empty = tp::scheduleKindTable(tp::Schedule(), QStringLiteral("pokazateli"), &count);
        QCOMPARE(count, 2);
        QCOMPARE(compact(rowsOf(empty)),
                 QStringLiteral("[[\"Срок за изпълнение\",\"0 календарни дни\"],[\"Брой дейности в графика\",\"0\"]]"));
    }

    // A heading is written when the section changes, not once per section, so "А" appears again
    // after "Б". The indicator with an empty section gets no heading. Three headings and five
    // indicators make the 8 rows, while the count is 5.
    void summaryIndicators()
    {
        tp::Schedule s;
        const QStringList sections{QStringLiteral("А"), QStringLiteral("А"), QStringLiteral("Б"), QString(),
                                   QStringLiteral("А")};
        // Every indicator's name and value carry its position, so a row out of order would show.
        for (int i = 0; i < sections.size(); ++i)
            s.indicators.append({sections.at(i), QStringLiteral("П%1").arg(i), QString::number(i), QString()});
        int count = 0;
        const QJsonArray rows = rowsOf(tp::scheduleKindTable(s, QStringLiteral("obobshteni"), &count));
        QCOMPARE(count, 5);
        QStringList heads;
        for (const QJsonValue &row : rows) {
            if (row.isObject())
                heads.append(cellsOf(row).at(0).toString());
        }
        QCOMPARE(heads, (QStringList{QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("А")}));
        QCOMPARE(rows.size(), 8);
        // The last field is empty but keeps its cell, so the row has the full three columns.
        QCOMPARE(compact(rows.at(1)), QStringLiteral("[\"П0\",\"0\",\"\"]"));
    }
};

ZMO_TEST(TestKindTables)

#include "tst_kindtables.moc"
