/*
 * Generates Microsoft Project files from a mppw::File description and checks the mpp::Project that
 * the reader makes of them. A reading test takes the small valid file of mppw::project(), changes
 * rows, fields, properties or whole streams, and passes it to READ, which turns it into bytes,
 * parses them and checks the model's invariants before the test's own comparisons. Row values are
 * keyed by field number and written in the file's raw units, while the expected values are in the
 * model's units. The seeds at the end are read from stored files instead, and can be written anew
 * from the same generator.
 */
#include "formats/mppproject.h"
#include "formats/mpptables.h"
#include "formats/mpptext.h"
#include "mppinvariants.h"
#include "mppwriter.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using mppw::File;
using mppw::Row;

// Reads a generated file and checks the model's promises on the result.
#define READ(project, file)                                                                    \
    const mpp::Project project = mpp::readData((file).bytes());                                 \
    QVERIFY2(mppcheck::broken(project).isEmpty(), qPrintable(mppcheck::broken(project)))

namespace {

// One string per task in model order, the ID followed by the name, so a single comparison covers
// order, numbering and blank rows: "3-" is a blank row with ID 3.
QStringList ids(const mpp::Project &p)
{
    QStringList out;
    for (const mpp::Task &t : p.tasks)
        out << QStringLiteral("%1%2").arg(t.id).arg(t.isNull ? QStringLiteral("-") : t.name);
    return out;
}

// Field 1145 holds the row's position in the sheet as a floating-point number. It is given apart
// from id so that a test can make the stored ID disagree with the position.
Row taskAt(int uid, int id, const QString &name, double row)
{
    Row r = mppw::task(uid, id, name);
    r.values.insert(1145, mppw::dbl(row));
    return r;
}

// The 2 in this text and in the next one is the count that the rows of numbering() lead to; other
// counts need their own text.
const QString kBlankWarning = QStringLiteral(
    "Празните редове (2) не са запазени — номерата на редовете може да са с толкова по-малки от "
    "тези в MS Project.");
const QString kRenumberWarning = QStringLiteral(
    "Номерата на 2 реда са дадени наново по реда на графика (записаните във файла са остарели).");

} // namespace

