/*
 * Checks the path from a spreadsheet table to a finished schedule. Small tables, written as lines
 * with | between the cells, go either to single steps such as findHeader and findDayGrid or
 * through parse into the whole reading. The three classes follow the order of that reading: header
 * and title lines, then single rows, then numbering, levels, links and timing. A refused table
 * shows in the error text, while values dropped from an accepted one mostly show as notes, so the
 * tests check both.
 */
#include "core/clock.h"
#include "domains/kss/sheetschedule.h"
#include "domains/kss/sheettable.h"
#include "sheetrows.h"
#include "support/testmain.h"

#include <QTest>

using tp::Schedule;
using namespace tp::sheet;

namespace {

// Expected when the search finds no header row, be it in an empty table or because the header
// stands too low.
const QString kTextA = QStringLiteral("Таблицата не прилича на график: няма ред със заглавия като "
                                      "„Описание/Наименование“, „Дни“, „Ден начало“, „Връзки“.");
// Expected when a header is found but none of its columns can give the tasks a time.
const QString kTextB = QStringLiteral("В таблицата няма продължителност („Дни“), начало и край или колони с дните — "
                                      "не е график, а списък (напр. КСС).");

// Runs the whole reading with a fixed title, which tests can tell from a title found in the table.
// The lists in filled belong to the table rows by index and hold the column indexes of filled
// cells; when left out, only the texts count.
Schedule parse(const QStringList &lines, QString *error = nullptr, const QList<QList<int>> &filled = {})
{
    return tp::parseScheduleTable(sheetfix::table(lines), QStringLiteral("План"), error, filled);
}

// Returns the numbers in table order and unsorted, so a comparison checks both the numbering and
// the order of the tasks.
QList<int> numbers(const Schedule &s)
{
    QList<int> out;
    for (const tp::ScheduleTask &t : s.tasks)
        out.append(t.n);
    return out;
}

QList<int> linkNumbers(const tp::ScheduleTask &t)
{
    QList<int> out;
    for (const tp::ScheduleLink &l : t.links)
        out.append(l.n);
    return out;
}

// Puts the code before the text, so comparing the whole list checks the kind, the wording, the
// order and the absence of further notes at once.
QStringList noteTexts(const Schedule &s)
{
    QStringList out;
    for (const tp::ScheduleNote &n : s.notes)
        out.append(n.code + QLatin1Char(' ') + n.text);
    return out;
}

// Builds the cells of a day header, for example 1|2|3 for 1 to 3. There is no | at the ends, so
// callers add the one that joins the cells to their neighbours.
QString days(int from, int to)
{
    QStringList cells;
    for (int d = from; d <= to; ++d)
        cells.append(QString::number(d));
    return cells.join(QLatin1Char('|'));
}

} // namespace

