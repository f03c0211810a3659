#include "formats/mppdocument.h"
#include "support/testmain.h"

#include <QTest>

// Lets a calendar be a column of a test table, as QVariant needs the type declared. It has to
// stand outside any namespace and before addColumn and QFETCH use the type.
Q_DECLARE_METATYPE(mpp::Calendar)

namespace {

mpp::Task docTask(int uid, int id, const QString &name)
{
    mpp::Task t;
    t.uid = uid;
    t.id = id;
    t.name = name;
    t.outlineLevel = 1;
    t.durationUnits = QStringLiteral("d");
    return t;
}

// A read project with the summary task of row 0 and the given rows.
mpp::Project docProject(const QList<mpp::Task> &rows = {})
{
    mpp::Project p;
    p.ok = true;
    p.application = QStringLiteral("Microsoft Project 2010");
    p.format = QStringLiteral("MPP14");
    p.tasks = { docTask(0, 0, QStringLiteral("Проект")) };
    p.tasks += rows;
    return p;
}

// The value of the project sheet's row with the label; "-" when there is none.
QString projectRow(const DocContent &c, const QString &label)
{
    // Without sheets value(0) gives an empty one, so the search ends in "-". A row that exists
    // with an empty value gives an empty string, which keeps the two cases apart.
    for (const QStringList &row : c.sheets.value(0).rows) {
        if (row.value(0) == label)
            return row.value(1);
    }
    return QStringLiteral("-");
}

// In working, the indexes 1 to 5 are Monday to Friday, and 0 and 6 are the weekend. A baseUid of
// -1 marks a base calendar; one that refers to another calendar gets no row.
mpp::Calendar docCalendar(const QString &name, int baseUid, std::array<bool, 7> working)
{
    mpp::Calendar c;
    c.uid = 1;
    c.name = name;
    c.baseUid = baseUid;
    c.working = working;
    return c;
}

} // namespace

class TestMppDocument : public QObject
{
    Q_OBJECT

private slots:
    void failedProject()
    {
        mpp::Project p;
        p.error = QStringLiteral("Това не е файл на Microsoft Project.");
        // A warning is set on purpose: a failed project must show its error and leave the note
        // empty.
        p.warnings = { QStringLiteral("x") };
        const DocContent c = mpp::toDocument(p);
        QVERIFY(!c.ok);
        QCOMPARE(c.error, p.error);
        QCOMPARE(c.format, QStringLiteral("mpp"));
        QVERIFY(c.kind.isEmpty());
        QVERIFY(c.sheets.isEmpty());
        QVERIFY(c.text.isEmpty());
        QVERIFY(c.note.isEmpty());
    }

    void projectSheet()
    {
        mpp::Project p = docProject();
        p.title = QStringLiteral("  Ремонт  ");
        // Blanks alone count as no author and give no row, whereas the title, which has text,
        // keeps its surrounding blanks.
        p.author = QStringLiteral("   ");
        p.start = QDateTime(QDate(2025, 2, 3), QTime(8, 0));
        p.finish = QDateTime(QDate(2025, 3, 3), QTime(12, 0));
        p.calendarName = QStringLiteral("Стандартен");
        p.warnings = { QStringLiteral("Първо."), QStringLiteral("  "), QStringLiteral("Второ.") };
        const DocContent c = mpp::toDocument(p);
        QVERIFY(c.ok);
        QCOMPARE(c.kind, QStringLiteral("table"));
        QCOMPARE(c.sheets.size(), 2); // no resources
        QCOMPARE(projectRow(c, QStringLiteral("Заглавие")), QStringLiteral("  Ремонт  "));
        QCOMPARE(projectRow(c, QStringLiteral("Автор")), QStringLiteral("-"));
        // The time is left out when it is the usual one: 08:00 for a start here, 17:00 for a
        // finish in taskSheet(). The finish at 12:00 differs from it and is written in full.
        QCOMPARE(projectRow(c, QStringLiteral("Начало")), QStringLiteral("03.02.2025"));
        QCOMPARE(projectRow(c, QStringLiteral("Край")), QStringLiteral("03.03.2025 12:00"));
        QCOMPARE(projectRow(c, QStringLiteral("Към дата (status date)")), QStringLiteral("-"));
        QCOMPARE(projectRow(c, QStringLiteral("Работен ден")),
            QStringLiteral("8 ч; седмица 40 ч; месец 20 дни"));
        QCOMPARE(projectRow(c, QStringLiteral("Ресурси")), QStringLiteral("0; назначения 0"));
        QCOMPARE(projectRow(c, QStringLiteral("Файл")),
            QStringLiteral("Microsoft Project 2010, формат MPP14"));
        QCOMPARE(c.sheets.at(0).rows.last(),
            (QStringList { QStringLiteral("Бележка"), QStringLiteral("Второ.") }));
        QCOMPARE(c.sheets.at(0).rows.at(c.sheets.at(0).rows.size() - 2).value(1),
            QStringLiteral("Първо."));
        // The blank warning gets no row on the sheet but still takes part in the joined note: a
        // space, its own two and another space make the four between the sentences.
        QCOMPARE(c.note, QStringLiteral("Първо.    Второ."));
        QVERIFY(c.text.startsWith(QStringLiteral("## Проект\nЗаглавие |   Ремонт  \n")));
        QVERIFY(c.text.contains(QStringLiteral(
            "\n\n## Задачи\n№ | Ниво | Име | Вид | Продължителност | Начало | Край | % завършено | "
            "Предшественици | Ресурси | Критична | Резерв | Бележки")));

        // 450 / 60 = 7.5 hours, written with a decimal comma. The week has a value of its own and
        // stays at 40 hours.
        p.minutesPerDay = 450;
        QCOMPARE(projectRow(mpp::toDocument(p), QStringLiteral("Работен ден")),
            QStringLiteral("7,5 ч; седмица 40 ч; месец 20 дни"));
    }

