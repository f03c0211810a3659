/*
 * Pins the exact output of the text helpers that go with the schedule model: the comparison key,
 * trimming, numbers, ordinals, numbers in words and quotation marks. Most slots come in pairs,
 * with a table of inputs and expected texts and a body that makes a single call. The last two
 * tests cover resource and day texts and the defaults of the model structures. The tests share no
 * state, so their order does not matter.
 */
#include "domains/resources/schedulereadermodel.h"
#include "domains/resources/schedulereadertext.h"
#include "support/testmain.h"

#include <QTest>

using namespace tp::g5;

class TestG5Tekst : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void normT_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // The key is in lower case, its dashes become plain hyphens, and outer white space goes.
        // No spaces are added around a hyphen, so "А – Б" and "А−Б" keep different keys.
        QTest::newRow("spaces, dashes, tab") << QStringLiteral("  Бр.\u00A0Хора\u2014общо\t")
                                             << QStringLiteral("бр. хора-общо");
        QTest::newRow("only white space") << QStringLiteral(" \t\u00A0 \n") << QString();
        QTest::newRow("en dash with spaces") << QStringLiteral("А \u2013 Б") << QStringLiteral("а - б");
        QTest::newRow("minus sign") << QStringLiteral("А\u2212Б") << QStringLiteral("а-б");
        // The carriage return and line feed together give one space, as any run of white space
        // does.
        QTest::newRow("line breaks inside") << QStringLiteral("Бетон\r\nC20/25") << QStringLiteral("бетон c20/25");
    }
    void normT()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        // The helper is called by its qualified name because the test slot has the same name and
        // would be found first inside the class.
        QCOMPARE(tp::g5::normT(text), key);
    }

    void obrezhi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("result");
        // Characters of the set are removed at the ends only; the dot between the letters stays.
        QTest::newRow("dots at both ends") << ".a.b.." << "." << "a.b";
        QTest::newRow("dots only") << "..." << "." << "";
        QTest::newRow("empty set") << " .a. " << "" << " .a. ";
        // The outer spaces are not in the set, so trimming stops at them and the dots behind them
        // stay too.
        QTest::newRow("spaces kept unless in set") << " .a. " << "." << " .a. ";
        // The set is a group of single characters in any order, not a text to match: " ;" in front
        // and ". ;" behind both go.
        QTest::newRow("mixed set") << " ;Багер. ;" << " .;" << "Багер";
    }
    void obrezhi()
    {
        QFETCH(QString, text);
        QFETCH(QString, set);
        QFETCH(QString, result);
        QCOMPARE(tp::g5::obrezhi(text, set), result);
    }

    void fmtChislo_data()
    {
        QTest::addColumn<double>("value");
        // The number of decimals is an upper limit: zeros at the end are dropped, so 250.5 with
        // two decimals gives "250,5".
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << 2 << "2";
        // Rounded to two decimals this is 2.00, and the decimal part then disappears.
        QTest::newRow("nearly whole") << 1.9999999999 << 2 << "2";
        QTest::newRow("just above whole") << 3.0000000001 << 2 << "3";
        QTest::newRow("half") << 2.5 << 2 << "2,5";
        QTest::newRow("negative") << -1.25 << 2 << "-1,25";
        QTest::newRow("rounds to zero") << 0.004 << 2 << "0";
        // Rounding gives a negative zero, whose minus sign must not reach the text.
        QTest::newRow("negative rounds to zero") << -0.004 << 2 << "0";
        QTest::newRow("trailing zero dropped") << 250.5 << 2 << "250,5";
        QTest::newRow("never grouped") << 1234567.25 << 2 << "1234567,25";
        QTest::newRow("large whole") << 1250000.0 << 2 << "1250000";
        QTest::newRow("three decimals") << 0.3333 << 3 << "0,333";
    }
    void fmtChislo()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(tp::g5::fmtChislo(value, decimals), text);
    }

    void redno_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        // The last two digits decide the ending. Numbers ending in 1 take "вия", as in 21 and 101,
        // but 11 and 111 take "ия"; full hundreds take "ния". The negative -2 gets the general
        // "ия", although 2 has "рия".
        const QList<QPair<int, const char *>> rows = {
            {-2, "-2-ия"},   {0, "0-ия"},     {1, "1-вия"},    {2, "2-рия"},     {3, "3-тия"},
            {4, "4-тия"},    {7, "7-ия"},     {10, "10-ия"},   {11, "11-ия"},    {21, "21-вия"},
            {100, "100-ния"}, {101, "101-вия"}, {111, "111-ия"}, {112, "112-ия"}, {200, "200-ния"},
        };
        for (const auto &[n, text] : rows)
            QTest::newRow(QByteArray::number(n).constData()) << n << QString::fromUtf8(text);
    }
    void redno()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(tp::g5::redno(n), text);
    }

    void chisloDumi_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QChar>("gender");
        QTest::addColumn<QString>("words");
        // The letters select the gender: m masculine, z feminine, s neuter. It changes only a
        // final one or two, as in "един", "една" and "едно".
        const QChar m('m'), z('z'), s('s');
        QTest::newRow("0 m") << 0 << m << "нула";
        QTest::newRow("0 z") << 0 << z << "нула";
        QTest::newRow("1 s") << 1 << s << "едно";
        QTest::newRow("2 z") << 2 << z << "две";
        QTest::newRow("13") << 13 << m << "тринадесет";
        QTest::newRow("21 m") << 21 << m << "двадесет и един";
        QTest::newRow("21 z") << 21 << z << "двадесет и една";
        QTest::newRow("100") << 100 << m << "сто";
        QTest::newRow("105") << 105 << m << "сто и пет";
        // The "и" stands before the last number word only: "сто и двадесет", but "сто двадесет и
        // един" once a unit follows.
        QTest::newRow("120") << 120 << m << "сто и двадесет";
        QTest::newRow("121") << 121 << m << "сто двадесет и един";
        QTest::newRow("202 m") << 202 << m << "двеста и два";
        QTest::newRow("202 z") << 202 << z << "двеста и две";
        QTest::newRow("1000") << 1000 << m << "хиляда";
        QTest::newRow("1001 m") << 1001 << m << "хиляда и един";
        QTest::newRow("1001 s") << 1001 << s << "хиляда и едно";
        QTest::newRow("1100") << 1100 << m << "хиляда и сто";
        QTest::newRow("1234") << 1234 << m << "хиляда двеста тридесет и четири";
        // The word for thousand is feminine, so its own count is "две" even when the counted noun
        // is masculine. A single thousand is just "хиляда", with no word for one.
        QTest::newRow("2000 m: thousands feminine") << 2000 << m << "две хиляди";
        QTest::newRow("2002 z") << 2002 << z << "две хиляди и две";
        QTest::newRow("9999") << 9999 << m << "девет хиляди деветстотин деветдесет и девет";
        QTest::newRow("other letter is masculine") << 1 << QChar('x') << "един";
        // Words cover 0 to 9999; anything outside that range is returned in digits.
        QTest::newRow("10000 in digits") << 10000 << m << "10000";
        QTest::newRow("-1 in digits") << -1 << m << "-1";
        QTest::newRow("-5 in digits") << -5 << z << "-5";
    }
    void chisloDumi()
    {
        QFETCH(int, n);
        QFETCH(QChar, gender);
        QFETCH(QString, words);
        QCOMPARE(tp::g5::chisloDumi(n, gender), words);
    }

    void kavichki_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "Обект" << "„Обект“";
        // An outer pair of quotes is replaced, not wrapped again, so the first four rows give the
        // same result.
        QTest::newRow("straight quotes") << "\"Обект\"" << "„Обект“";
        QTest::newRow("guillemets") << "«Обект»" << "„Обект“";
        QTest::newRow("Bulgarian quotes") << "„Обект“" << "„Обект“";
        // Inner quotes become single ones, which keeps the two levels apart.
        QTest::newRow("inner Bulgarian quotes") << "Обект „Училище“" << "„Обект ‚Училище‘“";
        QTest::newRow("inner straight quotes") << "Обект \"Х\"" << "„Обект ‚Х‘“";
        // With other quotes inside, the outer straight pair is not taken off. It becomes an inner
        // level, which leaves three levels in the result.
        QTest::newRow("outer straight kept over inner quotes") << "\"Обект „Х“\"" << "„‚Обект ‚Х‘‘“";
        // With no partner it is unclear whether the mark opens or closes, so it is removed.
        QTest::newRow("unpaired straight quote removed") << "Обект \"Х" << "„Обект Х“";
        QTest::newRow("white space collapsed") << "  Обект \t Х " << "„Обект Х“";
        QTest::newRow("two straight quotes") << "\"\"" << "„“";
        QTest::newRow("empty") << "" << "„“";
    }
    void kavichki()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(tp::g5::kavichki(text), quoted);
    }

    void resourceAndDays()
    {
        QCOMPARE(fmtResurs(Resurs{QStringLiteral("Самосвал"), 1.5}), QStringLiteral("Самосвал – 1,5 бр."));
        QCOMPARE(fmtResurs(Resurs{QStringLiteral("Багер"), 2.0}), QStringLiteral("Багер – 2 бр."));
        // A count of 0 is still written; only an unset count leaves the bare name.
        QCOMPARE(fmtResurs(Resurs{QStringLiteral("Багер"), 0.0}), QStringLiteral("Багер – 0 бр."));
        QCOMPARE(fmtResurs(Resurs{QStringLiteral("Багер"), std::nullopt}), QStringLiteral("Багер"));

        QCOMPARE(dniTxt(1), QStringLiteral("1 ден"));
        QCOMPARE(dniTxt(2), QStringLiteral("2 дни"));
        // The singular is for exactly 1. Fractions on either side of it, and 0, take the plural.
        QCOMPARE(dniTxt(0.5), QStringLiteral("0,5 дни"));
        QCOMPARE(dniTxt(1.5), QStringLiteral("1,5 дни"));
        QCOMPARE(dniTxt(0), QStringLiteral("0 дни"));
    }

    // A default schedule is a valid empty one; unset optionals differ from
    // zeros and false.
    void modelDefaults()
    {
        const Grafik g;
        QVERIFY(g.zadachi.isEmpty());
        QCOMPARE(g.srok_dni, 0);
        QVERIFY(!g.dni_sedmica.has_value());
        QVERIFY(g.greshka.isEmpty());
        QVERIFY(g.preduprezhdeniya.isEmpty());

        const Resurs none{QStringLiteral("Багер"), std::nullopt};
        const Resurs zero{QStringLiteral("Багер"), 0.0};
        // Equality must see this difference, because fmtResurs writes "Багер – 0 бр." for one and
        // "Багер" for the other.
        QVERIFY(none != zero);
        QVERIFY(zero == (Resurs{QStringLiteral("Багер"), 0.0}));

        Grafik withTask;
        withTask.zadachi.append(Zadacha{});
        QVERIFY(g == Grafik{});
        QVERIFY(g != withTask);

        SurovRed unset;
        SurovRed statedFalse;
        statedFalse.obobshtavashta = false;
        statedFalse.zhalon = false;
        // In a raw row a flag that was not stated must differ from one stated as false. The
        // finished Zadacha below has flags that simply start as false.
        QVERIFY(unset != statedFalse);

        const Zadacha t;
        QVERIFY(!t.uid && !t.den_nachalo && !t.den_krai && !t.hora);
        QVERIFY(!t.obobshtavashta && !t.zhalon && !t.bez_nomer);
    }
};

ZMO_TEST(TestG5Tekst)
#include "tst_readertext.moc"
