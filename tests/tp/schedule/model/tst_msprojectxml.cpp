/*
 * Feeds MS Project XML to tp::parseMsProjectXml and compares the tp::Schedule that comes back,
 * with its error text and notes. Small documents are put together in place: task() makes a row,
 * tasks() wraps the rows, project() adds the root and mspParse() hands over the bytes. Larger ones
 * come from mspFixture() and msprojectparts. Two kinds of trouble are kept apart: a document that
 * cannot be used gives an error and an empty schedule, while a value out of range is left out with
 * a note and the schedule stays.
 */
#include "domains/tp/schedule/msprojectxml.h"
#include "support/testmain.h"
#include "tp/schedule/msprojectparts.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTest>

using tp::Schedule;

namespace {

// A file that cannot be opened gives empty bytes. The parser refuses those with an error, so the
// tests that check the error stop there and not at some later value.
QByteArray mspFixture(const char *name)
{
    QFile f(QStringLiteral(ZMO_SCHEDULE_FIXTURES "/") + QString::fromUtf8(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray project(const QString &body)
{
    return (QStringLiteral("<?xml version=\"1.0\"?><Project xmlns=\"http://schemas.microsoft.com/project\">") + body
            + QStringLiteral("</Project>"))
        .toUtf8();
}

QString task(int uid, const QString &inner)
{
    // The one number serves as UID, ID and part of the name, since arg() fills each %1 with it.
    // inner goes in last, so a percent sign inside it is not taken for a place to fill.
    return QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><OutlineLevel>1</OutlineLevel><Name>Т%1</Name>%2</Task>")
        .arg(uid)
        .arg(inner);
}

QString tasks(const QString &inner)
{
    return QStringLiteral("<Tasks>") + inner + QStringLiteral("</Tasks>");
}

Schedule mspParse(const QByteArray &xml, QString *error = nullptr)
{
    // The parser always gets a place for its error here, so callers that only want the schedule
    // can leave the pointer out.
    QString e;
    const Schedule s = tp::parseMsProjectXml(xml, &e);
    if (error)
        *error = e;
    return s;
}

} // namespace

class TestMsProjectXml : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void duration_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<double>("days");
        const QString mpd = QStringLiteral("<MinutesPerDay>480</MinutesPerDay>");
        // Days are the minutes of the duration divided by MinutesPerDay: 8 hours are 480 / 480 =
        // 1, and 12 hours are 720 / 480 = 1.5.
        QTest::newRow("8 hours") << mpd << QStringLiteral("<Duration>PT8H0M0S</Duration>") << 1.0;
        QTest::newRow("12 hours") << mpd << QStringLiteral("<Duration>PT12H0M0S</Duration>") << 1.5;
        // P1D stands for 24 hours and not for one working day, so it gives 1440 / 480 = 3 days.
        QTest::newRow("a day is 24 hours") << mpd << QStringLiteral("<Duration>P1D</Duration>") << 3.0;
        QTest::newRow("negative") << mpd << QStringLiteral("<Duration>-PT4H0M0S</Duration>") << -0.5;
        // Text that is no duration counts as 0 days and does not make the document fail.
        QTest::newRow("unreadable") << mpd << QStringLiteral("<Duration>8 часа</Duration>") << 0.0;
        // Format 8 marks elapsed time, which is divided by 24 hours: 48 / 24 = 2. As working time
        // the same value would be 2880 / 480 = 6.
        QTest::newRow("elapsed days") << mpd
                                      << QStringLiteral("<Duration>PT48H0M0S</Duration><DurationFormat>8</DurationFormat>")
                                      << 2.0;
        // A missing MinutesPerDay, and a zero one in the next row, fall back to 480: 960 / 480 =
        // 2. The zero must not reach the division.
        QTest::newRow("no minutes per day") << QString() << QStringLiteral("<Duration>PT16H0M0S</Duration>") << 2.0;
        QTest::newRow("zero minutes per day") << QStringLiteral("<MinutesPerDay>0</MinutesPerDay>")
                                              << QStringLiteral("<Duration>PT16H0M0S</Duration>") << 2.0;
        QTest::newRow("ten-hour days") << QStringLiteral("<MinutesPerDay>600</MinutesPerDay>")
                                       << QStringLiteral("<Duration>PT5H0M0S</Duration>") << 0.5;
        // Only the 8 hours after the T count, which makes one day; the year and the two months add
        // nothing.
        QTest::newRow("years and months ignored") << mpd << QStringLiteral("<Duration>P1Y2MT8H</Duration>") << 1.0;
        // 60 / 480 = 0.125, which is rounded to 0.13.
        QTest::newRow("thirds round to two decimals") << mpd << QStringLiteral("<Duration>PT1H0M0S</Duration>")
                                                      << 0.13;
    }
    void duration()
    {
        QFETCH(QString, head);
        QFETCH(QString, duration);
        QFETCH(double, days);
        QString error;
        const Schedule s = mspParse(project(head + tasks(task(1, duration))), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(s.tasks.size(), 1);
        QCOMPARE(s.tasks.at(0).days, days);
    }

    void link_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("lag");
        QTest::addColumn<bool>("percent");
        // LinkLag is given in tenths of a minute: 4800 / 10 = 480 minutes, one working day at 480
        // minutes per day.
        QTest::newRow("working day") << QStringLiteral("<LinkLag>4800</LinkLag><LagFormat>7</LagFormat>")
                                     << QStringLiteral("FS") << 1.0 << false;
        // Format 8 again means elapsed time: 14400 / 10 = 1440 minutes are one day of 24 hours,
        // not three working days.
        QTest::newRow("elapsed day") << QStringLiteral("<LinkLag>14400</LinkLag><LagFormat>8</LagFormat>")
                                     << QStringLiteral("FS") << 1.0 << false;
        // With format 19 the value is in tenths of a per cent, so 500 is 50 %. The flag tells
        // users of lag that it is not in days.
        QTest::newRow("per cent") << QStringLiteral("<LinkLag>500</LinkLag><LagFormat>19</LagFormat>")
                                  << QStringLiteral("FS") << 50.0 << true;
        QTest::newRow("overlap") << QStringLiteral("<LinkLag>-2400</LinkLag><LagFormat>7</LagFormat>")
                                 << QStringLiteral("FS") << -0.5 << false;
        // The type is a code: 3 is SS, 0 is FF and 2 is SF. Codes outside the known ones, a
        // missing element and an empty one give FS, as the rows below show.
        QTest::newRow("type 3") << QStringLiteral("<Type>3</Type>") << QStringLiteral("SS") << 0.0 << false;
        QTest::newRow("type 0") << QStringLiteral("<Type>0</Type>") << QStringLiteral("FF") << 0.0 << false;
        QTest::newRow("type 2") << QStringLiteral("<Type>2</Type>") << QStringLiteral("SF") << 0.0 << false;
        QTest::newRow("type 7") << QStringLiteral("<Type>7</Type>") << QStringLiteral("FS") << 0.0 << false;
        QTest::newRow("type -1") << QStringLiteral("<Type>-1</Type>") << QStringLiteral("FS") << 0.0 << false;
        QTest::newRow("no type") << QString() << QStringLiteral("FS") << 0.0 << false;
        QTest::newRow("empty type") << QStringLiteral("<Type></Type>") << QStringLiteral("FS") << 0.0 << false;
        // Text that is not a number ends up as FF, the same as code 0, and not as FS like the
        // empty element above.
        QTest::newRow("type not a number") << QStringLiteral("<Type>SS</Type>") << QStringLiteral("FF") << 0.0
                                           << false;
    }
    void link()
    {
        QFETCH(QString, fields);
        QFETCH(QString, type);
        QFETCH(double, lag);
        QFETCH(bool, percent);
        const QString linkXml =
            QStringLiteral("<PredecessorLink><PredecessorUID>1</PredecessorUID>%1</PredecessorLink>").arg(fields);
        // The link sits in the second task and names the first, which exists, so both the uid as
        // read and the number n it is resolved to are 1.
        const Schedule s = mspParse(project(QStringLiteral("<MinutesPerDay>480</MinutesPerDay>")
                                         + tasks(task(1, QString()) + task(2, linkXml))));
        QCOMPARE(s.tasks.size(), 2);
        QCOMPARE(s.tasks.at(1).links.size(), 1);
        const tp::ScheduleLink l = s.tasks.at(1).links.at(0);
        QCOMPARE(l.type, type);
        QCOMPARE(l.lag, lag);
        QCOMPARE(l.percent, percent);
        QCOMPARE(l.n, 1);
        QCOMPARE(l.uid, 1);
    }

    // A duration or a lag beyond a hundred years is refused for its task or
    // link with a note naming it; once it was held to 36 500 days silently.
    void absurdValues_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<double>("days");
        QTest::addColumn<int>("links");
        QTest::addColumn<QString>("note");
        const QString link = QStringLiteral("<PredecessorLink><PredecessorUID>1</PredecessorUID>%1</PredecessorLink>");
        // 8e9 hours divided by 8 hours a day are 1e9 days. The duration falls back to 0, but the
        // link of the same task is kept: only the value out of range is dropped.
        QTest::newRow("duration of a billion days")
            << QStringLiteral("<Duration>PT8000000000H0M0S</Duration>") + link.arg(QString()) << 0.0 << 1
            << QStringLiteral("Дейност №2 „Т2“: продължителността (1e+09 дни) е извън 0…36 500 дни");
        // 1e300 tenths of a minute divided by 4800 per working day give the 2,08333e+296 days of
        // the note. Here the whole link goes, and the task keeps its duration of one day.
        QTest::newRow("lag of 1e300 working days")
            << QStringLiteral("<Duration>PT8H0M0S</Duration>") + link.arg(QStringLiteral("<LinkLag>1e300</LinkLag><LagFormat>7</LagFormat>"))
            << 1.0 << 0 << QStringLiteral("Дейност №2 „Т2“: връзка FS със закъснение 2,08333e+296 дни е извън ±36 500 дни");
        // A lag in per cent has a limit of its own: 200000 / 10 = 20000 %, well outside ±1000 %.
        QTest::newRow("lag in per cent")
            << QStringLiteral("<Duration>PT8H0M0S</Duration>") + link.arg(QStringLiteral("<LinkLag>200000</LinkLag><LagFormat>19</LagFormat>"))
            << 1.0 << 0 << QStringLiteral("закъснение 20000 % е извън ±1000 %");
    }
    void absurdValues()
    {
        QFETCH(QString, second);
        QFETCH(double, days);
        QFETCH(int, links);
        QFETCH(QString, note);
        const Schedule s = mspParse(project(QStringLiteral("<MinutesPerDay>480</MinutesPerDay>")
                                         + tasks(task(1, QStringLiteral("<Duration>PT8H0M0S</Duration>")) + task(2, second))));
        QCOMPARE(s.tasks.size(), 2);
        QCOMPARE(s.tasks.at(1).days, days);
        QCOMPARE(s.tasks.at(1).links.size(), links);
        // Exactly one note is expected, and its n ties it to the second task. The sound first task
        // must not bring a note of its own.
        QCOMPARE(s.notes.size(), 1);
        QCOMPARE(s.notes.at(0).code, QStringLiteral("grafik-value"));
        QCOMPARE(s.notes.at(0).n, 2);
        QVERIFY2(s.notes.at(0).text.contains(note), qPrintable(s.notes.at(0).text));
        QVERIFY(s.days <= tp::kMaxScheduleDay);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("prefix");
        const QString unreadable = QStringLiteral("XML не може да се прочете:");
        QTest::newRow("html") << QByteArray("<html/>")
                              << QStringLiteral("Това не е график на MS Project (XML) — коренът е „html“, а не „Project“.")
                              << false;
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Файлът е празен или не е XML.") << false;
        // Spaces and line feeds alone count as an empty file and get the same message, not a
        // complaint from the XML reader.
        QTest::newRow("blank") << QByteArray(" \n ") << QStringLiteral("Файлът е празен или не е XML.") << false;
        // The document has a task and would otherwise be usable; the declaration with its entity
        // is reason enough to refuse it.
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE Project [<!ENTITY a \"aaaa\">]><Project><Title>&a;</Title>"
                                               "<Tasks><Task><UID>1</UID><ID>1</ID></Task></Tasks></Project>")
                                 << unreadable << true;
        // The parser's complaint is said in Bulgarian; its English detail follows in parentheses.
        QTest::newRow("cut off") << project(tasks(task(1, QString()))).left(90)
                                 << unreadable + QStringLiteral(" документът свършва преждевременно (") << true;
        QTest::newRow("not xml") << QByteArray("График: изкоп 5 дни")
                                 << unreadable + QStringLiteral(" текстът не е правилно оформен XML (") << true;
        QTest::newRow("no tasks") << project(QStringLiteral("<Title>Празен</Title>"))
                                  << QStringLiteral("Графикът няма дейности.") << false;
        QTest::newRow("empty task list") << project(tasks(QString())) << QStringLiteral("Графикът няма дейности.")
                                         << false;
        // The task is well formed but switched off. Inactive tasks are not taken over, so nothing
        // is left to make a schedule of.
        QTest::newRow("only inactive tasks")
            << project(tasks(task(1, QStringLiteral("<Active>0</Active>")))) << QStringLiteral("Графикът няма дейности.")
            << false;
        // The row with outline level 0 stands for the project as a whole and does not count as an
        // activity.
        QTest::newRow("only the project row")
            << project(tasks(QStringLiteral("<Task><UID>0</UID><ID>0</ID><OutlineLevel>0</OutlineLevel></Task>")))
            << QStringLiteral("Графикът няма дейности.") << false;
        // A hundred thousand open elements directly under the root, outside the task list, so this
        // depth is met by the reading of the document around the tasks.
        QTest::newRow("deep nesting") << QByteArray("<Project>") + QByteArray("<a>").repeated(100000) << unreadable
                                      << true;
        // The tasks are read one at a time; the limits count what lies around them.
        QTest::newRow("nesting in a task past the limit")
            << QByteArray("<Project><Tasks><Task>") + QByteArray("<a>").repeated(62)
            << unreadable + QStringLiteral(" елементите са вложени на повече от 64 нива") << true;
        QTest::newRow("more than 500 000 tasks")
            << QByteArray("<Project><Tasks>") + QByteArray("<Task/>").repeated(500001) + "</Tasks></Project>"
            << unreadable + QStringLiteral(" файлът има повече от 500 000 записа") << true;
    }
    void refused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, error);
        QFETCH(bool, prefix);
        QString got;
        const Schedule s = mspParse(xml, &got);
        // For rows marked prefix only the opening words are fixed, because what follows depends on
        // the detail the XML reader adds. The other messages must match in full.
        if (prefix)
            QVERIFY2(got.startsWith(error), qPrintable(got));
        else
            QCOMPARE(got, error);
        // Refusal leaves a default schedule: nothing read before the error may be left in the
        // result.
        QCOMPARE(s, Schedule());
    }

    // Up to the limits, nothing is refused: 61 levels inside a task make 64
    // in all, and 500 000 summary rows are no tasks but no refusal either.
    void limitsAreInclusive()
    {
        QString error;
        // Project, Tasks and Task are three levels, so 61 more reach 64. With the 62 of the
        // refused row above it would be 65, one too many.
        const QByteArray deep = QByteArray("<a>").repeated(61) + QByteArray("</a>").repeated(61);
        QCOMPARE(mspParse(project(tasks(task(1, QString::fromUtf8(deep)))), &error).tasks.size(), 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        (void)mspParse("<Project><Tasks>" + QByteArray("<Task/>").repeated(500000) + "</Tasks></Project>", &error);
        // This error comes from the later check that there are activities at all, which shows that
        // the number of records itself was accepted.
        QCOMPARE(error, QStringLiteral("Графикът няма дейности."));
    }

    void oversizedInputIsRefusedUnparsed()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        QVERIFY(file.write(project(tasks(task(1, QString())))) > 0);
        // Growing the file to one byte past the limit costs no real writing, and the limit is
        // passed by the smallest step there is.
        QVERIFY(file.resize(tp::kMaxMsProjectXmlBytes + 1)); // the rest is a hole, never written
        // Writing left the position behind the project. Without going back to the start, the
        // parser would be given a device with the valid part already behind it.
        QVERIFY(file.seek(0));
        QString error;
        // The file begins with a usable task, so getting none, together with the message about
        // size, shows that the size decided.
        QCOMPARE(tp::parseMsProjectXml(&file, &error).tasks.size(), 0);
        QCOMPARE(error, QStringLiteral("XML не може да се прочете: файлът е по-голям от 256 МБ."));
    }

    // The lists are read as they come, so their order does not matter, and a
    // later list of a kind already given is passed over.
    void listsInAnyOrder_data()
    {
        QTest::addColumn<QStringList>("order");
        for (const auto &[name, order] : msprojectparts::otherOrders())
            QTest::newRow(name) << order;
    }
    void listsInAnyOrder()
    {
        QFETCH(QStringList, order);
        QString error;
        // The usual order gives the schedule to compare with. Its values are checked one by one
        // first, because a list lost in both orders would still compare equal.
        const Schedule usual = mspParse(msprojectparts::document(msprojectparts::usualOrder()), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Every list counts in the usual order, so that an order losing one cannot pass.
        QCOMPARE(usual.title, QStringLiteral("Детска градина"));
        QCOMPARE(usual.deadline, 60);
        // Sunday comes before Saturday because the file counts weekdays from Sunday as 1, while
        // the schedule counts from Monday as 1 and calls Sunday 7.
        QCOMPARE(usual.restWeekdays, QList<int>({7, 6}));
        QCOMPARE(usual.tasks.size(), 3);
        QCOMPARE(usual.tasks.at(0).days, 1.5);
        QCOMPARE(usual.tasks.at(0).unit, QStringLiteral("м3"));
        QCOMPARE(usual.tasks.at(0).workers, 4.0);
        QCOMPARE(usual.tasks.at(1).links.at(0).lag, 1.0);
        QCOMPARE(usual.tasks.at(1).resources, QList<tp::TaskResource>({{QStringLiteral("Валяк"), 2}}));
        QCOMPARE(usual.tasks.at(2).workers, 3.0);
        QCOMPARE(usual.tasks.at(2).materials, QStringList({QStringLiteral("Бетон В25")}));
        QCOMPARE(usual.tasks.at(2).resources, QList<tp::TaskResource>({{QStringLiteral("Помпа"), 1}}));
        // Compares whole schedules, so a difference in a field not checked above is found too.
        QCOMPARE(mspParse(msprojectparts::document(order), &error), usual);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void nullErrorPointerIsAllowed()
    {
        // Calls the parser itself, since mspParse always passes a real pointer. The input must be
        // one that is refused, or no error would have to be written.
        QCOMPARE(tp::parseMsProjectXml("<html/>", nullptr).tasks.size(), 0);
    }

    void calendarFixture()
    {
        QString error;
        const Schedule s = mspParse(mspFixture("calendar.xml"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(s.title, QStringLiteral("Ремонт на училище"));
        QCOMPARE(s.start, QDate(2024, 3, 1));
        QVERIFY(!s.allDaysWorking);
        QCOMPARE(s.restWeekdays, QList<int>({7, 6}));
        QCOMPARE(s.restDates, QList<QDate>({QDate(2024, 3, 3), QDate(2024, 12, 24), QDate(2024, 12, 25),
                                             QDate(2024, 12, 26)}));
        QCOMPARE(s.tasks.size(), 2);
        const tp::ScheduleTask &work = s.tasks.at(0);
        QCOMPARE(work.name, QStringLiteral("Демонтаж на дограма"));
        QCOMPARE(work.firstDay, 1);
        // The schedule starts on a Friday, so days 1 to 4 run to Monday. Saturday and Sunday rest,
        // which leaves the 2 working days below: day numbers count calendar days, the duration
        // does not.
        QCOMPARE(work.lastDay, 4);
        QCOMPARE(work.days, 2.0);
        const tp::ScheduleTask &milestone = s.tasks.at(1);
        QVERIFY(milestone.milestone);
        // A milestone takes no time but still stands on a day, so its first and last day are equal
        // while days is 0.
        QCOMPARE(milestone.firstDay, 4);
        QCOMPARE(milestone.lastDay, 4);
        QCOMPARE(milestone.days, 0.0);
        // The link to an inactive task keeps its uid and points at no task.
        QCOMPARE(milestone.links.size(), 2);
        QCOMPARE(milestone.links.at(1).uid, 3);
        QCOMPARE(milestone.links.at(1).n, 0);
        QCOMPARE(milestone.links.at(1).type, QStringLiteral("SS"));
        QCOMPARE(s.notes.size(), 1);
        QCOMPARE(s.notes.at(0).code, QStringLiteral("grafik-inactive"));
        QCOMPARE(s.notes.at(0).severity, 1);
        // The inactive tasks share one note that gives their number, instead of a note for each.
        QCOMPARE(s.notes.at(0).text, QStringLiteral("2 неактивни дейности от графика не са внесени."));
    }

    void calendarRules_data()
    {
        QTest::addColumn<QString>("calendars");
        QTest::addColumn<bool>("allWorking");
        QTest::addColumn<QList<int>>("rest");
        // The project's calendar states only that Saturday works; its base rests on Saturday and
        // Sunday. The first row expects none of the base's rest days to be taken over.
        const QString saturdayWorks = QStringLiteral(
            "<CalendarUID>1</CalendarUID><Calendars>"
            "<Calendar><UID>1</UID><BaseCalendarUID>2</BaseCalendarUID><WeekDays>"
            "<WeekDay><DayType>7</DayType><DayWorking>1</DayWorking></WeekDay></WeekDays></Calendar>"
            "<Calendar><UID>2</UID><WeekDays><WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>"
            "<WeekDay><DayType>7</DayType><DayWorking>0</DayWorking></WeekDay></WeekDays></Calendar></Calendars>");
        QTest::newRow("own working weekday ignores the base") << saturdayWorks << true << QList<int>();
        // The project's calendar says nothing about weekdays, so the base decides. DayType 1 is
        // Sunday, which the schedule calls 7.
        QTest::newRow("base rests on Sunday")
            << QStringLiteral("<CalendarUID>1</CalendarUID><Calendars>"
                              "<Calendar><UID>1</UID><BaseCalendarUID>2</BaseCalendarUID></Calendar>"
                              "<Calendar><UID>2</UID><WeekDays><WeekDay><DayType>1</DayType><DayWorking>0</DayWorking>"
                              "</WeekDay></WeekDays></Calendar></Calendars>")
            << false << QList<int>({7});
        // Both calendars speak about DayType 7, Saturday, and the project's own wins: it works.
        // Monday, DayType 2, rests by the project's calendar and Sunday by the base, which gives 1
        // and 7.
        QTest::newRow("nearer calendar decides a weekday")
            << QStringLiteral("<CalendarUID>1</CalendarUID><Calendars>"
                              "<Calendar><UID>1</UID><BaseCalendarUID>2</BaseCalendarUID><WeekDays>"
                              "<WeekDay><DayType>2</DayType><DayWorking>0</DayWorking></WeekDay>"
                              "<WeekDay><DayType>7</DayType><DayWorking>1</DayWorking></WeekDay></WeekDays></Calendar>"
                              "<Calendar><UID>2</UID><WeekDays><WeekDay><DayType>1</DayType><DayWorking>0</DayWorking>"
                              "</WeekDay><WeekDay><DayType>7</DayType><DayWorking>0</DayWorking></WeekDay></WeekDays>"
                              "</Calendar></Calendars>")
            << false << QList<int>({1, 7});
        // Each calendar names the other as its base. The walk along the bases has to end, and as
        // neither names a rest day, every day works.
        QTest::newRow("bases in a circle")
            << QStringLiteral("<CalendarUID>1</CalendarUID><Calendars>"
                              "<Calendar><UID>1</UID><BaseCalendarUID>2</BaseCalendarUID><X/></Calendar>"
                              "<Calendar><UID>2</UID><BaseCalendarUID>1</BaseCalendarUID><X/></Calendar></Calendars>")
            << true << QList<int>();
        // The file has a calendar that rests on Sunday, but no CalendarUID picks it for the
        // project, so it has no effect.
        QTest::newRow("no project calendar") << QStringLiteral("<Calendars><Calendar><UID>1</UID><WeekDays><WeekDay>"
                                                               "<DayType>1</DayType><DayWorking>0</DayWorking>"
                                                               "</WeekDay></WeekDays></Calendar></Calendars>")
                                             << true << QList<int>();
        // CalendarUID 9 matches no calendar; that is no error and leaves each day working.
        QTest::newRow("unknown project calendar") << QStringLiteral("<CalendarUID>9</CalendarUID>") << true
                                                  << QList<int>();
    }
    void calendarRules()
    {
        QFETCH(QString, calendars);
        QFETCH(bool, allWorking);
        QFETCH(QList<int>, rest);
        const Schedule s = mspParse(project(calendars + tasks(task(1, QString()))));
        QCOMPARE(s.tasks.size(), 1);
        QCOMPARE(s.allDaysWorking, allWorking);
        QCOMPARE(s.restWeekdays, rest);
    }

    void exceptionOverTwoYearsAddsAtMost370Dates()
    {
        const Schedule s = mspParse(project(QStringLiteral(
            "<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Exceptions><Exception>"
            "<DayWorking>0</DayWorking><TimePeriod><FromDate>2024-01-01T00:00:00</FromDate>"
            "<ToDate>2025-12-31T23:59:00</ToDate></TimePeriod></Exception></Exceptions></Calendar></Calendars>")
                                         + tasks(task(1, QString()))));
        QVERIFY(!s.allDaysWorking);
        // The two years hold 366 + 365 = 731 days, of which 370 are kept. They count from the
        // first day of the exception, so the last one lies 369 days after it.
        QCOMPARE(s.restDates.size(), 370);
        QCOMPARE(s.restDates.last(), QDate(2024, 1, 1).addDays(369));
    }

    void exportedFixture()
    {
        QString error;
        const Schedule s = mspParse(mspFixture("exported.xml"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(s.title, QStringLiteral("Детска градина"));
        QCOMPARE(s.deadline, 60);
        QCOMPARE(s.restWeekdays, QList<int>({7, 6}));
        QCOMPARE(s.tasks.size(), 2);
        const tp::ScheduleTask &dig = s.tasks.at(0);
        // Its dates give day 8, the exported days 6 to 8 agree with them.
        QCOMPARE(dig.firstDay, 6);
        // Day 6 to day 8 follow from the task's own dates; the exported day numbers are only
        // confirmed by them here, unlike in the second task.
        QCOMPARE(dig.lastDay, 8);
        QCOMPARE(dig.unit, QStringLiteral("м3"));
        QCOMPARE(dig.quantity, 1250.5);
        QCOMPARE(dig.workers, 4.0);
        QCOMPARE(dig.basis, QStringLiteral("т. 1.2 от КСС"));
        QCOMPARE(dig.manHours, 96.0);
        QCOMPARE(dig.resources, QList<tp::TaskResource>({{QStringLiteral("Багер"), 2},
                                                         {QStringLiteral("Кран"), 1},
                                                         {QStringLiteral("Валяк"), 1}}));
        // Dates moved in MS Project win over the exported day numbers.
        QCOMPARE(s.tasks.at(1).firstDay, 9);
        QCOMPARE(s.tasks.at(1).lastDay, 10);
        // Links are resolved to the number of the task, so moving the dates does not disturb them.
        QCOMPARE(s.tasks.at(1).links.at(0).n, 1);
    }

    void assignedResources()
    {
        QString error;
        const Schedule s = mspParse(mspFixture("resources.xml"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(s.tasks.size(), 3);
        const tp::ScheduleTask &walls = s.tasks.at(0);
        // What is assigned to a task is sorted by kind: people add to workers and set the flag,
        // while materials and experts go to their own fields. With no machine assigned, resources
        // stays empty.
        QCOMPARE(walls.workers, 5.0);
        QVERIFY(walls.workersFromResources);
        QCOMPARE(walls.materials, QStringList({QStringLiteral("Бетон В25")}));
        QCOMPARE(walls.experts, QStringLiteral("Технически ръководител"));
        QVERIFY(walls.resources.isEmpty());
        // An assigned machine wins over the machinery field; units add up.
        const tp::ScheduleTask &concrete = s.tasks.at(1);
        // The count is a sum of assigned units and may be a fraction, so 1.5 is kept and not
        // rounded to whole machines.
        QCOMPARE(concrete.resources, QList<tp::TaskResource>({{QStringLiteral("Багер"), 1.5}}));
    }
};

ZMO_TEST(TestMsProjectXml)
#include "tst_msprojectxml.moc"
