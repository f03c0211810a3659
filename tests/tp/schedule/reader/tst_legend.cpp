/*
 * Checks the text that legenda builds to explain the link notations of a schedule, and two
 * helpers: vrazkaSpazena, which decides from the days whether a link holds, and sakratiIme, which
 * shortens names. The tests build small schedules by hand, ask for the whole legend and pick rows
 * out by their notation. A link becomes an example only if the tasks' days confirm it, so the day
 * numbers in the builders and the expected sentences depend on each other.
 */
#include "domains/resources/schedulereadermodel.h"
#include "domains/tp/schedule/reader/legend.h"
#include "support/testmain.h"

#include <QTest>

using namespace tp::g5;

namespace {
// Both end days count towards the duration, so days 1 to 5 give 5.
Zadacha lgTask(int id, const QString &name, int start, int end)
{
    Zadacha t;
    t.id = id;
    t.nivo = 1;
    t.ime = name;
    t.den_nachalo = start;
    t.den_krai = end;
    t.dni = end - start + 1;
    return t;
}

// Task 5 ends on day 5; task 7 "Кофраж" follows it 2 days later.
Grafik formwork(int start7)
{
    // The start of task 7 decides whether its links hold. With 8 both do: 5 + 2 + 1 = 8 for the FS
    // link, and task 6 starts on day 8 as well for the SS link. With 9 neither does.
    Grafik g;
    g.zadachi << lgTask(5, QStringLiteral("Изкоп"), 1, 5) << lgTask(6, QStringLiteral("Армировка"), 8, 10);
    Zadacha t7 = lgTask(7, QStringLiteral("Кофраж"), start7, start7 + 3);
    t7.vrazki << Vrazka{5, QStringLiteral("FS"), 2} << Vrazka{6, QStringLiteral("SS"), 0};
    // The second piece is a bare 6 although the link is SS, so a test can tell an example quoted
    // from the cell from one written out from the link.
    t7.vrazki_text = QStringLiteral("5FS+2 дни; 6");
    g.zadachi << t7;
    return g;
}

// Rows of the legend are known by the list marker and the bold notation at the start, which the
// introduction and the picture lines do not have.
QStringList lgLines(const QString &text)
{
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("- **")))
            out << line;
    }
    return out;
}

// The closing asterisks and the dash belong to the prefix, so "FS" does not find the row of "FS+N
// дни". Without a matching row the result is an empty string.
QString lineOf(const QString &text, const QString &notation)
{
    for (const QString &line : lgLines(text)) {
        if (line.startsWith(QStringLiteral("- **%1** –").arg(notation)))
            return line;
    }
    return {};
}
} // namespace