    void calendars_data()
    {
        QTest::addColumn<mpp::Calendar>("calendar");
        QTest::addColumn<QString>("row");
        using Days = std::array<bool, 7>;
        QTest::newRow("every day")
            << docCalendar(QStringLiteral("Денонощен"), -1, Days { 1, 1, 1, 1, 1, 1, 1 })
            << "работни дни: пн, вт, ср, чт, пт, сб, нд (всички)";
        mpp::Calendar holidays
            = docCalendar(QStringLiteral("Денонощен"), -1, Days { 0, 1, 1, 1, 1, 1, 0 });
        mpp::CalendarException christmas;
        christmas.from = QDate(2025, 12, 24);
        christmas.to = QDate(2025, 12, 26);
        // Starts as a copy, so the fields that matter are set anew below. Bit 0 of weekdays is
        // Sunday, so bits 2 and 4 are Tuesday and Thursday. From Monday 3 to Friday 7 March 2025
        // they fall on the 4th and the 6th.
        mpp::CalendarException weekly = christmas;
        weekly.recurrence = 6;
        weekly.weekdays = 0b0010100; // Tuesday and Thursday: two ranges in one week
        weekly.from = QDate(2025, 3, 3);
        weekly.to = QDate(2025, 3, 7);
        // An exception that makes days working must not be counted, so the row below expects 1 for
        // the two exceptions.
        mpp::CalendarException working = christmas;
        working.working = true;
        holidays.exceptions = { christmas, working };
        QTest::newRow("weekend and a holiday period")
            << holidays
            << "работни дни: пн, вт, ср, чт, пт; почивни: сб, нд; изключения (неработни периоди): "
               "1";
        // Ranges are counted, not exceptions or days: one for the three days in December and two
        // for the weekly one make 3.
        holidays.exceptions = { christmas, weekly };
        QTest::newRow("ranges of all exceptions") << holidays
                                                  << "работни дни: пн, вт, ср, чт, пт; почивни: "
                                                     "сб, нд; изключения (неработни периоди): 3";
        QTest::newRow("resource calendar")
            << docCalendar(QStringLiteral("Иван"), 1, Days {}) << "-";
        QTest::newRow("blank name") << docCalendar(QStringLiteral("  "), -1, Days {}) << "-";
    }
    void calendars()
    {
        QFETCH(mpp::Calendar, calendar);
        mpp::Project p = docProject();
        p.calendars = { calendar };
        QTEST(projectRow(mpp::toDocument(p), QStringLiteral("Календар „%1“").arg(calendar.name)),
            "row");
    }

