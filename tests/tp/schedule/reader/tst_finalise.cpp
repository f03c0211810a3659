/*
 * Checks how finalizirai turns raw schedule rows and a Meta into a finished Grafik: days and
 * durations, summaries, lags, link texts, people, machines and the header. Small builders make raw
 * rows with few fields set, a slot passes them through finalizirai, and the result is compared
 * directly or flattened into a short string. Table-driven cases pair a _data slot, which fills the
 * columns, with the slot of the same name, which fetches one row of them per run. The last slot
 * calls the helpers for keys, resource merging and spacing on their own.
 */
#include "domains/tp/schedule/reader/finalise.h"
#include "domains/resources/schedulereadermodel.h"
#include "support/testmain.h"

#include <QTest>

#include <limits>

using namespace tp::g5;

// addColumn and QFETCH carry values through Qt's meta-type system, so a type used as a test column
// has to be known there.
Q_DECLARE_METATYPE(tp::g5::SurovRed)
Q_DECLARE_METATYPE(tp::g5::Meta)

namespace {
// Days, links and resources stay at their defaults, so a test sets just the fields it is about.
// The default level makes consecutive rows siblings; a deeper row after this one would turn it
// into a summary.
SurovRed row(int id, int nivo = 1)
{
    SurovRed r;
    r.id = id;
    r.nivo = nivo;
    r.ime = QStringLiteral("Дейност %1").arg(id);
    return r;
}

// An empty optional means that no value was given, which differs from 0: a duration of 0 can make
// the row a milestone, a missing one does not.
SurovRed dayRow(int id, std::optional<int> from, std::optional<int> to, std::optional<int> days = {})
{
    SurovRed r = row(id);
    r.den_nachalo = from;
    r.den_krai = to;
    r.dni = days;
    return r;
}

// Leaves the lag in days untouched; finalizirai has to work the days out from the predecessor's
// duration.
SurovaVrazka percentLink(int id, double percent)
{
    SurovaVrazka l;
    l.id = id;
    l.tip = QStringLiteral("FS");
    l.lag_procent = percent;
    return l;
}

// A resource without a count prints as its bare name, so an expected string can tell an unset
// count from a count of zero.
QString resourceList(const QList<Resurs> &list)
{
    QStringList parts;
    for (const Resurs &r : list)
        parts << (r.broi ? r.ime + QLatin1Char(':') + QString::number(*r.broi) : r.ime);
    return parts.join(QLatin1Char('|'));
}

QString day(const std::optional<int> &d)
{
    return d ? QString::number(*d) : QStringLiteral("-");
}
} // namespace