class TestG5Legenda : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void withoutSchedule()
    {
        // A null schedule brings stock examples such as 3SS and 14FF+1. A schedule without
        // suitable links, tested further down, brings none.
        const QString text = legenda(nullptr, QString());
        QVERIFY(text.startsWith(QStringLiteral(
            "В колоната „Технологична връзка“ на таблицата и в колоната „Връзки“ на линейния календарен график е "
            "посочен номерът (№) на предшестващата дейност и видът на връзката с нея по означенията на MS Project. "
            "Лагът (N дни) е в дни по календара на графика – положителен при изчакване и отрицателен при "
            "застъпване на дейностите.\n\n- **Число без буква**")));
        const QStringList lines = lgLines(text);
        // Seven rows form the fixed set; an eighth appears only for a confirmed SF link, as
        // optionalRows shows.
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines.contains(QStringLiteral(
            "- **SS** – връзка „начало – начало“: дейността започва едновременно с посочената. Пример: 3SS – "
            "дейността започва едновременно с дейност № 3.")));
        QCOMPARE(lines.last(), QStringLiteral("- **FF+N дни** – „край – край“ с отместване: дейността завършва N "
                                              "дни след завършването на посочената. Пример: 14FF+1 ден – дейността "
                                              "завършва 1 ден след края на дейност № 14."));
        QVERIFY(text.contains(QStringLiteral("\n\nВидовете връзки са показани схематично на фигурите по-долу (А – "
                                             "предшестваща дейност, Б – следваща дейност).\n\n![Връзка „край – "
                                             "начало“ (FS) без лаг](vrazka_fs.png){w=11}\n\n")));
        QVERIFY(text.endsWith(QStringLiteral("\n\n![Връзка „край – край“ (FF)](vrazka_ff.png){w=11}\n")));
        // There are as many pictures as shemi() lists in the picture tests, and SF has none.
        QCOMPARE(text.count(QStringLiteral("{w=11}")), 5);
        // The second argument is put straight before the file name, so the caller has to supply
        // the slash.
        QVERIFY(legenda(nullptr, QStringLiteral("grafik/")).contains(QStringLiteral("](grafik/vrazka_ss.png)")));
    }

    // Every row comes from the schedule or stays without an example.
    void examplesFromTheSchedule()
    {
        const Grafik g = formwork(8);
        const QString text = legenda(&g, QString());
        // The example joins the piece of the links cell that names the predecessor, the task
        // holding the link, and a sentence with both numbers and the lag filled in.
        QVERIFY(lineOf(text, QStringLiteral("FS+N дни"))
                    .endsWith(QStringLiteral("Пример: 5FS+2 дни при дейност № 7 „Кофраж“ – дейност № 7 започва 2 "
                                             "дни след края на дейност № 5.")));
        // The links cell's piece that names task 6.
        QVERIFY(lineOf(text, QStringLiteral("SS"))
                    .endsWith(QStringLiteral("Пример: 6 при дейност № 7 „Кофраж“ – дейност № 7 започва "
                                             "едновременно с дейност № 6.")));
        // The schedule has no FF link, so the row keeps its explanation and ends there.
        QCOMPARE(lineOf(text, QStringLiteral("FF")), QStringLiteral("- **FF** – връзка „край – край“: дейността "
                                                                   "завършва едновременно с посочената."));
        QCOMPARE(lgLines(text).size(), 7);
        QVERIFY(text.contains(QStringLiteral("„Връзки“ на линейния календарен график")));

        // An empty schedule is not treated like a null one: no stock example takes the place of a
        // missing link.
        const Grafik none;
        QCOMPARE(lineOf(legenda(&none, QString()), QStringLiteral("SS")),
                 QStringLiteral("- **SS** – връзка „начало – начало“: дейността започва едновременно с посочената."));
    }

    void unconfirmedLinksAreNoExamples()
    {
        Grafik g = formwork(9); // the days do not confirm 5FS+2
        // Task 7 ends on day 12 here, and 12 + 3 + 1 = 16, so the first link holds. This task has
        // no links cell, and the example writes the link out as "7FS+3 дни".
        Zadacha t8 = lgTask(8, QStringLiteral("Бетониране"), 16, 17);
        t8.vrazki << Vrazka{7, QStringLiteral("FS"), 3} << Vrazka{8, QStringLiteral("FS"), -1}
                  << Vrazka{99, QStringLiteral("FS"), -1};
        g.zadachi << t8;
        const QString text = legenda(&g, QString());
        QVERIFY(lineOf(text, QStringLiteral("FS+N дни"))
                    .endsWith(QStringLiteral("Пример: 7FS+3 дни при дейност № 8 „Бетониране“ – дейност № 8 "
                                             "започва 3 дни след края на дейност № 7.")));
        // A link to the task itself and one to a missing task are no examples.
        QVERIFY(!lineOf(text, QStringLiteral("FS-N дни")).contains(QStringLiteral("Пример")));
    }

    void optionalRows()
    {
        Grafik g;
        g.zadachi << lgTask(1, QStringLiteral("А"), 1, 5) << lgTask(2, QStringLiteral("Б"), 3, 8);
        // An SF link holds when the task's end equals the predecessor's start + lag − 1, here 1 +
        // 0 − 1 = 0. An end on day 8 does not fit.
        g.zadachi[1].vrazki << Vrazka{1, QStringLiteral("SF"), 0};
        QString text = legenda(&g, QString());
        QStringList lines = lgLines(text);
        QCOMPARE(lines.size(), 7); // 8 ≠ 1 − 1: not confirmed
        // Now the link holds and its row is added at the end, while the FF+N row keeps index 6.
        g.zadachi[1].den_krai = 0;
        text = legenda(&g, QString());
        lines = lgLines(text);
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.last(), QStringLiteral("- **SF** – връзка „начало – край“: дейността завършва след началото "
                                              "на посочената. Пример: 1SF при дейност № 2 „Б“ – дейност № 2 "
                                              "завършва след началото на дейност № 1."));
        QVERIFY(lines.at(6).startsWith(QStringLiteral("- **FF+N дни**")));
        // A start–finish link with a negative lag has no row.
        g.zadachi[1].vrazki = {Vrazka{1, QStringLiteral("SF"), -1}};
        // 1 − 1 − 1 = −1, so the days do confirm this link, and its negative lag alone keeps the
        // row out.
        g.zadachi[1].den_krai = -1;
        QCOMPARE(lgLines(legenda(&g, QString())).size(), 7);
    }

    // The placeholders are filled in one pass: a "%2" in a links cell or a
    // name stays as written.
    void placeholdersInCells()
    {
        Grafik g = formwork(8);
        // With chained arg calls a "%2" brought in by the cell would be replaced by the next
        // value. The expected line contains it unchanged, like the "%1" in the name.
        g.zadachi[2].vrazki_text = QStringLiteral("5FS+2 %2 дни");
        g.zadachi[2].ime = QStringLiteral("Кофраж %1");
        const QString line = lineOf(legenda(&g, QString()), QStringLiteral("FS+N дни"));
        QVERIFY2(line.endsWith(QStringLiteral("Пример: 5FS+2 %2 дни при дейност № 7 „Кофраж %1“ – дейност № 7 "
                                              "започва 2 дни след края на дейност № 5.")),
                 qPrintable(line));
    }

    // The expected texts are fragments of the opening paragraph. A named column changes the
    // column's title and the phrase about the notations; the length of the week changes how the
    // days of the lag are described.
    void columnAndCalendar_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("week"); // negative: unset
        QTest::addColumn<QString>("expected");
        QTest::newRow("spreadsheet column")
            << QStringLiteral("Връзки (предшестващи)") << -1.0
            << QStringLiteral("и в колоната „Връзки (предшестващи)“ на линейния календарен график е посочен номерът "
                              "(№) на предшестващата дейност и видът на връзката с нея с международните означения "
                              "FS, SS и FF. Лагът (N дни) е в дни по календара на графика – ");
        QTest::newRow("five-day week") << QString() << 5.0
                                       << QStringLiteral("по означенията на MS Project. Лагът (N дни) е в работни дни "
                                                         "по календара на графика (5-дневна работна седмица) – ");
        QTest::newRow("fractional week") << QString() << 5.5 << QStringLiteral("(5.5-дневна работна седмица)");
        QTest::newRow("calendar days")
            << QString() << 7.0
            << QStringLiteral("е в дни по календара на графика (7-дневна работна седмица, т.е. в календарни дни) – ");
        // A week of 0 days is worded like an unset one, without a bracket and without working
        // days.
        QTest::newRow("zero") << QString() << 0.0 << QStringLiteral("е в дни по календара на графика – ");
    }

    void columnAndCalendar()
    {
        QFETCH(QString, column);
        QFETCH(double, week);
        QFETCH(QString, expected);
        Grafik g;
        g.kolona_vrazki = column;
        // The column holds a plain double, so a negative number stands for "unset" and the field
        // is left alone. Zero does get through, as its own case.
        if (week >= 0)
            g.dni_sedmica = week;
        const QString text = legenda(&g, QString());
        // On failure only the first line of the legend is printed, since the tested wording stands
        // there.
        QVERIFY2(text.contains(expected), qPrintable(text.section(QLatin1Char('\n'), 0, 0)));
    }

    // The cases follow four rules, with the predecessor on days 3 to 6. FS needs start = 6 + lag +
    // 1, SS needs start = 3 + lag, FF needs end = 6 + lag, and SF needs end = 3 + lag − 1. So FS
    // with a lag of −2 wants day 5, and SF without a lag wants an end on day 2.
    void linkMet_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("lag");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end"); // 0: unset
        QTest::addColumn<bool>("met");
        // The predecessor runs from day 3 to day 6.
        QTest::newRow("FS") << QStringLiteral("FS") << 0 << 7 << 9 << true;
        QTest::newRow("FS with a lag") << QStringLiteral("FS") << 2 << 9 << 9 << true;
        QTest::newRow("FS overlap") << QStringLiteral("FS") << -2 << 5 << 9 << true;
        QTest::newRow("FS late") << QStringLiteral("FS") << 0 << 8 << 9 << false;
        QTest::newRow("SS") << QStringLiteral("SS") << 1 << 4 << 9 << true;
        QTest::newRow("FF") << QStringLiteral("FF") << 0 << 1 << 6 << true;
        // The unset end counts as day 0, and 6 − 6 = 0, so the link is met.
        QTest::newRow("FF without an end") << QStringLiteral("FF") << -6 << 1 << 0 << true;
        QTest::newRow("SF") << QStringLiteral("SF") << 0 << 1 << 2 << true;
        // Day 7 would satisfy an FS link, so it is the type alone that makes this one fail.
        QTest::newRow("other type") << QStringLiteral("XX") << 0 << 7 << 9 << false;
    }

    void linkMet()
    {
        QFETCH(QString, type);
        QFETCH(int, lag);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, met);
        Grafik g;
        g.zadachi << lgTask(1, QStringLiteral("А"), 3, 6) << lgTask(2, QStringLiteral("Б"), start, end);
        // lgTask needs a number for the end, so the 0 goes in first and is taken out again here.
        if (end == 0)
            g.zadachi[1].den_krai.reset();
        // Built after the end is reset, so that the lookup from number to task reflects the
        // schedule as it is tested.
        const ZadachiPoNomer byNumber = zadachiPoNomer(g);
        const Vrazka link{1, type, lag};
        QCOMPARE(vrazkaSpazena(link, g.zadachi.at(1), byNumber), met);
        // Without a start day on either task, or without the predecessor, never.
        Grafik noStart = g;
        // The changed copy gets its own lookup below, because byNumber was built from g, where the
        // predecessor still has its start.
        noStart.zadachi[0].den_nachalo.reset();
        QVERIFY(!vrazkaSpazena(link, noStart.zadachi.at(1), zadachiPoNomer(noStart)));
        QVERIFY(!vrazkaSpazena(Vrazka{3, type, lag}, g.zadachi.at(1), byNumber));
    }

    // The limit of 70 includes the ellipsis: 100 letters without a space become 69 and the sign,
    // while a name of exactly 70 stays whole.
    void shortening_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString words = QStringLiteral("Полагане на хидроизолация по покрива и бордовете с два пласта "
                                             "битумни мембрани");
        QTest::newRow("short, spaces collapsed") << QStringLiteral("  Изкоп \t с  багер ") << QStringLiteral("Изкоп с багер");
        QTest::newRow("exactly 70") << QString(70, QLatin1Char('x')) << QString(70, QLatin1Char('x'));
        // "битумни" ends at character 69, the last place before the ellipsis, but the text still
        // goes back to the space before that word, so it is dropped too.
        QTest::newRow("cut at the last space") << words + QStringLiteral(" и защитен слой")
                                               << QStringLiteral("Полагане на хидроизолация по покрива и бордовете "
                                                                 "с два пласта…");
        QTest::newRow("no space late enough") << QString(100, QLatin1Char('x')) << QString(69, QLatin1Char('x')) + QChar(0x2026);
        // The limit falls inside the brackets. The text then ends before the opening bracket, so
        // that none is left without its partner.
        QTest::newRow("unclosed bracket")
            << QStringLiteral("Кофраж на стени (монолитни, с двустранен кофраж, по детайли и спецификация на конструктора)")
            << QStringLiteral("Кофраж на стени…");
        // Ending before the opened quote leaves "Монтаж –", and the dash, which would then lead
        // nowhere, is removed as well.
        QTest::newRow("unclosed quote, trailing dash")
            << QStringLiteral("Монтаж – „Система за пожароизвестяване и евакуационно осветление по проект на част ОВК“")
            << QStringLiteral("Монтаж…");
    }

    void shortening()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(sakratiIme(name, 70), expected);
    }
};

ZMO_TEST(TestG5Legenda)
#include "tst_legend.moc"
