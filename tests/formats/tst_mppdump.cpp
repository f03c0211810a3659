/*
 * Checks the text that mpp::debugDump prints for a project file and a list of commands. planFile()
 * builds a small schedule in memory with the mppw writer, and writeFile() puts its bytes into a
 * temporary folder. initTestCase() adds streams and properties with known bytes and keeps the path
 * in m_plan, which dump() queries for many of the later slots. Slots that need other contents
 * change a schedule of their own and write it under another file name. The expected strings are
 * exact, so a change to the schedule or to the output format can break several slots at once.
 */
#include "formats/mppdump.h"
#include "formats/mppproject.h"
#include "mppwriter.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using mppw::File;

namespace {

// The three leading blanks belong to the storage name, so a command such as "hex:   114/Abc@2+3"
// has to be read without trimming its path.
const QString kStorage = QStringLiteral("   114");

// Counts days so that 1 January 1984 is day 1. The calx slot uses the same count with plain
// numbers: its day 100 is 9 April 1984, since that year has a 29 February.
int dayNumber(QDate date)
{
    return int(QDate(1983, 12, 31).daysTo(date));
}

// A schedule without custom fields: the summary task, three tasks, a blank
// row, links, resources and a holiday in the standard calendar.
File planFile()
{
    // The project has to bring the summary row and one calendar with it: rows are added with += to
    // keep the former, and calendars.first() below needs the latter.
    File f = mppw::project();
    mppw::Row dig = mppw::task(1, 1, QStringLiteral("Изкоп"));
    dig.values.insert(35, mppw::date(QDateTime(QDate(2026, 3, 2), QTime(8, 0))));
    dig.values.insert(36, mppw::date(QDateTime(QDate(2026, 3, 6), QTime(17, 0))));
    // Durations are stored in tenths of a minute: 24000 is 2400 minutes, or five days of 480,
    // which fits Monday to Friday. The dump prints it as "2400d".
    dig.values.insert(29, mppw::i32(24000));
    // The blank row has unique id 9 and id 3, so the task with unique id 3 gets id 4. The two
    // numbers differ there, and a mix-up would show in the dump.
    f.tasks.rows += { dig, mppw::task(2, 2, QStringLiteral("Кофраж")),
        mppw::blankRow(9, 3), mppw::task(3, 4, QStringLiteral("Бетон")) };
    f.resources.rows = { mppw::resource(5, 1, QStringLiteral("Кран")),
        mppw::resource(6, 2, QStringLiteral("Бетон"), 1, QStringLiteral("м³")) };
    f.assignments.rows = { mppw::assignment(1, 1, 5, 0.5), mppw::assignment(2, 3, 6, 12) };
    // The short link relies on the defaults and is printed as "1FS". The long one goes from task 2
    // to task 3 with type 3, lag 4800 and unit 7, and is printed as "2SS+4800/d".
    f.links = { { 1, 1, 2 }, { 2, 2, 3, 3, 4800, 7 } };
    const int christmas = dayNumber(QDate(2026, 12, 24));
    // The exception includes both end days, so christmas + 2 makes it run from 24 to 26 December.
    f.calendars.first().data = mppw::calendarData(
        { { 0, 0 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 0 } },
        { { christmas, christmas + 2, 1, false, 0, 0, 0, QStringLiteral("Коледа") } });
    return f;
}

// Returns the path, or an empty string if the file cannot be opened or is not written in full. The
// QFile is closed when the function returns, so a caller can read the complete file at once.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

// Qt Test runs initTestCase() before the other slots, and a slot with a partner named _data once
// for each row of that table.
class TestMppDump : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Empty until initTestCase() has run. The file lies in m_dir, which deletes its folder when
    // the test object is destroyed.
    QString m_plan;

