/*
 * Checks how single spreadsheet cells become numbers, dates, counted names and links, and how
 * whole material and indicator sheets become lists of deliveries and indicators. The cell readers
 * get one text at a time from data rows, and the expected values are built with the helpers link
 * and res. The sheet readers get rows of cells, where the section and header rows above a row
 * decide whether and how it is read. Results are compared as whole objects in most cases, so a
 * field that is filled unexpectedly fails the test too.
 */
#include "domains/kss/sheetcells.h"
#include "domains/kss/sheetrows.h"
#include "domains/tp/schedule/sheetsupply.h"
#include "support/testmain.h"

#include <QTest>

using tp::ScheduleLink;
using tp::TaskResource;

namespace {

// The defaults describe a plain finish-to-start link without lag, so link(3) is what the bare cell
// text 3 should give. Fields not set here keep their defaults and take part in the comparison if
// the operator compares them.
ScheduleLink link(int n, const char *type = "FS", double lag = 0)
{
    ScheduleLink l;
    l.n = n;
    l.type = QString::fromLatin1(type);
    l.lag = lag;
    return l;
}

TaskResource res(const QString &name, double count)
{
    return TaskResource{name, count};
}

} // namespace

// The cell readers of spreadsheet schedules.
class TestSheetCells : public QObject
{
    Q_OBJECT
private slots:
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("unit after") << QStringLiteral("12 дни") << 12.0 << true;
        QTest::newRow("decimal comma") << QStringLiteral("5,5") << 5.5 << true;
        // Spaces between digits are dropped whatever the group size, so "2 5,5" is 25.5.
        // tp::firstNumber is stricter and reads "12 34" as 12.
        QTest::newRow("spaces between digits") << QStringLiteral("2 5,5") << 25.5 << true;
        // The point is the decimal sign and the later comma ends the number, so the text is not
        // taken as 1234.5.
        QTest::newRow("point ends the integer") << QStringLiteral("1.234,5") << 1.234 << true;
        QTest::newRow("no-break spaces") << QStringLiteral("\u00A01\u00A0234\u202F") << 1234.0 << true;
        QTest::newRow("exponent") << QStringLiteral("1e3") << 1000.0 << true;
        QTest::newRow("dash") << QStringLiteral("—") << 0.0 << false;
        // The number has to open the cell. tp::firstNumber, in contrast, looks past leading words.
        QTest::newRow("text first") << QStringLiteral("около 5") << 0.0 << false;
        QTest::newRow("empty") << QString() << 0.0 << false;
        // A value beyond the range of a double is reported as not read, with 0 and not infinity as
        // the result.
        QTest::newRow("overflow") << QStringLiteral("1e999") << 0.0 << false;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, ok);
        // The flag starts as the opposite of what is expected, so a reader that forgets to write
        // it fails in the cases of success and of failure alike.
        bool read = !ok;
        QCOMPARE(tp::scheduleCellNumber(text, &read), value);
        QCOMPARE(read, ok);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("with time") << QStringLiteral(" 03.03.2025 08:00") << QDate(2025, 3, 3);
        QTest::newRow("iso") << QStringLiteral("2025-03-03") << QDate(2025, 3, 3);
        QTest::newRow("short") << QStringLiteral("3.3.2025") << QDate(2025, 3, 3);
        QTest::newRow("slashes") << QStringLiteral("3/3/2025") << QDate(2025, 3, 3);
        QTest::newRow("two-digit year") << QStringLiteral("03.03.25") << QDate(2025, 3, 3);
        // 1900 was not a leap year but 2000 was, so this date is valid only if the century is
        // chosen before the date is checked.
        QTest::newRow("leap day of 2000") << QStringLiteral("29.02.00") << QDate(2000, 2, 29);
        QTest::newRow("impossible") << QStringLiteral("31.02.2025") << QDate();
        // A bare number is a day of the schedule and not a calendar date, so it must give a null
        // date.
        QTest::newRow("day number") << QStringLiteral("12") << QDate();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(tp::cellDate(text), date);
    }

    void countedNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<TaskResource>>("expected");
        // Semicolons and line breaks part the entries, and the count may follow a dash or stand in
        // round or square brackets.
        QTest::newRow("dash, brackets") << QStringLiteral("Бояджии – 2 бр.; Багер (1)\nКран [2]")
                                        << QList<TaskResource>{res("Бояджии", 2), res("Багер", 1), res("Кран", 2)};
        QTest::newRow("count first") << QStringLiteral("2 x Багер; 3 бр. Камион")
                                     << QList<TaskResource>{res("Багер", 2), res("Камион", 3)};
        // Two of the three parts carry a count, so the commas separate entries, and the part
        // without a count gets 1.
        QTest::newRow("commas with counts") << QStringLiteral("Багер – 1, Камион – 2, Кран")
                                            << QList<TaskResource>{res("Багер", 1), res("Камион", 2), res("Кран", 1)};
        // With a single count the comma belongs to the name: 4 is the number for both trades
        // together and must not be given to the second one alone.
        QTest::newRow("one count keeps the commas") << QStringLiteral("Кофражисти, арматуристи – 4")
                                                    << QList<TaskResource>{res("Кофражисти, арматуристи", 4)};
        QTest::newRow("no counts keep the commas") << QStringLiteral("Багер, Камион")
                                                   << QList<TaskResource>{res("Багер, Камион", 1)};
        // The comma between 1 and 5 is decimal, while the next one, followed by a space,
        // separates. Splitting at each comma would tear 1.5 apart.
        QTest::newRow("decimal comma") << QStringLiteral("Бояджии – 1,5, Мазачи – 2")
                                       << QList<TaskResource>{res("Бояджии", 1.5), res("Мазачи", 2)};
        // A count without a name is not a resource of its own, so the text is kept whole as the
        // name and nothing from the cell is lost.
        QTest::newRow("count alone") << QStringLiteral("– 3") << QList<TaskResource>{res("– 3", 1)};
    }
    void countedNames()
    {
        QFETCH(QString, text);
        QFETCH(QList<TaskResource>, expected);
        QCOMPARE(tp::parseCountedNames(text), expected);
    }

    void links_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<ScheduleLink>>("expected");
        // КН stands for FS, and the word before 7 is skipped. The comma after 3 separates links
        // just as the semicolon does.
        QTest::newRow("mixed") << QStringLiteral("3, 5КН+2; ред 7")
                               << QList<ScheduleLink>{link(3), link(5, "FS", 2), link(7)};
        // Inside a lag the comma is decimal, giving -1.5, though between two bare link numbers it
        // separates, as in "3,5" below.
        QTest::newRow("decimal lag") << QStringLiteral("№ 7 SS - 1,5; 9")
                                     << QList<ScheduleLink>{link(7, "SS", -1.5), link(9)};
        QTest::newRow("bulgarian type") << QStringLiteral("ред 14 кк, 2нн") << QList<ScheduleLink>{link(14, "FF"), link(2, "SS")};
        QTest::newRow("comma between numbers") << QStringLiteral("3,5") << QList<ScheduleLink>{link(3), link(5)};
        // One entry gives at most one link: the 10 after 5 is dropped, and "?" gives none.
        QTest::newRow("rest ignored") << QStringLiteral("5 10; ?") << QList<ScheduleLink>{link(5)};
        // This reader does not know the task numbers, so it leaves 98100 whole. Splitting it into
        // 98 and 100 is possible only once the tasks are read.
        QTest::newRow("glued") << QStringLiteral("98100") << QList<ScheduleLink>{link(98100)};
        // The number does not fit an int. The link is kept with number 0, so it is still there for
        // later steps to see.
        QTest::newRow("too large") << QStringLiteral("99999999999") << QList<ScheduleLink>{link(0)};
    }
    void links()
    {
        QFETCH(QString, text);
        QFETCH(QList<ScheduleLink>, expected);
        QCOMPARE(tp::sheet::parseLinksCell(text), expected);
    }
};
ZMO_TEST(TestSheetCells)

