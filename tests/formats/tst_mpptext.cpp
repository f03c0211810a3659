/*
 * Checks the functions that turn parsed project data into Bulgarian display text, and the date
 * rules of calendar exceptions. No project file is read: each slot fills mpp structures in memory,
 * with exception() and link() as shortcuts, and leaves the other members at their defaults. The
 * tables in the _data slots feed the slot of the same name, which makes one call per row and
 * compares the result. Many expected values therefore depend on the defaults of mpp::Project, such
 * as the 480-minute day and the hours 08:00 and 17:00.
 */
#include "formats/mpptext.h"
#include "support/testmain.h"

#include <QTest>

using Ranges = QList<std::pair<QDate, QDate>>;

namespace {

// Leaves period, occurrences, weekdays, day, month and working at their defaults; a test sets
// those that its recurrence needs. By default an exception marks days off.
mpp::CalendarException exception(int recurrence, QDate from, QDate to)
{
    mpp::CalendarException e;
    e.recurrence = recurrence;
    e.from = from;
    e.to = to;
    return e;
}

// lagRaw is in tenths: of a minute for time units, of a percent for "%" and "e%". The predecessor
// matters just for predecessorsText(), so the linkText rows leave it at 0.
mpp::Link link(const QString &type, int lagRaw, const QString &units, int predecessor = 0)
{
    mpp::Link l;
    l.type = type;
    l.lagRaw = lagRaw;
    l.lagUnits = units;
    l.predecessorUid = predecessor;
    return l;
}

} // namespace