    // The result begins with a line about the program and the format. Callers that compare the
    // rest cut that line off with section('\n', 1).
    QString dump(const QStringList &commands) const { return mpp::debugDump(m_plan, commands); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        File f = planFile();
        QByteArray zeros(100, '\0');
        // In the Test stream id 5 is written before 3 and 4, so the props slot also proves that
        // the listing is sorted by id.
        f.extra = { { kStorage + QStringLiteral("/Zeros"), zeros },
            { kStorage + QStringLiteral("/Abc"), QByteArray("abababa") },
            { kStorage + QStringLiteral("/Test"),
                mppw::propStream({ { 1, mppw::text(QStringLiteral("Текст")) },
                    { 2, mppw::date(QDateTime(QDate(2025, 2, 3), QTime(0, 0))) },
                    { 5, mppw::date(QDateTime(QDate(2025, 2, 3), QTime(13, 0))) },
                    { 3, mppw::i32(5) }, { 4, mppw::text(QStringLiteral("a\tb")) } }) } };
        // One field map record is 28 bytes long. The nine values below fill it without a gap, and
        // each differs from the others, so a value read from a wrong offset changes the line that
        // the map slot expects.
        QByteArray record(28, '\0');
        // Replaces as many bytes as it inserts, which keeps the record at 28 bytes and the later
        // offsets valid.
        const auto put = [&record](int at, const QByteArray &bytes) {
            record.replace(at, bytes.size(), bytes);
        };
        put(0, mppw::i32(0x11223344));
        put(4, mppw::u16(5));
        put(6, mppw::u16(6));
        put(8, mppw::i32(7));
        // The dump repeats the low 16 bits in decimal: 0x0033 is the 51 in brackets.
        put(12, mppw::i32(0x0B400033));
        put(16, mppw::i32(9));
        put(20, mppw::u16(10));
        put(22, mppw::u16(4));
        put(24, mppw::i32(12));
        // The sizes are chosen for the limits: 28 + 28 + 5 = 61 bytes give two records and a rest,
        // 20 bytes are less than one record, and 300 bytes exceed the 256 that prop shows by
        // default.
        f.props += { { 1001, record + record + QByteArray(5, '\x01') },
            { 1002, QByteArray(20, '\x01') }, { 1003, QByteArray(300, '\x02') } };
        m_plan = writeFile(m_dir, QStringLiteral("plan.mpp"), f.bytes());
        QVERIFY(!m_plan.isEmpty());
    }

