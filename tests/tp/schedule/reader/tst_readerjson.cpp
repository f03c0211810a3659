/*
 * Checks the two ways of filling a Grafik other than reading a schedule file: from JSON and from a
 * tp::Schedule. The first class writes a schedule with toJson, reads it back with fromJson and
 * expects equality, then feeds the reader values of the wrong type or size. The second class
 * converts a proposal schedule and follows rounding, limits, unset values and links. Both paths
 * hold day counts to 36500, so such numbers recur in the expected values.
 */
#include "domains/tp/schedule/reader/fromschedule.h"
#include "domains/resources/schedulereadermodel.h"
#include "domains/tp/schedule/reader/readerjson.h"
#include "domains/kss/schedule.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tp::g5;

namespace {
// Text that is not a JSON object gives an empty object here, not an error, so a typing mistake in
// a test shows up as default values.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// A schedule object holding one task object, read back.
Zadacha readTask(const char *taskJson)
{
    // The text is inserted as it stands, so a test can also put something that is not an object,
    // such as 42, in the place of a task.
    const QByteArray doc = QByteArray(R"({"zadachi":[)") + taskJson + "]}";
    const Grafik g = fromJson(QJsonDocument::fromJson(doc).object());
    // An empty list also gives a default task, so this helper cannot tell a dropped item from one
    // read as default. readTasks() checks the list length separately.
    return g.zadachi.value(0);
}

// Serves as the input and, built anew, as the expected result of the round trip. Task a has nearly
// every field filled, task b almost none.
Grafik sample()
{
    Grafik g;
    g.proekt = QStringLiteral("Обект „Училище“");
    g.srok_dni = 120;
    g.nachalna_data = QStringLiteral("2026-03-02");
    g.dni_sedmica = 5;
    g.iztochnik = QStringLiteral("/tmp/график.xml");
    g.kolona_vrazki = QStringLiteral("Предшественици");
    Zadacha a;
    a.id = 1;
    // 2 to the power of 53 is the end of the range in which a double holds every whole number
    // exactly, which makes it a sharp test for a JSON number.
    a.uid = qint64(1) << 53;
    a.nivo = 1;
    a.ime = QStringLiteral("Изкоп");
    a.osn = QStringLiteral("3.1");
    a.mka = QStringLiteral("м3");
    a.kvo = QStringLiteral("12.5");
    a.dni = 4;
    a.den_nachalo = 1;
    a.den_krai = 4;
    a.vrazki << Vrazka{7, QStringLiteral("SS"), -2} << Vrazka{3, QStringLiteral("FS"), 0};
    a.vrazki_text = QStringLiteral("7SS-2 дни;3");
    a.hora = 2.5;
    a.specialnost = QStringLiteral("Работник");
    a.rabotnici << Resurs{QStringLiteral("Работник"), 2.5} << Resurs{QStringLiteral("Общ работник"), {}};
    // A count of 0 stands next to an unset one, because the round trip must keep the two apart.
    a.mehanizacia << Resurs{QStringLiteral("Багер"), 0} << Resurs{QStringLiteral("Самосвал"), {}};
    a.mehanizacia_text = QStringLiteral("Багер; Самосвал");
    a.materiali = QStringLiteral("Пясък");
    a.eksperti << QStringLiteral("Геодезист") << QStringLiteral("Инженер");
    Zadacha b; // every optional unset, every list empty
    b.id = 2;
    b.zhalon = true;
    b.obobshtavashta = true;
    b.bez_nomer = true;
    g.zadachi << a << b;
    return g;
}
} // namespace