class TestMppRead : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("format");
        // The text names MPP12; rows for other formats replace that name in a copy.
        const QString old = QStringLiteral(
            "Файлът е записан във формата MPP12 на по-стара версия на Microsoft Project. Чете се "
            "форматът на Project 2010 и по-новите — отворете файла в MS Project и го запишете наново.");
        const QString notProject = QStringLiteral("Това не е файл на Microsoft Project.");
        QTest::newRow("Project 2007") << "mpp12" << old << "Microsoft Project 2007" << "MPP12";
        // A newer program that saved in an old format: the message makes no claim on the version.
        QTest::newRow("Project 2010 saving MPP9")
            << "mpp9" << QString(old).replace(QStringLiteral("MPP12"), QStringLiteral("MPP9"))
            << "Microsoft Project 2010" << "MPP9";
        // Without a usable program identifier nothing is known about the file, so application and
        // format stay empty; later refusals have both filled in.
        QTest::newRow("no CompObj") << "nocompobj" << notProject << "" << "";
        QTest::newRow("another program") << "word" << notProject << "" << "";
        QTest::newRow("Project 98")
            << "mpp8" << QString(old).replace(QStringLiteral("MPP12"), QStringLiteral("MPP8"))
            << "Microsoft Project 2010" << "MPP8";
        // The message quotes the format string as stored, while format stays empty because no
        // known format was found.
        QTest::newRow("unknown format")
            << "mpp7" << QStringLiteral("Непознат формат на Microsoft Project („MSProject.MPP7“).")
            << "Microsoft Project 2010" << "";
        QTest::newRow("password")
            << "password" << QStringLiteral("Файлът е защитен с парола за отваряне — не може да се прочете.")
            << "Microsoft Project 2010" << "MPP14";
        QTest::newRow("no properties")
            << "noprops" << QStringLiteral("Повреден файл на Microsoft Project (няма свойства на проекта).")
            << "Microsoft Project 2010" << "MPP14";
        // A missing table and a field map that lacks the ID give the same message, as the tasks
        // cannot be numbered in either case.
        QTest::newRow("no task table")
            << "notasks"
            << QStringLiteral("Повреден файл на Microsoft Project (таблицата със задачите не се чете).")
            << "Microsoft Project 2010" << "MPP14";
        QTest::newRow("task map without ID")
            << "noid"
            << QStringLiteral("Повреден файл на Microsoft Project (таблицата със задачите не се чете).")
            << "Microsoft Project 2010" << "MPP14";
    }
    void refusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, error);
        File f = mppw::project();
        if (change == QLatin1String("mpp12")) {
            f.application = QStringLiteral("Microsoft Project 12.0");
            f.formatString = QStringLiteral("MSProject.MPP12");
        } else if (change == QLatin1String("mpp9")) {
            f.formatString = QStringLiteral("MSProject.MPP9");
        } else if (change == QLatin1String("nocompobj")) {
            f.compObj = false;
        } else if (change == QLatin1String("word")) {
            f.formatString = QStringLiteral("Word.Document.8");
        } else if (change == QLatin1String("mpp8") || change == QLatin1String("mpp7")) {
            // The two rows named "mpp8" and "mpp7" double as the format's own name, so the
            // upper-case form completes the string: "MSProject.MPP8".
            f.formatString = QStringLiteral("MSProject.") + change.toUpper();
        } else if (change == QLatin1String("password")) {
            // This replaces the whole property stream with a single property, the password flag
            // set to 1. The file is otherwise well formed, so the refusal comes from the flag.
            f.props14 = mppw::propStream({{0x35400000, QByteArray("\x01", 1)}});
        } else if (change == QLatin1String("noprops")) {
            f.projectProps = false;
        } else if (change == QLatin1String("notasks")) {
            f.taskTable = false;
        } else if (change == QLatin1String("noid")) {
            // Field 23 is the ID. Dropping it from the map leaves the rows in place but with no
            // way to find their IDs.
            f.tasks.fields.removeIf([](const mppw::Field &x) { return x.id == 23; });
        }
        // READ declares p in this scope and leaves the slot if an invariant is broken. Refused
        // files go through it too, so a project with ok false has to keep the model's promises as
        // well.
        READ(p, f);
        QVERIFY(!p.ok);
        QCOMPARE(p.error, error);
        QTEST(p.application, "application");
        QTEST(p.format, "format");
    }

    void notACompoundFile()
    {
        // readData gets bytes and read gets a path, so a file that cannot be opened has a message
        // of its own, apart from one with the wrong content.
        const mpp::Project p = mpp::readData("not a compound file at all");
        QVERIFY(!p.ok);
        QCOMPARE(p.error, QStringLiteral("Файлът не е във формат OLE2."));
        QTemporaryDir dir;
        const mpp::Project missing = mpp::read(dir.filePath(QStringLiteral("няма.mpp")));
        QCOMPARE(missing.error, QStringLiteral("Файлът не може да бъде отворен."));
    }

    void versions_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("formatString");
        QTest::addColumn<QString>("name");
        // The number after the program's name becomes a year: 14 is 2010, 15 is 2013, 16 is 2016
        // or later. A template and a global file count as MPP14 like a plain project.
        QTest::newRow("2010") << "Microsoft Project 14.0" << "MSProject.MPP14" << "Microsoft Project 2010";
        QTest::newRow("template") << "Microsoft Project 15.0" << "MSProject.MPT14" << "Microsoft Project 2013";
        QTest::newRow("global") << "Microsoft Project 14.0" << "MSProject.GLOBAL14" << "Microsoft Project 2010";
        QTest::newRow("2016") << "Microsoft Project 16.0" << "MSProject.MPP14"
                              << "Microsoft Project 2016 или по-нов";
        // There is no release with the number 13, so the name is passed on as it was stored
        // instead of being given a year.
        QTest::newRow("13 is no version") << "Microsoft Project 13.0" << "MSProject.MPP14"
                                          << "Microsoft Project 13.0";
        QTest::newRow("no number") << "Microsoft Project" << "MSProject.MPP14" << "Microsoft Project";
    }
    void versions()
    {
        QFETCH(QString, application);
        QFETCH(QString, formatString);
        File f = mppw::project();
        f.application = application;
        f.formatString = formatString;
        READ(p, f);
        QVERIFY2(p.ok, qPrintable(p.error));
        QTEST(p.application, "name");
        QCOMPARE(p.format, QStringLiteral("MPP14"));
        QCOMPARE(ids(p), QStringList {QStringLiteral("0Проект")});
    }

    void emptyTaskTableKeepsCalendars()
    {
        File f = mppw::project();
        // The table is still there but has no rows, which is a different error from a table that
        // cannot be read. The calendars are filled in although ok is false, so a failed read may
        // leave part of the model set.
        f.tasks.rows.clear();
        READ(p, f);
        QVERIFY(!p.ok);
        QCOMPARE(p.error, QStringLiteral("В графика няма задачи."));
        QCOMPARE(p.calendars.size(), 1);
        QCOMPARE(p.calendars.first().name, QStringLiteral("Стандартен"));
        QCOMPARE(p.calendarName, QStringLiteral("Стандартен"));
    }

    void projectProperties()
    {
        File f = mppw::project();
        const QDateTime start(QDate(2026, 3, 2), QTime(8, 0));
        // Assigning replaces the default properties, where other tests add to them. Two values are
        // stored as 0, and no result below is 0, so a zero gives way to a default. Times of day
        // are in tenths of a minute: 4800 is 480 minutes, 08:00.
        f.props = {{0x240001D, mppw::i32(0)},       {0x240001E, mppw::i32(2100)},
                   {0x240138F, mppw::u16(0)},       {0x240001C, mppw::u16(4800)},
                   {0x2400002, mppw::date(start)},  {0x2400010, mppw::text(QStringLiteral("€"))},
                   {0x240000E, mppw::text(QStringLiteral("Смяна"))}};
        // The creation time is stored in UTC and the model holds local time, so the check below
        // converts before it compares.
        const QDateTime created(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC);
        // The title is in single bytes, which the code page 1251 stored in the same set turns into
        // "Склад"; the author is stored as UTF-16 and does not need it. An empty date at 13 has to
        // leave lastSaved null. The second stream name is split because D is a hex digit and would
        // be drawn into \x05.
        f.extra = {{QStringLiteral("\x05SummaryInformation"),
                    mppw::propertySet({mppw::setCodePage(1251),
                                       mppw::setString(2, QByteArray("\xd1\xea\xeb\xe0\xe4")),
                                       mppw::setUnicode(4, QStringLiteral("Иван")),
                                       mppw::setFileTime(12, created), mppw::setFileTime(13, {})})},
                   {QStringLiteral("\x05" "DocumentSummaryInformation"),
                    mppw::propertySet({mppw::setString(15, "ZM Build")})}};
        READ(p, f);
        QVERIFY2(p.ok, qPrintable(p.error));
        QCOMPARE(p.minutesPerDay, 480.0);
        QCOMPARE(p.minutesPerWeek, 2100.0);
        QCOMPARE(p.daysPerMonth, 20.0);
        QCOMPARE(p.defaultStart, 480);
        QCOMPARE(p.defaultFinish, 1020);
        QCOMPARE(p.start, start);
        QCOMPARE(p.currencySymbol, QStringLiteral("€"));
        QCOMPARE(p.calendarName, QStringLiteral("Смяна"));
        QCOMPARE(p.title, QStringLiteral("Склад"));
        QCOMPARE(p.author, QStringLiteral("Иван"));
        QCOMPARE(p.company, QStringLiteral("ZM Build"));
        QCOMPARE(p.created, created.toLocalTime());
        QVERIFY(p.lastSaved.isNull());
    }

    // Tasks stored out of their sheet order, with blank rows between them.
    void numbering_data()
    {
        QTest::addColumn<int>("blanks");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("warnings");
        // The tasks stand at positions 1, 2 and 4, which leaves one gap, at 3. A single blank row
        // can fill it, whatever ID it has stored. Two blank rows do not fit one gap, so both are
        // dropped, the last task moves up to 3 and a warning gives their number.
        QTest::newRow("one blank row") << 1 << QStringList {"1А", "2Б", "3-", "4В"}
                                       << QStringList {kRenumberWarning};
        QTest::newRow("two blank rows") << 2 << QStringList {"1А", "2Б", "3В"}
                                        << QStringList {kBlankWarning, kRenumberWarning};
    }
    void numbering()
    {
        QFETCH(int, blanks);
        File f = mppw::project();
        // The stored IDs of the last two tasks are 3 and 2 but their positions are 2 and 4, so
        // both get new numbers. This is why renumbered is 2 in either case.
        f.tasks.rows = {taskAt(1, 1, QStringLiteral("А"), 1), taskAt(2, 3, QStringLiteral("Б"), 2),
                        taskAt(3, 2, QStringLiteral("В"), 4)};
        for (int k = 0; k < blanks; ++k)
            f.tasks.rows.append(mppw::blankRow(10 + k, 7 + k));
        READ(p, f);
        QVERIFY2(p.ok, qPrintable(p.error));
        QTEST(ids(p), "rows");
        QTEST(p.warnings, "warnings");
        QCOMPARE(p.renumbered, 2);
        // The unique id 10 shows that the row in the gap is the stored blank one and not one made
        // up to fill the sequence.
        if (blanks == 1)
            QCOMPARE(p.tasks.at(2).uid, 10);
    }

    void rowsInStoredOrder()
    {
        File f = mppw::project();
        Row unnamed = mppw::task(4, 2, {});
        // Clearing the variable data takes away the name, so this row shares ID 2 with a named row
        // and has nothing to show.
        unnamed.var.clear();
        Row deleted = mppw::task(2, 2, QStringLiteral("изтрит"));
        // Bit 2 in the row's metadata marks a deleted row; it competes for ID 2 as well and must
        // be left out before numbers are given.
        deleted.metaFlags = 2;
        // No positions are set here, in contrast to numbering(), so the order comes from the
        // stored IDs and a change is made just where two shown rows collide.
        f.tasks.rows = {mppw::task(1, 1, QStringLiteral("А")), unnamed, mppw::task(3, 2, QStringLiteral("Б")),
                        deleted, mppw::task(5, 4, QStringLiteral("Г")), mppw::task(6, 4, QStringLiteral("Д")),
                        mppw::blankRow(9, 3)};
        READ(p, f);
        QVERIFY2(p.ok, qPrintable(p.error));
        // The unnamed row gives way to the named one of ID 2; the blank row
        // keeps its stored ID 3; the second task of ID 4 moves on to 5.
        QCOMPARE(ids(p), (QStringList {"1А", "2Б", "3-", "4Г", "5Д"}));
        QCOMPARE(p.renumbered, 1);
        QCOMPARE(p.warnings, QStringList {QStringLiteral("Номерата на 1 ред са дадени наново по реда на "
                                                         "графика (записаните във файла са остарели).")});
    }

    // Deleted rows stay in the table with the deleted flag, the short ones
    // too; their stored IDs collide with the rows that are shown.
    void deletedShortRowsTakeNoId()
    {
        File f = mppw::project();
        Row goneFirst = mppw::blankRow(7, 1);
        goneFirst.metaFlags = 2 | 4;
        Row goneThird = mppw::blankRow(8, 3);
        goneThird.metaFlags = 2 | 4;
        // Three rows claim ID 3 or lie around it: a deleted one with unique id 8, a blank one with
        // 9, and the task after them with 4. If the deleted rows took part, the IDs 1 and 3 would
        // collide and tasks would be renumbered.
        f.tasks.rows = {mppw::task(1, 1, QStringLiteral("А")), goneFirst, mppw::task(2, 2, QStringLiteral("Б")),
                        goneThird, mppw::blankRow(9, 3), mppw::task(3, 4, QStringLiteral("В"))};
        // Links name tasks by unique id. The successor 3 is the task with ID 4, the last one in
        // the list, and its predecessor is shown by ID.
        f.links = {{1, 1, 3}};
        READ(p, f);
        QVERIFY2(p.ok, qPrintable(p.error));
        QCOMPARE(ids(p), (QStringList {"1А", "2Б", "3-", "4В"}));
        QCOMPARE(p.tasks.at(2).uid, 9);
        QCOMPARE(p.renumbered, 0);
        QCOMPARE(mpp::predecessorsText(p.tasks.at(3), p), QStringLiteral("1"));
    }

    // Files of Project 2013 and later put the ID before the unique id in a
    // full row; a blank row keeps its unique id at 0 and its ID at 4.
    void blankRowOfLaterLayout()
    {
        File f = mppw::project();
        f.application = QStringLiteral("Microsoft Project 15.0");
        // Finds a field's entry in the map by its number. Both fields looked up must be in the
        // default map, since swapping through an end iterator is undefined.
        const auto at = [&](int id) {
            return std::find_if(f.tasks.fields.begin(), f.tasks.fields.end(),
                                [id](const mppw::Field &x) { return x.id == id; });
        };
        // Fields 86 and 23 are the unique id and the ID. Trading their entries gives full rows the
        // later order, while blank rows do not follow the map.
        std::iter_swap(at(86), at(23));
        f.tasks.rows = {mppw::task(1, 1, QStringLiteral("А")), mppw::task(2, 2, QStringLiteral("Б")),
                        mppw::blankRow(8, 3), mppw::task(3, 4, QStringLiteral("В"))};
        READ(p, f);
        QVERIFY2(p.ok, qPrintable(p.error));
        QCOMPARE(ids(p), (QStringList {"1А", "2Б", "3-", "4В"}));
        // Had the blank row been read by the swapped map, its unique id and ID would have changed
        // places and this would be 3.
        QCOMPARE(p.tasks.at(2).uid, 8);
        QCOMPARE(p.renumbered, 0);
    }

    void summaryTaskNumberedFromZero()
    {
        File f = mppw::project();
        // The rows are added behind the default task with ID 0, the project summary. The last
        // argument is the outline level: level 2 under "Етап" is what makes that task a summary,
        // and numbering starts from the 0 row.
        f.tasks.rows += {mppw::task(1, 1, QStringLiteral("Етап"), 1), mppw::task(2, 2, QStringLiteral("Изкоп"), 2)};
        READ(p, f);
        QCOMPARE(ids(p), (QStringList {"0Проект", "1Етап", "2Изкоп"}));
        QVERIFY(p.tasks.at(0).summary);
        QVERIFY(p.tasks.at(1).summary);
        QVERIFY(!p.tasks.at(2).summary);
        QVERIFY(p.warnings.isEmpty());
    }

    void taskFields()
    {
        File f = mppw::project();
        const QDateTime start(QDate(2026, 4, 6), QTime(8, 0));
        const QDateTime finish(QDate(2026, 4, 10), QTime(17, 0));
        Row t = mppw::task(7, 1, QStringLiteral("Кофраж"));
        t.values.insert(35, mppw::date(start));
        t.values.insert(36, mppw::date(finish));
        // Durations are in tenths of a minute: 24000 is 2400 minutes, five days of eight hours.
        t.values.insert(29, mppw::i32(24000));
        // The low part of the unit field is the unit, 5 for hours, and bit 32 marks the duration
        // as estimated.
        t.values.insert(181, mppw::u16(5 | 32));
        t.values.insert(32, mppw::u16(40));
        // Work is in thousandths of a minute and cost in hundredths: 2400000 gives 2400 minutes
        // and 123456 gives 1234.56.
        t.values.insert(0, mppw::dbl(2400000));
        t.values.insert(5, mppw::dbl(123456));
        // Fields 438 and 439 are two slack values in tenths of a minute. The smaller one counts,
        // so 600 and 300 give 30 minutes.
        t.values.insert(438, mppw::i32(600));
        t.values.insert(439, mppw::i32(300));
        t.var.insert(16, mppw::text(QStringLiteral("1.2")));
        // The notes are RTF with bytes in code page 1251, and have to come out as plain decoded
        // text.
        t.var.insert(15, QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'c1\\'e5\\'eb\\'e5\\'e6\\'ea\\'e0}"));
        // The spaces around the text are trimmed. Of the two numbers below, 2.5 is kept and 0 is
        // treated as not filled in, so numberFields has one entry.
        t.var.insert(51, mppw::text(QStringLiteral("  Бетон  ")));
        t.var.insert(87, mppw::dbl(2.5));
        t.var.insert(88, mppw::dbl(0));
        // Files of Project 2016 and later store the task mode.
        f.application = QStringLiteral("Microsoft Project 16.0");
        t.fixed2Flags = 64;
        Row manual = mppw::task(8, 2, QStringLiteral("Ръчна"));
        // In this layout bit 64 marks a task as active and bit 128 as manually scheduled; the
        // third task has the second bit without the first.
        manual.fixed2Flags = 64 | 128;
        manual.values.insert(35, mppw::date(start));
        manual.values.insert(36, mppw::date(finish));
        // Fields 1283 and 1284 are the manual dates, a week after the scheduled ones in 35 and 36.
        // For a manual task the manual pair becomes start and finish, and the other pair is kept
        // as the scheduled dates.
        manual.values.insert(1283, mppw::date(start.addDays(7)));
        manual.values.insert(1284, mppw::date(finish.addDays(7)));
        // The manual duration and its unit have fields of their own. Zero makes the task a
        // milestone, and unit 7 is days.
        manual.values.insert(1288, mppw::i32(0));
        manual.values.insert(1289, mppw::u16(7));
        Row inactive = mppw::task(9, 3, QStringLiteral("Спряна"));
        inactive.fixed2Flags = 128; // manual, one manual date only
        inactive.values.insert(1283, mppw::date(start));
        f.tasks.rows = {t, manual, inactive};
        // The slack limit for critical tasks is one day here, which is what turns 30 minutes of
        // slack into a critical task.
        f.props += {{0x2400014, mppw::i32(1)}};
        READ(p, f);
        QVERIFY2(p.ok, qPrintable(p.error));
        const mpp::Task &a = p.tasks.at(0);
        QCOMPARE(a.start, start);
        QCOMPARE(a.finish, finish);
        QCOMPARE(a.duration, 2400.0);
        QCOMPARE(a.durationUnits, QStringLiteral("h"));
        QVERIFY(a.estimated);
        QCOMPARE(a.work, 2400.0);
        QCOMPARE(a.cost, 1234.56);
        QCOMPARE(a.totalSlack, 30.0);
        QVERIFY(a.critical); // 30 minutes within one day of slack
        QVERIFY(!a.milestone);
        // The test sets neither a calendar nor a priority: -1 stands for no calendar of its own
        // and 500 is the middle priority.
        QCOMPARE(a.calendarUid, -1);
        QCOMPARE(a.priority, 500);
        QCOMPARE(a.wbs, QStringLiteral("1.2"));
        QCOMPARE(a.notes, QStringLiteral("Бележка"));
        QCOMPARE(a.textFields, (QHash<QString, QString> {{"Text1", "Бетон"}}));
        QCOMPARE(a.numberFields, (QHash<QString, double> {{"Number1", 2.5}}));
        QVERIFY(a.active && !a.manual);
        QCOMPARE(a.fixedMeta.size(), 47);
        const mpp::Task &m = p.tasks.at(1);
        QVERIFY(m.manual);
        QCOMPARE(m.start, start.addDays(7));
        QCOMPARE(m.scheduledStart, start);
        QCOMPARE(m.scheduledFinish, finish);
        QVERIFY(m.milestone);
        QCOMPARE(m.durationUnits, QStringLiteral("d"));
        const mpp::Task &i = p.tasks.at(2);
        QVERIFY(!i.active && i.manual);
        // A manual start without a manual finish is not used, and the row has no scheduled dates
        // either, so both dates stay null.
        QVERIFY(i.start.isNull() && i.scheduledStart.isNull());
    }

    void durationUnits_data()
    {
        QTest::addColumn<int>("units"); // -1: the field is not in the map
        QTest::addColumn<int>("projectDefault"); // -1: no property
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("estimated");
        // Unit 21 means the project's default, here 5 for hours. With neither a unit nor a default
        // the result is days, and days also when the field is not in the map, even though the
        // project has a default. In the last row 9 is weeks and 32 the estimated bit.
        QTest::newRow("21 takes the default") << 21 << 5 << "h" << false;
        QTest::newRow("0 without a default") << 0 << -1 << "d" << false;
        QTest::newRow("no field") << -1 << 5 << "d" << false;
        QTest::newRow("estimated weeks") << (9 | 32) << 5 << "w" << true;
    }
    void durationUnits()
    {
        QFETCH(int, units);
        QFETCH(int, projectDefault);
        File f = mppw::project();
        Row t = mppw::task(1, 1, QStringLiteral("А"));
        // Taking the field out of the map differs from storing 0: the reader finds no unit at all,
        // for this or any other task in the file.
        if (units < 0)
            f.tasks.fields.removeIf([](const mppw::Field &x) { return x.id == 181; });
        else
            t.values.insert(181, mppw::u16(quint16(units)));
        if (projectDefault >= 0)
            f.props += {{0x2400015, mppw::u16(quint16(projectDefault))}};
        f.tasks.rows = {t};
        READ(p, f);
        QTEST(p.tasks.first().durationUnits, "code");
        QTEST(p.tasks.first().estimated, "estimated");
    }

    void critical_data()
    {
        QTest::addColumn<int>("slack1");
        QTest::addColumn<int>("slack2");
        QTest::addColumn<int>("limitDays");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("critical");
        QTest::addColumn<QString>("scheduled"); // "auto", "manual", or a bit that is no task mode
        // The slack is the smaller of the two, in tenths of a minute, and the limit is in days: 30
        // minutes is over a limit of 0 and within one of 1 day. A finished task is not critical
        // even with no slack, while one at 99 percent still can be.
        QTest::newRow("30 minutes, limit 0") << 600 << 300 << 0 << 0 << false << "auto";
        QTest::newRow("30 minutes, limit 1 day") << 600 << 300 << 1 << 0 << true << "auto";
        QTest::newRow("no slack, done") << 0 << 0 << 0 << 100 << false << "auto";
        QTest::newRow("negative slack") << -50 << 300 << 0 << 99 << true << "auto";
        QTest::newRow("no slack") << 0 << 0 << 0 << 0 << true << "auto";
        // A manual task needs negative slack to be critical; zero, which is enough for an
        // automatic one, does not count.
        QTest::newRow("manual, no slack") << 0 << 0 << 0 << 0 << false << "manual";
        QTest::newRow("manual, negative slack") << -50 << 0 << 0 << 0 << true << "manual";
        // The bits once read as manual are set on automatically scheduled
        // tasks in files of Project 2010 and 2013.
        QTest::newRow("bit 8 of 2010, no slack") << 0 << 0 << 0 << 0 << true << "bit 2010";
        QTest::newRow("bit 128 of 2013, no slack") << 0 << 0 << 0 << 0 << true << "bit 2013";
    }
    void critical()
    {
        QFETCH(int, slack1);
        QFETCH(int, slack2);
        QFETCH(int, limitDays);
        QFETCH(int, percent);
        QFETCH(QString, scheduled);
        File f = mppw::project();
        Row t = mppw::task(1, 1, QStringLiteral("А"));
        // Bit 128 means manual from Project 2016 on, so the application has to be set along with
        // the flags. The 2013 case below has the same flags and differs in the application alone.
        if (scheduled == QLatin1String("manual")) {
            f.application = QStringLiteral("Microsoft Project 16.0");
            t.fixed2Flags = 64 | 128;
        } else if (scheduled == QLatin1String("bit 2010")) {
            // Bit 4 is the active flag of the older layout, and bit 8 is the one that must have no
            // effect.
            t.fixed2Flags = 4 | 8;
        } else if (scheduled == QLatin1String("bit 2013")) {
            f.application = QStringLiteral("Microsoft Project 15.0");
            t.fixed2Flags = 64 | 128;
        }
        t.values.insert(438, mppw::i32(slack1));
        t.values.insert(439, mppw::i32(slack2));
        t.values.insert(32, mppw::u16(quint16(percent)));
        f.tasks.rows = {t};
        f.props += {{0x2400014, mppw::i32(limitDays)}};
        READ(p, f);
        // Dividing by 10.0 keeps the fraction and turns tenths into minutes: -50 and 300 give
        // -5.0.
        QCOMPARE(p.tasks.first().totalSlack, qMin(slack1, slack2) / 10.0);
        QTEST(p.tasks.first().critical, "critical");
        QCOMPARE(p.tasks.first().manual, scheduled == QLatin1String("manual"));
    }

    void laterLayoutFlags_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<bool>("manual");
        // The same flags are read with three program versions, so the version has to decide
        // whether bit 128 is the task mode. Version 19 checks that releases after 2016 follow its
        // reading.
        QTest::newRow("Project 2013") << "Microsoft Project 15.0" << false;
        QTest::newRow("Project 2016") << "Microsoft Project 16.0" << true;
        QTest::newRow("Project 2019") << "Microsoft Project 19.0" << true;
    }
    void laterLayoutFlags()
    {
        File f = mppw::project();
        QFETCH(QString, application);
        f.application = application;
        Row t = mppw::task(1, 1, QStringLiteral("А"));
        t.fixed2Flags = 4 | 128; // active in the old layout, manual in the new
        f.tasks.rows = {t};
        READ(p, f);
        // Bit 64 is not set, so the task is inactive in all three rows; the old active bit 4 must
        // not be looked at in the later layout.
        QVERIFY(!p.tasks.first().active);
        QTEST(p.tasks.first().manual, "manual");
    }

    // A milestone the user set on a task that lasts keeps its duration; a
    // summary task is never a milestone, and the project summary task is a
    // summary even when it stands alone.
    void storedMilestones_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("bit");
        // The place of the user's milestone mark depends on the layout: byte 8, bit 32 of the
        // row's metadata in 2010, byte 10, bit 2 in 2013.
        QTest::newRow("Project 2010") << "Microsoft Project 14.0" << 8 << 32;
        QTest::newRow("Project 2013") << "Microsoft Project 15.0" << 10 << 2;
    }
    void storedMilestones()
    {
        QFETCH(QString, application);
        QFETCH(int, byte);
        QFETCH(int, bit);
        File f = mppw::project();
        f.application = application;
        // The stage carries the milestone mark too, but the level 2 rows after it make it a
        // summary, and that has to win.
        Row stage = mppw::task(1, 1, QStringLiteral("Етап"), 1);
        stage.metaBytes.insert(byte, quint8(bit));
        Row handover = mppw::task(2, 2, QStringLiteral("Предаване"), 2);
        // 48000 tenths of a minute are 4800 minutes, ten days of eight hours, so the milestone
        // comes from the mark and not from a zero duration.
        handover.values.insert(29, mppw::i32(4800 * 10));
        handover.values.insert(35, mppw::date(QDateTime(QDate(2026, 4, 6), QTime(8, 0))));
        handover.metaBytes.insert(byte, quint8(bit));
        Row other = mppw::task(3, 3, QStringLiteral("Изкоп"), 2);
        other.values.insert(29, mppw::i32(4800 * 10));
        other.metaBytes.insert(byte == 8 ? 10 : 8, quint8(byte == 8 ? 2 : 32)); // the other layout's bit
        f.tasks.rows = {stage, handover, other};
        READ(p, f);
        QVERIFY(p.tasks.at(0).summary && !p.tasks.at(0).milestone);
        QVERIFY(p.tasks.at(1).milestone);
        QCOMPARE(p.tasks.at(1).duration, 4800.0);
        QVERIFY(!p.tasks.at(2).milestone);

        File lone = mppw::project(); // the project summary task alone, with no duration
        // With a start and no duration this row looks like a milestone by its values. Its being
        // the project summary has to prevent that, as there is no child row to make it a summary.
        lone.tasks.rows.first().values.insert(35, mppw::date(QDateTime(QDate(2026, 4, 6), QTime(8, 0))));
        READ(q, lone);
        QVERIFY2(q.ok, qPrintable(q.error));
        QVERIFY(q.tasks.first().summary && !q.tasks.first().milestone);
    }

    void links_data()
    {
        QTest::addColumn<bool>("layout2013");
        QTest::newRow("Project 2010") << false;
        QTest::newRow("Project 2013") << true;
    }
    void links()
    {
        QFETCH(bool, layout2013);
        File f = mppw::project();
        // Both the program version and the link table's layout are switched, because the reader
        // has to find the same links in either form.
        f.application = layout2013 ? QStringLiteral("Microsoft Project 16.0") : f.application;
        f.layout2013 = layout2013;
        f.tasks.rows = {mppw::task(1, 1, QStringLiteral("А")), mppw::task(2, 2, QStringLiteral("Б")),
                        mppw::task(3, 3, QStringLiteral("В"))};
        // An entry is unique id, predecessor, successor, type, lag, lag unit and flags. Link 1
        // from 2 to 3 is kept. The second entry links 3 to itself, the third repeats the pair 2
        // and 3, and the last points to a task that does not exist, so these are left out. Link 5
        // from 1 to 3 is kept, which leaves two predecessors for task 3.
        f.links = {{1, 2, 3, 3, -4800, 5}, {2, 3, 3}, {3, 2, 3}, {2, 1, 2}, {5, 1, 3, 1, 0, 7},
                   {6, 1, 2, 0, 0, 7, 1}, {7, 2, 9}};
        READ(p, f);
        const QList<mpp::Link> &in = p.tasks.at(2).predecessors;
        // The link from 1 is stored after the one from 2 and still comes first, so the order is
        // not that of the file.
        QCOMPARE(in.size(), 2);
        QCOMPARE(in.at(0).predecessorUid, 1);
        QCOMPARE(in.at(0).type, QStringLiteral("FS"));
        QCOMPARE(in.at(1).predecessorUid, 2);
        QCOMPARE(in.at(1).type, QStringLiteral("SS"));
        // The lag is stored in tenths of a minute: -4800 gives -480, eight hours of overlap, while
        // lagRaw keeps the stored number. Unit 5 is hours, as for durations.
        QCOMPARE(in.at(1).lag, -480.0);
        QCOMPARE(in.at(1).lagRaw, -4800);
        QCOMPARE(in.at(1).lagUnits, QStringLiteral("h"));
        QCOMPARE(in.at(1).lagFormat, 5);
        QVERIFY(p.tasks.at(1).predecessors.isEmpty()); // uid 2 is not above 3, uid 6 is flagged
    }

    void labels_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("units");
        QTest::addColumn<QString>("expected");
        // For a working resource 1.0 means full time and is not shown, and other amounts are
        // percentages. A material shows its amount with a decimal comma and its label if it has
        // one. A cost resource shows no amount, not even 3.
        QTest::newRow("half") << 0 << "" << 0.5 << "Кран[50%]";
        QTest::newRow("full") << 0 << "" << 1.0 << "Кран";
        QTest::newRow("material") << 1 << "м³" << 2.5 << "Кран[2,5 м³]";
        QTest::newRow("no label") << 1 << "" << 2.5 << "Кран[2,5]";
        QTest::newRow("cost") << 2 << "" << 3.0 << "Кран";
    }
    void labels()
    {
        QFETCH(int, type);
        QFETCH(QString, label);
        QFETCH(double, units);
        mpp::Resource r;
        r.name = QStringLiteral("Кран");
        r.type = type;
        r.materialLabel = label;
        QTEST(mpp::resourceLabel(r, units), "expected");
    }

    void resourcesAndAssignments()
    {
        File f = mppw::project();
        f.tasks.rows = {mppw::task(1, 1, QStringLiteral("Бетониране")), mppw::task(2, 2, QStringLiteral("Кофраж"))};
        // The arguments are unique id and ID, so "Бетон" with ID 1 comes before "Кран" although it
        // is stored second. The resource without a name and the one with unique id 0 are left out,
        // which leaves two of four.
        f.resources.rows = {mppw::resource(5, 2, QStringLiteral("Кран")),
                            mppw::resource(6, 1, QStringLiteral("Бетон"), 1, QStringLiteral("м³")),
                            mppw::resource(7, 3, {}), mppw::resource(0, 4, QStringLiteral("Нулев"))};
        // The arguments are assignment, task, resource and units. The second row with id 3 is a
        // repeat, 4 belongs to the unnamed resource, and 5 names a task that is not there. Three
        // of the six rows remain.
        f.assignments.rows = {mppw::assignment(1, 1, 5, 0.5), mppw::assignment(2, 1, 6, 2.5),
                              mppw::assignment(3, 2, 5, 1), mppw::assignment(3, 2, 6, 1),
                              mppw::assignment(4, 2, 7, 1), mppw::assignment(5, 9, 5, 1)};
        READ(p, f);
        QVERIFY(p.warnings.isEmpty());
        QCOMPARE(p.resources.size(), 2);
        QCOMPARE(p.resources.at(0).name, QStringLiteral("Бетон"));
        QCOMPARE(p.resources.at(1).maxUnits, 1.0);
        QCOMPARE(p.assignments.size(), 3);
        // "Бетон" leads although it was assigned second, so the names do not follow the order in
        // the assignment table.
        QCOMPARE(p.tasks.at(0).resourceNames,
                 (QStringList {QStringLiteral("Бетон[2,5 м³]"), QStringLiteral("Кран[50%]")}));
        QCOMPARE(p.tasks.at(1).resourceNames, QStringList {QStringLiteral("Кран")});
    }

    // MS Project keeps a deleted assignment's row with the deleted flag, and
    // a second row may still point at its record: neither is an assignment.
    void deletedAssignments()
    {
        File f = mppw::project();
        f.tasks.rows = {mppw::task(1, 1, QStringLiteral("Бетониране"))};
        f.resources.rows = {mppw::resource(5, 1, QStringLiteral("Кран")),
                            mppw::resource(6, 2, QStringLiteral("Помпа"))};
        // The deleted row and the plain row after it share id 2. Once the deletion is seen the id
        // has to stay blocked, or the third row would bring "Помпа" back.
        Row deleted = mppw::assignment(2, 1, 6, 1);
        deleted.metaFlags = 2;
        f.assignments.rows = {mppw::assignment(1, 1, 5, 1), deleted, mppw::assignment(2, 1, 6, 1)};
        READ(p, f);
        QCOMPARE(p.assignments.size(), 1);
        QCOMPARE(p.tasks.at(0).resourceNames, QStringList {QStringLiteral("Кран")});
    }

    // A cost resource is marked in its Fixed2Meta item only; rates
    // are stored per hour; the resource's work is its assignments'.
    void resourceKindsRatesWorkAndCalendars_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<int>("flaggedType");
        QTest::newRow("Project 2010") << "Microsoft Project 14.0" << 2;
        QTest::newRow("Project 2013") << "Microsoft Project 15.0" << 2;
    }
    void resourceKindsRatesWorkAndCalendars()
    {
        QFETCH(QString, application);
        File f = mppw::project();
        f.application = application;
        f.tasks.rows = {mppw::task(1, 1, QStringLiteral("Изкоп")), mppw::task(2, 2, QStringLiteral("Насип"))};
        f.resources.fields.append({273, mppw::Field::Fixed2, 2}); // gives the table its Fixed2Meta
        Row crane = mppw::resource(5, 1, QStringLiteral("Кран"));
        crane.values.insert(6, mppw::dbl(50));
        Row fee = mppw::resource(6, 2, QStringLiteral("Такса депо"), 1);
        // The row stores type 1 like a material, and bit 0x10 turns it into type 2, cost. "Пясък"
        // has the same stored type without the bit and stays a material.
        fee.fixed2Flags = 0x10;
        Row sand = mppw::resource(7, 3, QStringLiteral("Пясък"), 1, QStringLiteral("м³"));
        Row driver = mppw::resource(8, 4, QStringLiteral("Шофьор"));
        // Work is in thousandths of a minute, so this is 600 minutes. The driver's one assignment
        // adds up to 480, and the stored value has to be preferred.
        driver.values.insert(13, mppw::dbl(600 * 1000.0));
        f.resources.rows = {crane, fee, sand, driver};
        Row dig = mppw::assignment(1, 1, 5, 1);
        // The crane has no work of its own stored, so its total comes from its assignments: 480
        // here and 240 in the next row, 720 together.
        dig.values.insert(8, mppw::dbl(480 * 1000.0));
        Row fill = mppw::assignment(2, 2, 5, 0.5);
        fill.values.insert(8, mppw::dbl(240 * 1000.0));
        Row drive = mppw::assignment(3, 2, 8, 1);
        drive.values.insert(8, mppw::dbl(480 * 1000.0));
        f.assignments.rows = {dig, fill, drive, mppw::assignment(4, 1, 6, 1)};
        // An entry is unique id, base calendar, resource, name and data. The first has no name and
        // takes that of resource 5, "Кран"; the second keeps its own name; the third belongs to
        // resource 0, which is not in the table, so its name stays empty.
        f.calendars += {{2, 1, 5, {}, {}}, {3, 1, 8, QStringLiteral("Нощна смяна"), {}}, {4, 1, 0, {}, {}}};
        READ(p, f);
        QCOMPARE(p.resources.size(), 4);
        QCOMPARE(p.resources.at(0).standardRate, 50.0);
        QCOMPARE(p.resources.at(0).work, 720.0);
        QTEST(p.resources.at(1).type, "flaggedType");
        QCOMPARE(p.resources.at(2).type, 1);
        QCOMPARE(p.resources.at(3).work, 600.0); // its own value stands
        QStringList calendarNames;
        for (const mpp::Calendar &c : p.calendars)
            calendarNames << c.name;
        QCOMPARE(calendarNames, (QStringList {"Стандартен", "Кран", "Нощна смяна", ""}));
    }

    void missingResourceTables_data()
    {
        QTest::addColumn<bool>("assignmentTable");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("resources") << true << QStringList {QStringLiteral("Ресурсите не са прочетени.")};
        QTest::newRow("both") << false
                              << QStringList {QStringLiteral("Ресурсите не са прочетени."),
                                              QStringLiteral("Назначенията на ресурсите не са прочетени.")};
    }
    void missingResourceTables()
    {
        QFETCH(bool, assignmentTable);
        File f = mppw::project();
        f.tasks.rows += mppw::task(1, 1, QStringLiteral("А"));
        f.resourceTable = false;
        f.assignmentTable = assignmentTable;
        // The assignment points to a resource that cannot be read. Even with the assignment table
        // present it has to be dropped, as the model would otherwise refer to a resource it does
        // not hold.
        f.assignments.rows = {mppw::assignment(1, 1, 5, 1)};
        READ(p, f);
        // Missing resources do not make the project unreadable: the tasks are returned with ok
        // true and the loss is told in the warnings.
        QVERIFY(p.ok);
        QTEST(p.warnings, "warnings");
        QVERIFY(p.assignments.isEmpty());
    }

    void calendars()
    {
        File f = mppw::project();
        using mppw::Exception;
        // In a pair the first number marks a day as taken from the default week and the second is
        // its count of working periods. Days 1 to 5 have their own hours here; days 0 and 6 take
        // the default.
        QByteArray weeks = mppw::calendarData({{1, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 0}});
        // The zeros bring the data to 864 bytes, the size from which work weeks are reported;
        // calendarWorkWeekEdge() checks the limit itself.
        weeks.resize(864, '\0');
        // Days are counted so that day 1 is 1 January 1984, which makes 100 the 9th of April. The
        // third number is the kind of exception; kinds 3 and 5 are counted for the warning and
        // left out, so four of six remain. For the yearly one the month counts from 0 in the low
        // byte, with the day above it: 11 and 5 are 5 December.
        const QByteArray exceptions = mppw::calendarData(
            {{0, 1}},
            {{100, 100, 2, false, 11 | (5 << 8), 0, 0, QStringLiteral("Коледа")},
             {200, 210, 7, true, 0, 0, 3, {}},
             {99, 120, 1},
             {300, 65535, 1},
             {400, 400, 3},
             {401, 401, 5}});
        // The fifth entry repeats unique id 2 and the last has id 0. Both are dropped, which
        // leaves the four calendars checked below, and the first entry with id 2 is the one kept.
        f.calendars = {{1, -1, -1, QStringLiteral("Стандартен"), weeks},
                       {2, 2, 0, QStringLiteral("Нощна"), exceptions},
                       {3, 1, 8, QStringLiteral("Иван"), {}},
                       {4, 1, 9, QStringLiteral("Мария"),
                        mppw::calendarData({{1, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}})},
                       {2, -1, -1},
                       {0, -1, -1, QStringLiteral("нула"), {}}};
        // The project's default week gives day 6 working hours and leaves day 0 on its default.
        // That is why the base calendar below works on day 6 but not on day 0.
        f.props += {{0x2401388, mppw::calendarData({{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 1}})}};
        READ(p, f);
        QCOMPARE(p.calendars.size(), 4);
        const mpp::Calendar &standard = p.calendars.at(0);
        QVERIFY(standard.hasWorkWeeks);
        QCOMPARE(standard.working, (std::array<bool, 7> {false, true, true, true, true, true, true}));
        const mpp::Calendar &night = p.calendars.at(1);
        QCOMPARE(night.baseUid, -1); // its base id is its own
        QVERIFY(!night.hasWorkWeeks);
        QCOMPARE(night.exceptions.size(), 4);
        // Exceptions stay in stored order: day 100 comes first although the third entry starts on
        // day 99.
        QCOMPARE(night.exceptions.at(0).from, QDate(1984, 4, 9));
        QCOMPARE(night.exceptions.at(0).month, 12);
        QCOMPARE(night.exceptions.at(0).day, 5);
        QCOMPARE(night.exceptions.at(0).name, QStringLiteral("Коледа"));
        // A period stored as 0 is read as 1, so code that steps by the period still moves forward.
        QCOMPARE(night.exceptions.at(1).period, 1);
        QCOMPARE(night.exceptions.at(1).occurrences, 3);
        QVERIFY(night.exceptions.at(1).working);
        const mpp::Calendar &ivan = p.calendars.at(2);
        QCOMPARE(ivan.baseUid, 1);
        QCOMPARE(ivan.resourceUid, 8);
        // A calendar without data takes all seven days from its base. The next one sets day 1
        // itself with no working periods, so that day is a day off of its own and is not
        // inherited.
        QCOMPARE(ivan.inherited, (std::array<bool, 7> {true, true, true, true, true, true, true}));
        const mpp::Calendar &maria = p.calendars.at(3);
        QCOMPARE(maria.inherited, (std::array<bool, 7> {true, false, true, true, true, true, true}));
        QCOMPARE(maria.working[1], false);
        QCOMPARE(p.warnings, (QStringList {
            QStringLiteral("Календарът „Стандартен“ има отделни работни седмици за периоди — не са "
                           "приложени; работните дни са по основната седмица и изключенията."),
            QStringLiteral("Календарът „Нощна“ има 2 повтарящи се изключения от вида „n-тият ден от "
                           "седмицата в месеца“ — не са приложени.")}));
    }

    void calendarWorkWeekEdge_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("workWeeks");
        QTest::newRow("864") << 864 << true;
        QTest::newRow("863") << 863 << false;
    }
    void calendarWorkWeekEdge()
    {
        QFETCH(int, size);
        File f = mppw::project();
        QByteArray data = mppw::calendarData({});
        // Both sizes differ by a single byte and the rest is zeros, so the length alone decides
        // whether work weeks are reported.
        data.resize(size, '\0');
        f.calendars.first().data = data;
        READ(p, f);
        QTEST(p.calendars.first().hasWorkWeeks, "workWeeks");
    }

    void calendarLayoutWithUidLast()
    {
        File f = mppw::project();
        // The three numbers are written in the order base, resource, unique id. Read in the usual
        // order this row would have the id 0, and calendars() shows that such a row is dropped.
        mppw::CalendarRow c {0, -1, 5, QStringLiteral("Стара"), mppw::standardWeek()};
        // The name and the week are stored apart from the row and are looked up by unique id, so
        // they must be filed under 5, the number that stands last.
        c.varUid = 5;
        f.calendars = {{7, 3, 2, QStringLiteral("x"), {}}, c};
        READ(p, f);
        QCOMPARE(p.calendars.size(), 2);
        QCOMPARE(p.calendars.at(0).uid, 2); // (7, 3, 2): base 7, resource 3, unique id 2
        QCOMPARE(p.calendars.at(0).baseUid, 7);
        QCOMPARE(p.calendars.at(1).uid, 5);
        QCOMPARE(p.calendars.at(1).name, QStringLiteral("Стара"));
    }

    void formulas_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("readable");
        // The number in a reference is a field number plus a base for tasks: 188743731 is
        // 0x0B400033, field 51, which is Text1. An alias is shown if there is one, then a standard
        // name, and a field without either is shown by its number.
        QTest::newRow("alias") << "Бетон" << "[MSPJ188743731]*2" << "[Бетон]*2";
        QTest::newRow("standard field") << "" << "[MSPJ188743694]" << "[Име]";
        QTest::newRow("unknown field") << "" << "[MSPJ188743780]+[MSPJ188743731]" << "[поле 100]+[Text1]";
        // The alias looks like a reference itself. It has to be put in once and not be expanded
        // again, so its own brackets stand inside the outer pair.
        QTest::newRow("alias reads as a reference") << "[MSPJ188743731]" << "[MSPJ188743731]*2"
                                                    << "[[MSPJ188743731]]*2";
        // The number does not fit in 32 bits, and the expected name is that of field 0, the work
        // field that taskFields() fills.
        QTest::newRow("number too long") << "" << "[MSPJ99999999999]" << "[Работа]";
    }
    void formulas()
    {
        QFETCH(QString, alias);
        QFETCH(QString, formula);
        File f = mppw::project();
        // The second alias has the same low part 0x33 but the base for resources, 0x0C4. It must
        // not replace the task's alias, nor stand in for it.
        if (!alias.isEmpty())
            f.aliases = mppw::aliasTable({{0x0B400033, alias}, {0x0C400033, QStringLiteral("ресурсно")}});
        // 0x0B400036 is task field 54, Text2. The second entry is for field 1, which is not a
        // custom field, so a single formula is left.
        f.props += {{0x2401390, mppw::formulaTable({{0x0B400036, formula}, {0x0B400001, QStringLiteral("x")}})}};
        READ(p, f);
        QTEST(p.fieldFormulas.value(QStringLiteral("Text2")), "readable");
        QCOMPARE(p.fieldFormulas.size(), 1);
        QCOMPARE(p.fieldAliases.value(QStringLiteral("Text1")), alias);
    }

    void customFieldNames_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("name");
        // The numbers of one kind do not run on without a break: Flag4 is 75 while Flag19 is 300,
        // so a name cannot be worked out from the kind's first number alone. A number that is no
        // custom field gives an empty name.
        QTest::newRow("Text1") << 51 << "Text1";
        QTest::newRow("Text30") << 336 << "Text30";
        QTest::newRow("Number6") << 302 << "Number6";
        QTest::newRow("Flag4") << 75 << "Flag4";
        QTest::newRow("Flag19") << 300 << "Flag19";
        QTest::newRow("none") << 82 << "";
    }
    void customFieldNames()
    {
        QFETCH(int, field);
        QTEST(mpp::customFieldName(field), "name");
    }

    // The fuzz target's seeds are generated files: written here on request
    // (ZMO_WRITE_MPP_SEEDS=DIR), and each committed one reads as it did.
    void seeds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::newRow("full") << "full.mpp" << "ok 5";
        QTest::newRow("password") << "password.mpp" << "Файлът е защитен с парола за отваряне — не може да се прочете.";
    }
    // Defined after the class because it calls fullSeed(), which comes further down.
    void seeds();
};

