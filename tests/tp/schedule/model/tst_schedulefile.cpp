/*
 * Checks that tp::readScheduleFile() sends a file to the right reader and hands back its tasks,
 * title, source name and reason for refusal. Each data row writes its bytes under a chosen name
 * into a temporary folder, reads them through that one function and compares the results.
 * Workbooks are built with XlsxBook and project files with mppw, while one estimate comes from the
 * fixtures folder. Where it matters that an out-parameter is left alone, it starts as kUntouched.
 * The last test checks isScheduleFile(), which gets just a path and no file.
 */
#include "formats/mppwriter.h"
#include "domains/tp/schedule/msprojectxml.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/schedule/zm7schedule.h"
#include "formats/xlsxbook.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using tp::Schedule;

namespace {

// Placed in the out-parameters before a read. A row that expects this text demands that the reader
// wrote nothing there; an empty start value could not tell "left alone" from "cleared".
const QString kUntouched = QStringLiteral("(непроменен)");

// A fixture that cannot be opened gives a null array. write() then creates no file, so the row
// fails on its task count.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(ZMO_SCHEDULE_FIXTURES "/") + QString::fromUtf8(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A project file of two tasks without a title (the summary task unnamed).
QByteArray mppPlan()
{
    mppw::File f = mppw::project();
    // This row at level 0 is not counted as a task: routes() expects 2 tasks from the three rows,
    // and the title "Plan" taken from the file name.
    f.tasks.rows = {mppw::task(0, 0, QString(), 0)};
    f.tasks.rows.append(mppw::task(1, 1, QStringLiteral("Изкоп")));
    f.tasks.rows.append(mppw::task(2, 2, QStringLiteral("Насип")));
    return f.bytes();
}

// Holds no title, so the title has to come from the file name: "a.b.zmgantt" gives "a.b", with
// just the last suffix cut.
QByteArray gantt()
{
    return QStringLiteral("<ScheduleDocument><Scheduling><StartDate>2025-03-03</StartDate><Activities>"
                          "<ScheduleActivityModel><Guid>a</Guid><ActivityName>Дейност</ActivityName>"
                          "<Duration>2</Duration></ScheduleActivityModel></Activities></Scheduling></ScheduleDocument>")
        .toUtf8();
}

// The root element stands behind more than 5000 bytes of comment. With the suffix .xml the
// expected source is MS Project XML, although the root is that of a ZM7 schedule.
QByteArray lateRoot()
{
    return "<?xml version=\"1.0\"?><!--" + QByteArray(5000, 'x') + "--><ScheduleDocument/>";
}

// Takes the reason from the parser itself, so the row in routes_data() follows the parser's
// wording and checks just that readScheduleFile() passes it on unchanged.
QString msProjectError(const QByteArray &bytes)
{
    QString e;
    (void)tp::parseMsProjectXml(bytes, &e);
    return e;
}

// Null bytes mean that no file is created and the path leads nowhere, which is how the
// "missing.xml" row works. An empty array that is not null would still create an empty file.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!bytes.isNull() && (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()))
        qFatal("cannot write a fixture");
    // The QFile goes out of scope here, which flushes and closes it, so the caller can read or
    // resize the file by its path at once.
    return path;
}

// Rows and columns count from 1. An empty string leaves its cell unwritten but still takes up its
// column, so later cells keep their places.
void fillRow(XlsxBook &book, int sheet, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c) {
        if (!cells.at(c).isEmpty())
            book.setString(sheet, row, c + 1, cells.at(c));
    }
}

QStringList dayNumbers(int count)
{
    QStringList out;
    for (int d = 1; d <= count; ++d)
        out.append(QString::number(d));
    return out;
}