// The class has no fields and a slot builds its own input, so the slots can run singly or in any
// order.
class TestG5Finalizirai : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Day range and duration of a row that is not a summary: "from to days
    // milestone" after finalising ("-" for an unset day).
    void days_data()
    {
        // With these limits a plain int sum or difference would overflow. The cases that use them
        // expect the derived value to be held to 36500 in size, while the given values pass
        // unchanged.
        constexpr int big = std::numeric_limits<int>::max();
        constexpr int low = std::numeric_limits<int>::min();
        QTest::addColumn<SurovRed>("raw");
        QTest::addColumn<QString>("result");
        // Both ends count, so 7 − 3 + 1 = 5 days.
        QTest::newRow("range without duration") << dayRow(1, 3, 7) << QStringLiteral("3 7 5 0");
        // The given 10 wins although the range holds 5 days, and neither end is moved to match it.
        QTest::newRow("given duration kept") << dayRow(1, 3, 7, 10) << QStringLiteral("3 7 10 0");
        // The start is the first of the four days: 3 + 4 − 1 = 6. The next case goes the other
        // way, 10 − 4 + 1 = 7.
        QTest::newRow("start and duration") << dayRow(1, 3, {}, 4) << QStringLiteral("3 6 4 0");
        QTest::newRow("end and duration") << dayRow(1, {}, 10, 4) << QStringLiteral("7 10 4 0");
        QTest::newRow("duration only") << dayRow(1, {}, {}, 4) << QStringLiteral("- - 4 0");
        QTest::newRow("nothing known") << dayRow(1, {}, {}) << QStringLiteral("- - 0 0");
        QTest::newRow("zero days: milestone") << dayRow(1, {}, {}, 0) << QStringLiteral("- - 0 1");
        // A milestone sits on one day, so the start of 3 gives way to the end. The next case has
        // no end and uses its start for both.
        QTest::newRow("milestone takes its end") << dayRow(1, 3, 9, 0) << QStringLiteral("9 9 0 1");
        SurovRed stated = dayRow(1, 12, {});
        stated.zhalon = true;
        QTest::newRow("stated milestone on its start") << stated << QStringLiteral("12 12 0 1");
        SurovRed notMilestone = dayRow(1, 5, {}, 0);
        // An explicit false beats the zero duration, which alone would make a milestone. No end is
        // derived from 0 days.
        notMilestone.zhalon = false;
        QTest::newRow("stated not a milestone") << notMilestone << QStringLiteral("5 - 0 0");
        // 1 + 2147483647 − 1 is beyond the limit, so the end becomes 36500, while the duration
        // keeps its given value.
        QTest::newRow("huge duration held") << dayRow(1, 1, {}, big) << QStringLiteral("1 36500 2147483647 0");
        QTest::newRow("huge range held") << dayRow(1, low, big) << QStringLiteral("-2147483648 2147483647 36500 0");
        // The derived start stops at −36500 even though it then lies after the given end.
        QTest::newRow("huge end and duration") << dayRow(1, {}, low, big) << QStringLiteral("-36500 -2147483648 2147483647 0");
    }
    void days()
    {
        QFETCH(SurovRed, raw);
        QFETCH(QString, result);
        const Grafik g = finalizirai({raw}, Meta(), nullptr);
        // A failed QCOMPARE returns from the slot, so first() is not reached with an empty list.
        QCOMPARE(g.zadachi.size(), 1);
        const Zadacha &t = g.zadachi.first();
        // The day texts go in first and hold only digits and a minus, so the later arg calls for
        // %3 and %4 cannot mistake them for placeholders.
        QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(day(t.den_nachalo), day(t.den_krai)).arg(t.dni).arg(int(t.zhalon)),
                 result);
    }

    // A row followed by a deeper one is a summary whatever the source said;
    // summaries cover the days beneath them unless they have their own, inner
    // summaries first; a summary is never a milestone.
    void summaries()
    {
        // The levels are 1, 2, 3, 3, 1, 2, 1, so rows 1, 2 and 5 have a deeper row right after
        // them. That overrules the false set here.
        SurovRed top = row(1, 1);
        top.obobshtavashta = false;
        SurovRed inner = row(2, 2);
        SurovRed a = dayRow(3, 4, 9);
        a.nivo = 3;
        SurovRed b = dayRow(4, 2, 6);
        b.nivo = 3;
        // Has days 1 to 3 of its own although its child runs from 10 to 20, and claims to be a
        // milestone. The days are expected to stay and the milestone to go.
        SurovRed own = dayRow(5, 1, 3);
        own.obobshtavashta = true;
        own.zhalon = true;
        SurovRed child = dayRow(6, 10, 20);
        child.nivo = 2;
        // Nothing deeper follows, so this row is a summary only because the source says so. With
        // nothing beneath it, its days stay unset and its duration is 0.
        SurovRed marked = row(7, 1);
        marked.obobshtavashta = true;
        const Grafik g = finalizirai({top, inner, a, b, own, child, marked}, Meta(), nullptr);
        QCOMPARE(g.zadachi.size(), 7);
        // The index serves as the failure message, because the loop's checks share one source
        // line.
        for (int i : {0, 1, 4, 6})
            QVERIFY2(g.zadachi.at(i).obobshtavashta, qPrintable(QString::number(i)));
        QVERIFY(!g.zadachi.at(2).obobshtavashta);
        // Two day texts joined, not a sum: the start "2" comes from row 4 and the end "9" from row
        // 3. Row 1 gets them by way of row 2, so the inner summary must be ready first. The
        // duration is 9 − 2 + 1 = 8.
        QCOMPARE(day(g.zadachi.at(0).den_nachalo) + day(g.zadachi.at(0).den_krai), QStringLiteral("29"));
        QCOMPARE(g.zadachi.at(0).dni, 8);
        QCOMPARE(g.zadachi.at(1).dni, 8);
        QCOMPARE(day(g.zadachi.at(4).den_nachalo) + day(g.zadachi.at(4).den_krai), QStringLiteral("13"));
        QCOMPARE(g.zadachi.at(4).dni, 3);
        QVERIFY(!g.zadachi.at(4).zhalon);
        QVERIFY(!g.zadachi.at(6).den_nachalo);
        QCOMPARE(g.zadachi.at(6).dni, 0);
    }

    void percentLags()
    {
        // Lasts 5 days, so 50 % is 2.5 and becomes 3. Row 7 lasts a single day and still gets 3,
        // which shows that the predecessor's duration is the base.
        SurovRed five = dayRow(5, 1, 5);
        SurovRed six = dayRow(6, 6, 8);
        six.vrazki << percentLink(5, 50) << percentLink(5, -50) << percentLink(99, 30);
        six.vrazki << SurovaVrazka{5, QStringLiteral("SS"), 2, {}};
        SurovRed seven = dayRow(7, 9, 9);
        seven.vrazki << percentLink(5, 50);
        // A message already in the list must stay first; the conversions are appended after it.
        QStringList warnings{QStringLiteral("от четенето")};
        const Grafik g = finalizirai({five, six, seven}, Meta(), &warnings);
        const Zadacha &t = g.zadachi.at(1);
        QCOMPARE(t.vrazki.size(), 4);
        QCOMPARE(t.vrazki.at(0).lag_dni, 3); // 2.5 away from zero
        QCOMPARE(t.vrazki.at(1).lag_dni, -3);
        QCOMPARE(t.vrazki.at(2).lag_dni, 0);
        QCOMPARE(t.vrazki.at(3).lag_dni, 2);
        // A finish–start link without a lag is written as the bare number, hence "99" for the
        // predecessor that does not exist and whose percentage becomes 0.
        QCOMPARE(t.vrazki_text, QStringLiteral("5FS+3 дни;5FS-3 дни;99;5SS+2 дни"));
        // There is one message per percentage link, even for the one that became 0. The SS link,
        // given in days, causes none.
        QCOMPARE(warnings, (QStringList{QStringLiteral("от четенето"),
                                        QStringLiteral("Ред № 6: процентен лаг към № 5 е превърнат в 3 дни."),
                                        QStringLiteral("Ред № 6: процентен лаг към № 5 е превърнат в -3 дни."),
                                        QStringLiteral("Ред № 6: процентен лаг към № 99 е превърнат в 0 дни."),
                                        QStringLiteral("Ред № 7: процентен лаг към № 5 е превърнат в 3 дни.")}));
        // The conversion messages go to the caller's list and not into the schedule.
        QVERIFY(g.preduprezhdeniya.isEmpty());
    }

    // Two rows numbered 5: the later one's duration counts.
    void percentLagToRepeatedNumber()
    {
        SurovRed six = dayRow(6, 1, 1);
        six.vrazki << percentLink(5, 50);
        // 50 % of 10 days is 5; the first row numbered 5, with its 2 days, would have given 1.
        const Grafik g = finalizirai({dayRow(5, 1, 2), dayRow(5, 1, 10), six}, Meta(), nullptr);
        QCOMPARE(g.zadachi.at(2).vrazki.first().lag_dni, 5);
    }

    // Lags are truncated towards zero and held to a hundred years; a text
    // of the source's own stays the link text.
    void rawLags()
    {
        SurovRed r = row(3);
        // The third member is the lag in days. 2.7 becomes 2 and −2.7 becomes −2, 1e300 and minus
        // infinity stop at 36500 and −36500, and NaN, which no limit can hold, becomes 0.
        r.vrazki << SurovaVrazka{1, QStringLiteral("FS"), 2.7, {}} << SurovaVrazka{1, QStringLiteral("FF"), -2.7, {}}
                 << SurovaVrazka{2, QStringLiteral("SS"), 1e300, {}}
                 << SurovaVrazka{2, QStringLiteral("SS"), -std::numeric_limits<double>::infinity(), {}}
                 << SurovaVrazka{2, QStringLiteral("SF"), std::numeric_limits<double>::quiet_NaN(), {}};
        SurovRed pct = row(4);
        pct.vrazki << percentLink(3, std::numeric_limits<double>::infinity());
        pct.vrazki_text = QStringLiteral("3 с 100%");
        const Grafik g = finalizirai({dayRow(1, 1, 2), dayRow(2, 1, 2), r, pct}, Meta(), nullptr);
        QList<int> lags;
        for (const Vrazka &v : g.zadachi.at(2).vrazki)
            lags << v.lag_dni;
        QCOMPARE(lags, (QList<int>{2, -2, 36500, -36500, 0}));
        QCOMPARE(g.zadachi.at(3).vrazki.first().lag_dni, 0); // no duration known for № 3
        QCOMPARE(g.zadachi.at(3).vrazki_text, QStringLiteral("3 с 100%"));
    }

    // Two spellings count as one expert when they differ only in case, in small words such as "по"
    // and "на", or in "КК" being written out. The longer spelling stays, at the position of the
    // first.
    void experts_data()
    {
        QTest::addColumn<QString>("eksperti");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("кк and the words по, на: the longer kept")
            << QStringLiteral("Инженер по КК; инженер по контрол на качеството")
            << QStringList{QStringLiteral("инженер по контрол на качеството")};
        QTest::newRow("the longer in the place of the first")
            << QStringLiteral("Инженер КК\nТехнически ръководител\nинженер по контрол на качеството")
            << QStringList{QStringLiteral("инженер по контрол на качеството"),
                           QStringLiteral("Технически ръководител")};
        // The comma inside the brackets belongs to the first entry. The full stop at the end is
        // dropped.
        QTest::newRow("commas outside brackets")
            << QStringLiteral("Иван Петров (инженер, ВиК), Мария Иванова.")
            << QStringList{QStringLiteral("Иван Петров (инженер, ВиК)"), QStringLiteral("Мария Иванова")};
        // At equal length the first spelling stays: "Проектант" and not "проектант".
        QTest::newRow("counts ignored, repeats dropped")
            << QStringLiteral("Проектант 2 бр.;  проектант ; Координатор по безопасност")
            << QStringList{QStringLiteral("Проектант"), QStringLiteral("Координатор по безопасност")};
        QTest::newRow("no-break spaces only") << QStringLiteral("\u00A0 ") << QStringList();
    }
    void experts()
    {
        QFETCH(QString, eksperti);
        QFETCH(QStringList, names);
        SurovRed r = dayRow(1, 1, 5);
        r.eksperti = eksperti;
        const Grafik g = finalizirai({r}, Meta(), nullptr);
        QCOMPARE(g.zadachi.first().eksperti, names);
    }

    // Workers, machines and counts: "hora | workers | machines".
    void resources_data()
    {
        QTest::addColumn<SurovRed>("raw");
        QTest::addColumn<QString>("result");
        // The head count goes to a trade only when there is a single one. The next case has two,
        // so neither gets a number and the 6 stays as the total.
        SurovRed trade = row(1);
        trade.hora = 6;
        trade.specialnost = QStringLiteral("Бетонджия");
        QTest::newRow("one trade takes the count") << trade << QStringLiteral("6 | Бетонджия:6 | ");
        SurovRed trades = trade;
        trades.specialnost = QStringLiteral("Бетонджия; Кофражист");
        QTest::newRow("two trades without counts") << trades << QStringLiteral("6 | Бетонджия|Кофражист | ");
        SurovRed counted = row(1);
        // The 2 stays with its trade, yet the total remains unset; the expert is left out of the
        // workers.
        counted.specialnost = QStringLiteral("Кофражист 2 бр.; Арматурист; Технически ръководител");
        QTest::newRow("trades with a count, an expert aside")
            << counted << QStringLiteral("- | Кофражист:2|Арматурист | ");
        SurovRed crew = row(1);
        // The crew moves from the machines to the workers, and its 4 supplies the missing head
        // count.
        crew.mehanizacia_text = QStringLiteral("Багер 1 бр.; Бригада 4 бр.");
        QTest::newRow("a crew is workers, not a machine") << crew << QStringLiteral("4 | Бригада:4 | Багер:1");
        SurovRed listed = row(1);
        listed.mehanizacia_text = QStringLiteral("Багер; Багер; Самосвал");
        // With this flag mentions are counted: the machine named twice gets 2 and the one named
        // once gets 1.
        listed.mehanizacia_resursi = true;
        QTest::newRow("machines as a resource list") << listed << QStringLiteral("- |  | Багер:2|Самосвал:1");
        SurovRed fromExperts = row(1);
        fromExperts.hora = 4;
        fromExperts.eksperti = QStringLiteral("Общ работник");
        QTest::newRow("a worker named among the experts")
            << fromExperts << QStringLiteral("4 | Общ работник:4 | ");
        SurovRed text = row(1);
        // 3 + 2 = 5 gives the head count; the engineer is neither counted nor listed among the
        // workers.
        text.rabotnici_text = QStringLiteral("Работник 3 бр.; Бояджия 2 бр.; Инженер");
        QTest::newRow("workers text") << text << QStringLiteral("5 | Работник:3|Бояджия:2 | ");
        SurovRed fixed = row(1);
        fixed.hora = 7;
        // The fixed 7 replaces the trade's own 3, so the worker list agrees with the head count.
        fixed.hora_fiksirani = true;
        fixed.specialnost = QStringLiteral("Зидар 3 бр.");
        fixed.eksperti = QStringLiteral("Технически ръководител");
        QTest::newRow("a final count wins") << fixed << QStringLiteral("7 | Зидар:7 | ");
        SurovRed summary = row(1);
        // Here the 9 is not pushed down as a fixed count would be: the worker keeps 3.
        summary.obobshtavashta = true;
        summary.hora = 9;
        summary.rabotnici_text = QStringLiteral("Работник 3 бр.");
        QTest::newRow("a summary keeps its count") << summary << QStringLiteral("9 | Работник:3 | ");
    }
    void resources()
    {
        QFETCH(SurovRed, raw);
        QFETCH(QString, result);
        const Zadacha t = finalizirai({raw}, Meta(), nullptr).zadachi.first();
        QCOMPARE(QStringLiteral("%1 | %2 | %3")
                     .arg(t.hora ? QString::number(*t.hora) : QStringLiteral("-"), resourceList(t.rabotnici),
                          resourceList(t.mehanizacia)),
                 result);
    }

    void texts()
    {
        SurovRed r = row(1);
        // A name becomes a single line, so its line break turns into a space. Materials keep their
        // line break, and only the spaces within a line are collapsed.
        r.ime = QStringLiteral("  Изкоп\n\tс багер  ");
        r.kvo = QStringLiteral(" 12\u00A0 500 ");
        r.materiali = QStringLiteral("Бетон  C20/25\nАрматура");
        const Zadacha t = finalizirai({r}, Meta(), nullptr).zadachi.first();
        QCOMPARE(t.ime, QStringLiteral("Изкоп с багер"));
        QCOMPARE(t.kvo, QStringLiteral("12 500"));
        QCOMPARE(t.materiali, QStringLiteral("Бетон C20/25\nАрматура"));
    }

    // Together the cases fix the order of sources. The name comes from row 0, then the header,
    // then the file's name without its last extension. The deadline comes from the header, then
    // row 0, then the latest end, and is 0 without any of them.
    void header_data()
    {
        QTest::addColumn<QList<SurovRed>>("rows");
        QTest::addColumn<Meta>("meta");
        QTest::addColumn<QString>("proekt");
        QTest::addColumn<int>("srok");
        Meta file;
        file.iztochnik = QStringLiteral("/tmp/график.v2.xlsx");
        QTest::newRow("no rows: the file's name") << QList<SurovRed>() << file << QStringLiteral("график.v2") << 0;
        Meta titled = file;
        titled.proekt = QStringLiteral("Училище");
        titled.srok_dni = 90;
        QTest::newRow("no rows: the header") << QList<SurovRed>() << titled << QStringLiteral("Училище") << 90;
        // Its 120 must win over the later end of row 1, day 150, so the deadline is not simply the
        // latest end once row 0 exists.
        SurovRed zero = dayRow(0, 1, 120);
        zero.ime = QStringLiteral("Обект  „Детска градина“");
        zero.nivo = 0;
        QTest::newRow("row 0") << QList<SurovRed>{zero, dayRow(1, 1, 150)} << file
                               << QStringLiteral("Обект „Детска градина“") << 120;
        QTest::newRow("header's deadline first") << QList<SurovRed>{zero} << titled
                                                 << QStringLiteral("Обект „Детска градина“") << 90;
        QTest::newRow("latest end") << QList<SurovRed>{dayRow(1, 1, 40), dayRow(2, 1, 30)} << titled
                                    << QStringLiteral("Училище") << 90;
        // The cases above already hold copies of titled with its 90, so the reset affects only the
        // case below.
        titled.srok_dni.reset();
        QTest::newRow("latest end without a deadline")
            << QList<SurovRed>{dayRow(1, 1, 40), dayRow(2, 1, 30)} << titled << QStringLiteral("Училище") << 40;
    }
    void header()
    {
        QFETCH(QList<SurovRed>, rows);
        QFETCH(Meta, meta);
        QFETCH(QString, proekt);
        QFETCH(int, srok);
        // Set on the fetched copy in each run: these fields must reach the schedule unchanged,
        // whatever the rows are.
        meta.nachalna_data = QStringLiteral("2026-03-02");
        meta.dni_sedmica = 5;
        meta.kolona_vrazki = QStringLiteral("Връзки");
        const Grafik g = finalizirai(rows, meta, nullptr);
        QCOMPARE(g.proekt, proekt);
        QCOMPARE(g.srok_dni, srok);
        QCOMPARE(g.nachalna_data, meta.nachalna_data);
        QCOMPARE(g.dni_sedmica, meta.dni_sedmica);
        QCOMPARE(g.iztochnik, meta.iztochnik);
        QCOMPARE(g.kolona_vrazki, meta.kolona_vrazki);
    }

    void expertHelpers()
    {
        // "за" is dropped and "КК" is written out, but only as a whole word: "ККД" in the next
        // check stays as it is.
        QCOMPARE(kluchEkspert(QStringLiteral(" Отговорник  за КК ")), QStringLiteral("отговорник контрол качеството"));
        QCOMPARE(kluchEkspert(QStringLiteral("ККД на обекта")), QStringLiteral("ккд обекта"));
        // The entry keeps its first spelling and takes the first count offered, 2; the later 5
        // changes nothing. Matching ignores case, and an unknown name is appended.
        QList<Resurs> list{{QStringLiteral("Багер"), {}}};
        dobaviResurs(list, Resurs{QStringLiteral("БАГЕР"), 2});
        dobaviResurs(list, Resurs{QStringLiteral("багер"), 5});
        dobaviResurs(list, Resurs{QStringLiteral("Кран"), {}});
        QCOMPARE(resourceList(list), QStringLiteral("Багер:2|Кран"));
        // Tabs and no-break spaces merge with their neighbours into one space and the ends are
        // trimmed, but the line break survives with a space on either side.
        QCOMPARE(sgastiIntervali(QStringLiteral(" a \t\u00A0b \n c ")), QStringLiteral("a b \n c"));
    }
};

// The moc output included below needs the full class definition, because the Q_OBJECT class lives
// in this source file. The include therefore has to stay after the class.
ZMO_TEST(TestG5Finalizirai)
#include "tst_finalise.moc"
