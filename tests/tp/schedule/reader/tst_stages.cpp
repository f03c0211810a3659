/*
 * Checks how summary tasks or a range of task numbers are picked from a schedule, and how the
 * picked rows become a JSON table. izberiZadachi turns a name or a range into row indexes and
 * reports a title or an error through its output arguments. etapTablicaZaRedove builds a table
 * from such indexes, etapTablica starts from a name or a range, and etapTablicaPoId from the
 * number of a summary task. Most tests share the threeStages fixture, so its order and numbering
 * are part of the expected values. The et helpers read titles, cells and widths back out of the
 * JSON.
 */
#include "domains/tp/schedule/reader/stages.h"
#include "domains/resources/schedulereadermodel.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QTest>

using namespace tp::g5;

namespace {
// A summary task: obobshtavashta is what lets the search by name find it and what keeps it out of
// a range of numbers. The 10 days match the span from day 1 to day 10, both included.
Zadacha stage(int id, const QString &name, int nivo = 1)
{
    Zadacha t;
    t.id = id;
    t.nivo = nivo;
    t.ime = name;
    t.obobshtavashta = true;
    t.dni = 10;
    t.den_nachalo = 1;
    t.den_krai = 10;
    return t;
}

// An ordinary task, one level below a stage by default. Days 2 to 4 count both ends, which gives
// the 3 in dni.
Zadacha activity(int id, const QString &name, int nivo = 2)
{
    Zadacha t;
    t.id = id;
    t.nivo = nivo;
    t.ime = name;
    t.dni = 3;
    t.den_nachalo = 2;
    t.den_krai = 4;
    return t;
}

// Three stages of two levels; the activities are numbered from 11 on.
Grafik threeStages()
{
    // Tests expect positions in this list, not task numbers. Stage 1 is at 0 with activities at 1
    // and 2; stage 2 is at 3 with the nested summary 21 at 4, its deeper activity 22 at 5 and
    // activity 23 at 6; stage 3 is at 7 with activity 31 at 8. Inserting a row shifts these
    // indexes in several tests.
    Grafik g;
    g.zadachi << stage(1, QStringLiteral("Етап I – Подготовка")) << activity(11, QStringLiteral("Доставка"))
              << activity(12, QStringLiteral("Разчистване"))
              << stage(2, QStringLiteral("Етап II – Изпълнение")) << stage(21, QStringLiteral("Фундаменти"), 2)
              << activity(22, QStringLiteral("Кофраж"), 3) << activity(23, QStringLiteral("Бетон"), 2)
              << stage(3, QStringLiteral("Етап III – Завършване")) << activity(31, QStringLiteral("Почистване"));
    return g;
}

// A row that does not exist gives an empty list, since QJsonArray::at returns an undefined value
// out of bounds and the conversions after it yield empty ones. A comparison then fails instead of
// crashing.
QStringList etCells(const QJsonObject &table, int row)
{
    QStringList out;
    const QJsonObject r = table.value(QStringLiteral("rows")).toArray().at(row).toObject();
    for (const QJsonValue &c : r.value(QStringLiteral("cells")).toArray())
        out << c.toString();
    return out;
}

QStringList etTitles(const QJsonObject &table)
{
    QStringList out;
    for (const QJsonValue &c : table.value(QStringLiteral("columns")).toArray())
        out << c.toObject().value(QStringLiteral("title")).toString();
    return out;
}

double etWidth(const QJsonObject &table)
{
    double sum = 0;
    for (const QJsonValue &c : table.value(QStringLiteral("columns")).toArray())
        sum += c.toObject().value(QStringLiteral("width_cm")).toDouble();
    return sum;
}

// Finds a cell by its column title, so a test does not depend on the column's position. An unknown
// title gives index -1, for which value() returns an empty string.
QString etCell(const QJsonObject &table, int row, const QString &title)
{
    return etCells(table, row).value(int(etTitles(table).indexOf(title)));
}

const QString kThreeNames = QStringLiteral("„Етап I – Подготовка“; „Етап II – Изпълнение“; „Етап III – Завършване“");
const QString kLong = QStringLiteral("Етап IV – ") + QString(80, QChar(0x0436)); // 90 characters
} // namespace