// The deliveries and indicators sheets of a schedule workbook.
class TestSheetSupply : public QObject
{
    Q_OBJECT
private slots:
    void deliveries()
    {
        // The rows mix one valid table with what surrounds it in a workbook: a title, section
        // lines, an empty row, a quantity that opens with a word, a total and a second section.
        const QList<QStringList> rows{
            {QStringLiteral("План на доставките")},
            {QStringLiteral("СЕКЦИЯ 1 – основни")},
            {QStringLiteral("Материал"), QStringLiteral("Мярка"), QStringLiteral("Количество"),
             QStringLiteral("Доставчик (вид)"), QStringLiteral("Срок за поръчка, дни"), QStringLiteral("Брой доставки"),
             QStringLiteral("Дни на доставка"), QStringLiteral("Позиции по КСС")},
            {QStringLiteral(" Бетон C20/25 "), QStringLiteral("м3"), QStringLiteral("12,5 т"), QStringLiteral("бетонов възел"),
             QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5, 9"), QStringLiteral("1-4")},
            {},
            {QStringLiteral("Пясък"), QStringLiteral("м3"), QStringLiteral("около 5 м3")},
            {QStringLiteral("Общо за материалите"), QStringLiteral("м3"), QStringLiteral("30")},
            {QStringLiteral("Арматура"), QStringLiteral("т"), QStringLiteral("2")},
            {QStringLiteral("СЕКЦИЯ 2 – други")},
            {QStringLiteral("Тухли"), QStringLiteral("бр."), QStringLiteral("1000")},
        };
        const QList<tp::ScheduleDelivery> d = tp::parseMaterialSheet(rows);
        // Only concrete and reinforcement remain. Sand is left out because its quantity does not
        // open with a number, the total despite its 30, and the bricks because they stand under
        // the second section.
        QCOMPARE(d.size(), 2);
        // The name is trimmed and "12,5 т" gives 12.5, but the delivery days "5, 9" and the
        // positions "1-4" stay as text.
        const tp::ScheduleDelivery concrete{QStringLiteral("Бетон C20/25"), QStringLiteral("м3"), 12.5,
                                            QStringLiteral("бетонов възел"), 3, 4, QStringLiteral("5, 9"),
                                            QStringLiteral("1-4")};
        QCOMPARE(d.at(0), concrete);
        // Reinforcement stands below the empty row, the sand and the total, so none of these may
        // end the reading.
        QCOMPARE(d.at(1).name, QStringLiteral("Арматура"));
    }

    void deliveriesWithoutHeader_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::newRow("no unit") << QStringList{QStringLiteral("Материал"), QStringLiteral("Количество")};
        QTest::newRow("long name heading")
            << QStringList{QStringLiteral("Наименование на материала"), QStringLiteral("Мярка"), QStringLiteral("К-во")};
    }
    void deliveriesWithoutHeader()
    {
        QFETCH(QStringList, header);
        // The data row is complete, so an empty result can come only from the header.
        const QList<QStringList> rows{header, {QStringLiteral("Бетон"), QStringLiteral("м3"), QStringLiteral("5")}};
        QVERIFY(tp::parseMaterialSheet(rows).isEmpty());
    }

