/*
 * Checks the Bulgarian prose that tp::g5 builds from a schedule: the choice of a wording variant,
 * punctuation and lists, link clauses and task details. Qt Test runs the slot ending in _data
 * first and then calls its partner once per row, where QFETCH reads the columns by name. Tasks
 * come from izTask, and the tests then fill in the fields they are about. Expected values are
 * whole strings, so a changed space, dash or final point fails a test.
 */
#include "domains/tp/schedule/reader/sentences.h"
#include "support/testmain.h"

#include <QTest>

using namespace tp::g5;

namespace {
// Days that are not passed stay empty optionals, which differs from day 0. Fields not set here
// keep the defaults of Zadacha, so a test sees sentences only for what it fills in.
Zadacha izTask(int id, const QString &name, std::optional<int> s = {}, std::optional<int> e = {})
{
    Zadacha t;
    t.id = id;
    t.ime = name;
    t.den_nachalo = s;
    t.den_krai = e;
    return t;
}
} // namespace

class TestG5Izrechenia : public QObject
{
    Q_OBJECT

private slots:
    void variantFollowsTheTable_data()
    {
        // All eight rows agree with (n + floor(n / m) + k) mod m. For 4,3,3 that is 4 + 1 + 3 = 8,
        // and 8 mod 3 = 2. The negative rows pin the rounding down: -1,3,3 gives -1 - 1 + 3 = 1,
        // while C++ division, which truncates towards zero, would lead to 2.
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("expected");
        QTest::newRow("4,3,3") << 4 << 3 << 3 << 2;
        QTest::newRow("5,3,3") << 5 << 3 << 3 << 0;
        QTest::newRow("1,6,2") << 1 << 6 << 2 << 1;
        QTest::newRow("-1,3,3") << -1 << 3 << 3 << 1;
        QTest::newRow("-1,6,2") << -1 << 6 << 2 << 0;
        QTest::newRow("0,9,2") << 0 << 9 << 2 << 1;
        QTest::newRow("11,21,3") << 11 << 21 << 3 << 2;
        QTest::newRow("12,9,2") << 12 << 9 << 2 << 1;
    }
    void variantFollowsTheTable()
    {
        QFETCH(int, n);
        QFETCH(int, k);
        QFETCH(int, m);
        QFETCH(int, expected);
        QCOMPARE(variant(n, k, m), expected);
    }

    void smallTextFunctions()
    {
        // Blank input has to give an empty string and not a lone full stop.
        QCOMPARE(izrechenie(QStringLiteral("   ")), QString());
        // The gap before the last word mixes ordinary and no-break spaces and must shrink to one
        // space. A full stop is added here, but not in the next case, which already ends in a
        // question mark.
        QCOMPARE(izrechenie(QStringLiteral("„Име“  е \u00a0 тук")), QStringLiteral("„Име“ е тук."));
        QCOMPARE(izrechenie(QStringLiteral("защо?")), QStringLiteral("Защо?"));
        // Empty items are dropped before joining. With two left the separator does not appear,
        // because the last item is attached with "и".
        QCOMPARE(izbroi({QString(), QStringLiteral("Б"), QStringLiteral("В")}, QStringLiteral(", ")), QStringLiteral("Б и В"));
        QCOMPARE(izbroi({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("7")}, QStringLiteral(", ")),
                 QStringLiteral("3, 4 и 7"));
        QCOMPARE(izbroi({}, QStringLiteral(", ")), QString());
        QCOMPARE(broiTxt(1, QStringLiteral("работник"), QStringLiteral("работници")), QStringLiteral("1 работник"));
        // Only exactly 1 takes the singular in these cases: 1.5 and 0 both take the plural, and
        // the fraction is written with a decimal comma.
        QCOMPARE(broiTxt(1.5, QStringLiteral("работник"), QStringLiteral("работници")), QStringLiteral("1,5 работници"));
        QCOMPARE(broiTxt(0, QStringLiteral("работник"), QStringLiteral("работници")), QStringLiteral("0 работници"));
        QCOMPARE(malkaBukva(QStringLiteral(" Технически ръководител ")), QStringLiteral("технически ръководител"));
        // The first letter is lowered for an ordinary word, but abbreviations and a lone capital
        // must come back unchanged.
        QCOMPARE(malkaBukva(QStringLiteral("ВиК")), QStringLiteral("ВиК"));
        QCOMPARE(malkaBukva(QStringLiteral("КСС поз.")), QStringLiteral("КСС поз."));
        QCOMPARE(malkaBukva(QStringLiteral("Х")), QStringLiteral("Х"));
    }

