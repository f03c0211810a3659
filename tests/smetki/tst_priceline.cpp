// Price lines: kinds, the median, the composition of a unit price, units
// of measure, the words of a name and the cached form of a line.
#include "domains/an/book.h"
#include "domains/smetki/priceline.h"
#include "kindmeta.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using smetki::Kind;


// Checks the pure functions under the price lines, with no library or files involved. The results
// are exact strings and numbers because names and units are compared in their normalised form: a
// changed stem or unit spelling changes which lines count as the same work.
class TestPriceLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kindNames()
    {
        const QList<QPair<Kind, QString>> names = {{Kind::Smr, QStringLiteral("СМР")},
                                                   {Kind::Material, QStringLiteral("материал")},
                                                   {Kind::Machinery, QStringLiteral("механизация")},
                                                   {Kind::Labour, QStringLiteral("труд")}};
        // Each name must lead back to its kind even in capitals, so reading ignores letter case.
        for (const auto &[kind, name] : names) {
            QCOMPARE(smetki::kindName(kind), name);
            Kind back = Kind::Smr;
            QVERIFY(smetki::kindFromName(name.toUpper(), &back));
            QCOMPARE(back, kind);
        }
        // A value outside the enum gives an empty name instead of reading past the known ones.
        QCOMPARE(smetki::kindName(Kind(7)), QString());

        // Starts from a kind other than the expected one, so the check below proves that the value
        // was really written.
        Kind kind = Kind::Labour;
        QVERIFY(smetki::kindFromName(QStringLiteral("  Материал "), &kind));
        QCOMPARE(kind, Kind::Material);
        // The whole name has to match, so the plural is refused. On failure the output keeps its
        // earlier value, here Material, and a caller may therefore set a default beforehand.
        QVERIFY(!smetki::kindFromName(QStringLiteral("материали"), &kind));
        QCOMPARE(kind, Kind::Material);
        QVERIFY(!smetki::kindFromName(QString(), &kind));
    }

    void median_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("expected");
        // An empty list gives 0 rather than an error, so a caller that must tell "no values" from
        // a zero price has to check the size itself.
        QTest::newRow("empty") << QList<double>{} << 0.0;
        QTest::newRow("odd") << QList<double>{3, 1, 2} << 2.0;
        // Sorted, the values are 1, 2, 3, 4, and the two middle ones give (2 + 3) / 2 = 2.5.
        QTest::newRow("even") << QList<double>{4, 1, 3, 2} << 2.5;
        QTest::newRow("one") << QList<double>{7.25} << 7.25;
    }
    void median()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, expected);
        const QList<double> before = values;
        QCOMPARE(smetki::median(values), expected);
        // The caller's list must keep its order, so any sorting has to happen on a copy.
        QCOMPARE(values, before);
    }

    void composePrice_data()
    {
        QTest::addColumn<QList<double>>("costs");  // labour, materials, machinery
        QTest::addColumn<QList<double>>("params"); // the overheads and the profit, percent
        QTest::addColumn<double>("expected");
        // The overheads are 20 × 100 % + 50 × 10 % + 10 × 30 % = 28. The profit is taken on costs
        // and overheads together: (80 + 28) × 1.12 = 120.96.
        QTest::newRow("overheads and profit") << QList<double>{20, 50, 10} << QList<double>{100, 10, 30, 12}
                                              << 120.96;
        QTest::newRow("labour alone") << QList<double>{10, 0, 0} << QList<double>{100, 0, 0, 10} << 22.0;
        // Each overhead is rounded on its own: 0.005 + 0.005 gives 0.02, not 0.01.
        QTest::newRow("cents at each step") << QList<double>{0.01, 0.05, 0} << QList<double>{50, 10, 0, 0}
                                            << 0.08;
        QTest::newRow("nothing") << QList<double>{0, 0, 0} << QList<double>{100, 10, 20, 10} << 0.0;
    }
    void composePrice()
    {
        QFETCH(QList<double>, costs);
        QFETCH(QList<double>, params);
        QFETCH(double, expected);
        // Costs and overheads use the same order, labour, materials, machinery; the fourth
        // parameter is the profit.
        an::Params p;
        p.labourPercent = params[0];
        p.materialsPercent = params[1];
        p.machineryPercent = params[2];
        p.profitPercent = params[3];
        QCOMPARE(smetki::composePrice(costs[0], costs[1], costs[2], p), expected);
    }

    void normUnit_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("expected");
        // Case, dots, spaces, Latin letters and superscripts are all evened out, so the many
        // spellings of a unit end in one short Cyrillic form.
        QTest::newRow("кв. м") << "кв. м" << "м2";
        QTest::newRow("Кв.М.") << "Кв.М." << "м2";
        QTest::newRow("m²") << "m²" << "м2";
        QTest::newRow("м^2") << "м^2" << "м2";
        QTest::newRow("Куб.м") << "Куб.м" << "м3";
        QTest::newRow("m3") << "m3" << "м3";
        QTest::newRow("kg") << "kg" << "кг";
        QTest::newRow("Броя") << "Броя" << "бр";
        QTest::newRow("бр.") << "бр." << "бр";
        // "мч" is left as it is and not merged with "машч" or "чч" below, so lines in these units
        // do not count as having the same unit.
        QTest::newRow("мч stays") << "мч" << "мч";
        QTest::newRow("м.л. is a metre") << "м.л." << "м";
        QTest::newRow("м with a prime") << "м\u02B9" << "м";
        QTest::newRow("t") << "t" << "т";
        QTest::newRow("тона") << "тона" << "т";
        QTest::newRow("маш.смяна") << "маш.смяна" << "мсм";
        QTest::newRow("маш.-час") << "маш.-час" << "машч";
        QTest::newRow("ч.ч.") << "ч.ч." << "чч";
        QTest::newRow("човекочас") << "човекочас" << "чч";
        QTest::newRow("чов.ден") << "чов.ден" << "чд";
        QTest::newRow("к-т") << "к-т" << "компл";
        QTest::newRow("литра") << "литра" << "л";
        // A unit that is not recognised still loses its dots and passes on, so two equal unknown
        // units match each other, but "погм" does not become "м".
        QTest::newRow("unknown passes") << "пог.м" << "погм";
        QTest::newRow("empty") << "" << "";
    }
    void normUnit()
    {
        QFETCH(QString, unit);
        QFETCH(QString, expected);
        QCOMPARE(smetki::normUnit(unit), expected);
    }

    void units()
    {
        QVERIFY(smetki::sameUnit(QStringLiteral("бр."), QStringLiteral("брой")));
        QVERIFY(!smetki::sameUnit(QStringLiteral("м"), QStringLiteral("м2")));
        // The factor turns a price per "from" into a price per "to": 1400 per tonne × 0.001 = 1.40
        // per kg, and 1.5 per kg × 1000 = 1500 per tonne. An empty unit on either side is taken as
        // matching, with factor 1, while 0 means that no conversion exists and must not be used as
        // a multiplier.
        const struct
        {
            const char *from;
            const char *to;
            double factor;
        } pairs[] = {
            {"т", "кг", 0.001}, {"кг", "т", 1000}, {"тон", "kg", 0.001}, {"м2", "", 1},
            {"", "м3", 1},      {"м2", "кв.м", 1}, {"м2", "м3", 0},      {"бр", "кг", 0},
        };
        for (const auto &p : pairs) {
            QCOMPARE(smetki::unitFactor(QString::fromUtf8(p.from), QString::fromUtf8(p.to)), p.factor);
        }
    }

    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The Latin C becomes a Cyrillic "с" and the slash separates the numbers. Letters followed
        // by digits stay one word, as in "с20", but digits followed by letters are split, as in
        // "10" and "мм" in the next row.
        QTest::newRow("Бетон C20/25") << "Бетон C20/25" << QStringList{"бетон", "с20", "25"};
        QTest::newRow("Хидроизолация 10мм") << "Хидроизолация 10мм" << QStringList{"хидроизо", "10", "мм"};
        QTest::newRow("PVC тръба ф110")
            << "Доставка и монтаж на PVC тръба ф110"
            << QStringList{"доста", "монта", "рvс", "тръба", "ф110"};
        // The decimal comma becomes "·", the same as the decimal point in the next row, so 2,5 and
        // 2.5 match and do not fall apart into 2 and 5. The x between two numbers is dropped as a
        // separator.
        QTest::newRow("decimal and dimensions") << "Бетон 2,5 x 3 м" << QStringList{"бетон", "2·5", "3", "м"};
        QTest::newRow("decimal point") << "Плоскост 2.5" << QStringList{"плоск", "2·5"};
        QTest::newRow("Cyrillic х between numbers") << "Греда 20 х 30" << QStringList{"греда", "20", "30"};
        QTest::newRow("diameter sign") << "Тръба Ø110" << QStringList{"тръба", "ф110"};
        QTest::newRow("superscript") << "Мазилка м²" << QStringList{"мазил", "м2"};
        QTest::newRow("stop words only") << "и на с" << QStringList{};
        QTest::newRow("repeated") << "Бетон, бетон и БЕТОН" << QStringList{"бетон"};
        // The words have 6 to 11 letters. Three letters are cut, but at least five and at most
        // eight remain: 6, 7 and 8 letters leave five, 9 leave six, 10 leave seven and 11 leave
        // eight. The first three give the same stem, so six words end as four.
        QTest::newRow("stems by length")
            << "абвгде абвгдеж абвгдежз абвгдежзи абвгдежзий абвгдежзийк"
            << QStringList{"абвгд", "абвгде", "абвгдеж", "абвгдежз"};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(smetki::words(text), expected);
        // normName() is the same list joined by spaces, so a name made of stop words alone gives
        // an empty string.
        QCOMPARE(smetki::normName(text), expected.join(QLatin1Char(' ')));
    }

    void sameNames_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("letter case") << "ИЗКОП С БАГЕР" << "изкоп с багер";
        QTest::newRow("stop words") << "Доставка и монтаж на врата" << "Доставка монтаж врата";
        QTest::newRow("Latin look-alikes") << "Бетон C20/25 (латинско C)" << "Бетон С20/25 (латинско С)";
        // "Хидроизолационна" and "Хидроизолация" share the first eight letters, and both forms of
        // the second word are cut to "мембр", so differences in the endings disappear.
        QTest::newRow("beyond the stem") << "Хидроизолационна мембрана" << "Хидроизолация мембрани";
    }
    void sameNames()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QCOMPARE(smetki::normName(a), smetki::normName(b));
    }

    void cachedForm()
    {
        // The flag eur is left unset while currencyKnown and withVat are set, so a mix-up between
        // the three would show after reading back.
        smetki::Entry e;
        e.id = QStringLiteral("x1");
        e.kind = Kind::Smr;
        e.name = QStringLiteral("Бетон C20/25");
        e.unit = QStringLiteral("м3");
        e.group = QStringLiteral("Фундаменти");
        e.place = QStringLiteral("анализ на поз. 2.1");
        e.label = QStringLiteral("Ед. цена труд");
        e.price = 245.5;
        e.priceEur = 125.52;
        e.qty = 10;
        e.hasQty = true;
        e.fileIndex = 3;
        e.currencyKnown = true;
        e.withVat = true;
        e.analysis = {{Kind::Labour, QStringLiteral("Бетонджия"), QStringLiteral("ч.ч."), 1.5},
                      {Kind::Material, QStringLiteral("Бетон"), QStringLiteral("м3"), 1.02}};
        const QJsonObject json = smetki::entryToJson(e);
        // QJsonObject keeps its keys sorted, which makes the compact text stable enough to compare
        // byte by byte. Kinds are stored as numbers and the flags packed into "f", so reordering
        // the Kind values would change the meaning of lines already stored.
        QCOMPARE(QJsonDocument(json).toJson(QJsonDocument::Compact),
                 QByteArray("{\"a\":[[3,\"Бетонджия\",\"ч.ч.\",1.5],[1,\"Бетон\",\"м3\",1.02]],\"f\":6,"
                            "\"g\":\"Фундаменти\",\"k\":0,\"l\":\"Ед. цена труд\",\"n\":\"Бетон C20/25\","
                            "\"p\":\"анализ на поз. 2.1\",\"q\":10,\"r\":245.5,\"u\":\"м3\"}"));
        const smetki::Entry back = smetki::entryFromJson(json);
        // The id, the euro price and the file index are not part of the stored form. They come
        // back as defaults, and whoever loads the line has to fill them in again.
        QCOMPARE(back.id, QString());
        QCOMPARE(back.priceEur, 0.0);
        QCOMPARE(back.fileIndex, -1);
        QCOMPARE(back.name, e.name);
        QCOMPARE(back.label, e.label);
        QCOMPARE(back.price, e.price);
        QVERIFY(back.hasQty && back.qty == 10);
        QVERIFY(!back.eur && back.currencyKnown && back.withVat);
        QCOMPARE(back.analysis.size(), 2);
        QCOMPARE(back.analysis[0].kind, Kind::Labour);
        QCOMPARE(back.analysis[1].amount, 1.02);

        // Optional members stay out; a kind out of range is clamped.
        smetki::Entry plain;
        plain.name = QStringLiteral("Тухла");
        plain.price = 0.42;
        const QJsonObject small = smetki::entryToJson(plain);
        // Absence has a meaning when reading: without "q" the line has no quantity, which is
        // different from a quantity of 0.
        QVERIFY(!small.contains(QStringLiteral("l")) && !small.contains(QStringLiteral("q"))
                && !small.contains(QStringLiteral("f")) && !small.contains(QStringLiteral("a")));
        QVERIFY(!smetki::entryFromJson(small).hasQty);
        QJsonObject odd = small;
        // Stored numbers are brought back into the range of Kind before use: 9 becomes the last
        // kind, Labour, and −4 in the analysis row becomes the first, Smr.
        odd.insert(QStringLiteral("k"), 9);
        QJsonArray rows;
        rows.append(QJsonArray{-4, QStringLiteral("x"), QStringLiteral("бр"), 2});
        odd.insert(QStringLiteral("a"), rows);
        const smetki::Entry clamped = smetki::entryFromJson(odd);
        QCOMPARE(clamped.kind, Kind::Labour);
        QCOMPARE(clamped.analysis.at(0).kind, Kind::Smr);
    }
};

// As the class with Q_OBJECT is defined in this .cpp file, its .moc has to be included after it.
ZMO_TEST(TestPriceLine)
#include "tst_priceline.moc"