// The header row, the day grid and the title lines of a table.
class TestSheetHeader : public QObject
{
    Q_OBJECT
private slots:
    void eightColumns_data()
    {
        QTest::addColumn<QString>("header");
        QTest::newRow("plain") << QStringLiteral("№ по ред|Наименование на работите|Ед. мярка|К-во|Дни|Начало|Край|Връзки");
        QTest::newRow("colons") << QStringLiteral("№ по ред:|Наименование на работите:|Ед. мярка:|К-во:|Дни:|Начало:|Край:|Връзки:");
    }
    void eightColumns()
    {
        QFETCH(QString, header);
        // The title line above the header makes sure that the header is searched for and not
        // assumed to be row 0.
        const QList<QStringList> rows = sheetfix::table({QStringLiteral("Линеен график"), header});
        Table t(rows);
        QVERIFY(findHeader(t));
        QCOMPARE(t.headerRow, 1);
        // The kinds stand in the order of the header cells, so the loop index is also the expected
        // column.
        const QList<Column> kinds{Number, Name, Unit, Quantity, Days, Start, Finish, Links};
        for (int i = 0; i < kinds.size(); ++i)
            QCOMPARE(t.columns[kinds[i]], i);
        // A kind without a column is marked by -1, since 0 is a valid column index.
        QCOMPARE(t.columns[Norm], -1);
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        // This text names specialists and also a count; the list of workers has to win over both
        // of the narrower readings.
        QTest::newRow("worker list over specialities") << QStringLiteral("специалисти / брой") << int(WorkerList);
        QTest::newRow("worker list over count") << QStringLiteral("работници, заети в дейността") << int(WorkerList);
        QTest::newRow("worker count") << QStringLiteral("брой работници") << int(WorkerCount);
        QTest::newRow("man-hours total") << QStringLiteral("ч.ч. общо") << int(ManHours);
        QTest::newRow("basis") << QStringLiteral("шифър") << int(Basis);
        // An occupation code is no column of use, so it gives -1. In the next row the same code
        // words stand beside the experts, and the experts decide.
        QTest::newRow("occupation code") << QStringLiteral("код по нкпд") << -1;
        QTest::newRow("occupation code of experts") << QStringLiteral("код нкпд ключови експерти") << int(Experts);
        // U+2011 looks like a hyphen but is another character, so it has to be treated as one
        // before the heading is matched.
        QTest::newRow("non-breaking hyphen") << QStringLiteral("м\u2011ка") << int(Unit);
        QTest::newRow("predecessors") << QStringLiteral("предшестващи редове") << int(Links);
        QTest::newRow("number prefix") << QStringLiteral("№ на дейност") << int(Number);
        QTest::newRow("unknown") << QStringLiteral("забележка") << -1;
    }
    void kinds()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(columnKind(text), kind);
    }

    // A heading over two rows names the empty cell under it, which does not
    // count as text of its own; of two equal rows the first is the header.
    void headerRows()
    {
        // The duration heading stands in row 0 over an empty cell of row 1. Row 1 is the header by
        // its own two texts, and column 2 gets its kind from above.
        const QList<QStringList> split = sheetfix::table({QStringLiteral("||Продължителност"), QStringLiteral("№|Наименование|")});
        Table a(split);
        QVERIFY(findHeader(a));
        QCOMPARE(a.headerRow, 1);
        QCOMPARE(a.columns[Days], 2);
        // Without № the lower row has one text of its own. The heading borrowed from above must
        // not raise it to a header.
        const QList<QStringList> lone = sheetfix::table({QStringLiteral("||Продължителност"), QStringLiteral("|Наименование|")});
        Table b(lone);
        QVERIFY(!findHeader(b));
        const QList<QStringList> twice = sheetfix::table({QStringLiteral("№|Наименование|Дни"), QStringLiteral("№|Наименование|Дни")});
        Table c(twice);
        QVERIFY(findHeader(c));
        QCOMPARE(c.headerRow, 0);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("error");
        // 24 empty rows push a valid header down to index 24, which the search does not reach, so
        // the table is refused although its content is fine.
        QStringList late(24, QString());
        late << QStringLiteral("№|Наименование|Дни") << QStringLiteral("1|Изкоп|3");
        QTest::newRow("header in row 25") << late << kTextA;
        QTest::newRow("no rows") << QStringList() << kTextA;
        QTest::newRow("bill") << QStringList{QStringLiteral("№|Наименование|Мярка|Количество"), QStringLiteral("1|Изкоп|м3|10")}
                              << kTextB;
        // The header is valid, but the only row is a total without a number. It is skipped, which
        // leaves a different error from the two for a missing header or timing.
        QTest::newRow("no task") << QStringList{QStringLiteral("№|Наименование|Дни"), QStringLiteral("|Общо|3")}
                                 << QStringLiteral("Графикът няма дейности.");
    }
    void refusals()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        QString e;
        // Even a refused table gives back a schedule with the passed title and no tasks, so a
        // caller has to look at the error or the tasks and not at the title.
        const Schedule s = parse(lines, &e);
        QCOMPARE(e, error);
        QVERIFY(s.tasks.isEmpty());
        QCOMPARE(s.title, QStringLiteral("План"));
    }

    void dayGrid_data()
    {
        QTest::addColumn<QString>("cells");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        // Three separators in dayGrid and one here put day 1 in column 4. The second month
        // restarts at 1 and still belongs to the grid: 31 + 28 = 59 days.
        QTest::newRow("two months") << QStringLiteral("|") + days(1, 31) + QLatin1Char('|') + days(1, 28) << 4 << 59;
        // Four numbers in a row are too few for a grid, while the five in the restart case are
        // enough. No grid is reported as -1 with 0 days.
        QTest::newRow("four days") << days(1, 4) << -1 << 0;
        // Columns 3 to 5 hold 1, 2, 3 and column 6 starts again at 1. A run of three is no month,
        // so the grid begins at the restart.
        QTest::newRow("restart") << QStringLiteral("1|2|3|") + days(1, 5) << 6 << 5;
        QTest::newRow("leading zeros") << QStringLiteral("01|02|03|04|05|06") << -1 << 0;
        // No month ends on day 26, so the first run, in columns 3 to 28, is not joined to the
        // next. The grid starts at column 29 with the longer run of 30.
        QTest::newRow("restart too early") << days(1, 26) + QLatin1Char('|') + days(1, 30) << 29 << 30;
    }
    void dayGrid()
    {
        QFETCH(QString, cells);
        QFETCH(int, first);
        QFETCH(int, count);
        const QList<QStringList> rows = sheetfix::table({QStringLiteral("№|Наименование"), QStringLiteral("|||") + cells});
        Table t(rows);
        t.headerRow = 0; // the grid search alone: the row under the header

        // findHeader is not called here, so the fields it would set are given by hand. A width of
        // 100 covers the widest case, which ends before column 63.
        t.width = 100;
        findDayGrid(t);
        QCOMPARE(t.gridFirst, first);
        QCOMPARE(t.gridDays, count);
    }

    void linksByRow_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("byRow");
        QTest::newRow("ред alone") << QStringLiteral("Връзки (№ на ред)") << true;
        // Both words contain the letters "ред", but only as part of a longer word. Row numbering
        // may be chosen only when "ред" stands alone, or ordinary task links would be read as row
        // numbers.
        QTest::newRow("word part") << QStringLiteral("Предшестващи редове") << false;
    }
    void linksByRow()
    {
        QFETCH(QString, heading);
        QFETCH(bool, byRow);
        const QList<QStringList> rows = sheetfix::table({QStringLiteral("№|Наименование|Дни|") + heading});
        Table t(rows);
        QVERIFY(findHeader(t));
        QCOMPARE(t.columns[Links], 3);
        setLinksByRow(t);
        QCOMPARE(t.linksByRow, byRow);
    }

    void titleBlock_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("deadline");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QList<int>>("rest");
        // Rest days use Qt's numbering, where Monday is 1, so five working days leave 6 and 7 and
        // six leave only 7.
        QTest::newRow("five days") << QStringLiteral("Срок за изпълнение на СМР: 120 календарни дни · начало 03.03.2025 · режим 5 дни/седмица")
                                   << 120 << QDate(2025, 3, 3) << QList<int>{6, 7};
        QTest::newRow("six days") << QStringLiteral("Срок за изпълнение: 90 календарни дни · начало 03.03.2025 · режим 6 дни/седмица")
                                  << 90 << QDate(2025, 3, 3) << QList<int>{7};
        // The deadline is still read from such a line. The start falls back to 10.03.2025 from the
        // data row, and no weekday is marked as a rest day.
        QTest::newRow("impossible date") << QStringLiteral("Срок за изпълнение на СМР: 120 календарни дни · начало 31.02.2025 · режим 5 дни")
                                         << 120 << QDate(2025, 3, 10) << QList<int>{};
    }
    void titleBlock()
    {
        QFETCH(QString, line);
        QFETCH(int, deadline);
        QFETCH(QDate, start);
        QFETCH(QList<int>, rest);
        const Schedule s = parse({QStringLiteral("Обект|") + line, QStringLiteral("№|Наименование|Дни|Начало"),
                                  QStringLiteral("1|Изкоп|3|10.03.2025")});
        QCOMPARE(s.deadline, deadline);
        // A valid date in the title wins over the date of the row: in the first two cases the
        // start is 3 March although the only task begins on 10 March.
        QCOMPARE(s.start, start);
        QCOMPARE(s.restWeekdays, rest);
        QCOMPARE(s.allDaysWorking, rest.isEmpty());
        QCOMPARE(s.tasks.at(0).firstDay, 1); // counted from the date in the rows
    }
};
ZMO_TEST(TestSheetHeader)

