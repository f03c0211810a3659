// The text views of read_mpp over projects built in memory: summary,
// calendars, resources, and the filtered tasks and assignments.
#include "formats/readmpp/mppviews.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// The expected headings spell this name out as „plan.mpp“, so a change here means editing those
// strings too.
const QString kName = QStringLiteral("plan.mpp");

// Malformed JSON gives an empty object here, not a failure. A typo in a raw string would therefore
// reach the view as a call without filters.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// The uid and the row number are the same, so one number serves as a filter value, as a row in the
// output and as an assignment's taskUid. Dates stay unset unless the caller fills them.
mpp::Task task(int id, const QString &name, int level = 1)
{
    mpp::Task t;
    t.uid = id;
    t.id = id;
    t.name = name;
    t.outlineLevel = level;
    return t;
}

// The project summary task and `count` level-1 tasks numbered from 1.
mpp::Project flat(int count)
{
    // The project row sits at index 0, so the index in p.tasks equals the task number: p.tasks[3]
    // is task 3. Tests that change one task rely on this.
    mpp::Project p;
    p.ok = true;
    p.tasks.append(task(0, QStringLiteral("Проект"), 0));
    for (int i = 1; i <= count; ++i)
        p.tasks.append(task(i, QStringLiteral("Задача %1").arg(i)));
    return p;
}

// 1 Груб строеж (summary) > 2 Изкоп, 3 Бетон колони; 4 Покрив (leaf);
// 5 Довършителни (summary) > 6 Мазилка; 7 Предаване (milestone).
mpp::Project building()
{
    mpp::Project p = flat(0);
    // The filter expectations depend on the offsets from 3 March 2025: +4 is 7 March, +5 is 8
    // March, +20 is 23 March, +21 is 24 March, +30 is 2 April, +31 is 3 April and +40 is 12 April.
    const QDateTime d1(QDate(2025, 3, 3), QTime(8, 0));
    // The task is taken by value, so the caller can go on reusing its variable t after the append.
    auto add = [&p](mpp::Task t, QDateTime start, QDateTime finish) {
        t.start = start;
        t.finish = finish;
        p.tasks.append(t);
    };
    // The two spaces are deliberate input: the views are expected to print „Груб строеж“ with one.
    mpp::Task t = task(1, QStringLiteral("Груб  строеж"));
    // A critical summary lets the filter test tell "critical" from "critical and not a summary".
    t.summary = t.critical = true;
    add(t, d1, d1.addDays(20));
    // Assigning a fresh task resets the other fields, so the summary and critical flags of task 1
    // do not leak into this one.
    t = task(2, QStringLiteral("Изкоп"), 2);
    t.critical = true;
    t.resourceNames = {QStringLiteral("Багер"), QStringLiteral("Работници")};
    add(t, d1, d1.addDays(4));
    t = task(3, QStringLiteral("Бетон колони"), 2);
    // The padding around the value must be gone in the printed cell, which taskRowCells expects as
    // C25/30.
    t.textFields.insert(QStringLiteral("Text1"), QStringLiteral("  C25/30 "));
    t.numberFields.insert(QStringLiteral("Number1"), 12.5);
    add(t, d1.addDays(5), d1.addDays(20));
    add(task(4, QStringLiteral("Покрив")), d1.addDays(21), d1.addDays(30));
    t = task(5, QStringLiteral("Довършителни"));
    t.summary = true;
    // A summary without dates shows how the period filters treat a missing start and a missing
    // finish.
    add(t, QDateTime(), QDateTime());
    t = task(6, QStringLiteral("Мазилка"), 2);
    t.resourceNames = {QStringLiteral("Работници")};
    // A start without a finish: task 6 begins on 3 April, yet period_from 30 March does not select
    // it, because that filter needs a finish.
    add(t, d1.addDays(31), QDateTime());
    t = task(7, QStringLiteral("Предаване"));
    t.milestone = true;
    add(t, d1.addDays(40), d1.addDays(40));
    // With this alias the field answers to both Text1 and Бетон, while headers and error messages
    // show the alias.
    p.fieldAliases.insert(QStringLiteral("Text1"), QStringLiteral("Бетон"));
    return p;
}