namespace {

// Puts the reader's main features into one file: renumbering, a blank row, notes, resources,
// links, an alias used by a formula, and a calendar exception. The expected "ok 5" counts the
// project summary, three tasks and the blank row, which fits the gap at position 3 and so is kept.
File fullSeed()
{
    File f = mppw::project();
    f.tasks.rows += {taskAt(1, 1, QStringLiteral("Изкоп"), 1), taskAt(2, 3, QStringLiteral("Кофраж"), 2),
                     taskAt(3, 2, QStringLiteral("Бетон"), 4), mppw::blankRow(9, 3)};
    // The summary row needs a position before that of the first task, which is 1, so that it stays
    // on top.
    f.tasks.rows[0].values.insert(1145, mppw::dbl(0.5));
    // A reference into the row list stays good as long as nothing is added to the list, so rows
    // have to be added above this line.
    Row &dig = f.tasks.rows[1];
    dig.values.insert(35, mppw::date(QDateTime(QDate(2026, 3, 2), QTime(8, 0))));
    dig.values.insert(36, mppw::date(QDateTime(QDate(2026, 3, 6), QTime(17, 0))));
    dig.values.insert(29, mppw::i32(24000));
    dig.var.insert(15, QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'c8\\'e7\\'ea\\'ee\\'ef}"));
    dig.var.insert(51, mppw::text(QStringLiteral("Земни работи")));
    f.resources.rows = {mppw::resource(5, 1, QStringLiteral("Кран")),
                        mppw::resource(6, 2, QStringLiteral("Бетон"), 1, QStringLiteral("м³"))};
    f.assignments.rows = {mppw::assignment(1, 1, 5, 0.5), mppw::assignment(2, 3, 6, 12)};
    f.links = {{1, 1, 2}, {2, 2, 3, 3, 4800, 7}};
    f.aliases = mppw::aliasTable({{0x0B400033, QStringLiteral("Бетон")}});
    // The reference is to Text1, which has the alias "Бетон" from the line above, so reading this
    // formula also goes through the alias table.
    f.props += {{0x2401390, mppw::formulaTable({{0x0B400036, QStringLiteral("[MSPJ188743731]*2")}})}};
    f.calendars.append({2, 1, 5, QStringLiteral("Кран"),
                        mppw::calendarData({{1, 0}}, {{3000, 3002, 1, false, 0, 0, 0, QStringLiteral("Ремонт")}})});
    return f;
}

} // namespace

void TestMppRead::seeds()
{
    QFETCH(QString, name);
    QFETCH(QString, result);
    File f = fullSeed();
    // The password file is the full one with its properties replaced, so the refusal has to come
    // before the tasks are read.
    if (name == QLatin1String("password.mpp"))
        f.props14 = mppw::propStream({{0x35400000, QByteArray("\x01", 1)}});
    const QString out = qEnvironmentVariable("ZMO_WRITE_MPP_SEEDS");
    // Writing does not replace the check: the stored seed is read afterwards in any case. To renew
    // the seeds the directory has to be the one they are kept in, or the old files are compared.
    if (!out.isEmpty()) {
        // The file lives in this block and is closed at its end, before the seed is opened. That
        // order matters when both paths name the same file.
        QFile file(QDir(out).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(f.bytes()), f.bytes().size());
    }
    // ZMO_MPP_SEEDS must be defined as a string literal, since it is joined to "/" by the
    // compiler.
    QFile seed(QStringLiteral(ZMO_MPP_SEEDS "/") + name);
    QVERIFY2(seed.open(QIODevice::ReadOnly), qPrintable(seed.fileName()));
    const mpp::Project p = mpp::readData(seed.readAll());
    // One column serves both outcomes: the number of tasks for a file that reads, the exact error
    // text for one that does not.
    QCOMPARE(p.ok ? QStringLiteral("ok %1").arg(p.tasks.size()) : p.error, result);
    // The seed is read without READ, so the model's invariants are checked here by hand.
    QVERIFY(mppcheck::broken(p).isEmpty());
}

ZMO_TEST(TestMppRead)
#include "tst_mpp.moc"