class TestG5GrafikJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptySchedule()
    {
        // QJsonObject sorts its keys, so the text can be compared byte by byte. Note which empty
        // fields become null and which an empty string.
        QCOMPARE(QJsonDocument(toJson(Grafik())).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"dni_sedmica":null,"iztochnik":"","kolona_vrazki":null,"nachalna_data":null,)"
                            R"("proekt":"","srok_dni":0,"zadachi":[]})"));
    }

    void roundTrip()
    {
        Grafik g = sample();
        const QJsonObject o = toJson(g);
        const QJsonObject b = o.value(QStringLiteral("zadachi")).toArray().at(1).toObject();
        // Unset fields are still written, as null or an empty list. The exact count notices a key
        // that is added or lost.
        QCOMPARE(b.size(), 22);
        for (const char *key : {"uid", "den_nachalo", "den_krai", "hora"})
            QVERIFY2(b.value(QLatin1String(key)).isNull(), key);
        for (const char *key : {"vrazki", "rabotnici", "mehanizacia", "eksperti"})
            QVERIFY2(b.value(QLatin1String(key)).toArray().isEmpty(), key);
        const QJsonObject res = o.value(QStringLiteral("zadachi")).toArray().at(0).toObject()
                                    .value(QStringLiteral("mehanizacia")).toArray().at(1).toObject();
        QVERIFY(res.value(QStringLiteral("broi")).isNull());

        // Warnings and the error text are set only now and are not expected back: the comparison
        // below uses a fresh sample() that has neither.
        g.preduprezhdeniya << QStringLiteral("бележка");
        g.greshka = QStringLiteral("грешка");
        // Going through text, not just through objects, also tests how numbers are printed and
        // parsed.
        const QByteArray text = QJsonDocument(toJson(g)).toJson(QJsonDocument::Indented);
        const Grafik back = fromJson(QJsonDocument::fromJson(text).object());
        QCOMPARE(back, sample());
        QCOMPARE(*back.zadachi.first().uid, qint64(1) << 53);
    }

    void readValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("srok");
        // A "-" in this column means that dni_sedmica is unset, which an empty or zero value would
        // not show clearly.
        QTest::addColumn<QString>("sedmica");
        QTest::newRow("text deadline") << QByteArray(R"({"srok_dni":"120"})") << 0 << QStringLiteral("-");
        // A fraction is not rounded: a number that is not whole gives 0, while 120.0 below counts
        // as whole.
        QTest::newRow("fraction") << QByteArray(R"({"srok_dni":120.5})") << 0 << QStringLiteral("-");
        QTest::newRow("whole double") << QByteArray(R"({"srok_dni":120.0,"dni_sedmica":5})") << 120
                                      << QStringLiteral("5");
        // 3e9 does not fit an int and gives 0, whereas 99999 below fits and is cut to 36500.
        QTest::newRow("beyond 32 bits") << QByteArray(R"({"srok_dni":3e9,"dni_sedmica":null})") << 0
                                        << QStringLiteral("-");
        QTest::newRow("held to a hundred years") << QByteArray(R"({"srok_dni":99999})") << 36500
                                                 << QStringLiteral("-");
        // An array has no object to read, so the result is a default schedule.
        QTest::newRow("not an object") << QByteArray("[1]") << 0 << QStringLiteral("-");
    }
    void readValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, srok);
        QFETCH(QString, sedmica);
        const Grafik g = fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(g.srok_dni, srok);
        QCOMPARE(g.dni_sedmica ? QString::number(*g.dni_sedmica) : QStringLiteral("-"), sedmica);
        QVERIFY(g.zadachi.isEmpty());
    }

    void readTasks()
    {
        // For an optional day the type decides: a number that is no valid int gives a set 0, but
        // text leaves the day unset.
        QCOMPARE(readTask(R"({"den_nachalo":3.5})").den_nachalo, std::optional<int>(0));
        QCOMPARE(readTask(R"({"den_nachalo":"3"})").den_nachalo, std::nullopt);
        QCOMPARE(readTask(R"({"den_krai":1e12})").den_krai, std::optional<int>(0));
        // The uid follows another rule than the days: fractions are cut towards zero, so 7.9 gives
        // 7 and -7.9 gives -7.
        QCOMPARE(readTask(R"({"uid":7.9})").uid, std::optional<qint64>(7));
        QCOMPARE(readTask(R"({"uid":-7.9})").uid, std::optional<qint64>(-7));
        QCOMPARE(readTask(R"({"uid":"7"})").uid, std::nullopt);
        QCOMPARE(readTask(R"({"uid":null})").uid, std::nullopt);
        // Values beyond 64 bits are held to the ends of the range, since converting such a double
        // directly is undefined behaviour.
        QCOMPARE(readTask(R"({"uid":1e300})").uid, std::optional<qint64>(std::numeric_limits<qint64>::max()));
        QCOMPARE(readTask(R"({"uid":-1e300})").uid, std::optional<qint64>(std::numeric_limits<qint64>::min()));
        // The item 5 is not an object, yet it stays in the list as a default link; the lag of the
        // first is cut to -36500.
        QCOMPARE(readTask(R"({"vrazki":[{"id":4,"tip":"SS","lag_dni":-99999}, 5]})").vrazki,
                 (QList<Vrazka>{{4, QStringLiteral("SS"), -36500}, {}}));
        const QList<Resurs> res =
            readTask(R"({"rabotnici":[{"ime":"А","broi":"3"},{"ime":"Б","broi":null},{"ime":"В"},)"
                     R"({"ime":"Г","broi":true},{"ime":"Д","broi":2.5},7]})")
                .rabotnici;
        // A count that is null or absent is unset, while one of the wrong type, such as "3" or
        // true, is 0. The bare 7 becomes a default resource.
        QCOMPARE(res,
                 (QList<Resurs>{{QStringLiteral("А"), 0.0}, {QStringLiteral("Б"), {}}, {QStringLiteral("В"), {}},
                                {QStringLiteral("Г"), 0.0}, {QStringLiteral("Д"), 2.5}, {}}));
        // The 3 leaves an empty string, so the entries after it keep their positions.
        QCOMPARE(readTask(R"({"eksperti":["А",3,"Б"]})").eksperti,
                 (QStringList{QStringLiteral("А"), QString(), QStringLiteral("Б")}));
        // Fields of the wrong type fall back to their defaults, which makes the task equal to an
        // empty one.
        QCOMPARE(readTask(R"({"hora":"4","obobshtavashta":1,"ime":5})"), Zadacha());
        QCOMPARE(readTask("42"), Zadacha());
        QCOMPARE(fromJson(parse(R"({"zadachi":[null,"x"]})")).zadachi, (QList<Zadacha>{{}, {}}));
        // A wrong type under one key must not spoil the others.
        QCOMPARE(fromJson(parse(R"({"proekt":"Обект","zadachi":{}})")).proekt, QStringLiteral("Обект"));
    }
};