// Joins the numbers of the step card rows: the part before the first dot, so "2. Изкоп" and "3.
// Бетон колони" give "2,3". No rows give an empty string, which is what the empty filter case
// compares with.
QString rowNumbers(const ToolResult &r)
{
    QStringList ids;
    for (const QString &line : r.lines)
        ids.append(line.section(QLatin1Char('.'), 0, 0));
    return ids.join(u',');
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name without the ending. Each test builds its own project, so nothing carries over
// from one to the next.
class TestReadMppViews : public QObject
{
    Q_OBJECT

private slots:
    // The structure holds at most 60 rows. With 70 level-1 tasks the heading drops to level 1, and
    // since no lower level is left to try, the rows are cut at 60. Exactly 60 still fit at level
    // 6, so the project row does not count towards the limit.
    void summaryStructure_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("rows");
        QTest::newRow("70 at level 1") << 70 << 1 << 60;
        QTest::newRow("60 fit at level 6") << 60 << 6 << 60;
        QTest::newRow("no tasks") << 0 << 6 << 0;
    }
    void summaryStructure()
    {
        QFETCH(int, tasks);
        QFETCH(int, depth);
        const ToolResult r = mpp::summaryView(flat(tasks), kName);
        QVERIFY(!r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("График „plan.mpp“ (MS Project):\n- ")));
        const QString heading = QStringLiteral("Структура (обобщаващите задачи до ниво %1):\n"
                                               "№ | ниво | име | вид | продължителност | начало | край\n")
                                    .arg(depth);
        // indexOf gives -1 when the heading is missing. The check stops the test there, before the
        // text after the heading is cut out.
        const qsizetype at = r.text.indexOf(heading);
        QVERIFY2(at > 0, qPrintable(r.text));
        const QStringList after = r.text.mid(at + heading.size()).split(u'\n');
        // After the heading come the rows and one closing line without a newline at its end, so
        // the split has one part more than there are rows. With no tasks it has the closing line
        // alone, giving 0.
        QTEST(int(after.size() - 1), "rows"); // the closing line follows the rows
        QCOMPARE(after.last(), QStringLiteral("Задачите — what: tasks (с филтри: from/to, under, "
                                              "level, name, only, period_from/period_to, resource; "
                                              "columns — колоните на файла)."));
        // Tasks from flat() have no dates, so both date cells are empty and the row ends in a
        // space.
        if (tasks > 0)
            QCOMPARE(after.first(), QStringLiteral("1 | 1 | Задача 1 | задача | 0 д |  | "));
        QCOMPARE(r.detail, tasks == 1 ? QStringLiteral("1 задача ·  – ") : QStringLiteral("%1 задачи ·  – ").arg(tasks));
    }

    void summaryColumnsAndDepth()
    {
        mpp::Project p = building();
        // Text2 gets a value and, on the next line, a formula. It must then appear among the
        // calculated columns and not among those with entered data.
        p.tasks[2].textFields.insert(QStringLiteral("Text2"), QStringLiteral("x"));
        p.fieldFormulas.insert(QStringLiteral("Text2"), QStringLiteral("[Text1]"));
        // Flag2 goes in before Flag1, but the expected text lists Flag1 first, so the output does
        // not follow the order of insertion.
        p.fieldAliases.insert(QStringLiteral("Flag2"), QStringLiteral("Готово"));
        p.fieldAliases.insert(QStringLiteral("Flag1"), QStringLiteral("Платено"));
        // The project gets a start but no finish, which is why the detail below ends right after
        // the dash.
        p.start = QDateTime(QDate(2025, 3, 3), QTime(8, 0));
        const ToolResult r = mpp::summaryView(p, kName);
        QVERIFY(r.text.contains(QStringLiteral(
            "Колони на файла с въведени данни: Бетон (Text1); Number1.\n"
            "Колони, сметнати от MS Project по формула (стойностите са от последния запис): Text2.\n"
            "Колони-флагове (не се четат): Платено (Flag1); Готово (Flag2).\n"
            "Структура (обобщаващите задачи до ниво 6):\n")));
        // Level-2 leaves are no part of the structure.
        QVERIFY(r.text.contains(QStringLiteral("\n1 | 1 | Груб строеж | обобщаваща | 0 д | 03.03.2025 | 23.03.2025 08:00\n4 | 1 | Покрив")));
        // The count is 7 although p.tasks has 8 entries: the project row is left out.
        QCOMPARE(r.detail, QStringLiteral("7 задачи · 03.03.2025 – "));
    }

    // 250 tasks make three pages of at most 100 rows. The text holds the whole page, while the
    // step card stops after 12 rows.
    void taskPages_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("tail");   // what ends the text
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("rows");   // step card rows
        // A page past the end is brought back to the last one: page 3 starts at row 201, and its
        // card runs from 201 to 212. The last page has no line about continuing.
        QTest::newRow("page 7 shows the last")
            << object(R"({"what":"tasks","page":7})")
            << "Задачите на „plan.mpp“ — 250 от 250; страница 3 от 3:"
            << "\n250 | 1 | Задача 250 | задача | 0 д |  |  | 0 |  |  | не | 0 д\n" << "250 от 250 задачи"
            << "201,202,203,204,205,206,207,208,209,210,211,212";
        // Without a page in the input the first one is shown. It ends at row 100 and names the
        // next page to ask for.
        QTest::newRow("first page continues")
            << object(R"({"what":"tasks"})") << "Задачите на „plan.mpp“ — 250 от 250; страница 1 от 3:"
            << "\n100 | 1 | Задача 100 | задача | 0 д |  |  | 0 |  |  | не | 0 д\n[Продължава — page: 2.]\n"
            << "250 от 250 задачи" << "1,2,3,4,5,6,7,8,9,10,11,12";
        // A reversed range is an empty selection and not an error. The heading still gives the
        // total of 250, and a line saying that nothing matched stands where the rows would be.
        QTest::newRow("from after to") << object(R"({"from":10,"to":5})")
                                       << "Задачите на „plan.mpp“ — 0 от 250:"
                                       << "| резерв\n— няма задачи по този филтър\n"
                                       << "0 от 250 задачи" << "";
        // Both ends of the range count: 10 to 12 is three tasks.
        QTest::newRow("one page, no page part") << object(R"({"from":10,"to":12})")
                                                << "Задачите на „plan.mpp“ — 3 от 250:"
                                                << "Задача 12 | задача | 0 д |  |  | 0 |  |  | не | 0 д\n"
                                                << "3 от 250 задачи" << "10,11,12";
    }
    void taskPages()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, heading);
        QFETCH(QString, tail);
        // The view takes the page as an argument of its own, so the test reads it from the input,
        // with 1 when the key is absent.
        const int page = input.value(QStringLiteral("page")).toInt(1);
        const ToolResult r = mpp::taskView(flat(250), kName, input, page, false);
        // The column header must follow the heading directly, so an unexpected page part would
        // fail the comparison too.
        QVERIFY2(r.text.startsWith(heading + QStringLiteral("\n№ | ниво | име | вид | ")),
                 qPrintable(r.text.left(200)));
        QVERIFY2(r.text.endsWith(tail), qPrintable(r.text.right(200)));
        QTEST(r.detail, "detail");
        QTEST(rowNumbers(r), "rows");
    }

    // The cases run against building(). The project row, number 0, is in none of the expected
    // results.
    void filters_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("rows");
        QTest::newRow("level") << object(R"({"level":1})") << "1,4,5,7";
        // The summary itself is not part of its own subtree, and the subtree ends at task 4, which
        // is back at level 1.
        QTest::newRow("under a summary") << object(R"({"under":1})") << "2,3";
        // Row 0 is accepted as a parent. Two filters in one call narrow each other: everything
        // under the project, then level 1.
        QTest::newRow("under the project") << object(R"({"under":0,"level":1})") << "1,4,5,7";
        // Task 1 is critical as well, but it is a summary, so task 2 alone remains.
        QTest::newRow("critical leaves out summaries") << object(R"({"only":"critical"})") << "2";
        QTest::newRow("milestones") << object(R"({"only":"milestones"})") << "7";
        QTest::newRow("summaries") << object(R"({"only":"summaries"})") << "1,5";
        // The milestone, task 7, counts as a leaf because it has no subtasks.
        QTest::newRow("leaves") << object(R"({"only":"leaves"})") << "2,3,4,6,7";
        // Case, word order and repeated spaces do not matter: both words occur in „Бетон колони“.
        QTest::newRow("name words in any order") << object(R"({"name":"КОЛОНИ   бетон"})") << "3";
        // Part of a resource name is enough, in any case: „работ“ finds „Работници“ on tasks 2 and
        // 6.
        QTest::newRow("resource") << object(R"({"resource":"работ"})") << "2,6";
        // The finish decides: task 4 ends on 2 April and task 7 on 12 April. Tasks 1, 2 and 3 end
        // before 30 March, and 5 and 6 have no finish.
        QTest::newRow("period from, ISO") << object(R"({"period_from":"2025-03-30"})") << "4,7";
        QTest::newRow("period from, dd.MM.yyyy") << object(R"({"period_from":"30.03.2025"})") << "4,7";
        // Spaces around the date are ignored, and the month may have one digit.
        QTest::newRow("period from, d.M.yyyy") << object(R"({"period_from":" 30.3.2025 "})") << "4,7";
        // Here the start decides: tasks 1 and 2 start on 3 March and task 3 on 8 March. Task 5 has
        // no start and stays in, unlike a task without a finish under period_from.
        QTest::newRow("period to keeps tasks without a start")
            << object(R"({"period_to":"2025-03-05"})") << "1,2,5";
    }
    void filters()
    {
        QFETCH(QJsonObject, input);
        const ToolResult r = mpp::taskView(building(), kName, input, 1, false);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QTEST(rowNumbers(r), "rows");
    }

    void underHeading()
    {
        const ToolResult r = mpp::taskView(building(), kName, object(R"({"under":1})"), 1, false);
        // The total of 7 leaves out the project row, and the parent's name appears with its double
        // space reduced to one.
        QVERIFY(r.text.startsWith(QStringLiteral("Задачите на „plan.mpp“ — 2 от 7 (под ред № 1 „Груб строеж“):\n")));
        QCOMPARE(r.lines, (QStringList{"2. Изкоп", "3. Бетон колони"}));
    }

    // The bool column picks the task list or the assignments, since both go through the same
    // selection and must report the same errors.
    void selectionErrors_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<bool>("assignments");
        QTest::addColumn<QString>("error");
        QTest::newRow("no 31 February") << object(R"({"period_from":"31.02.2025"})") << false
                                        << "Датата „31.02.2025“ не се чете — пиши я като ГГГГ-ММ-ДД.";
        // Both values are wrong, and the error names the date, so dates are checked before the
        // parent row is looked up.
        QTest::newRow("month 13, checked first")
            << object(R"({"period_to":"2025-13-01","under":99})") << false
            << "Датата „2025-13-01“ не се чете — пиши я като ГГГГ-ММ-ДД.";
        QTest::newRow("under a leaf") << object(R"({"under":4})") << false
                                      << "Ред № 4 „Покрив“ няма подзадачи.";
        // The last row has no row after it to compare levels with, so it is tested apart from a
        // leaf in the middle.
        QTest::newRow("under the last row") << object(R"({"under":7})") << false
                                            << "Ред № 7 „Предаване“ няма подзадачи.";
        QTest::newRow("under no row") << object(R"({"under":99})") << false << "В графика няма ред № 99.";
        // The message lists the columns that hold data, by alias where there is one: Text1 appears
        // as Бетон, Number1 under its own name.
        QTest::newRow("unknown column") << object(R"({"columns":["x"]})") << false
                                        << "Във файла няма колона x. Колоните с данни: Бетон; Number1.";
        // „бетон“ matches the alias despite its case, so the message names the other column alone.
        // That name is quoted with its spaces, hence the double space after „колона“.
        QTest::newRow("unknown column, assignments")
            << object(R"({"columns":["бетон"," y "]})") << true
            << "Във файла няма колона  y . Колоните с данни: Бетон; Number1.";
    }
    void selectionErrors()
    {
        QFETCH(QJsonObject, input);
        QFETCH(bool, assignments);
        const ToolResult r = mpp::taskView(building(), kName, input, 1, assignments);
        QVERIFY(r.isError);
        QTEST(r.text, "error");
        // An error puts the same words in the step detail as in the text.
        QCOMPARE(r.detail, r.text);
    }

    // Several unknown names share one message, joined by commas. A file without column data says
    // „няма“ where the list would stand; one filled cell, set further down, is enough for its
    // column to be offered.
    void noColumnsInFile()
    {
        mpp::Project p = flat(3);
        const QJsonObject input = object(R"({"columns":["x","z"]})");
        QCOMPARE(mpp::taskView(p, kName, input, 1, false).text,
                 QStringLiteral("Във файла няма колона x, z. Колоните с данни: няма."));
        p.tasks[1].textFields.insert(QStringLiteral("Text1"), QStringLiteral("C25/30"));
        p.fieldAliases.insert(QStringLiteral("Text1"), QStringLiteral("Бетон"));
        QCOMPARE(mpp::taskView(p, kName, object(R"({"columns":["x"]})"), 1, false).text,
                 QStringLiteral("Във файла няма колона x. Колоните с данни: Бетон."));
    }

    void columns_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("header");
        // ALL overrides the rest of the list: the columns come in the file's own order although
        // number1 was asked for first, and the unknown x raises no error.
        QTest::newRow("ALL") << object(R"({"columns":["number1","ALL","x"]})") << "резерв | Бетон | Number1";
        // The three names mean the same field, which is shown once.
        QTest::newRow("once") << object(R"({"columns":["Text1","text1","бетон"]})") << "резерв | Бетон";
        // Without ALL the requested order is kept.
        QTest::newRow("by alias") << object(R"({"columns":["Number1","Бетон"]})") << "резерв | Number1 | Бетон";
    }
    void columns()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, header);
        const ToolResult r = mpp::taskView(building(), kName, input, 1, false);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.section(u'\n', 1, 1).endsWith(header), qPrintable(r.text));
    }

    void taskRowCells()
    {
        mpp::Project p = building();
        const QStringList columns{QStringLiteral("Text1"), QStringLiteral("Number1")};
        // Both dates are at 08:00, but the start is printed without a time and the finish with it.
        // Numbers use a decimal comma, so 12.5 becomes 12,5.
        QCOMPARE(mpp::taskRow(p, p.tasks[3], columns),
                 QStringLiteral("3 | 2 | Бетон колони | задача | 0 д | 08.03.2025 | 23.03.2025 08:00 "
                                "| 0 |  |  | не | 0 д | C25/30 | 12,5"));
        // A copy of the summary with every kind flag that the row can add to the word
        // „обобщаваща“. Its critical and slack cells stay empty even though the task is marked
        // critical, and 33.333 is rounded to two decimals.
        mpp::Task t = p.tasks[1];
        t.manual = true;
        t.active = false;
        t.percentComplete = 33.333;
        QCOMPARE(mpp::taskRow(p, t, columns),
                 QStringLiteral("1 | 1 | Груб строеж | обобщаваща, ръчна, неактивна | 0 д | 03.03.2025 "
                                "| 23.03.2025 08:00 | 33,33 |  |  |  |  |  | "));
    }

    void assignments()
    {
        mpp::Project p = building();
        mpp::Resource r;
        // The uids 9 and 8 match neither the order nor the position of the resources, so names
        // come out right only if the lookup goes by uid.
        r.uid = 9;
        r.name = QStringLiteral("Работници");
        p.resources.append(r);
        r.uid = 8;
        r.name = QStringLiteral("Багер");
        p.resources.append(r);
        mpp::Assignment a;
        a.taskUid = 2;
        a.resourceUid = 8;
        a.units = 0.5;
        // Work is held in minutes and shown in hours: 480 / 60 = 8. The later copies keep this
        // value.
        a.work = 480;
        p.assignments.append(a);
        a.resourceUid = 9;
        a.units = 2;
        p.assignments.append(a);
        a.taskUid = 3; // not selected below
        p.assignments.append(a);
        a.taskUid = 2;
        // An assignment whose resource is not in the project gets no row and is not counted, so
        // the total below is 2 and not 3.
        a.resourceUid = 77; // no such resource
        p.assignments.append(a);
        // The resource filter chooses tasks, not assignments. Task 2 has Багер, so its Работници
        // row is shown too.
        const ToolResult all = mpp::taskView(p, kName, object(R"({"resource":"багер"})"), 1, true);
        QCOMPARE(all.text, QStringLiteral("Назначенията в „plan.mpp“ — 2:\n№ | задача | ресурс | "
                                          "единици | работа, ч\n2 | Изкоп | Багер | 0,5 | 8\n"
                                          "2 | Изкоп | Работници | 2 | 8"));
        QCOMPARE(all.detail, QStringLiteral("2 назначения"));
        QVERIFY(all.lines.isEmpty());
        const ToolResult none = mpp::taskView(p, kName, object(R"({"name":"zzz"})"), 1, true);
        // With nothing selected the text stops after the column header and its newline; there is
        // no line saying so, as there is in the task list.
        QCOMPARE(none.text, QStringLiteral("Назначенията в „plan.mpp“ — 0:\n№ | задача | ресурс | "
                                           "единици | работа, ч\n"));
    }

    void resources_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("rows");
        QTest::newRow("100 make one page") << 100 << 1 << "Ресурсите на „plan.mpp“ — 100:" << 100;
        QTest::newRow("101 make two") << 101 << 1 << "Ресурсите на „plan.mpp“ — 101 (страница 1 от 2):" << 100;
        // As with tasks, a page past the end becomes the last one, here with the one resource left
        // over from the first 100.
        QTest::newRow("page 5 shows page 2")
            << 101 << 5 << "Ресурсите на „plan.mpp“ — 101 (страница 2 от 2):" << 1;
    }
    void resources()
    {
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(QString, heading);
        mpp::Project p = flat(0);
        for (int i = 1; i <= count; ++i) {
            mpp::Resource r;
            r.uid = r.id = i;
            r.name = QStringLiteral("Р%1").arg(i);
            r.maxUnits = 1;
            p.resources.append(r);
        }
        const ToolResult r = mpp::resourcesView(p, kName, page);
        const QStringList lines = r.text.split(u'\n');
        QCOMPARE(lines.first(), heading);
        QCOMPARE(lines.at(1), QStringLiteral("№ | име | вид | макс. единици / мярка | група | задачи | "
                                             "сбор единици по задачите"));
        // The first two lines are the heading and the column header. The text has no newline at
        // its end, or the split would count one row too many.
        QTEST(int(lines.size() - 2), "rows");
        QCOMPARE(r.detail, QStringLiteral("%1 ресурса").arg(count));
    }

    void resourceRows()
    {
        mpp::Project p = flat(0);
        mpp::Resource r;
        r.uid = 5;
        r.id = 1;
        r.name = QStringLiteral("Кран");
        r.maxUnits = 1.5;
        r.group = QStringLiteral("Техника");
        p.resources.append(r);
        // The variable is reused, so the second resource keeps the group „Техника“, which its
        // expected row shows. It keeps maxUnits too, but a material shows its label in that cell.
        r.uid = 6;
        r.id = 2;
        r.name = QStringLiteral("Бетон");
        r.type = 1;
        r.materialLabel = QStringLiteral("м³");
        p.resources.append(r);
        mpp::Assignment a;
        a.resourceUid = 5;
        a.units = 0.5;
        p.assignments.append(a);
        // Both assignments are counted and their units added: 0.5 + 0.25 gives 0,75. The material
        // has none and shows zeros.
        a.units = 0.25;
        p.assignments.append(a);
        QCOMPARE(mpp::resourcesView(p, kName, 1).text.section(u'\n', 2),
                 QStringLiteral("1 | Кран | труд | 150% | Техника | 2 | 0,75\n"
                                "2 | Бетон | материал | м³ | Техника | 0 | 0"));
    }

    void calendars()
    {
        mpp::Project p = flat(0);
        p.calendarName = QStringLiteral("Стандартен");
        mpp::Calendar c;
        c.name = QStringLiteral("Стандартен");
        mpp::CalendarException e;
        // Equal ends print as one date and different ends as a range, as the next exception shows.
        e.from = e.to = QDate(2025, 1, 6);
        e.recurrence = 6;
        e.period = 2;
        e.weekdays = (1 << 3) | (1 << 1); // Wednesday, Monday
        c.exceptions.append(e);
        // The start date and the weekly recurrence carry over from the first exception. A period
        // of 1 drops the number from the wording: „всяка седмица“ instead of „всяка 2-а седмица“.
        e.period = 1;
        e.weekdays = 1 << 5;
        e.to = QDate(2025, 3, 28);
        e.working = true;
        e.name = QStringLiteral("Петъци");
        c.exceptions.append(e);
        // Start from a blank exception, so that the weekdays, name and working flag set above do
        // not carry over.
        e = mpp::CalendarException();
        e.from = e.to = QDate(2025, 3, 3);
        e.recurrence = 2;
        e.day = 3;
        e.month = 3;
        c.exceptions.append(e);
        e = mpp::CalendarException();
        e.from = e.to = QDate(2026, 1, 1);
        // With the three above this makes 85 exceptions, five more than the 80 that are listed.
        for (int i = 0; i < 82; ++i)
            c.exceptions.append(e);
        p.calendars.append(c);
        mpp::Calendar all;
        all.name = QStringLiteral("Денонощен");
        all.working.fill(true);
        p.calendars.append(all);
        // A calendar with neither a name nor a resource gets no line, and neither of the two
        // counts includes it.
        mpp::Calendar unnamed;
        p.calendars.append(unnamed);
        // Calendars of resources are not listed one by one; both copies add to a single closing
        // line.
        mpp::Calendar forResource;
        forResource.baseUid = 1;
        forResource.resourceUid = 5;
        p.calendars += {forResource, forResource};
        const ToolResult r = mpp::calendarsView(p, kName);
        const QStringList lines = r.text.split(u'\n');
        // The test sets no working days for „Стандартен“, so Monday to Friday comes from the
        // defaults of mpp::Calendar.
        QCOMPARE(lines.mid(0, 5),
                 (QStringList{
                     "Календарите на „plan.mpp“ (календар на проекта: „Стандартен“):",
                     "- „Стандартен“: работни дни пн, вт, ср, чт, пт; почивни сб, нд",
                     "  неработно: 06.01.2025 — всяка 2-а седмица в пн, ср",
                     "  работно: 06.01.2025 – 28.03.2025 — всяка седмица в пт („Петъци“)",
                     "  неработно: 03.03.2025 — всяка година на 03.03",
                 }));
        QCOMPARE(lines.at(81), QStringLiteral("  неработно: 01.01.2026")); // the 80th
        // The empty last element means that this view, unlike the resources, ends its text with a
        // newline.
        QCOMPARE(lines.mid(82),
                 (QStringList{"  … и още 5 изключения",
                              "- „Денонощен“: работни дни пн, вт, ср, чт, пт, сб, нд (всички)",
                              "Календари на ресурси (наследяват основния): 2.", ""}));
        QCOMPARE(r.detail, QStringLiteral("2 календара"));
    }

    // shown counts pages from 1 and first counts rows from 0, so page 3 of 250 rows starts at 200
    // and holds 50. No rows still give page 1, and page 2 of exactly 100 rows falls back to page
    // 1.
    void paging_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << 0 << 3 << 1 << 0 << 0;
        QTest::newRow("exactly one page") << 100 << 2 << 1 << 0 << 100;
        QTest::newRow("last partial page") << 250 << 3 << 3 << 200 << 50;
    }
    void paging()
    {
        QFETCH(int, rows);
        QFETCH(int, requested);
        const mpp::PageSlice s = mpp::pageSlice(rows, requested);
        QTEST(s.shown, "shown");
        QTEST(s.first, "first");
        QTEST(s.count, "count");
    }
};

// The class is declared in this source file, so the moc output has to be included at its end;
// otherwise the code for Q_OBJECT is not linked.
ZMO_TEST(TestReadMppViews)
#include "tst_readmppviews.moc"
