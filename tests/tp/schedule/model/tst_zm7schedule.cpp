/*
 * Qt Test cases that feed schedule XML to tp::parseZm7Schedule and check the resulting Schedule or
 * the error text. The input is either a fixture read from disk or a document assembled by the
 * small builders, which nest fragments inside one another, and zmParse passes it on and hands back
 * the error. Slots ending in _data fill a table of rows, and the slot of the same name runs once
 * per row, so column names and types must agree between the two. Accepted files are judged by
 * tasks, day numbers and notes, refused ones by their message and an empty Schedule.
 */
#include "core/clock.h"
#include "domains/tp/schedule/zm7schedule.h"
#include "support/testmain.h"

#include <QFile>
#include <QTest>

using tp::Schedule;

namespace {

// Joins the fixture directory, a string literal supplied as a macro by the build, with the file
// name. A file that can't be opened gives an empty array instead of a failure here, so the calling
// test fails later, when the parser reports that the input is not XML.
QByteArray zmFixture(const char *name)
{
    QFile f(QStringLiteral(ZMO_SCHEDULE_FIXTURES "/") + QString::fromUtf8(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Wraps the content of Scheduling in a complete document. The xsi prefix is declared on the root
// because several rows use xsi:nil; with the prefix undeclared, a namespace-aware XML reader would
// reject the whole document.
QByteArray gantt(const QString &scheduling)
{
    return (QStringLiteral("<ScheduleDocument xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Scheduling>")
            + scheduling + QStringLiteral("</Scheduling></ScheduleDocument>"))
        .toUtf8();
}

// Puts the given fields into a single activity of a document starting on 2025-03-03. The fields
// replace %1 and may be empty, which leaves an activity with nothing but a Guid and a name.
QByteArray oneActivity(const QString &fields)
{
    return gantt(QStringLiteral("<StartDate>2025-03-03</StartDate><Activities><ScheduleActivityModel><Guid>a</Guid>"
                                "<ActivityName>Дейност</ActivityName>%1</ScheduleActivityModel></Activities>")
                     .arg(fields));
}

// Parses with a local error string, so a caller that leaves out the pointer still gets the
// Schedule. When a pointer is given, its string is overwritten on success too, which is why tests
// can check that it is empty.
Schedule zmParse(const QByteArray &xml, QString *error = nullptr)
{
    QString e;
    const Schedule s = tp::parseZm7Schedule(xml, &e);
    if (error)
        *error = e;
    return s;
}

} // namespace

class TestZm7Schedule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void duration_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<double>("days");
        QTest::addColumn<bool>("milestone");
        // 120 units at 2 hours each make 240 hours, or 30 man-days of 8 hours. The next three rows
        // vary the number of workers alone.
        const QString labour = QStringLiteral("<DurationSource>Labor</DurationSource><Quantity>120</Quantity>"
                                              "<LaborNormHours>2</LaborNormHours>");
        // 30 man-days shared by 3 workers take 10 days.
        QTest::newRow("labour, three workers") << labour + QStringLiteral("<Workers>3</Workers>") << 10.0 << false;
        // Zero workers must count as one, giving the same 30 days as the next row instead of a
        // division by zero.
        QTest::newRow("labour, no workers") << labour + QStringLiteral("<Workers>0</Workers>") << 30.0 << false;
        QTest::newRow("labour, one worker") << labour + QStringLiteral("<Workers>1</Workers>") << 30.0 << false;
        // 25 × 2.24 / 8 is 7, but in binary floating point the product can land slightly above 56.
        // Durations are rounded up to whole days, so without a tolerance this would become 8.
        QTest::newRow("a hair above seven")
            << QStringLiteral("<DurationSource>Labor</DurationSource><Quantity>25</Quantity>"
                              "<LaborNormHours>2.24</LaborNormHours><Workers>1</Workers>")
            << 7.0 << false;
        // The first machine needs 30 × 0.5 / 2 = 7.5 days, rounded up to 8. The second has a count
        // of 0 and needs 30 × 0.2 = 6 days at one machine, so the slowest machine sets the
        // duration; adding the two would give 14.
        QTest::newRow("machines") << QStringLiteral(
            "<DurationSource>Mechanization</DurationSource><Quantity>30</Quantity><MachineAllocations>"
            "<M><Name>Багер</Name><Norm>0.5</Norm><Count>2</Count></M>"
            "<M><Name>Валяк</Name><Norm>0.2</Norm><Count>0</Count></M></MachineAllocations>")
                                  << 8.0 << false;
        // With no machine list the norm on the activity itself is used: 10 × 0.25 = 2.5 shifts,
        // rounded up to 3 days.
        QTest::newRow("machine norm without allocations")
            << QStringLiteral("<DurationSource>Mechanization</DurationSource><Quantity>10</Quantity>"
                              "<MechanizationNormShifts>0.25</MechanizationNormShifts>")
            << 3.0 << false;
        // No DurationSource is given, so both ways are worked out: labour takes 10 × 8 / 8 = 10
        // days and machines 10 × 0.45 = 4.5, and the larger wins.
        QTest::newRow("the larger of labour and machines")
            << QStringLiteral("<Quantity>10</Quantity><LaborNormHours>8</LaborNormHours>"
                              "<MechanizationNormShifts>0.45</MechanizationNormShifts>")
            << 10.0 << false;
        QTest::newRow("nothing known lasts a day") << QString() << 1.0 << false;
        // A manual duration is kept as written, with its fraction, unlike the computed ones that
        // are rounded up.
        QTest::newRow("manual") << QStringLiteral("<DurationSource>Manual</DurationSource>"
                                                  "<ManualDurationDays>2.5</ManualDurationDays>")
                                << 2.5 << false;
        // An explicit zero is what makes a milestone. The three rows after it, nil, absent and
        // negative, fall back to an ordinary activity of one day.
        QTest::newRow("manual zero is a milestone")
            << QStringLiteral("<DurationSource>Manual</DurationSource><ManualDurationDays>0</ManualDurationDays>")
            << 0.0 << true;
        // The nil attribute outweighs the text of the element: the 0 inside must be ignored, or
        // this would turn into a milestone.
        QTest::newRow("manual nil") << QStringLiteral("<DurationSource>Manual</DurationSource>"
                                                      "<ManualDurationDays xsi:nil=\"true\">0</ManualDurationDays>")
                                    << 1.0 << false;
        QTest::newRow("manual absent") << QStringLiteral("<DurationSource>Manual</DurationSource>") << 1.0 << false;
        QTest::newRow("manual negative") << QStringLiteral("<DurationSource>Manual</DurationSource>"
                                                           "<ManualDurationDays>-3</ManualDurationDays>")
                                         << 1.0 << false;
    }
    void duration()
    {
        QFETCH(QString, fields);
        QFETCH(double, days);
        QFETCH(bool, milestone);
        QString error;
        const Schedule s = zmParse(oneActivity(fields), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The size is checked before at(0) because a failed QCOMPARE leaves the slot, which keeps
        // the index from going out of range.
        QCOMPARE(s.tasks.size(), 1);
        QCOMPARE(s.tasks.at(0).days, days);
        QCOMPARE(s.tasks.at(0).milestone, milestone);
    }

    void scheduleDocument()
    {
        QString error;
        // The fixture is expected to parse without an error even though one of its links is
        // dropped; that loss is reported as a note at the end of the test.
        const Schedule s = zmParse(zmFixture("schedule.zmgantt"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(s.title, QStringLiteral("Жилищна сграда"));
        QCOMPARE(s.start, QDate(2025, 3, 3));
        QVERIFY(s.allDaysWorking);
        QCOMPARE(s.tasks.size(), 4);
        QStringList codes;
        for (const tp::ScheduleTask &t : s.tasks)
            codes << t.wbs;
        // The codes follow the outline: the first row is a group with two children, and the second
        // top-level row is 2. Groups take a place in the task list like other rows.
        QCOMPARE(codes, QStringList({"1", "1.1", "1.2", "2"}));
        QVERIFY(s.tasks.at(0).group);
        const tp::ScheduleTask &dig = s.tasks.at(1);
        QCOMPARE(dig.name, QStringLiteral("Изкоп"));
        QCOMPARE(dig.level, 2);
        QCOMPARE(dig.quantity, 120.0);
        // Man-hours are the total for the whole quantity, and man-days are that total divided by
        // 8: 240 / 8 = 30.
        QCOMPARE(dig.manHours, 240.0);
        QCOMPARE(dig.manDays, 30.0);
        // Ten working days with a pause of two after the fourth span twelve.
        QCOMPARE(dig.days, 10.0);
        // Day numbers count from 1 at the schedule start, and lastDay is inclusive. The pause
        // lengthens this span but not the days field, so the two must not be derived from each
        // other.
        QCOMPARE(dig.firstDay, 1);
        QCOMPARE(dig.lastDay, 12);
        QCOMPARE(dig.resources, QList<tp::TaskResource>({{QStringLiteral("Багер"), 2}}));
        const tp::ScheduleTask &formwork = s.tasks.at(2);
        QCOMPARE(formwork.name, QStringLiteral("Кофраж на основи"));
        QCOMPARE(formwork.quantity, 25.0);
        QCOMPARE(formwork.days, 7.0);
        // Starts on the day after the previous row ends, and seven days without a pause end on 13
        // + 7 - 1 = 19.
        QCOMPARE(formwork.firstDay, 13);
        QCOMPARE(formwork.lastDay, 19);
        QCOMPARE(formwork.materials, QStringList({QStringLiteral("Шперплат")}));
        const tp::ScheduleTask &concrete = s.tasks.at(3);
        QCOMPARE(concrete.links.size(), 1);
        // The link names its predecessor by row number counted from 1, so 3 is the task at index
        // 2, the formwork.
        QCOMPARE(concrete.links.at(0).n, 3);
        QCOMPARE(concrete.links.at(0).type, QStringLiteral("SS"));
        QCOMPARE(concrete.links.at(0).lag, 1.0);
        // Skipped links are gathered into one note that carries their count, here 1, in its text.
        QCOMPARE(s.notes.size(), 1);
        QCOMPARE(s.notes.at(0).code, QStringLiteral("grafik-links"));
        QCOMPARE(s.notes.at(0).text,
                 QStringLiteral("1 връзки сочат към редове без идентификатор (стар файл) — пропуснати са."));
    }

    void estimateInWorkingDays()
    {
        QString error;
        const Schedule s = zmParse(zmFixture("estimate.zm7"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(s.title, QStringLiteral("Детска градина"));
        QCOMPARE(s.start, QDate(2025, 3, 3));
        QVERIFY(!s.allDaysWorking);
        // Weekdays are numbered as in QDate, from Monday as 1, so these are Saturday and Sunday.
        QCOMPARE(s.restWeekdays, QList<int>({6, 7}));
        QCOMPARE(s.tasks.size(), 2);
        QCOMPARE(s.tasks.at(0).firstDay, 1);
        QCOMPARE(s.tasks.at(0).lastDay, 4);
        QCOMPARE(s.tasks.at(1).links.at(0).type, QStringLiteral("FS"));
        // The start, 2025-03-03, is a Monday, so day 5 is a Friday and days 6 and 7 are the
        // weekend. The second task ends on Monday, day 8: two working days spread over four
        // calendar days.
        QCOMPARE(s.tasks.at(1).firstDay, 5);
        QCOMPARE(s.tasks.at(1).lastDay, 8);
        QCOMPARE(s.notes.size(), 1);
        QCOMPARE(s.notes.at(0).code, QStringLiteral("grafik-working-days"));
        QCOMPARE(s.notes.at(0).text,
                 QStringLiteral("Графикът е в работни дни (без събота и неделя) — дните са превърнати в календарни."));
    }

    void groupOfWorkingDaysCountsWeekdays()
    {
        const Schedule s = zmParse(gantt(QStringLiteral(
            "<StartDate>2025-03-03</StartDate><CalendarType>WorkingDays</CalendarType><Activities>"
            "<ScheduleActivityModel><Guid>g</Guid><ActivityName>Етап</ActivityName><Items>"
            "<ScheduleActivityModel><Guid>a</Guid><ActivityName>А</ActivityName><DurationSource>Manual</DurationSource>"
            "<ManualDurationDays>7</ManualDurationDays></ScheduleActivityModel></Items></ScheduleActivityModel>"
            "</Activities>")));
        // Seven working days from a Monday fill days 1 to 5, skip the weekend and end on day 9.
        // The group's own duration is expected in working days, 7, and not as the 9 calendar days
        // it spans.
        QCOMPARE(s.tasks.size(), 2);
        QCOMPARE(s.tasks.at(1).firstDay, 1);
        QCOMPARE(s.tasks.at(1).lastDay, 9);
        QCOMPARE(s.tasks.at(0).days, 7.0);
    }

    void startDate_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("with a time") << QStringLiteral("<StartDate>2025-04-07T00:00:00</StartDate>")
                                     << QDate(2025, 4, 7);
        // Month 13 gives no valid date. This row and the two below it expect the date of the
        // replaced clock, so a bad start date falls back to today instead of refusing the file.
        QTest::newRow("thirteenth month") << QStringLiteral("<StartDate>2025-13-01</StartDate>") << QDate(2024, 6, 10);
        QTest::newRow("nil") << QStringLiteral("<StartDate xsi:nil=\"true\"/>") << QDate(2024, 6, 10);
        QTest::newRow("missing") << QString() << QDate(2024, 6, 10);
    }
    void startDate()
    {
        QFETCH(QString, start);
        QFETCH(QDate, expected);
        // Fixes the current time so that the fallback date is predictable. It is held in a named
        // local because it has to outlive the parse below; a temporary would be destroyed at the
        // end of its own statement.
        zclock::Override today([] { return QDateTime(QDate(2024, 6, 10), QTime(9, 30)); });
        // One bare activity is included because a schedule with none is refused before its start
        // date could be compared.
        const Schedule s = zmParse(gantt(start + QStringLiteral("<Activities><ScheduleActivityModel><Guid>a</Guid>"
                                                              "</ScheduleActivityModel></Activities>")));
        QCOMPARE(s.start, expected);
    }

    // A duration or a lag beyond a hundred years is refused for its activity
    // or link with a note naming it; once the import said 1 000 000 000 days.
    void absurdValues_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<double>("days");
        QTest::addColumn<int>("links");
        QTest::addColumn<QString>("note");
        // The link has no LinkType; the note expected in the lag row shows that it is then read as
        // FS.
        const QString link = QStringLiteral("<Links><L><PredecessorGuid>a</PredecessorGuid><Lag>%1</Lag></L></Links>");
        QTest::newRow("manual duration") << QStringLiteral("<DurationSource>Manual</DurationSource>"
                                                           "<ManualDurationDays>1e300</ManualDurationDays>")
                                                + link.arg(0)
                                         << 1.0 << 1
                                         << QStringLiteral("Дейност №2 „Б“: продължителността (1e+300 дни) е извън 0…36 500 дни — "
                                                           "не е приета, дейността е внесена с 1 ден.");
        // The gap makes the whole activity fall back to one day, although its manual 2 days alone
        // would be accepted. The note quotes 1e+09 and not the 1e12 of the input, so the gap is
        // expected to be capped before the total is reported. The link stays.
        QTest::newRow("pause") << QStringLiteral("<DurationSource>Manual</DurationSource><ManualDurationDays>2</ManualDurationDays>"
                                                 "<Splits><S><After>1</After><Gap>1e12</Gap></S></Splits>")
                                      + link.arg(0)
                               << 1.0 << 1 << QStringLiteral("продължителността (1e+09 дни)");
        // Here the duration of 2 days is fine and stays; the link alone is dropped, hence 0 links.
        QTest::newRow("lag") << QStringLiteral("<DurationSource>Manual</DurationSource><ManualDurationDays>2</ManualDurationDays>")
                                    + link.arg(QStringLiteral("1e300"))
                             << 2.0 << 0 << QStringLiteral("Дейност №2 „Б“: връзка FS със закъснение 1e+300 дни");
    }
    void absurdValues()
    {
        QFETCH(QString, fields);
        QFETCH(double, days);
        QFETCH(int, links);
        QFETCH(QString, note);
        const Schedule s = zmParse(gantt(QStringLiteral(
            "<StartDate>2025-03-03</StartDate><Activities>"
            "<ScheduleActivityModel><Guid>a</Guid><ActivityName>А</ActivityName></ScheduleActivityModel>"
            "<ScheduleActivityModel><Guid>b</Guid><ActivityName>Б</ActivityName>%1</ScheduleActivityModel>"
            "</Activities>").arg(fields)));
        QCOMPARE(s.tasks.size(), 2);
        QCOMPARE(s.tasks.at(1).days, days);
        QCOMPARE(s.tasks.at(1).links.size(), links);
        QCOMPARE(s.notes.size(), 1);
        QCOMPARE(s.notes.at(0).code, QStringLiteral("grafik-value"));
        // Rows may give just a part of the note, so this looks for the text inside it; the first
        // row spells out the whole sentence about the activity.
        QVERIFY2(s.notes.at(0).text.contains(note), qPrintable(s.notes.at(0).text));
        // After the refusal the schedule as a whole must also stay within the day limit, not just
        // the activity that was changed.
        QVERIFY(s.days <= tp::kMaxScheduleDay);
    }

    void linksByGuid()
    {
        // Two activities share a Guid: the link goes to the later one.
        const Schedule s = zmParse(gantt(QStringLiteral(
            "<StartDate>2025-03-03</StartDate><Activities>"
            "<ScheduleActivityModel><Guid>x</Guid><ActivityName>А</ActivityName></ScheduleActivityModel>"
            "<ScheduleActivityModel><Guid>x</Guid><ActivityName>Б</ActivityName></ScheduleActivityModel>"
            "<ScheduleActivityModel><Guid>c</Guid><Links><L><PredecessorGuid>x</PredecessorGuid>"
            "<LinkType>ss</LinkType></L></Links></ScheduleActivityModel></Activities>")));
        QCOMPARE(s.tasks.size(), 3);
        QCOMPARE(s.tasks.at(2).links.size(), 1);
        // Both candidates have the Guid x; 2 is the row number of the second one. The repeated
        // Guid is accepted without a note.
        QCOMPARE(s.tasks.at(2).links.at(0).n, 2);
        // The link type is kept in the letter case of the file, so code that compares it must
        // allow for lower case.
        QCOMPARE(s.tasks.at(2).links.at(0).type, QStringLiteral("ss"));
        QVERIFY(s.notes.isEmpty());
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error");
        // True where the message goes on with details after a fixed beginning; those rows compare
        // the beginning, the others the whole text.
        QTest::addColumn<bool>("prefix");
        QTest::newRow("other root") << QByteArray("<Foo/>") << QStringLiteral("Не е файл на ZM7 (коренът е <Foo>).")
                                    << false;
        QTest::newRow("estimate without a schedule")
            << zmFixture("estimate-noschedule.zm7")
            << QStringLiteral("Сметката няма график. Отворете я в ZM7, направете графика (раздел „График“) и я "
                              "запишете като .zm7 — или прикачете графика като .zmgantt.")
            << false;
        QTest::newRow("schedule without activities") << gantt(QStringLiteral("<Activities/>"))
                                                     << QStringLiteral("Графикът няма дейности.") << false;
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Файлът не е XML.") << false;
        QTest::newRow("text") << QByteArray("просто текст") << QStringLiteral("Файлът не е XML.") << false;
        // Cutting the fixture at 600 bytes leaves elements open, so the parser has already read
        // valid content when it fails. The result must still be an empty Schedule, not the part
        // read so far.
        QTest::newRow("cut off") << zmFixture("schedule.zmgantt").left(600) << QStringLiteral("Грешка в XML: ") << true;
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE ScheduleDocument [<!ENTITY a \"a\">]><ScheduleDocument/>")
                                 << QStringLiteral("Грешка в XML: ") << true;
        // A hundred thousand open elements must end in an ordinary error; following them by
        // recursion without a limit could exhaust the stack.
        QTest::newRow("deep nesting")
            << QByteArray("<ScheduleDocument><Scheduling>") + QByteArray("<Items>").repeated(100000)
            << QStringLiteral("Грешка в XML: ") << true;
        // Activities are read one at a time; the depth counts those around them.
        QTest::newRow("activities nested past the limit")
            << QByteArray("<ScheduleDocument><Scheduling><Activities>")
                   + QByteArray("<ScheduleActivityModel><Items>").repeated(31)
            << QStringLiteral("Грешка в XML: елементите са вложени на повече от 64 нива") << true;
    }
    void refused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, error);
        QFETCH(bool, prefix);
        QString got;
        const Schedule s = zmParse(xml, &got);
        if (prefix)
            QVERIFY2(got.startsWith(error), qPrintable(got));
        else
            QCOMPARE(got, error);
        // A refusal leaves nothing behind: the returned value must equal a default-constructed
        // Schedule.
        QCOMPARE(s, Schedule());
    }

    // Child activities are those of an activity's first Items, and the
    // activities those of the first Activities; items of other elements make
    // a group too.
    void whichElementsAreActivities_data()
    {
        QTest::addColumn<QString>("activities");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QList<bool>>("groups");
        // %1 serves as both Guid and name, and %2 takes any nested content. The two-argument form
        // of arg replaces both in one pass, so markers inside the inserted text are not replaced
        // again.
        const QString activity = QStringLiteral("<ScheduleActivityModel><Guid>%1</Guid><ActivityName>%1</ActivityName>"
                                                "%2</ScheduleActivityModel>");
        // The activities in the second Items and in the second Activities are left out of the
        // result, with no error raised.
        QTest::newRow("first lists only")
            << QStringLiteral("<Activities>")
                   + activity.arg(QStringLiteral("Група"),
                                  QStringLiteral("<Items>") + activity.arg(QStringLiteral("Първа"), QString())
                                      + QStringLiteral("</Items><Items>") + activity.arg(QStringLiteral("Втори"), QString())
                                      + QStringLiteral("</Items>"))
                   + QStringLiteral("</Activities><Activities>") + activity.arg(QStringLiteral("Друг"), QString())
                   + QStringLiteral("</Activities>")
            << QStringList({"Група", "Първа"}) << QList<int>({1, 2}) << QList<bool>({true, false});
        // The first activity is a group although its Items holds just a Note. The activity placed
        // inside a link of the second neither becomes a row nor makes its owner a group.
        QTest::newRow("items without activities")
            << QStringLiteral("<Activities>")
                   + activity.arg(QStringLiteral("Група"), QStringLiteral("<Items><Note/></Items>"))
                   + activity.arg(QStringLiteral("Изкоп"), QStringLiteral("<Links><L>")
                                                               + activity.arg(QStringLiteral("Вътре"), QString())
                                                               + QStringLiteral("</L></Links>"))
                   + QStringLiteral("</Activities>")
            << QStringList({"Група", "Изкоп"}) << QList<int>({1, 1}) << QList<bool>({true, false});
    }
    void whichElementsAreActivities()
    {
        QFETCH(QString, activities);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, levels);
        QFETCH(QList<bool>, groups);
        QString error;
        const Schedule s = zmParse(gantt(QStringLiteral("<StartDate>2025-03-03</StartDate>") + activities), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList gotNames;
        QList<int> gotLevels;
        QList<bool> gotGroups;
        for (const tp::ScheduleTask &t : s.tasks) {
            gotNames << t.name;
            gotLevels << t.level;
            gotGroups << t.group;
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotLevels, levels);
        QCOMPARE(gotGroups, groups);
    }

    void onlyInfoAndScheduleAreKept()
    {
        // Deep content elsewhere in an estimate is passed over, not stored.
        QByteArray xml = zmFixture("estimate.zm7");
        // The 200 nested elements go well past the 64 levels allowed within the schedule, so this
        // parses only if the depth limit does not apply to the skipped part. They are closed again
        // to keep the document well formed.
        xml.replace("<Rows>", "<Rows>" + QByteArray("<R>").repeated(200) + QByteArray("</R>").repeated(200));
        QString error;
        QCOMPARE(zmParse(xml, &error).tasks.size(), 2);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header; without it the class would lack its meta-object code.
ZMO_TEST(TestZm7Schedule)
#include "tst_zm7schedule.moc"