    void linkClauses_data()
    {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("lag");
        QTest::addColumn<bool>("event");
        QTest::addColumn<bool>("fixed"); // successor days meet the link exactly
        QTest::addColumn<bool>("vednaga");
        QTest::addColumn<QString>("expected");
        const QString p = QStringLiteral("дейност № 3 „Кофраж“");
        // A negative lag is worded as a positive number of days before the predecessor's end, plus
        // the note on overlapping. With the predecessor ending on day 4, the successor starts on
        // day 4 + (-1) + 1 = 4.
        QTest::newRow("fixed FS -1") << "FS" << -1 << false << true << false
                                     << QStringLiteral("започва 1 ден преди завършването на %1 (застъпване на дейностите)").arg(p);
        QTest::newRow("fixed FS +2") << "FS" << 2 << false << true << false
                                     << QStringLiteral("започва 2 дни след завършването на %1").arg(p);
        QTest::newRow("fixed FS веднага") << "FS" << 0 << false << true << true
                                          << QStringLiteral("започва веднага след завършването на %1").arg(p);
        QTest::newRow("fixed FS непосредствено") << "FS" << 0 << false << true << false
                                                 << QStringLiteral("започва непосредствено след завършването на %1").arg(p);
        // When the real days do not meet the link, the clause may only state a lower bound: the
        // link allows a start 2 days after day 1, but the successor starts on day 30.
        QTest::newRow("loose SS +2") << "SS" << 2 << false << false << false
                                     << QStringLiteral("започва не по-рано от 2 дни след началото на %1").arg(p);
        // The lag of 4 is left out of this loose clause, which states the order alone.
        QTest::newRow("loose SF lag") << "SF" << 4 << false << false << false
                                      << QStringLiteral("завършва след началото на %1").arg(p);
        QTest::newRow("loose FF 0") << "FF" << 0 << false << false << false
                                    << QStringLiteral("завършва след завършването на %1").arg(p);
        // Events get the exact wording even though the days do not match: this successor ends on
        // day 30 and its predecessor on day 4.
        QTest::newRow("event FF 0") << "FF" << 0 << true << false << false
                                    << QStringLiteral("настъпва едновременно със завършването на %1").arg(p);
        QTest::newRow("event SS -2") << "SS" << -2 << true << false << false
                                     << QStringLiteral("настъпва 2 дни преди началото на %1").arg(p);
    }
    void linkClauses()
    {
        QFETCH(QString, tip);
        QFETCH(int, lag);
        QFETCH(bool, event);
        QFETCH(bool, fixed);
        QFETCH(bool, vednaga);
        QFETCH(QString, expected);
        // Predecessor on days 1–4; the successor meets the link or starts on day 30.
        const Zadacha pred = izTask(3, QStringLiteral("Кофраж"), 1, 4);
        // The map holds the address of pred, so pred has to stay alive until the clause is built.
        const ZadachiPoNomer poNomer{{3, &pred}};
        Zadacha succ = izTask(5, QStringLiteral("Бетон"), 30, 30);
        const Vrazka v{3, tip, lag};
        // Finish-to-start counts from the day after the predecessor's end, hence the + 1: a lag of
        // 2 gives day 7 and leaves days 5 and 6 free. For other link types the flag changes
        // nothing.
        if (fixed && tip == QLatin1String("FS"))
            succ.den_nachalo = 4 + lag + 1;
        QCOMPARE(vrazkaIzrechenie(v, poNomer, event, vednaga, &succ), expected);
    }

    void linkToUnknownOrUnnamedTask()
    {
        const Zadacha unnamed = izTask(4, QString(), 1, 2);
        const ZadachiPoNomer poNomer{{4, &unnamed}};
        // Number 9 is not in the map and number 4 has no name, so both clauses fall back to the
        // bare number. A null successor is accepted, and the wording is then the exact one.
        QCOMPARE(vrazkaIzrechenie(Vrazka{9, QStringLiteral("FF"), 0}, poNomer, false, false, nullptr),
                 QStringLiteral("завършва едновременно с дейност № 9"));
        QCOMPARE(vrazkaIzrechenie(Vrazka{4, QStringLiteral("SS"), 0}, poNomer, false, false, nullptr),
                 QStringLiteral("започва едновременно с дейност № 4"));
    }