class TestG5Etapi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void selection_data()
    {
        QTest::addColumn<QString>("grupa");
        QTest::addColumn<int>("ot");
        QTest::addColumn<int>("doNomer");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("error");
        // Stands for "no number given" in the table; the test turns it into an empty optional.
        const int none = -1;
        // The text the title holds before the call. Rows that expect it again require a failed
        // search by name to leave the title untouched.
        const QString kept = QStringLiteral("преди");
        // A whole-word match wins over a prefix: "Етап I" is also the beginning of "Етап II" and
        // "Етап III", yet only the first stage may be selected.
        QTest::newRow("whole word") << QStringLiteral("Етап I") << none << none << QList<int>{0, 1, 2}
                                    << QStringLiteral("Етап I – Подготовка") << QString();
        // Case does not matter. The selection runs on through the nested summary at 4 and the
        // level 3 task at 5, and stops before the next task of level 1 at 7.
        QTest::newRow("nested summary and deeper tasks")
            << QStringLiteral("етап ii") << none << none << QList<int>{3, 4, 5, 6}
            << QStringLiteral("Етап II – Изпълнение") << QString();
        // No summary has this as a whole word, so the search falls back to the beginning of a
        // word.
        QTest::newRow("prefix") << QStringLiteral("Подгот") << none << none << QList<int>{0, 1, 2}
                                << QStringLiteral("Етап I – Подготовка") << QString();
        // An ordinal in words finds a stage numbered with a Roman numeral, although the two texts
        // share only the word "Етап".
        QTest::newRow("stage word") << QStringLiteral("първи етап") << none << none << QList<int>{0, 1, 2}
                                    << QStringLiteral("Етап I – Подготовка") << QString();
        // An ambiguous name selects nothing and the message lists the candidates. "Фундаменти" is
        // missing from them because its name does not contain the word.
        QTest::newRow("several") << QStringLiteral("Етап") << none << none << QList<int>{} << kept
                                 << QStringLiteral("„Етап“ съвпада с 3 обобщаващи задачи: ") + kThreeNames
                                        + QStringLiteral(" – посочете по-точна част от името.");
        // The group is quoted as it was typed, spaces included. The list of choices covers nested
        // summaries too, so it has four names.
        QTest::newRow("quoted untrimmed") << QStringLiteral(" Нищо ") << none << none << QList<int>{} << kept
                                          << QStringLiteral("Няма обобщаваща задача с „ Нищо “ (цяла дума). "
                                                            "Обобщаващите: „Етап I – Подготовка“; "
                                                            "„Етап II – Изпълнение“; „Фундаменти“; "
                                                            "„Етап III – Завършване“");
        // Numbers 1, 2 and 3 are within the limit but belong to summaries, so no activity is
        // found. The open lower end shows up in the message as -1000000000. Unlike a failed search
        // by name, a range clears the title.
        QTest::newRow("only a last number, none up to it")
            << QString() << none << 5 << QList<int>{} << QString()
            << QStringLiteral("Няма дейности с № от -1000000000 до 5.");
        // Both ends are included: 12 and 22 are taken, while 21 lies between them and is skipped
        // as a summary.
        QTest::newRow("range skips summaries") << QString() << 12 << 22 << QList<int>{2, 5} << QString() << QString();
        QTest::newRow("only a first number") << QString() << 31 << none << QList<int>{8} << QString() << QString();
        // A group of spaces counts as no group, so the answer is the hint on how to make a
        // selection.
        QTest::newRow("no group, no numbers")
            << QStringLiteral("   ") << none << none << QList<int>{} << kept
            << QStringLiteral("Посочете --grupa „част от името на етапа“ или --ot N --do M (№ на дейностите).");
    }

    void selection()
    {
        QFETCH(QString, grupa);
        QFETCH(int, ot);
        QFETCH(int, doNomer);
        QFETCH(QList<int>, expected);
        QFETCH(QString, title);
        QFETCH(QString, error);
        // Both outputs start with a marker text, so the test can tell "left alone" from "set to
        // empty".
        QString zaglavie = QStringLiteral("преди");
        QString greshka = QStringLiteral("старо");
        // Any negative number becomes an empty optional, so this table cannot express a negative
        // limit.
        const QList<int> got =
            izberiZadachi(threeStages(), grupa, ot < 0 ? std::nullopt : std::optional<int>(ot),
                          doNomer < 0 ? std::nullopt : std::optional<int>(doNomer), zaglavie, greshka);
        QCOMPARE(got, expected);
        QCOMPARE(zaglavie, title);
        // Success leaves the error output as it was.
        QCOMPARE(greshka, error.isEmpty() ? QStringLiteral("старо") : error);
    }

    // A group ending in a Roman numeral skips the prefix search, so
    // "Етап I" never reaches "Етап II"; the stage-word table still applies.
    void romanNumerals()
    {
        Grafik g;
        g.zadachi << stage(1, QStringLiteral("Първи етап")) << stage(2, QStringLiteral("Втори етап"));
        QString zaglavie, greshka;
        // No name here contains "етап I" as text; the match comes from the word "Първи".
        QCOMPARE(izberiZadachi(g, QStringLiteral("етап I"), {}, {}, zaglavie, greshka), QList<int>{0});
        QCOMPARE(zaglavie, QStringLiteral("Първи етап"));

        Grafik later;
        later.zadachi << stage(2, QStringLiteral("Етап II – Изпълнение")) << stage(3, QStringLiteral("Етап III"));
        // The whole-word search finds nothing, and the failure has to be reported instead of
        // offering stage II or III, which merely begin with the same text.
        QVERIFY(izberiZadachi(later, QStringLiteral("Етап I"), {}, {}, zaglavie, greshka).isEmpty());
        QVERIFY(greshka.startsWith(QStringLiteral("Няма обобщаваща задача с „Етап I“")));
        // Without the numeral the prefix search reaches both.
        QCOMPARE(tarsiObobshtavashti(later, QStringLiteral("Етап I"), false), (QList<int>{0, 1}));
        // A prefix counts only from the start of a word, and "тап" occurs just inside "Етап".
        QCOMPARE(tarsiObobshtavashti(later, QStringLiteral("тап"), false), QList<int>{});
    }

    void longNamesAreCutInMessages()
    {
        Grafik g = threeStages();
        // Two equal names force the ambiguity message, which is where names are cut.
        g.zadachi << stage(4, kLong) << stage(5, kLong);
        QString zaglavie, greshka;
        QVERIFY(izberiZadachi(g, QStringLiteral("Етап IV"), {}, {}, zaglavie, greshka).isEmpty());
        // The cut keeps 70 characters, 10 of the heading and 60 of the filler, and adds no
        // ellipsis.
        const QString cut = QStringLiteral("„") + kLong.left(70) + QStringLiteral("“");
        // arg() replaces both occurrences of %1, so the one cut name fills both places.
        QCOMPARE(greshka, QStringLiteral("„Етап IV“ съвпада с 2 обобщаващи задачи: %1; %1 – посочете по-точна "
                                         "част от името.")
                              .arg(cut));
        g.zadachi.removeLast();
        // With one match left the search succeeds. The fixture has nine rows, so the added stage
        // is at index 9, and its title comes back at the full 90 characters.
        QCOMPARE(izberiZadachi(g, QStringLiteral("Етап IV"), {}, {}, zaglavie, greshka), QList<int>{9});
        QCOMPARE(zaglavie, kLong);
    }

    void stageTableWithoutQuantities()
    {
        const Grafik g = threeStages();
        QVERIFY(etapTablicaPoId(g, 11, false, QString()).isEmpty()); // an activity's number
        QVERIFY(etapTablicaPoId(g, 99, false, QString()).isEmpty());
        QVERIFY(etapTablicaPoId(Grafik(), 1, false, QString()).isEmpty());

        Grafik named = g;
        // The shorter name makes it plain that the caption is a fixed text, a dash and the stage's
        // name.
        named.zadachi[3].ime = QStringLiteral("Етап II");
        const QJsonObject t = etapTablicaPoId(named, 2, false, QString());
        QCOMPARE(t.value(QStringLiteral("caption")).toString(),
                 QStringLiteral("Дейности, ресурси и продължителност – Етап II"));
        QCOMPARE(etTitles(t), (QStringList{QStringLiteral("№"), QStringLiteral("Наименование на дейността"),
                                         QStringLiteral("Ключови експерти"), QStringLiteral("Изпълнителски състав"),
                                         QStringLiteral("Механизация и оборудване"), QStringLiteral("Прод. (дни)"),
                                         QStringLiteral("От ден"), QStringLiteral("До ден")}));
        // The widths are summed as doubles, so the total is compared with a tolerance.
        QVERIFY(qAbs(etWidth(t) - 19.8) < 1e-9);
        QCOMPARE(t.value(QStringLiteral("rows")).toArray().size(), 4);
        // A summary row never has a number.
        QCOMPARE(etCells(t, 0), (QStringList{QString(), QStringLiteral("Етап II"), QString(), QString(), QString(),
                                           QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("10")}));
        QCOMPARE(t.value(QStringLiteral("rows")).toArray().at(0).toObject().value(QStringLiteral("obobshtavashta")),
                 QJsonValue(true));
        // Row 2 of the table is index 5 of the schedule, the level 3 task. Resources an activity
        // lacks appear as a dash, while the summary row above leaves those cells empty.
        QCOMPARE(etCells(t, 2), (QStringList{QStringLiteral("22"), QStringLiteral("Кофраж"), QStringLiteral("–"),
                                           QStringLiteral("–"), QStringLiteral("–"), QStringLiteral("3"),
                                           QStringLiteral("2"), QStringLiteral("4")}));
        QCOMPARE(t.value(QStringLiteral("rows")).toArray().at(2).toObject().value(QStringLiteral("nivo")),
                 QJsonValue(3));
        // The last task, a summary, gives a table of one row; a caption given is kept.
        Grafik last = g;
        last.zadachi << stage(4, QStringLiteral("Етап IV"));
        const QJsonObject one = etapTablicaPoId(last, 4, false, QStringLiteral("Таблица 7"));
        QCOMPARE(one.value(QStringLiteral("rows")).toArray().size(), 1);
        QCOMPARE(one.value(QStringLiteral("caption")).toString(), QStringLiteral("Таблица 7"));
    }

    void activityCells()
    {
        Grafik g;
        Zadacha t = activity(5, QStringLiteral("Изкоп"));
        t.mka = QStringLiteral("м3");
        t.kvo = QStringLiteral("12.5");
        t.eksperti = QStringList{QStringLiteral("инж. А"), QStringLiteral("инж. Б")};
        t.rabotnici = {Resurs{QStringLiteral("Общи работници"), 2}, Resurs{QStringLiteral("Багерист"), 3.5}};
        t.mehanizacia = {Resurs{QStringLiteral("Багер"), 1}, Resurs{QStringLiteral("Камион"), {}}};
        // Without days the last two cells must show a dash. bez_nomer blanks the first cell
        // although the task has the number 5.
        t.den_nachalo.reset();
        t.den_krai.reset();
        t.bez_nomer = true;
        g.zadachi << t;
        const QJsonObject table = etapTablica(g, QString(), {}, {}, true, QString());
        QVERIFY(table.isEmpty()); // neither a group nor numbers
        // Takes row indexes directly, so it works where the selection above fails. The empty title
        // leads to the general caption about the schedule.
        const QJsonObject kss = etapTablicaZaRedove(g, {0}, QString(), true, QString());
        QVERIFY(qAbs(etWidth(kss) - 23.6) < 1e-9);
        QCOMPARE(kss.value(QStringLiteral("caption")).toString(),
                 QStringLiteral("Видове СМР, последователност, ресурси и продължителност (по линейния календарен "
                                "график)"));
        // The number formats differ on purpose of the column: a single resource is written with a
        // comma as "3,5 бр.", but the worker total 2 + 3.5 is "5.5" with a point. "Камион" has no
        // count and appears by name alone.
        QCOMPARE(etCells(kss, 0),
                 (QStringList{QString(), QStringLiteral("Изкоп"), QStringLiteral("м3"), QStringLiteral("12,5"),
                              QStringLiteral("инж. А; инж. Б"),
                              QStringLiteral("Общи работници – 2 бр.; Багерист – 3,5 бр."), QStringLiteral("5.5"),
                              QStringLiteral("Багер – 1 бр.; Камион"), QStringLiteral("3"), QStringLiteral("–"),
                              QStringLiteral("–")}));
    }

    void workerCount_data()
    {
        QTest::addColumn<double>("hora");
        QTest::addColumn<QList<double>>("counts"); // a negative count: a worker without a count
        QTest::addColumn<QString>("expected");
        // A zero hora must not be printed as 0; with no counted worker either, the cell is a dash.
        QTest::newRow("hora 0, none counted") << 0.0 << QList<double>{-1} << QStringLiteral("–");
        QTest::newRow("no hora, 2 and 3.5") << -1.0 << QList<double>{2, 3.5} << QStringLiteral("5.5");
        // The explicit hora of 4 is shown although the list adds up to 5.5; the two are not
        // combined.
        QTest::newRow("hora wins over the list") << 4.0 << QList<double>{2, 3.5} << QStringLiteral("4");
        // A value within rounding noise of a whole number is printed without decimals.
        QTest::newRow("almost whole") << 2.9999999999999 << QList<double>{} << QStringLiteral("3");
        QTest::newRow("fractional hora") << 2.5 << QList<double>{} << QStringLiteral("2.5");
        QTest::newRow("no value at all") << -1.0 << QList<double>{-1, -1} << QStringLiteral("–");
        // A counted sum of zero gives the same dash as no count at all.
        QTest::newRow("counted zero") << -1.0 << QList<double>{0} << QStringLiteral("–");
    }

    void workerCount()
    {
        QFETCH(double, hora);
        QFETCH(QList<double>, counts);
        QFETCH(QString, expected);
        Zadacha t = activity(5, QStringLiteral("Изкоп"));
        // A negative value leaves hora unset, which lets the list of workers decide the cell.
        if (hora >= 0)
            t.hora = hora;
        for (double c : counts)
            t.rabotnici << Resurs{QStringLiteral("Работник"), c < 0 ? std::nullopt : std::optional<double>(c)};
        Grafik g;
        g.zadachi << t;
        const QJsonObject kss = etapTablicaZaRedove(g, {0}, QString(), true, QString());
        QCOMPARE(etCell(kss, 0, QStringLiteral("Брой раб.")), expected);
        // The worker count belongs to the layout with quantities; with the flag off its column
        // must be missing, not empty.
        QCOMPARE(etTitles(etapTablicaZaRedove(g, {0}, QString(), false, QString())).contains(QStringLiteral("Брой раб.")),
                 false);
    }

    void etapTablicaReportsTheSelection()
    {
        const Grafik g = threeStages();
        QString error;
        // The reason for an empty table goes to the optional last argument. The same call is
        // repeated below without it and must still return an empty table.
        QVERIFY(etapTablica(g, QStringLiteral("Етап"), {}, {}, false, QString(), &error).isEmpty());
        QVERIFY(error.startsWith(QStringLiteral("„Етап“ съвпада с 3")));
        QVERIFY(etapTablica(g, QStringLiteral("Етап"), {}, {}, false, QString()).isEmpty()); // no output given

        // The title found by the search ends up in the caption, and the flag for quantities also
        // changes the fixed text before it and the heading of the name column.
        const QJsonObject t = etapTablica(g, QStringLiteral("Подгот"), {}, {}, true, QString(), &error);
        QCOMPARE(t.value(QStringLiteral("caption")).toString(),
                 QStringLiteral("Видове СМР, последователност, ресурси и продължителност – Етап I – Подготовка"));
        QCOMPARE(etTitles(t).at(1), QStringLiteral("СМР / дейност"));
        QCOMPARE(t.value(QStringLiteral("rows")).toArray().size(), 3);
        // A number range has no title: the caption names the schedule.
        const QJsonObject range = etapTablica(g, QString(), 11, 12, false, QString(), &error);
        QCOMPARE(range.value(QStringLiteral("caption")).toString(),
                 QStringLiteral("Дейности, ресурси и продължителност (по линейния календарен график)"));
    }
};

ZMO_TEST(TestG5Etapi)
#include "tst_stages.moc"