// Cover, schedule drawn as filled cells, two materials sheets, indicators.
XlsxBook scheduleBook()
{
    XlsxBook book;
    book.notice = false;
    const int cover = book.addSheet(QStringLiteral("Корица"));
    fillRow(book, cover, 1, {QStringLiteral("Линеен график на обекта")});
    const int plan = book.addSheet(QStringLiteral("График"));
    // One line of text carries three facts that workbook() looks for: the term of 120 days, the
    // start on 3 March 2025 and the five-day week, read as rest on weekdays 6 and 7.
    fillRow(book, plan, 1, {QStringLiteral("Срок за изпълнение на СМР: 120 календарни дни · начало 03.03.2025 · "
                                           "режим 5 дни/седмица")});
    // Three text columns come first, so the day numbers 1 to 10 fill columns 4 to 13. The bars
    // below depend on this offset of 3.
    fillRow(book, plan, 2, QStringList{QStringLiteral("№"), QStringLiteral("Наименование"), QStringLiteral("Връзки")}
                               + dayNumbers(10));
    fillRow(book, plan, 3, {QStringLiteral("1"), QStringLiteral("Изкоп")});
    fillRow(book, plan, 4, {QStringLiteral("2"), QStringLiteral("Насип"), QStringLiteral("1")});
    XlsxStyle bar;
    bar.fill = QStringLiteral("FFC000");
    // The bar is fill alone, with no text in the cells. Days 3 to 6 are columns 6 to 9, and
    // workbook() expects exactly firstDay 3 and lastDay 6 from them.
    for (int day = 3; day <= 6; ++day)
        book.setStyle(plan, 3, 3 + day, bar); // day 1 stands in column D
    for (int day = 7; day <= 8; ++day)
        book.setStyle(plan, 4, 3 + day, bar);
    const QStringList head{QStringLiteral("Материал"), QStringLiteral("Мярка"), QStringLiteral("Количество")};
    const int materials = book.addSheet(QStringLiteral("Материали"));
    fillRow(book, materials, 1, head);
    fillRow(book, materials, 2, {QStringLiteral("Бетон"), QStringLiteral("м3"), QStringLiteral("12,5")});
    // Has the same heading as the sheet before it, yet workbook() expects a single delivery, the
    // concrete of the first sheet. Rows of this sheet must not be added.
    const int more = book.addSheet(QStringLiteral("Материали 2"));
    fillRow(book, more, 1, head);
    fillRow(book, more, 2, {QStringLiteral("Тухли"), QStringLiteral("бр."), QStringLiteral("1000")});
    const int indicators = book.addSheet(QStringLiteral("Показатели"));
    // A row with one filled cell serves as the heading of the indicators under it. In the next row
    // the number and the name are joined as "№ 1 – …" and "12.50" comes out as "12,5".
    fillRow(book, indicators, 1, {QStringLiteral("1. Работна ръка")});
    fillRow(book, indicators, 2, {QStringLiteral("1"), QStringLiteral("Брой работници средно"), QStringLiteral("12.50"),
                                  QStringLiteral("по графика")});
    return book;
}

} // namespace