    void indicators()
    {
        // A row with a single filled cell opens a section if its text is numbered like "1. Работна
        // ръка", whatever blank cells stand around it. The lone cell without a number gives
        // neither a section nor an indicator.
        const QList<QStringList> rows{
            {QStringLiteral("Брой"), QStringLiteral("1")}, // before any section
            {QStringLiteral(""), QStringLiteral("1. Работна ръка"), QStringLiteral(" ")},
            {QStringLiteral("1"), QStringLiteral("Брой работници средно"), QStringLiteral("12.50"), QStringLiteral("по графика")},
            {QStringLiteral("К1"), QStringLiteral("2.50")},
            {QStringLiteral("К2"), QStringLiteral("12,5"), QStringLiteral("а"), QStringLiteral("б")},
            {QStringLiteral("2"), QStringLiteral("7")},
            {QStringLiteral("самотна клетка")},
            {QStringLiteral("2. Механизация")},
            {QStringLiteral("Багери"), QStringLiteral("2 бр.")},
        };
        // A number in front of a name is joined to it as "№ 1 – …", but with only two cells, as in
        // 2 and 7, the number itself is the name. "12.50" becomes "12,5", while "2 бр." is left as
        // text; surplus cells are joined by "; ".
        const QList<tp::ScheduleIndicator> expected{
            {QStringLiteral("1. Работна ръка"), QStringLiteral("№ 1 – Брой работници средно"), QStringLiteral("12,5"),
             QStringLiteral("по графика")},
            {QStringLiteral("1. Работна ръка"), QStringLiteral("К1"), QStringLiteral("2,5"), QString()},
            {QStringLiteral("1. Работна ръка"), QStringLiteral("К2"), QStringLiteral("12,5"), QStringLiteral("а; б")},
            {QStringLiteral("1. Работна ръка"), QStringLiteral("2"), QStringLiteral("7"), QString()},
            {QStringLiteral("2. Механизация"), QStringLiteral("Багери"), QStringLiteral("2 бр."), QString()},
        };
        QCOMPARE(tp::parseIndicatorSheet(rows), expected);
    }
};
ZMO_TEST(TestSheetSupply)

#include "tst_sheetcells.moc"