// One data row into a task.
class TestSheetRows : public QObject
{
    Q_OBJECT
private slots:
    void fields()
    {
        // The first row fills each column; the second leaves norm and worker cells empty and has
        // dashes for machines and materials, so the two show the difference between a value and
        // none.
        const Schedule s = parse({
            QStringLiteral("№|Наименование|Мярка|К-во|НВР|Дни|Механизация|Материали|Работна ръка|Връзки"),
            QStringLiteral("1|Изкоп|м3|40|0,5|3|Багер – 1 бр.; Автокран (1) при нужда|- Бетон C20/25; - Арматура; не се влагат|"
                           "Бояджии – 2; Мазачи – 3|"),
            QStringLiteral("2|Насип|м3|10||2|—|—||1"),
        });
        QCOMPARE(s.tasks.size(), 2);
        const tp::ScheduleTask &dig = s.tasks.at(0);
        // Both ways of writing a count are read in one cell, and the words "при нужда" set
        // onDemand without becoming part of the name.
        QCOMPARE(dig.resources, (QList<tp::TaskResource>{{QStringLiteral("Багер"), 1}, {QStringLiteral("Автокран"), 1}}));
        QVERIFY(dig.onDemand);
        // The leading dashes are list marks and are removed. "не се влагат" says that nothing is
        // used, so it must not appear as a third material.
        QCOMPARE(dig.materials, (QStringList{QStringLiteral("Бетон C20/25"), QStringLiteral("Арматура")}));
        // The norm is multiplied by the quantity: 40 × 0.5 = 20 man-hours.
        QCOMPARE(dig.manHours, 20.0);
        // Man-days come from the man-hours at 8 hours a day: 20 / 8 = 2.5.
        QCOMPARE(dig.manDays, 2.5);
        QCOMPARE(dig.speciality, QStringLiteral("Бояджии – 2 бр.; Мазачи – 3 бр."));
        QCOMPARE(dig.unit, QStringLiteral("м3"));
        QCOMPARE(dig.quantity, 40.0);
        const tp::ScheduleTask &fill = s.tasks.at(1);
        // A lone dash means an empty cell. Without that rule the task would get a resource named
        // "—" with count 1.
        QVERIFY(fill.resources.isEmpty());
        QVERIFY(!fill.onDemand);
        QVERIFY(fill.materials.isEmpty());
        QCOMPARE(linkNumbers(fill), QList<int>{1});
    }