    void detailsExample()
    {
        Zadacha t = izTask(4, QStringLiteral("Изкоп"));
        t.osn = QStringLiteral("поз. 12");
        t.kvo = QStringLiteral("150.5");
        t.mka = QStringLiteral("м3");
        t.rabotnici = {{QStringLiteral("Общ работник"), 4.0}, {QStringLiteral("Кофражист"), 2.0}};
        // A resource without a count is listed by name alone, with no "бр." after it.
        t.mehanizacia = {{QStringLiteral("Багер"), std::nullopt}};
        t.eksperti = {QStringLiteral("Технически ръководител")};
        QCOMPARE(podrobnosti(t, 4),
                 QStringList({QStringLiteral("Количеството по КСС е 150,5 м3 (поз. 12 от КСС)."),
                              QStringLiteral("Изпълнителски състав: Общ работник – 4 бр.; Кофражист – 2 бр."),
                              QStringLiteral("Ангажирани машини и оборудване: Багер."),
                              QStringLiteral("От ръководния и контролния персонал участват: технически ръководител.")}));
    }

    void detailsEdges_data()
    {
        QTest::addColumn<QString>("kvo");
        QTest::addColumn<QString>("osn");
        QTest::addColumn<QString>("expected");
        // A zero quantity gives no quantity sentence. The basis "орг." is then reported alone,
        // while in the next row a position in the bill has nothing left to refer to and the result
        // is empty.
        QTest::newRow("zero with орг.") << "0" << "орг." << "Основание: орг.";
        QTest::newRow("0,0 with position") << "0,0" << "поз. 7" << "";
        QTest::newRow("position 7") << "3" << "№ 7 по КСС" << "Количеството по КСС е 3 (поз. 7 от КСС).";
        // Beside a real quantity the basis "орг." is dropped, whereas the free-form basis in the
        // next row is kept in brackets.
        QTest::newRow("орг. no suffix") << "2.5" << "орг." << "Обемът на дейността е 2,5.";
        QTest::newRow("other basis") << "по проект" << "Н 12-3" << "Обемът на дейността е по проект (основание: Н 12-3).";
    }
    void detailsEdges()
    {
        QFETCH(QString, kvo);
        QFETCH(QString, osn);
        QFETCH(QString, expected);
        Zadacha t = izTask(4, QStringLiteral("А"));
        t.kvo = kvo;
        t.osn = osn;
        // Joining turns an empty list into an empty string, so one column can also express "no
        // sentences".
        QCOMPARE(podrobnosti(t, 4).join(QLatin1Char(' ')), expected);
    }

    void workersAndMachinery()
    {
        Zadacha t = izTask(4, QStringLiteral("А"));
        t.hora = 3;
        QCOMPARE(podrobnosti(t, 4), QStringList{QStringLiteral("Изпълнява се от 3 работници.")});
        t.eksperti = {QStringLiteral("Геодезист")};
        // hora is still 3 here, yet the sentence about 3 workers is gone: once experts are listed,
        // the bare head count is no longer written.
        QCOMPARE(podrobnosti(t, 4), QStringList{QStringLiteral("От ръководния и контролния персонал участват: геодезист.")});
        t = izTask(4, QStringLiteral("А"));
        t.rabotnici = {{QStringLiteral("Бетонджия"), std::nullopt}, {QStringLiteral("Арматурист"), 2.0}};
        // The two names differ by a double space, a full stop and a count, and must merge into
        // one. Hand tools also get their own sentence, without the count of 3.
        t.mehanizacia = {{QStringLiteral("Ръчни  инструменти."), 3.0}, {QStringLiteral("Ръчни инструменти"), std::nullopt}};
        QCOMPARE(podrobnosti(t, 4), QStringList({QStringLiteral("Изпълнителски състав: Бетонджия; Арматурист – 2 бр."),
                                                 QStringLiteral("Работи се с ръчни инструменти.")}));
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class, as done
// below.
ZMO_TEST(TestG5Izrechenia)
#include "tst_sentences.moc"