    // Writes the schedule of the zmo-dev checks into $ZMO_MPP_FIXTURES.
    void planFixture()
    {
        const QByteArray bytes = planFile().bytes();
        // The bytes are read back before anything is saved, so a schedule that the reader refuses
        // does not become a fixture.
        const mpp::Project p = mpp::readData(bytes);
        QVERIFY(p.ok);
        QVERIFY(p.fieldAliases.isEmpty());
        const QString out = qEnvironmentVariable("ZMO_MPP_FIXTURES");
        // Without the variable the slot ends here and passes on the strength of the checks above.
        if (out.isEmpty())
            return;
        QVERIFY(QDir().mkpath(out));
        QFile file(QDir(out).filePath(QStringLiteral("plan.mpp")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // The 600 bytes are more than the 512 of an OLE2 header, so it is the content that is refused.
    // The message is then the whole output, with no section for either command.
    void refusedFile()
    {
        const QString junk = writeFile(m_dir, QStringLiteral("junk.mpp"), QByteArray(600, 'x'));
        QCOMPARE(mpp::debugDump(junk, { QStringLiteral("tasks"), QStringLiteral("tree") }),
            QStringLiteral("Файлът не е във формат OLE2."));
    }

    void headerAndOrder()
    {
        // The entries are given in the reverse of the order expected in the output. "Tasks" and
        // "tasks " differ from the command in case or by a blank and must print nothing, hence the
        // check for "ok=".
        const QString out = dump({ QStringLiteral("hex:") + kStorage + QStringLiteral("/Abc@2+3"),
            QStringLiteral("props:") + kStorage + QStringLiteral("/Test"), QStringLiteral("Tasks"),
            QStringLiteral("tasks "), QStringLiteral("tree") });
        QVERIFY(out.startsWith(
            QStringLiteral("Програма: Microsoft Project 14.0; формат: MSProject.MPP14\n")));
        QVERIFY(!out.contains(QStringLiteral("ok=")));
        const qsizetype tree = out.indexOf(QStringLiteral("\n   114/\n"));
        const qsizetype props = out.indexOf(QStringLiteral("---    114/Test: 5 записа\n"));
        // A line shows 16 bytes from its position, clipped to the data only.
        const qsizetype hex = out.indexOf(
            QStringLiteral("---    114/Abc (7 байта) от 2:\n     2  61 62 61 62 61\n"));
        // indexOf() gives -1 for a missing text, so these three comparisons prove presence as well
        // as order.
        QVERIFY(tree > 0);
        QVERIFY(props > tree);
        QVERIFY(hex > props);
        QVERIFY(out.endsWith(QStringLiteral("     2  61 62 61 62 61\n")));
    }

    // An unknown format is reported, yet the raw commands still run: the property section follows
    // the message, here with 0 bytes.
    void unknownFormat()
    {
        File f = planFile();
        f.formatString = QStringLiteral("MSProject.MPP8");
        const QString path = writeFile(m_dir, QStringLiteral("old.mpp"), f.bytes());
        QCOMPARE(mpp::debugDump(path, { QStringLiteral("prop:1") }),
            QStringLiteral(
                "Програма: Microsoft Project 14.0; формат: MSProject.MPP8\nНепознат формат.\n"
                "--- свойство 1 (0 байта) от 0:\n"));
    }

    void tasks()
    {
        File f = planFile();
        // Row 0 is the summary task, so index 2 is the second task. Its name of 60 letters must be
        // cut to 50 in the dump.
        f.tasks.rows[2].var.insert(14, mppw::text(QString(60, QChar(0x044F))));
        const QString path = writeFile(m_dir, QStringLiteral("tasks.mpp"), f.bytes());
        const QStringList lines
            = mpp::debugDump(path, { QStringLiteral("tasks") }).split(QLatin1Char('\n'));
        // The blank row and the summary task are both counted, which makes five tasks. value()
        // yields an empty string for a missing line, so short output fails the comparison instead
        // of stopping the program.
        QCOMPARE(lines.value(1),
            QStringLiteral("ok=1  |  | начало  край  | задачи 5, ресурси 2, назначения 2, "
                           "календари 1 | "));
        QCOMPARE(lines.value(2),
            QStringLiteral("  календар 1 „Стандартен“ основа -1 ресурс -1 дни 0111110 "
                           "изключения 1"));
        // The assignment of 0.5 units appears as 50% after the resource name.
        QVERIFY(lines.value(4).startsWith(QStringLiteral(
            "1\t1\t1\t2400d\t2026-03-02T08:00\t2026-03-06T17:00\t0\t[]\t[Кран[50%]]\tИзкоп | ")));
        QVERIFY(lines.value(5).contains(
            QStringLiteral("\t[1FS]\t[]\t") + QString(50, QChar(0x044F)) + " | "));
        QVERIFY(lines.value(6).startsWith(
            QStringLiteral("3\t9\t0\t0\t\t\t0\t[]\t[]\t(празен ред) |  |  | ред=0.000000")));
        QVERIFY(lines.value(7).contains(QStringLiteral("\t[2SS+4800/d]\t")));
        QVERIFY(lines.value(7).contains(QStringLiteral(" | ред=")));
    }

    void props()
    {
        // Dates hold the time in tenths of a minute and then the day, two bytes each. 3 February
        // 2025 is day 15010, or 0x3aa2, stored as a2 3a. With 13:00 the time is 7800, or 0x1e78,
        // so both units are printable; midnight gives a zero unit and is shown as a date. The tab
        // keeps value 4 from being shown as text.
        QCOMPARE(dump({ QStringLiteral("props:") + kStorage + QStringLiteral("/Test"),
                          QStringLiteral("props:") })
                     .section(QLatin1Char('\n'), 1),
            QStringLiteral("---    114/Test: 5 записа\n"
                           "1 (0x00000001) [12]: „Текст“\n"
                           "2 (0x00000002) [4]: 00 00 a2 3a  → 03.02.2025 00:00\n"
                           "3 (0x00000003) [4]: 05 00 00 00\n"
                           "4 (0x00000004) [8]: 61 00 09 00 62 00 00 00\n"
                           "5 (0x00000005) [4]: „Ṹ㪢“\n" // two printable units read as text
                           "--- : 0 записа\n"));
    }

    void calx()
    {
        File f = planFile();
        QByteArray twice = mppw::calendarData({ { 0, 1 } },
            { { 100, 101, 1, false, 0, 0, 0, QStringLiteral("а") },
                { 200, 200, 6, true, 0, 0, 0, QStringLiteral("б") } });
        // Four bytes replace four, so the data keeps its size. The calendar still announces two
        // exceptions, but only the first is listed.
        twice.replace(424 + 88, 4, mppw::i32(-1)); // a negative length ends the walk
        f.calendars += { { 2, 1, 5, QStringLiteral("Кран"), twice },
            { 3, 1, 6, QStringLiteral("Къс"), mppw::standardWeek() } };
        const QString path = writeFile(m_dir, QStringLiteral("calx.mpp"), f.bytes());
        const QString out
            = mpp::debugDump(path, { QStringLiteral("calx") }).section(QLatin1Char('\n'), 1);
        const QStringList lines = out.split(QLatin1Char('\n'));
        // Two calendars with a heading and one exception each, plus the empty piece after the last
        // line break. The size is checked first because at() needs a valid index.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.at(0).startsWith(
            QStringLiteral("календар 1 „Стандартен“: 1 изключения, данни 5")));
        QVERIFY(
            lines.at(1).startsWith(QStringLiteral("  24.12.2026–26.12.2026 периоди 0 вид 1 | ")));
        QVERIFY(lines.at(1).endsWith(QStringLiteral(" | „Коледа“")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("календар 2 „Кран“: 2 изключения")));
        QVERIFY(
            lines.at(3).startsWith(QStringLiteral("  09.04.1984–10.04.1984 периоди 0 вид 1 | ")));
        QVERIFY(lines.at(4).isEmpty()); // the second record is not read; "Къс" is too short
    }

    void grep_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("line");
        QStringList forty;
        for (int i = 0; i < 40; ++i)
            forty << QString::number(i);
        // Two zero bytes match at 99 positions in 100 bytes, from 0 to 98. The list stops after 40
        // of them, at 39.
        QTest::newRow("forty at most") << "grep:   114/Zeros:0000"
                                       << "---    114/Zeros (100 байта): " + forty.join(' ');
        // The search moves on by one byte after a match: "aba" is found in "abababa" at 0, 2 and
        // 4.
        QTest::newRow("overlapping") << "grep:   114/Abc:616261"
                                     << "---    114/Abc (7 байта): 0 2 4";
        // After the x and the blank are dropped, 6162 remains, which is "ab".
        QTest::newRow("no hex digits ignored") << "grep:   114/Abc:6x1 62"
                                               << "---    114/Abc (7 байта): 0 2 4";
        QTest::newRow("missing stream") << "grep:   114/Nope:00"
                                        << "---    114/Nope (0 байта): ";
        // With no second colon the pattern is empty and matches nowhere, rather than at each
        // position.
        QTest::newRow("empty pattern") << "grep:   114/Abc"
                                       << "---    114/Abc (7 байта): ";
    }
    void grep()
    {
        QFETCH(QString, entry);
        QFETCH(QString, line);
        const QString out = dump({ entry }).section(QLatin1Char('\n'), 1);
        QCOMPARE(out, line + QLatin1Char('\n'));
    }