    // A duration or a lag beyond a hundred years is refused for its row or
    // link with a note naming it, and the other rows stay as read.
    void absurdValues_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<double>("days");
        QTest::addColumn<int>("links");
        QTest::addColumn<QString>("note");
        // The refused duration falls back to 1 day and the task keeps its link, so one bad cell
        // does not cost the whole row.
        QTest::newRow("duration") << QStringLiteral("2|Бетон|1000000000|1") << 1.0 << 1
                                  << QStringLiteral("Дейност №2 „Бетон“: продължителността (1e+09 дни) е извън 0…36 500 дни");
        // 1e300 is a finite number outside the limit, whereas 1e999 in the next case does not fit
        // a double at all, hence the two wordings. In both the link is dropped and the 4 days
        // stay.
        QTest::newRow("lag") << QStringLiteral("2|Бетон|4|1FS+1e300") << 4.0 << 0
                             << QStringLiteral("Дейност №2 „Бетон“: връзка FS със закъснение 1e+300 дни е извън ±36 500 дни");
        QTest::newRow("lag that overflows") << QStringLiteral("2|Бетон|4|1FS+1e999") << 4.0 << 0
                                            << QStringLiteral("Дейност №2 „Бетон“: връзка FS със закъснение, което не е число — връзката не е внесена.");
    }
    void absurdValues()
    {
        QFETCH(QString, row);
        QFETCH(double, days);
        QFETCH(int, links);
        QFETCH(QString, note);
        const Schedule s = parse({QStringLiteral("№|Наименование|Дни|Връзки"), QStringLiteral("1|Изкоп|3|"), row});
        QCOMPARE(s.tasks.size(), 2);
        QCOMPARE(s.tasks.at(0).days, 3.0);
        QCOMPARE(s.tasks.at(1).days, days);
        QCOMPARE(s.tasks.at(1).links.size(), links);
        QStringList texts;
        for (const tp::ScheduleNote &n : s.notes)
            texts << n.text;
        // The notes are joined and searched for a part, since the text may go on after it and
        // other notes may stand beside it. The joined text is also printed on failure.
        QVERIFY2(texts.join(QLatin1Char('\n')).contains(note), qPrintable(texts.join(QLatin1Char('\n'))));
        // The total length is checked as well, because an absurd value could slip past the row and
        // still stretch the schedule.
        QVERIFY(s.days <= tp::kMaxScheduleDay);
    }

    void skipped_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("task");
        QTest::newRow("total") << QString() << QStringLiteral("Общо") << false;
        QTest::newRow("total colon") << QString() << QStringLiteral("Общо:") << false;
        QTest::newRow("object total") << QString() << QStringLiteral("ОБЩО ЗА ОБЕКТА") << false;
        // A number in the № column makes the row a task even if its name reads like a total.
        QTest::newRow("numbered total") << QStringLiteral("5") << QStringLiteral("ОБЩО ЗА ОБЕКТА") << true;
        // The first word alone does not make a total: here a name of works follows it, so the row
        // stays a task.
        QTest::newRow("works named total") << QString() << QStringLiteral("Общо строителни работи") << true;
        QTest::newRow("workers a day") << QString() << QStringLiteral("ОБЩО РАБОТНИЦИ НА ДЕН") << false;
    }
    void skipped()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(bool, task);
        // Row 1 is an ordinary task, so the table is accepted in each case and the count of tasks
        // depends on the second row alone.
        const Schedule s = parse({QStringLiteral("№|Наименование|Дни"), QStringLiteral("1|Изкоп|3"),
                                  number + QLatin1Char('|') + name + QStringLiteral("|4")});
        QCOMPARE(s.tasks.size(), task ? 2 : 1);
    }

    // A footer ends the reading only after a task; a heading in the № column
    // names the row.
    void footerAndNameFromLeft()
    {
        // The first "Легенда" comes before any task and is therefore read as one. "123" alone is a
        // number without a name and its row is dropped, while "12,5" is no task number and so
        // becomes the name. The second "Легенда" ends the reading before "Насип".
        const Schedule s = parse({QStringLiteral("№|Наименование|Дни"), QStringLiteral("|Легенда|1"),
                                  QStringLiteral("Подготвителни работи||"), QStringLiteral("123||2"),
                                  QStringLiteral("12,5||2"), QStringLiteral("|Изкоп|3"), QStringLiteral("|Легенда|"),
                                  QStringLiteral("|Насип|3")});
        QStringList names;
        for (const tp::ScheduleTask &t : s.tasks)
            names << t.name;
        QCOMPARE(names, (QStringList{QStringLiteral("Легенда"), QStringLiteral("Подготвителни работи"),
                                     QStringLiteral("12,5"), QStringLiteral("Изкоп")}));
    }

    void zeroDays_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("kept");
        QTest::newRow("no timing") << QStringLiteral("2|Насип|0||") << false;
        QTest::newRow("start date") << QStringLiteral("2|Насип|0|05.03.2025|") << true;
        // The x stands in column 4, under day 1 of the grid. A mark there is timing enough to keep
        // the row, just like a start date.
        QTest::newRow("bar") << QStringLiteral("2|Насип|0||x") << true;
    }
    void zeroDays()
    {
        QFETCH(QString, row);
        QFETCH(bool, kept);
        const Schedule s = parse({QStringLiteral("№|Наименование|Дни|Начало|") + days(1, 5),
                                  QStringLiteral("1|Изкоп|3|03.03.2025|"), row});
        QCOMPARE(s.tasks.size(), kept ? 2 : 1);
        const QStringList notes = noteTexts(s);
        // The note must be there exactly when the row was left out, so the check compares two
        // booleans instead of only looking for the text.
        QCOMPARE(notes.contains(QStringLiteral("grafik-zero 1 ред с 0 дни (неизпълнявани позиции) не са внесени.")), !kept);
        // Zero days with a place in time mean a milestone, not a position that is not carried out.
        if (kept)
            QVERIFY(s.tasks.at(1).milestone);
    }

    void grid_data()
    {
        QTest::addColumn<QList<int>>("textDays");
        QTest::addColumn<QList<int>>("filledDays");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("filled cells") << QList<int>{} << QList<int>{3, 4, 5, 6} << 3 << 6;
        // Only the first and last mark count. The empty days 4 to 8 do not split the task, which
        // lasts 9 - 3 + 1 = 7 days.
        QTest::newRow("text cells") << QList<int>{3, 9} << QList<int>{} << 3 << 9;
        // Texts and fills are merged before the ends are taken: the x on day 2 and the fill on day
        // 7 give one bar of 6 days.
        QTest::newRow("text and fill") << QList<int>{2} << QList<int>{7} << 2 << 7;
    }
    void grid()
    {
        QFETCH(QList<int>, textDays);
        QFETCH(QList<int>, filledDays);
        QFETCH(int, first);
        QFETCH(int, last);
        QStringList row{QStringLiteral("1"), QStringLiteral("Изкоп"), QString()};
        for (int day = 1; day <= 10; ++day)
            row.append(textDays.contains(day) ? QStringLiteral("x") : QString());
        QList<int> filled;
        for (int day : filledDays)
            filled.append(day + 2); // day 1 stands in column 3
        // The table has no duration or start column, so the grid alone has to make it a schedule.
        // The empty first list in filled belongs to the header row and the second to the task.
        const Schedule s = parse({QStringLiteral("№|Наименование|Връзки|") + days(1, 10), row.join(QLatin1Char('|'))}, nullptr,
                                 {{}, filled});
        QCOMPARE(s.tasks.size(), 1);
        QCOMPARE(s.tasks.at(0).firstDay, first);
        QCOMPARE(s.tasks.at(0).lastDay, last);
        QCOMPARE(s.tasks.at(0).days, double(last - first + 1));
    }

    void levels_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("levels");
        // The indents are 0, 2 and 4 characters wide, with the no-break space counted like a plain
        // one. Names therefore must not be trimmed before the level is taken.
        QTest::newRow("indents") << QStringList{QStringLiteral("Наименование|Дни|Начало|Край"), QStringLiteral("Обект|3|1|3"),
                                                QStringLiteral("  Част|3|1|3"), QStringLiteral("\u00A0   Изкоп|3|1|3")}
                                 << QList<int>{1, 2, 3};
        // The level is the number of parts in the № cell. The point at the end of "1.1.1." adds no
        // fourth part.
        QTest::newRow("wbs") << QStringList{QStringLiteral("№|Наименование|Дни"), QStringLiteral("1|Обект|3"),
                                            QStringLiteral("1.1|Изкоп|3"), QStringLiteral("1.1.1.|Ръчен|3")}
                             << QList<int>{1, 2, 3};
        // Level 0 is raised to 1, so the first two rows stand side by side and the third is one
        // below them.
        QTest::newRow("level column") << QStringList{QStringLiteral("Ниво|Наименование|Дни"), QStringLiteral("1|Обект|3"),
                                                     QStringLiteral("0|Изкоп|3"), QStringLiteral("2|Ръчен|3")}
                                      << QList<int>{1, 1, 2};
    }
    void levels()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, levels);
        const Schedule s = parse(lines);
        QList<int> got;
        for (const tp::ScheduleTask &t : s.tasks)
            got.append(t.level);
        QCOMPARE(got, levels);
    }
};
ZMO_TEST(TestSheetRows)