// The one entry point that reads any schedule file.
class TestScheduleFile : public QObject
{
    Q_OBJECT
private slots:
    // In the error column kUntouched stands for a successful read, and an empty string for "some
    // reason, whatever its words". In the source column kUntouched means that no source name was
    // given.
    void routes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("error");
        QTest::newRow("mpp, suffix in capitals") << QStringLiteral("Plan.MPP") << mppPlan() << 2 << QStringLiteral("Plan")
                                                 << QStringLiteral("MS Project (.mpp)") << kUntouched;
        QTest::newRow("mpp that is no project")
            << QStringLiteral("x.mpt") << QByteArray("plain text") << 0 << QString() << kUntouched << QString();
        // Just the last suffix counts: the bytes are a good project file, but .bak is refused with
        // the list of accepted kinds.
        QTest::newRow("suffix after mpp")
            << QStringLiteral("plan.mpp.bak") << mppPlan() << 0 << QString() << kUntouched
            << QStringLiteral("Графикът се внася от MS Project XML (.xml), ZM7 (.zmgantt или сметка .zm7) или Excel "
                              "(.xlsx, .xls, .csv).");
        QTest::newRow("old estimate")
            << QStringLiteral("old.zm5") << QByteArray("x") << 0 << QString() << kUntouched
            << QStringLiteral("Сметката е в стария формат .zm5 — той не пази график. Отворете я в ZM7, направете графика "
                              "и я запишете като .zm7 (или запишете графика като .zmgantt).");
        // Here the content outweighs the suffix: an estimate named .xml goes to the ZM7 reader,
        // and the title comes from the document instead of the file name.
        QTest::newRow("estimate saved as xml") << QStringLiteral("est.xml") << fixture("estimate.zm7") << 2
                                               << QStringLiteral("Детска градина")
                                               << QStringLiteral("ZM7 сметка с график") << kUntouched;
        QTest::newRow("schedule root late") << QStringLiteral("late.xml") << lateRoot() << 0 << QString()
                                            << QStringLiteral("MS Project XML") << msProjectError(lateRoot());
        // The length is given because each ASCII character in UTF-16 has a zero byte, at which a
        // plain C string would end. The 18 characters take 36 bytes.
        QTest::newRow("16-bit zm7") << QStringLiteral("u.zm7")
                                    << QByteArray(reinterpret_cast<const char *>(u"<EstimatingModel/>"), 36) << 0
                                    << QString() << kUntouched << QStringLiteral("Файлът не е във формата на ZM7.");
        QTest::newRow("untitled gantt") << QStringLiteral("a.b.zmgantt") << gantt() << 1 << QStringLiteral("a.b")
                                        << QStringLiteral("ZM7 график (.zmgantt)") << kUntouched;
        // The source name follows the document, not the suffix: a .zm7 file that holds a bare
        // schedule is reported as .zmgantt.
        QTest::newRow("schedule document as zm7") << QStringLiteral("doc.zm7") << gantt() << 1 << QStringLiteral("doc")
                                                  << QStringLiteral("ZM7 график (.zmgantt)") << kUntouched;
        QTest::newRow("missing xml") << QStringLiteral("missing.xml") << QByteArray() << 0 << QString() << kUntouched
                                     << QStringLiteral("Файлът не може да се прочете.");
        QTest::newRow("csv schedule") << QStringLiteral("plan.csv")
                                      << QByteArray("№;Наименование;Дни;Връзки\n1;Изкоп;3;\n2;Насип;2;1\n") << 2
                                      << QStringLiteral("plan") << QStringLiteral("Excel (лист „plan“)") << kUntouched;
        // The title line has commas while the table is split by semicolons, so a separator chosen
        // from the first line alone would break the table.
        QTest::newRow("csv schedule under a title line")
            << QStringLiteral("график.csv")
            << QByteArray("Линеен график, обект Училище, гр. Бургас\n№;Наименование;Дни;Връзки\n1;Изкоп;3;\n2;Насип;2;1\n")
            << 2 << QStringLiteral("график") << QStringLiteral("Excel (лист „график“)") << kUntouched;
        // The table has a name column but no durations, start and end or day columns, so it gets a
        // reason of its own instead of tasks made from the bill's rows.
        QTest::newRow("csv bill")
            << QStringLiteral("bill.csv") << QByteArray("№;Наименование;Мярка;Количество\n1;Изкоп;м3;10\n") << 0 << QString()
            << kUntouched
            << QStringLiteral("В таблицата няма продължителност („Дни“), начало и край или колони с дните — не е график, "
                              "а списък (напр. КСС).");
    }
    void routes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, tasks);
        QFETCH(QString, title);
        QFETCH(QString, source);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = write(dir, name, bytes);
        QString e = kUntouched;
        QString src = kUntouched;
        const Schedule s = tp::readScheduleFile(path, &e, &src);
        QCOMPARE(s.tasks.size(), tasks);
        QCOMPARE(s.title, title);
        QCOMPARE(src, source);
        // An empty expectation still demands that the reader replaced the start value with some
        // text.
        if (error.isEmpty())
            QVERIFY(e != kUntouched && !e.isEmpty()); // the reader's own reason
        else
            QCOMPARE(e, error);
        // A refused file must give a wholly default schedule, with no half-read fields. The row
        // "late.xml" is exempt; it is the one row without tasks for which a source name is
        // expected.
        if (tasks == 0 && name != u"late.xml")
            QCOMPARE(s, Schedule());
        // Reads the same file again, so this also shows that the result does not depend on whether
        // the caller asks for the reason and the source.
        QCOMPARE(tp::readScheduleFile(path), s); // without out-parameters
    }

    // Each kind under its own cap, refused unread one byte over it. The
    // files are holes after their document, so that nothing large is written.
    void sizeCaps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QString>("error");
        const QByteArray project("<Project><Tasks><Task><UID>1</UID><ID>1</ID><OutlineLevel>1</OutlineLevel></Task>"
                                 "</Tasks></Project>");
        // Filling up to the cap adds zero bytes after the closing root tag. The row expects them
        // to do no harm: one task and no error.
        QTest::newRow("MS Project XML at its cap") << QStringLiteral("plan.xml") << project
                                                    << qint64(tp::kMaxMsProjectXmlBytes) << 1 << kUntouched;
        // The cap is widened to qint64 before 1 is added, so the sum cannot overflow a narrower
        // type.
        QTest::newRow("MS Project XML over its cap")
            << QStringLiteral("plan.xml") << project << qint64(tp::kMaxMsProjectXmlBytes) + 1 << 0
            << QStringLiteral("XML не може да се прочете: файлът е по-голям от 256 МБ.");
        QTest::newRow("ZM7 at its cap") << QStringLiteral("plan.zmgantt") << gantt() << qint64(tp::kMaxZm7Bytes) << 1
                                        << kUntouched;
        QTest::newRow("ZM7 over its cap") << QStringLiteral("plan.zmgantt") << gantt() << qint64(tp::kMaxZm7Bytes) + 1
                                          << 0 << QStringLiteral("Грешка в XML: файлът е по-голям от 256 МБ");
    }
    void sizeCaps()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(int, tasks);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = write(dir, name, bytes);
        // Comes after write() has closed the file. Growing a file with resize() fills the new part
        // with zeros.
        QVERIFY(QFile(path).resize(size));
        QString e = kUntouched;
        QCOMPARE(tp::readScheduleFile(path, &e).tasks.size(), tasks);
        // For the files at their cap this is still kUntouched: a successful read does not clear
        // the reason.
        QCOMPARE(e, error);
    }

    // An .mpp schedule keys its stage tables on the outline numbers, as the
    // same project saved as MS Project XML does.
    void mppOutlineNumbers()
    {
        mppw::File f = mppw::project();
        // The last argument is the outline level. Levels 1, 2, 2, 1 after the summary row number
        // the tasks as 1, 1.1, 1.2 and 2.
        f.tasks.rows = {mppw::task(0, 0, QString(), 0), mppw::task(1, 1, QStringLiteral("Земни работи"), 1),
                        mppw::task(2, 2, QStringLiteral("Изкоп"), 2), mppw::task(3, 3, QStringLiteral("Насип"), 2),
                        mppw::task(4, 4, QStringLiteral("Бетон"), 1)};
        QTemporaryDir dir;
        QString error;
        const Schedule s = tp::readScheduleFile(write(dir, QStringLiteral("plan.mpp"), f.bytes()), &error);
        QStringList wbs;
        for (const tp::ScheduleTask &t : s.tasks)
            wbs << t.wbs;
        QCOMPARE(wbs, (QStringList {"1", "1.1", "1.2", "2"}));
    }

    void workbook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Обект.xlsx"));
        QVERIFY(scheduleBook().write(path));
        QString source;
        const Schedule s = tp::readScheduleFile(path, nullptr, &source);
        QCOMPARE(source, QStringLiteral("Excel (лист „График“)"));
        QCOMPARE(s.title, QStringLiteral("Обект"));
        QCOMPARE(s.tasks.size(), 2);
        QCOMPARE(s.tasks.at(0).firstDay, 3);
        QCOMPARE(s.tasks.at(0).lastDay, 6);
        QCOMPARE(s.tasks.at(1).firstDay, 7);
        QCOMPARE(s.deadline, 120);
        QCOMPARE(s.start, QDate(2025, 3, 3));
        QCOMPARE(s.restWeekdays, (QList<int>{6, 7}));
        QCOMPARE(s.deliveries.size(), 1);
        QCOMPARE(s.deliveries.at(0).name, QStringLiteral("Бетон"));
        const QList<tp::ScheduleIndicator> indicators{{QStringLiteral("1. Работна ръка"),
                                                       QStringLiteral("№ 1 – Брой работници средно"), QStringLiteral("12,5"),
                                                       QStringLiteral("по графика")}};
        QCOMPARE(s.indicators, indicators);
    }

    // No sheet gives tasks: the first reason that a sheet gave.
    void workbookWithoutSchedule()
    {
        // Neither sheet is a schedule: the cover has no table, and the second has a name column
        // but no days or links. The expected text complains about a missing heading row, not about
        // missing durations as the "csv bill" row does.
        XlsxBook book;
        book.notice = false;
        fillRow(book, book.addSheet(QStringLiteral("Корица")), 1, {QStringLiteral("Обект")});
        const int bill = book.addSheet(QStringLiteral("КСС"));
        fillRow(book, bill, 1, {QStringLiteral("№"), QStringLiteral("Наименование"), QStringLiteral("Мярка")});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        QVERIFY(book.write(path));
        QString e;
        QVERIFY(tp::readScheduleFile(path, &e).tasks.isEmpty());
        QCOMPARE(e, QStringLiteral("Таблицата не прилича на график: няма ред със заглавия като "
                                   "„Описание/Наименование“, „Дни“, „Ден начало“, „Връзки“."));
    }

    // Row numbers count from the sheet's first row when the sheet starts lower.
    void rowNumbersOfALowerTable()
    {
        XlsxBook book;
        book.notice = false;
        const int plan = book.addSheet(QStringLiteral("План"));
        fillRow(book, plan, 3, {QStringLiteral("Наименование"), QStringLiteral("Дни"), QStringLiteral("Връзки (ред)")});
        fillRow(book, plan, 4, {QStringLiteral("Изкоп"), QStringLiteral("3")});
        // The link "4" is a sheet row, where the first task stands, so it must become a link to
        // task 1. That task takes 3 days, which puts this one on day 4.
        fillRow(book, plan, 5, {QStringLiteral("Насип"), QStringLiteral("2"), QStringLiteral("4")});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("low.xlsx"));
        QVERIFY(book.write(path));
        const Schedule s = tp::readScheduleFile(path);
        QCOMPARE(s.tasks.size(), 2);
        QCOMPARE(s.tasks.at(1).links.size(), 1);
        QCOMPARE(s.tasks.at(1).links.at(0).n, 1);
        QCOMPARE(s.tasks.at(1).firstDay, 4);
    }

    void scheduleSuffixes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("schedule");
        // A yes does not promise that the file can be read: readScheduleFile() refuses .zm5 with a
        // message of its own. Case plays no part here either.
        QTest::newRow("old estimate") << QStringLiteral("old.ZM5") << true;
        QTest::newRow("xls") << QStringLiteral("a/b.xls") << true;
        QTest::newRow("backup") << QStringLiteral("plan.mpp.bak") << false;
    }
    void scheduleSuffixes()
    {
        QFETCH(QString, path);
        QFETCH(bool, schedule);
        QCOMPARE(tp::isScheduleFile(path), schedule);
    }
};
ZMO_TEST(TestScheduleFile)

#include "tst_schedulefile.moc"