class TestMppText : public QObject
{
    Q_OBJECT

private slots:
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing zeros") << 2.5 << 2 << "2,5";
        QTest::newRow("whole") << 3.0 << 2 << "3";
        // Rounding gives a negative zero, whose sign has to be dropped.
        QTest::newRow("negative zero") << -0.001 << 2 << "0";
        QTest::newRow("negative") << -1.25 << 2 << "-1,25";
        QTest::newRow("four decimals") << 2.34567 << 4 << "2,3457";
        QTest::newRow("no grouping") << 12345.0 << 2 << "12345";
        // Zeros may be trimmed after a decimal comma only; otherwise 100 would turn into 1.
        QTest::newRow("zero decimals keep zeros") << 100.0 << 0 << "100";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QTEST(mpp::numberText(value, decimals), "text");
    }

    void durationText_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QString>("units");
        QTest::addColumn<bool>("estimated");
        QTest::addColumn<double>("perDay");
        QTest::addColumn<QString>("text");
        QTest::newRow("days") << 960.0 << "d" << false << 480.0 << "2 д";
        QTest::newRow("half day") << 720.0 << "d" << false << 480.0 << "1,5 д";
        QTest::newRow("estimated") << 960.0 << "d" << true << 480.0 << "2 д?";
        QTest::newRow("hours") << 90.0 << "h" << false << 480.0 << "1,5 ч";
        // An elapsed day has 1440 minutes whatever the working day is: 2880 / 1440 = 2.
        QTest::newRow("elapsed days") << 2880.0 << "ed" << false << 480.0 << "2 кал. д";
        QTest::newRow("zero weeks") << 0.0 << "w" << false << 480.0 << "0 сед";
        // A month is 20 working days by default: 19200 / (20 × 480) = 2.
        QTest::newRow("months") << 19200.0 << "mo" << false << 480.0 << "2 мес";
        // Codes that are not recognised count as days. That is why "H" below gives 120 / 480 =
        // 0,25 days and not two hours.
        QTest::newRow("unknown code") << 480.0 << "x" << false << 480.0 << "1 д";
        QTest::newRow("empty code") << 480.0 << "" << false << 480.0 << "1 д";
        QTest::newRow("codes are case-sensitive") << 120.0 << "H" << false << 480.0 << "0,25 д";
        // A day length of 0 must give 0 rather than a division by zero.
        QTest::newRow("no day length") << 960.0 << "d" << false << 0.0 << "0 д";
    }
    void durationText()
    {
        QFETCH(double, minutes);
        QFETCH(QString, units);
        QFETCH(bool, estimated);
        QFETCH(double, perDay);
        mpp::Project p;
        p.minutesPerDay = perDay;
        QTEST(mpp::durationText(minutes, units, estimated, p), "text");
    }

    void linkText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("lagRaw");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("text");
        // A plain finish-to-start link is the usual case and gives no text; the other types show
        // at least their name.
        QTest::newRow("FS without lag") << "FS" << 0 << "d"
                                        << "";
        QTest::newRow("SS without lag") << "SS" << 0 << "d"
                                        << "SS";
        // 9600 tenths are 960 minutes, or two days of 480.
        QTest::newRow("days") << "FS" << 9600 << "d"
                              << "FS+2 д";
        // The sign is the typographic minus, unlike the hyphen that numberText() puts before a
        // negative number.
        QTest::newRow("negative hours") << "FF" << -600 << "h"
                                        << "FF−1 ч";
        QTest::newRow("percent") << "FS" << 500 << "%"
                                 << "FS+50%";
        QTest::newRow("elapsed percent") << "SF" << 1255 << "e%"
                                         << "SF+125,5%";
        // The sign comes from the raw lag and the amount is rounded afterwards. A tenth of a
        // minute is about 0,0002 days, so the amount becomes 0 while the minus stays.
        QTest::newRow("sign before rounding") << "FS" << -1 << "d"
                                              << "FS−0 д";
        QTest::newRow("tenth of a minute") << "FS" << -1 << "m"
                                           << "FS−0,1 мин";
    }
    void linkText()
    {
        QFETCH(QString, type);
        QFETCH(int, lagRaw);
        QFETCH(QString, units);
        QTEST(mpp::linkText(link(type, lagRaw, units), mpp::Project()), "text");
    }

    void predecessors()
    {
        mpp::Project p;
        // Shares unique id 4 with the real task and stands before it in the list, so a search that
        // took the first match would return this row.
        mpp::Task blank;
        blank.uid = 4;
        blank.id = 1;
        blank.isNull = true;
        mpp::Task a;
        a.uid = 4;
        a.id = 3;
        mpp::Task b;
        b.uid = 6;
        b.id = 5;
        mpp::Task c;
        c.uid = 8;
        c.id = 7;
        mpp::Task blankOnly;
        blankOnly.uid = 9;
        blankOnly.isNull = true;
        mpp::Task t;
        // Ids 99 and 9 stand for a missing task and for one that exists just as a blank row. Both
        // links are left out of the text, without an empty place between the separators.
        t.predecessors = { link(QStringLiteral("FS"), 0, {}, 4),
            link(QStringLiteral("SS"), 9600, "d", 6), link(QStringLiteral("FS"), 0, {}, 99),
            link(QStringLiteral("FS"), 0, {}, 9), link(QStringLiteral("FS"), -600, "h", 8) };
        p.tasks = { blank, a, b, c, blankOnly };
        // The text shows the row id and not the unique id, so unique id 6 becomes 5. The order is
        // that of the links, and a plain FS link is the number alone.
        QCOMPARE(mpp::predecessorsText(t, p), QStringLiteral("3; 5SS+2 д; 7FS−1 ч"));
        QCOMPARE(mpp::predecessorsText(a, p), QString());
        QCOMPARE(p.taskByUid(4)->id, 3); // the blank row with the same unique id is passed over
        QVERIFY(!p.taskByUid(9));
        mpp::Resource r;
        r.uid = 2;
        p.resources = { r };
        QVERIFY(p.resourceByUid(2));
        QVERIFY(!p.resourceByUid(3));
    }

    void customFieldId_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        // This is 0x0b400033, the field id used in the map records of the dump test. The ids do
        // not simply count up: Text3 lies 6 above Text1.
        QTest::newRow("Text1") << "Text1" << 188743731;
        QTest::newRow("Text3") << "Text3" << 188743737;
        QTest::newRow("Number1") << "Number1" << 188743767;
        QTest::newRow("Flag1") << "Flag1" << 188743752;
        QTest::newRow("Flag10") << "Flag10" << 188743761;
        // The flags form two runs of ten. Flag10 is Flag1 + 9, but Flag11 starts a new run 211
        // higher, so one base plus the number would not do.
        QTest::newRow("Flag11") << "Flag11" << 188743972;
        QTest::newRow("Flag20") << "Flag20" << 188743981;
        // The result 0 means that there is no such field. Numbers outside the range, another case
        // and an inner blank all lead to it.
        QTest::newRow("Flag0") << "Flag0" << 0;
        QTest::newRow("Flag21") << "Flag21" << 0;
        QTest::newRow("lower case") << "flag1" << 0;
        QTest::newRow("Flag with a blank") << "Flag 1" << 0;
        QTest::newRow("Text31") << "Text31" << 0;
        QTest::newRow("Number21") << "Number21" << 0;
    }
    void customFieldId()
    {
        QFETCH(QString, name);
        QTEST(mpp::customFieldId(name), "id");
    }

    void customFields()
    {
        mpp::Project p;
        mpp::Task a;
        a.numberFields.insert(QStringLiteral("Number2"), 1);
        // A flag name among the text fields must not appear in the list of used fields.
        a.textFields.insert(QStringLiteral("Flag1"), QStringLiteral("x"));
        mpp::Task blank;
        blank.isNull = true;
        // Fields on a blank row count too: Text12 is set nowhere else.
        blank.textFields.insert(QStringLiteral("Text12"), QStringLiteral("y"));
        blank.textFields.insert(QStringLiteral("Text2"), QString());
        p.tasks = { a, blank };
        p.fieldAliases.insert(QStringLiteral("Text2"), QStringLiteral("Доставчик"));
        p.fieldAliases.insert(QStringLiteral("Text12"), QString());
        // Text fields come before number fields, and the numbers are compared as numbers: sorted
        // as plain strings, Text12 would precede Text2.
        QCOMPARE(mpp::usedCustomFields(p),
            (QStringList {
                QStringLiteral("Text2"), QStringLiteral("Text12"), QStringLiteral("Number2") }));
        QCOMPARE(mpp::fieldTitle(p, QStringLiteral("Text2")), QStringLiteral("Доставчик"));
        // An empty alias counts as none, so the field name is the title.
        QCOMPARE(mpp::fieldTitle(p, QStringLiteral("Text12")), QStringLiteral("Text12"));
    }

    void dateText_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<bool>("finish");
        QTest::addColumn<QString>("text");
        const QDate day(2025, 2, 3);
        // The time is left out when it equals the project's default for that end of the task:
        // 08:00 for a start, 17:00 for a finish.
        QTest::newRow("default start") << QDateTime(day, QTime(8, 0)) << false << "03.02.2025";
        QTest::newRow("other start") << QDateTime(day, QTime(13, 0)) << false << "03.02.2025 13:00";
        QTest::newRow("default finish") << QDateTime(day, QTime(17, 0)) << true << "03.02.2025";
        QTest::newRow("seconds ignored")
            << QDateTime(day, QTime(17, 0, 59)) << true << "03.02.2025";
        // The default start time is not the default for a finish, so it has to be shown.
        QTest::newRow("finish at the start time")
            << QDateTime(day, QTime(8, 0)) << true << "03.02.2025 08:00";
        QTest::newRow("invalid") << QDateTime() << false << "";
    }
    void dateText()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(bool, finish);
        QTEST(mpp::dateText(dateTime, mpp::Project(), finish), "text");
    }

    void exceptionDates_data()
    {
        QTest::addColumn<int>("recurrence");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("occurrences");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("maxRanges");
        QTest::addColumn<Ranges>("ranges");
        const QDate wed(2025, 3, 5);
        const QDate friNext(2025, 3, 14);
        // Days that follow each other are joined into one range. The weekend of 8 and 9 March is
        // not in the weekday mask and splits the result in two.
        QTest::newRow("weekly") << 6 << 1 << 0 << wed << friNext << 2000
                                << Ranges { { wed, QDate(2025, 3, 7) },
                                       { QDate(2025, 3, 10), friNext } };
        // Occurrences count days, not weeks: 5, 6, 7 and 10 March are the four.
        QTest::newRow("weekly, 4 occurrences")
            << 6 << 1 << 4 << wed << friNext << 2000
            << Ranges { { wed, QDate(2025, 3, 7) }, { QDate(2025, 3, 10), QDate(2025, 3, 10) } };
        // The week of 10 March is skipped, and the next one that counts begins after the last
        // date.
        QTest::newRow("every second week")
            << 6 << 2 << 0 << wed << friNext << 2000 << Ranges { { wed, QDate(2025, 3, 7) } };
        QTest::newRow("single period")
            << 1 << 1 << 0 << wed << friNext << 1 << Ranges { { wed, friNext } };
        // All 365 days join into a single range, so the limit of 400 is not reached.
        QTest::newRow("daily, whole year")
            << 7 << 1 << 0 << QDate(2025, 1, 1) << QDate(2025, 12, 31) << 400
            << Ranges { { QDate(2025, 1, 1), QDate(2025, 12, 31) } };
        QTest::newRow("every third day")
            << 7 << 3 << 0 << wed << friNext << 400
            << Ranges { { wed, wed }, { QDate(2025, 3, 8), QDate(2025, 3, 8) },
                   { QDate(2025, 3, 11), QDate(2025, 3, 11) }, { friNext, friNext } };
        // February and April have no 31st and are skipped; the date is not moved to the end of the
        // month.
        QTest::newRow("monthly on the 31st")
            << 4 << 1 << 0 << QDate(2025, 1, 1) << QDate(2025, 5, 31) << 400
            << Ranges { { QDate(2025, 1, 31), QDate(2025, 1, 31) },
                   { QDate(2025, 3, 31), QDate(2025, 3, 31) },
                   { QDate(2025, 5, 31), QDate(2025, 5, 31) } };
        // Types 3 and 5 give no dates, the same result as for an unknown type.
        QTest::newRow("positional") << 3 << 1 << 0 << wed << friNext << 2000 << Ranges {};
        QTest::newRow("positional yearly") << 5 << 1 << 0 << wed << friNext << 2000 << Ranges {};
        QTest::newRow("unknown type") << 9 << 1 << 0 << wed << friNext << 2000 << Ranges {};
        QTest::newRow("last before first") << 1 << 1 << 0 << friNext << wed << 2000 << Ranges {};
        QTest::newRow("invalid date") << 1 << 1 << 0 << QDate() << wed << 2000 << Ranges {};
    }
    void exceptionDates()
    {
        QFETCH(int, recurrence);
        QFETCH(int, period);
        QFETCH(int, occurrences);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, maxRanges);
        // The weekday mask and the day are set for all rows, since a recurrence ignores what it
        // does not use: the daily rows include weekends despite the mask.
        mpp::CalendarException e = exception(recurrence, from, to);
        e.period = period;
        e.occurrences = occurrences;
        e.weekdays = 0b0111110; // Monday to Friday
        e.day = 31;
        QTEST(e.dates(maxRanges), "ranges");
    }

    void exceptionBounds()
    {
        mpp::CalendarException yearly = exception(2, QDate(2020, 1, 1), QDate(2030, 12, 31));
        yearly.day = 24;
        yearly.month = 12;
        const Ranges christmas = yearly.dates(2000);
        // One date a year from 2020 to 2030, both included.
        QCOMPARE(christmas.size(), 11);
        QCOMPARE(christmas.first(), std::make_pair(QDate(2020, 12, 24), QDate(2020, 12, 24)));
        QCOMPARE(christmas.last(), std::make_pair(QDate(2030, 12, 24), QDate(2030, 12, 24)));

        mpp::CalendarException daily = exception(7, QDate(2000, 1, 1), QDate(2100, 1, 1));
        daily.period = 2;
        const Ranges scanned = daily.dates(100000);
        // The period has 36525 days, which would give 18263 dates at every second day. The scan
        // stops earlier, at offset 14640, although maxRanges is far from reached.
        QCOMPARE(scanned.size(), 7321); // offsets 0, 2 … 14640
        QCOMPARE(scanned.last().first, QDate(2000, 1, 1).addDays(14640));
        // Here maxRanges is the limit that applies first.
        QCOMPARE(daily.dates(400).size(), 400);
    }

    void workingDays()
    {
        mpp::Calendar c; // Monday to Friday
        mpp::CalendarException saturday = exception(1, QDate(2025, 3, 8), QDate(2025, 3, 8));
        saturday.working = true;
        mpp::CalendarException holiday = exception(1, QDate(2025, 3, 3), QDate(2025, 3, 3));
        mpp::CalendarException overruled = exception(1, QDate(2025, 3, 3), QDate(2025, 3, 3));
        overruled.working = true;
        // Its end lies before its start. It would mark 5 March as a day off if it applied, which
        // makes the check of that Wednesday meaningful.
        mpp::CalendarException broken = exception(1, QDate(2025, 3, 5), QDate(2025, 3, 4));
        c.exceptions = { saturday, holiday, overruled, broken };
        QVERIFY(c.workingOn(QDate(2025, 3, 8)));
        QVERIFY(!c.workingOn(QDate(2025, 3, 3))); // the first exception that applies decides
        QVERIFY(c.workingOn(QDate(2025, 3, 4)));
        QVERIFY(c.workingOn(QDate(2025, 3, 5))); // the broken exception decides nothing
        QVERIFY(!c.workingOn(QDate(2025, 3, 9)));
        QVERIFY(!broken.applies(QDate(2025, 3, 5)));
        QVERIFY(!holiday.applies(QDate()));

        mpp::CalendarException weekly = exception(6, QDate(2025, 3, 5), QDate(2025, 3, 14));
        // Bit 0 is Sunday, so bit 3 is Wednesday. 19 March is a Wednesday as well but lies after
        // the last date.
        weekly.weekdays = 1 << 3; // Wednesdays
        QVERIFY(weekly.applies(QDate(2025, 3, 12)));
        QVERIFY(!weekly.applies(QDate(2025, 3, 13)));
        QVERIFY(!weekly.applies(QDate(2025, 3, 19)));
    }

    void names()
    {
        QCOMPARE(mpp::constraintName(0), QStringLiteral("възможно най-рано"));
        QCOMPARE(mpp::constraintName(7), QStringLiteral("да завърши не по-късно от"));
        // Values outside 0 to 7 are shown as the number itself, negative ones included.
        QCOMPARE(mpp::constraintName(8), QStringLiteral("8"));
        QCOMPARE(mpp::constraintName(-1), QStringLiteral("-1"));
        QCOMPARE(mpp::typeName(0), QStringLiteral("постоянни единици"));
        mpp::Task t;
        t.summary = true;
        t.milestone = true;
        // A task that is both a summary and a milestone is named as a summary.
        QCOMPARE(mpp::kindText(t), QStringLiteral("обобщаваща"));
    }
};

ZMO_TEST(TestMppText)
#include "tst_mpptext.moc"