    void taskSheet()
    {
        mpp::Task summary = docTask(1, 1, QStringLiteral("Груб  строеж"));
        summary.summary = true;
        summary.critical = true;
        // 4800 minutes at 480 a day are 10 days. In the same way 720 gives 1,5, with a question
        // mark because it is estimated, and a slack of 960 gives 2.
        summary.duration = 4800;
        mpp::Task dig = docTask(2, 2, QStringLiteral(" Изкоп\n"));
        dig.outlineLevel = 2;
        dig.critical = true;
        dig.manual = true;
        dig.active = false;
        dig.totalSlack = 960;
        dig.duration = 720;
        dig.estimated = true;
        dig.percentComplete = 33.333;
        dig.start = QDateTime(QDate(2025, 2, 3), QTime(13, 0));
        dig.finish = QDateTime(QDate(2025, 2, 4), QTime(17, 0));
        dig.resourceNames = { QStringLiteral("Багер"), QStringLiteral("Работници[200%]") };
        dig.notes = QStringLiteral("ред\nдва");
        mpp::Task blank = docTask(3, 3, {});
        // A blank row is neither listed nor counted, which leaves the header and three tasks on
        // the sheet.
        blank.isNull = true;
        mpp::Task mark = docTask(4, 4, QStringLiteral("Приемане"));
        mark.milestone = true;
        mark.predecessors = { mpp::Link {} };
        mark.predecessors.first().predecessorUid = 2;
        mpp::Project p = docProject({ summary, dig, blank, mark });
        p.tasks.first().predecessors = { mpp::Link {} }; // the summary task counts nowhere
        const DocContent c = mpp::toDocument(p);
        // The summary is critical too, but the count is 1: critical work is counted without
        // summaries, whose cells for it and for slack stay empty below.
        QCOMPARE(projectRow(c, QStringLiteral("Задачи")),
            QStringLiteral(
                "3 (обобщаващи 1, етапи 1); критични 1; връзки 1; ръчно планирани 1; неактивни 1"));
        const QList<QStringList> rows = c.sheets.at(1).rows;
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(1),
            (QStringList {
                "1", "1", "Груб строеж", "обобщаваща", "10 д", "", "", "0", "", "", "", "", "" }));
        QCOMPARE(rows.at(2),
            (QStringList { "2", "2", "Изкоп", "задача, ръчна, неактивна", "1,5 д?",
                "03.02.2025 13:00", "04.02.2025", "33,33", "", "Багер; Работници[200%]", "да",
                "2 д", "ред два" }));
        QCOMPARE(rows.at(3).mid(0, 4), (QStringList { "4", "1", "Приемане", "етап" }));
        // A link with just its predecessor set is written as the bare number, with no type or lag.
        QCOMPARE(rows.at(3).value(8), QStringLiteral("2"));
        QCOMPARE(rows.at(3).value(10), QStringLiteral("не"));
    }

    void customFieldColumns()
    {
        mpp::Task a = docTask(1, 1, QStringLiteral("А"));
        a.numberFields.insert(QStringLiteral("Number1"), 2.34567);
        a.textFields.insert(QStringLiteral("Text5"), QStringLiteral(" Бетон  B25 "));
        a.textFields.insert(QStringLiteral("Text2"), QStringLiteral("изчислено"));
        mpp::Task b = docTask(2, 2, QStringLiteral("Б"));
        mpp::Project p = docProject({ a, b });
        p.fieldAliases.insert(QStringLiteral("Text5"), QStringLiteral("Материал"));
        // A field with a formula gets no column even when a task holds a value for it, so Text2
        // must be missing below.
        p.fieldFormulas.insert(QStringLiteral("Text2"), QStringLiteral("[Text1]"));
        const QList<QStringList> rows = mpp::toDocument(p).sheets.at(1).rows;
        // The custom columns stand from index 12, between the slack and the notes, with text
        // fields before number fields and the alias in place of the name. One task with a value is
        // enough for a column; the other task's cell stays empty.
        QCOMPARE(rows.at(0).mid(12), (QStringList { "Материал", "Number1", "Бележки" }));
        QCOMPARE(rows.at(1).mid(12), (QStringList { "Бетон B25", "2,3457", "" }));
        QCOMPARE(rows.at(2).mid(12), (QStringList { "", "", "" }));
    }

    void resourceSheet()
    {
        mpp::Project p = docProject();
        mpp::Resource crane;
        crane.uid = 5;
        crane.id = 1;
        crane.name = QStringLiteral("Кран");
        crane.maxUnits = 1.5;
        crane.group = QStringLiteral("Механизация");
        mpp::Resource concrete;
        concrete.uid = 6;
        concrete.id = 2;
        concrete.name = QStringLiteral("Бетон");
        concrete.type = 1;
        concrete.materialLabel = QStringLiteral("м³");
        // Copied from the material, so its label has to be cleared, as the column for maximum
        // units shows the label of a material.
        mpp::Resource fee = concrete;
        fee.uid = 7;
        fee.id = 3;
        fee.name = QStringLiteral("Такса");
        fee.type = 2;
        fee.materialLabel.clear();
        p.resources = { crane, concrete, fee };
        // The last column counts assignments by resource: two for the crane, one for the concrete
        // and none for the fee, which still gets a 0.
        for (const int resourceUid : { 5, 5, 6 }) {
            mpp::Assignment a;
            a.resourceUid = resourceUid;
            p.assignments << a;
        }
        const DocContent c = mpp::toDocument(p);
        QCOMPARE(c.sheets.size(), 3);
        QCOMPARE(projectRow(c, QStringLiteral("Ресурси")), QStringLiteral("3; назначения 3"));
        const QList<QStringList> rows = c.sheets.at(2).rows;
        QCOMPARE(
            rows.at(0), (QStringList { "№", "Име", "Вид", "Макс. единици", "Група", "Задачи" }));
        QCOMPARE(rows.at(1), (QStringList { "1", "Кран", "труд", "150%", "Механизация", "2" }));
        QCOMPARE(rows.at(2), (QStringList { "2", "Бетон", "материал", "м³", "", "1" }));
        QCOMPARE(rows.at(3), (QStringList { "3", "Такса", "разход", "", "", "0" }));
        // Empty cells keep their separators in the text, so the columns stay countable, and no
        // newline follows the last row.
        QVERIFY(c.text.endsWith(
            QStringLiteral("## Ресурси\n№ | Име | Вид | Макс. единици | Група | Задачи\n"
                           "1 | Кран | труд | 150% | Механизация | 2\n"
                           "2 | Бетон | материал | м³ |  | 1\n3 | Такса | разход |  |  | 0")));
    }
};

ZMO_TEST(TestMppDocument)
#include "tst_mppdocument.moc"