class TestG5FromSchedule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Task a covers rounding, unset days and resources; task b covers links and the fields left at
    // their defaults.
    void tasks()
    {
        tp::Schedule s;
        s.title = QStringLiteral("Обект");
        s.days = 30;
        s.start = QDate(2026, 3, 2);
        // When not all days are working, the number of days per week is not known and stays unset.
        // emptySchedule() shows the other case, which gives 7.
        s.allDaysWorking = false;
        tp::ScheduleTask a;
        a.n = 1;
        a.uid = 11;
        a.name = QStringLiteral("Изкоп");
        // Durations become whole days, so 2.5 is expected as 3, while the quantity 2.5 below keeps
        // its fraction as text.
        a.days = 2.5;
        // Day 0 means that no day is given and turns into an unset value, not into a zero.
        a.firstDay = 0;
        a.lastDay = 0;
        a.quantity = 2.5;
        a.unit = QStringLiteral("м3");
        a.basis = QStringLiteral("поз. 1");
        a.workers = 3;
        a.speciality = QStringLiteral("Общ работник 1 бр.");
        // A quantity of 0 means unstated: the resource text shows "Лопата" without a count and the
        // list leaves its number unset.
        a.resources << tp::TaskResource{QStringLiteral("Багер"), 2} << tp::TaskResource{QStringLiteral("Лопата"), 0};
        a.materials << QStringLiteral("Пясък") << QStringLiteral("Чакъл");
        a.experts = QStringLiteral("Технически ръководител");
        tp::ScheduleTask b;
        b.n = 2;
        b.days = 4;
        b.firstDay = 4;
        b.lastDay = 7;
        b.quantity = 7;
        // The first link has no type and is expected as FS, with its lag of 2.5 rounded to 3. The
        // second has a lag of 50 per cent, which is expected in days and with a warning.
        b.links << tp::ScheduleLink{1, 0, QString(), 2.5, false} << tp::ScheduleLink{1, 0, QStringLiteral("SS"), 50, true}
                << tp::ScheduleLink{0, 11, QStringLiteral("FS"), 0, false};
        s.tasks << a << b;
        const Grafik g = fromSchedule(s, QStringLiteral("график на поръчката"));

        QCOMPARE(g.proekt, QStringLiteral("Обект"));
        QCOMPARE(g.srok_dni, 30);
        QCOMPARE(g.nachalna_data, QStringLiteral("2026-03-02"));
        QVERIFY(!g.dni_sedmica);
        QCOMPARE(g.iztochnik, QStringLiteral("график на поръчката"));
        const Zadacha &ta = g.zadachi.at(0);
        QCOMPARE(ta.uid, std::optional<qint64>(11));
        QCOMPARE(ta.dni, 3);
        QVERIFY(!ta.den_nachalo);
        QVERIFY(!ta.den_krai);
        QCOMPARE(ta.kvo, QStringLiteral("2.5"));
        QCOMPARE(ta.mehanizacia_text, QStringLiteral("Багер – 2 бр.; Лопата"));
        QCOMPARE(ta.materiali, QStringLiteral("Пясък; Чакъл"));
        QCOMPARE(ta.hora, std::optional<double>(3));
        // The count of the proposal schedule is final: the only trade takes it.
        QCOMPARE(ta.rabotnici, (QList<Resurs>{{QStringLiteral("Общ работник"), 3.0}}));
        QCOMPARE(ta.mehanizacia, (QList<Resurs>{{QStringLiteral("Багер"), 2.0}, {QStringLiteral("Лопата"), {}}}));
        QCOMPARE(ta.eksperti, QStringList{QStringLiteral("Технически ръководител")});

        const Zadacha &tb = g.zadachi.at(1);
        // The uid of b was left at its default, which must come out as unset.
        QVERIFY(!tb.uid);
        QCOMPARE(tb.den_nachalo, std::optional<int>(4));
        QCOMPARE(tb.kvo, QStringLiteral("7"));
        QVERIFY(!tb.hora);
        QCOMPARE(tb.vrazki, (QList<Vrazka>{{1, QStringLiteral("FS"), 3}, {1, QStringLiteral("SS"), 2}}));
        QCOMPARE(g.preduprezhdeniya,
                 QStringList{QStringLiteral("Ред № 2: процентен лаг към № 1 е превърнат в 2 дни.")});
    }

    void emptySchedule()
    {
        tp::Schedule s;
        s.title = QStringLiteral("Обект");
        s.days = 30;
        const Grafik g = fromSchedule(s, QString());
        QCOMPARE(g.proekt, QStringLiteral("Обект"));
        QCOMPARE(g.srok_dni, 30);
        QVERIFY(g.zadachi.isEmpty());
        // A schedule without a start date gives an empty text, not a formatted invalid date.
        QVERIFY(g.nachalna_data.isEmpty());
        QCOMPARE(g.dni_sedmica, std::optional<double>(7));
    }

    // Converting 1e300 to an int is undefined behaviour, so the limit must apply before the
    // conversion. Each value is held to 36500 with its sign kept.
    void hugeNumbers()
    {
        tp::Schedule s;
        tp::ScheduleTask t;
        t.n = 1;
        t.days = 1e300;
        t.firstDay = std::numeric_limits<int>::max();
        t.links << tp::ScheduleLink{2, 0, QStringLiteral("FS"), -1e300, false};
        s.tasks << t;
        const Zadacha z = fromSchedule(s, QString()).zadachi.first();
        QCOMPARE(z.dni, 36500);
        QCOMPARE(z.den_nachalo, std::optional<int>(36500));
        QCOMPARE(z.vrazki.first().lag_dni, -36500);
    }
};

ZMO_TEST(TestG5GrafikJson)
ZMO_TEST(TestG5FromSchedule)
#include "tst_readerjson.moc"