    void find()
    {
        const QString out
            = dump({ QStringLiteral("find:Стандартен") }).section(QLatin1Char('\n'), 1);
        // Ten letters and the terminating zero take 11 units of two bytes, hence 22.
        QVERIFY(
            out.contains(QStringLiteral("\n  свойство 37748750 (0x0240000e), 22 байта, @ 0\n")));
        // The stream may be the first one listed or come after another, so both places are
        // accepted.
        QVERIFY(out.startsWith(QStringLiteral("     114/TBkndCal/Var2Data @ "))
            || out.contains(QStringLiteral("\n     114/TBkndCal/Var2Data @ ")));
        QVERIFY(!out.contains(QStringLiteral("---")));
        QCOMPARE(dump({ QStringLiteral("find:") }).section(QLatin1Char('\n'), 1), QString());
    }

    void prop_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("out");
        QTest::newRow("whole") << "prop:37748765"
                               << "--- свойство 37748765 (4 байта) от 0:\n     0  e0 01 00 00\n";
        QTest::newRow("length 0") << "prop:37748765@0+0"
                                  << "--- свойство 37748765 (4 байта) от 0:\n";
        // A length that cannot be read counts as 0 and shows no bytes; it does not fall back to
        // the default length as a missing one does.
        QTest::newRow("no number length") << "prop:37748765@1+x"
                                          << "--- свойство 37748765 (4 байта) от 1:\n";
        QTest::newRow("offset") << "prop:37748765@1"
                                << "--- свойство 37748765 (4 байта) от 1:\n     1  01 00 00\n";
        QTest::newRow("past the end") << "prop:37748765@9+4"
                                      << "--- свойство 37748765 (4 байта) от 9:\n";
        // This id is 37748765 + 2^32. Cut to 32 bits it would find the existing property, so 0
        // bytes show that it is not wrapped around.
        QTest::newRow("too large an id") << "prop:4332716061"
                                         << "--- свойство 4332716061 (0 байта) от 0:\n";
        QTest::newRow("not a number") << "prop:x1"
                                      << "--- свойство x1 (0 байта) от 0:\n";
        QTest::newRow("field map, length 0") << "prop:131092@0+0"
                                             << "--- свойство 131092 (924 байта) от 0:\n";
        QTest::newRow("absent") << "prop:77"
                                << "--- свойство 77 (0 байта) от 0:\n";
    }
    void prop()
    {
        QFETCH(QString, entry);
        QTEST(dump({ entry }).section(QLatin1Char('\n'), 1), "out");
    }

    void propWithoutRange()
    {
        const QStringList lines
            = dump({ QStringLiteral("prop:1003") }).section(QLatin1Char('\n'), 1).split('\n');
        QCOMPARE(lines.first(), QStringLiteral("--- свойство 1003 (300 байта) от 0:"));
        QCOMPARE(lines.size(), 1 + 16 + 1); // 256 bytes, 16 a line
        // Index 0 is the heading, so index 16 is the last data line and starts at 15 × 16 = 240.
        QCOMPARE(lines.at(16),
            QStringLiteral("   240  02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02"));
    }

    void map()
    {
        QCOMPARE(dump({ QStringLiteral("map:1001"), QStringLiteral("map:1002") })
                     .section(QLatin1Char('\n'), 1),
            QStringLiteral("--- карта 1001: 61 байта, 2 записа\n"
                           "   0: mask=11223344 off=5 b6=6 w8=7 field=0x0b400033 (51) w16=9 "
                           "cat=0x0a size=4 w24=12\n"
                           "   1: mask=11223344 off=5 b6=6 w8=7 field=0x0b400033 (51) w16=9 "
                           "cat=0x0a size=4 w24=12\n"
                           "--- карта 1002: 20 байта, 0 записа\n"));
    }

    void records()
    {
        const QString header
            = dump({ QStringLiteral("rec:TBkndTask:47") }).section(QLatin1Char('\n'), 1);
        QVERIFY(header.startsWith(QStringLiteral("---    114/TBkndTask: 5 записа; мета2 по ")));
        QCOMPARE(header.count(QLatin1Char('\n')), 1);
        // Records -2, -1 and 0 are asked for, and just the existing record 0 is printed.
        const QString some = dump({ QStringLiteral("rec:TBkndTask:47:-2:3") });
        QCOMPARE(some.count(QStringLiteral("] мета: ")), 1);
        QVERIFY(some.contains(QStringLiteral("\n[0] мета: ")));
        QVERIFY(some.contains(QStringLiteral("     данни (")));
        QVERIFY(some.contains(QStringLiteral("\n          0  ")));
        // Starting at 3, two of the five records are left, although ten are asked for.
        QCOMPARE(
            dump({ QStringLiteral("rec:TBkndTask:47:3:10") }).count(QStringLiteral("] мета: ")), 2);
        // A size of 0 for the second metadata yields no records instead of a failed division.
        QCOMPARE(dump({ QStringLiteral("rec:TBkndTask:0:0:10") }).section(QLatin1Char('\n'), 1),
            QStringLiteral("---    114/TBkndTask: 0 записа; мета2 по 0 байта (60 записа)\n"));
    }

    void variableData()
    {
        const QString all = dump({ QStringLiteral("var:TBkndTask") }).section(QLatin1Char('\n'), 1);
        // The blank row has no variable data, so four of the five rows are counted and unique id 9
        // is absent from the list.
        QVERIFY(all.startsWith(QStringLiteral(
            "---    114/TBkndTask: 4 записа с данни, 4 полета; номера: 0 1 2 3…\n")));
        QVERIFY(all.endsWith(QStringLiteral("  вид 14: 4\n")));
        const QString one
            = dump({ QStringLiteral("var:TBkndTask:1") }).section(QLatin1Char('\n'), 1);
        QVERIFY(one.contains(
            QStringLiteral("\n  14 [12]: 18 04 37 04 3a 04 3e 04 3f 04 00 00  „Изкоп“\n")));
    }
};

// The class is defined in a .cpp file, so the moc output has to be included here, after the
// definition.
ZMO_TEST(TestMppDump)
#include "tst_mppdump.moc"