// Numbering, levels of headings, links and timing after the rows are read.
class TestSheetCompletion : public QObject
{
    Q_OBJECT
private slots:
    void headingAfterNumbers()
    {
        const Schedule s = parse({QStringLiteral("№|Наименование|Дни|Връзки"), QStringLiteral("|Земни работи||"),
                                  QStringLiteral("1|Изкоп|3|"), QStringLiteral("2|Насип|2|1"), QStringLiteral("3|Трамбоване|1|2")});
        // The heading has no number and gets 4, one above the highest in the table. Numbering from
        // the top would shift 1 to 3 and turn the links to wrong tasks.
        QCOMPARE(numbers(s), (QList<int>{4, 1, 2, 3}));
        QCOMPARE(linkNumbers(s.tasks.at(2)), QList<int>{1});
        QVERIFY(s.tasks.at(0).group);
        // Tasks under the heading move one level down, and their wbs follows the position under
        // it: the third task is 1.3, whatever its own number is.
        QCOMPARE(s.tasks.at(1).level, 2);
        QCOMPARE(s.tasks.at(3).wbs, QStringLiteral("1.3"));
        QVERIFY(s.notes.isEmpty());
    }

    void repeatedNumbers_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("note");
        QTest::newRow("links") << QStringLiteral("1") << true;
        QTest::newRow("no links") << QString() << false;
    }
    void repeatedNumbers()
    {
        QFETCH(QString, link);
        QFETCH(bool, note);
        const Schedule s = parse({QStringLiteral("№|Наименование|Дни|Начало|Край|Връзки"), QStringLiteral("1|А|1|1|1|"),
                                  QStringLiteral("2|Б|1|2|2|") + link, QStringLiteral("2|В|1|3|3|"),
                                  QStringLiteral("3|Г|1|4|4|")});
        // The second 2 makes the numbers ambiguous, so the four tasks are numbered anew by
        // position, and 3 becomes 4.
        QCOMPARE(numbers(s), (QList<int>{1, 2, 3, 4}));
        // The link to 1 is dropped although 1 occurs once: after the renumbering the old numbers
        // no longer serve as targets. The note appears only if there was a link to lose.
        QVERIFY(s.tasks.at(1).links.isEmpty());
        const QString text = QStringLiteral("grafik-links Номерата в колона „№“ се повтарят — връзките не могат да се "
                                            "свържат и са пропуснати.");
        QCOMPARE(noteTexts(s), note ? QStringList{text} : QStringList());
    }

    void checkedLinks()
    {
        // The numbers have gaps and the last one is small, so a link can be resolved only by
        // looking the number up, not by position or size.
        const Schedule s = parse({QStringLiteral("№|Наименование|Дни|Начало|Връзки"), QStringLiteral("98|А|1|1|"),
                                  QStringLiteral("100|Б|1|2|98"), QStringLiteral("120|В|1|5|98100"),
                                  QStringLiteral("121|Г|1|6|500; 100"), QStringLiteral("5|Д|1|7|100")});
        // No task is numbered 98100, so it is split into 98 and 100, which both exist. 500 in the
        // next task has no such split and is dropped, leaving 100.
        QCOMPARE(linkNumbers(s.tasks.at(2)), (QList<int>{98, 100}));
        // The second part of a split number needs its uid resolved like any other link, not just
        // its visible number.
        QCOMPARE(s.tasks.at(2).links.at(1).uid, 100);
        QCOMPARE(linkNumbers(s.tasks.at(3)), QList<int>{100});
        QCOMPARE(linkNumbers(s.tasks.at(4)), QList<int>{100}); // the limit applies to splitting only
        // Both notes count links: one was split and one, the 500, was dropped. The joined links
        // are reported before the missing ones.
        QCOMPARE(noteTexts(s), (QStringList{
            QStringLiteral("grafik-links-joined 1 връзки бяха слепени в едно число (напр. „98,100“ → 98100) — "
                           "разделени са на номерата."),
            QStringLiteral("grafik-links 1 връзки сочат към несъществуващ № — пропуснати са.")}));
    }

    void joinedSplit_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("parts");
        QTest::newRow("two") << QStringLiteral("98100") << 120 << QList<int>{98, 100};
        // 1, 2, 3 would be valid too, but two parts win over three. 12 and 3 is not open because
        // 12 is no task in the set.
        QTest::newRow("fewest parts") << QStringLiteral("123") << 200 << QList<int>{1, 23};
        // The parts have to be below the limit, and 100 is not below 100, so nothing is returned
        // rather than only 98.
        QTest::newRow("not below the limit") << QStringLiteral("98100") << 100 << QList<int>{};
        // 100 and 98 are both tasks, but the parts have to rise, so this split is refused.
        QTest::newRow("falling") << QStringLiteral("10098") << 200 << QList<int>{};
        // 98 and 01 would name tasks 98 and 1, yet a part must not begin with 0, as nobody writes
        // a link that way.
        QTest::newRow("leading zero") << QStringLiteral("9801") << 200 << QList<int>{};
    }
    void joinedSplit()
    {
        QFETCH(QString, digits);
        QFETCH(int, limit);
        QFETCH(QList<int>, parts);
        const QSet<int> tasks{1, 2, 3, 23, 98, 100, 1, 0};
        QCOMPARE(splitJoinedNumber(digits, limit, tasks), parts);
    }

    // A table without a № column whose links count from 0, under a project row.
    void zeroBasedLinks()
    {
        // The project row counts as 0, so link 1 means А and link 2 means Б. Counting from 1 at
        // the project row would make А the target of 2 and each link would be off by one.
        const Schedule s = parse({QStringLiteral("Наименование|Дни|Ден начало|Ден край|Връзки"), QStringLiteral("Обект|6|1|6|"),
                                  QStringLiteral("  А|2|1|2|"), QStringLiteral("  Б|2|3|4|1"), QStringLiteral("  В|2|5|6|2")});
        // The single top row that holds the others gives the title, replacing the one passed to
        // parse. It is no task, so А moves up to level 1 and gets number 1.
        QCOMPARE(s.title, QStringLiteral("Обект"));
        QCOMPARE(numbers(s), (QList<int>{1, 2, 3}));
        QCOMPARE(s.tasks.at(0).level, 1);
        QCOMPARE(linkNumbers(s.tasks.at(1)), QList<int>{1});
        QCOMPARE(linkNumbers(s.tasks.at(2)), QList<int>{2});
    }

    void rowNumberLinks()
    {
        // Rows are counted from 1 with the header included: А is row 2, the total row 3, Б row 4
        // and В row 5. So "2" leads to task 1 and "ред 4" to task 2.
        const Schedule s = parse({QStringLiteral("№|Наименование|Дни|Начало|Връзки (ред)"), QStringLiteral("7|А|1|1|"),
                                  QStringLiteral("|Общо|||"), QStringLiteral("9|Б|1|2|2; 3"), QStringLiteral("10|В|1|3|ред 4")});
        QCOMPARE(numbers(s), (QList<int>{1, 2, 3})); // row numbers: the № cells number nothing
        QCOMPARE(linkNumbers(s.tasks.at(1)), QList<int>{1});
        QCOMPARE(linkNumbers(s.tasks.at(2)), QList<int>{2});
        // Б also links to row 3, the skipped total. That link is dropped without a note, since the
        // row exists but is no task.
        QVERIFY(s.notes.isEmpty());
    }

    void startDates()
    {
        const Schedule s = parse({QStringLiteral("№|Наименование|Начало|Край"), QStringLiteral("1|А|10.03.2025|12.03.2025"),
                                  QStringLiteral("2|Б|03.03.2025|03.03.2025"), QStringLiteral("3|В|4|6")});
        // The earliest date in the rows is the start, even though it belongs to the second task.
        QCOMPARE(s.start, QDate(2025, 3, 3));
        // 10 March is day 8 when 3 March is day 1, so days are counted from 1 and both ends belong
        // to the task: 8 to 10 is 3 days.
        QCOMPARE(s.tasks.at(0).firstDay, 8);
        QCOMPARE(s.tasks.at(0).lastDay, 10);
        QCOMPARE(s.tasks.at(0).days, 3.0);
        // The third row gives plain day numbers among dates. They are taken as they are, 4 to 6,
        // and need no conversion.
        QCOMPARE(s.tasks.at(2).days, 3.0);
    }

    void noTiming()
    {
        // Without any date in the table the start is today, so the clock is fixed before parse
        // runs; otherwise the result would change with the day of the test.
        zclock::Override clock([] { return QDateTime(QDate(2026, 5, 4), QTime(9, 0)); });
        const Schedule s = parse({QStringLiteral("№|Наименование|Дни"), QStringLiteral("1|А|3"), QStringLiteral("2|Б|2")});
        QCOMPARE(s.start, QDate(2026, 5, 4));
        QCOMPARE(s.tasks.at(0).firstDay, 1);
        QCOMPARE(s.tasks.at(0).lastDay, 3);
        // Without links the second task does not wait for the first; both begin on day 1, and the
        // note tells the user so.
        QCOMPARE(s.tasks.at(1).firstDay, 1);
        QCOMPARE(s.tasks.at(1).lastDay, 2);
        QCOMPARE(noteTexts(s), QStringList{QStringLiteral("grafik-no-timing Някои дейности нямат начало и край, а в "
                                                          "графика няма връзки — те започват от ден 1. Проверете таблицата.")});
    }

    // Links place the tasks without timing; a range stated in the table stays.
    void timingByLinks()
    {
        const Schedule s = parse({QStringLiteral("№|Наименование|Дни|Ден начало|Ден край|Връзки"), QStringLiteral("1|А|3|||"),
                                  QStringLiteral("2|Б|2|||1"), QStringLiteral("3|В|2|1|2|2")});
        // А takes days 1 to 3, so its successor begins on day 4 and ends on day 5 after its 2
        // days.
        QCOMPARE(s.tasks.at(1).firstDay, 4);
        QCOMPARE(s.tasks.at(1).lastDay, 5);
        // The link to Б would put this task on day 6, but its stated days 1 to 2 win.
        QCOMPARE(s.tasks.at(2).firstDay, 1);
        QCOMPARE(s.tasks.at(2).lastDay, 2);
        // Missing days are no reason for a note here, because the links are enough to place those
        // tasks.
        QVERIFY(s.notes.isEmpty());
    }

    // Roman sections with numbered subsections written in the name column.
    void twoGradesOfHeadings()
    {
        const Schedule s = parse({QStringLiteral("№|Наименование|Дни"), QStringLiteral("I|Подготовка|"),
                                  QStringLiteral("|1. Обекти|"), QStringLiteral("1|Изкоп|3"), QStringLiteral("II|Довършване|"),
                                  QStringLiteral("2|Боя|2")});
        QList<int> levels;
        QStringList wbs;
        for (const tp::ScheduleTask &t : s.tasks) {
            levels << t.level;
            wbs << t.wbs;
        }
        // The numbered heading goes under the Roman one, and its task one deeper. II closes both
        // grades, so the task after it stands at level 2 and not 3.
        QCOMPARE(levels, (QList<int>{1, 2, 3, 1, 2}));
        QCOMPARE(wbs, (QStringList{"1", "1.1", "1.1.1", "2", "2.1"}));
        // The tasks keep 1 and 2. The three headings get 3, 4 and 5 in table order, after the
        // highest number in use; the "1." in a heading's name is not taken as its number.
        QCOMPARE(numbers(s), (QList<int>{3, 4, 1, 5, 2}));
    }
};
ZMO_TEST(TestSheetCompletion)

#include "tst_sheetschedule.moc"
