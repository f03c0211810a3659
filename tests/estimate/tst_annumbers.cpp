/*
 * Checks the number helpers in the an namespace: rounding to two and four decimals, line products,
 * number text written and read, and the recognition of resource kinds and piece units. Money text
 * from kc is held to the same rounding as the estimates. The tests share no state, so each can run
 * alone and in whatever order.
 */
#include "domains/an/book.h"
#include "domains/an/money.h"
#include "domains/kc/priced.h"
#include "support/roundingcases.h"
#include "support/testmain.h"

#include <QTest>

#include <cmath>
#include <limits>

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without the suffix runs once per row, fetching columns by name, so names and
// column types must change in both together.
class TestAnNumbers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rounding_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        // The double nearest 1.005 is about 1.00499999999999989, so rounding its binary value
        // would give 1.00. The expected 1.01 follows the decimal digits as written.
        QTest::newRow("1.005") << 2 << 1.005 << 1.01;
        QTest::newRow("2.675") << 2 << 2.675 << 2.68;
        QTest::newRow("-1.005") << 2 << -1.005 << -1.01;
        QTest::newRow("0.125") << 2 << 0.125 << 0.13;
        // The opposite case: 2.96499996 is short of the half cent by 0.00000004, which is a real
        // difference and not binary noise, so it must go down.
        QTest::newRow("just below a half cent") << 2 << 2.96499996 << 2.96;
        QTest::newRow("0.00499999") << 2 << 0.00499999 << 0.0;
        QTest::newRow("0.015 (binary below)") << 2 << 0.015 << 0.02;
        QTest::newRow("product 1.15 × 100 / 100") << 2 << 1.15 * 100 / 100 << 1.15;
        QTest::newRow("large") << 2 << 1234567.125 << 1234567.13;
        // Fifteen significant digits of this value end at the whole units, so the fraction .67 is
        // rounded away and ...345.67 becomes ...346.
        QTest::newRow("beyond 15 digits") << 2 << 123456789012345.67 << 123456789012346.0;
        QTest::newRow("tiny") << 2 << 1e-20 << 0.0;
        QTest::newRow("round4 0.00005") << 4 << 0.00005 << 0.0001;
        QTest::newRow("round4 1.00335") << 4 << 1.00335 << 1.0034;
        QTest::newRow("round4 -0.00004") << 4 << -0.00004 << 0.0;
    }
    void rounding()
    {
        QFETCH(int, decimals);
        QFETCH(double, x);
        QFETCH(double, expected);
        const double r = decimals == 2 ? an::round2(x) : an::round4(x);
        // Compared with == because QCOMPARE accepts doubles that differ by a tiny relative amount.
        // Seventeen digits in the failure text are enough to tell neighbouring doubles apart.
        QVERIFY2(r == expected, qPrintable(QString::number(r, 'g', 17))); // the exact double
        // -0.0 == 0.0 holds, so the check above would let a negative zero through; only the sign
        // bit shows it. The row for -0.00004 is the one that depends on this.
        QVERIFY(!std::signbit(r) || r != 0.0); // never a negative zero
    }

    // Money in the estimates and the priced bill rounds by the program's
    // one rule: round2 and the bill's money text over the cases to cents.
    void moneyByTheOneRounding_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("rounded");
        QTest::addColumn<QString>("text");
        for (const roundingcases::Case &c : roundingcases::cases()) {
            // Cases for other digit counts are left out, since both functions under test round to
            // cents.
            if (c.digits == 2)
                QTest::newRow(c.name) << c.x << c.rounded << QString::fromUtf8(c.text);
        }
    }
    void moneyByTheOneRounding()
    {
        QFETCH(double, x);
        QFETCH(double, rounded);
        QFETCH(QString, text);
        QCOMPARE(an::round2(x), rounded);
        // A case without a text checks round2 alone.
        if (!text.isEmpty())
            QCOMPARE(kc::money(x), text);
    }

    void roundingKeepsInfinities()
    {
        const double inf = std::numeric_limits<double>::infinity();
        QCOMPARE(an::round2(inf), inf);
        QCOMPARE(an::round4(-inf), -inf);
        // NaN is unequal to itself under ==, so it is tested with isnan.
        QVERIFY(std::isnan(an::round2(std::nan(""))));
    }

    void lineTotal_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("expected");
        // Exact products 2.96499996 and 4.13499996 lie just below the half cent.
        QTest::newRow("2.96") << 1.56 << 1.7763 << 1.07 << 2.96;
        QTest::newRow("4.13") << 2.26 << 1.5638 << 1.17 << 4.13;
        // In decimals the product is 5.985, exactly half a cent, and must go up even if the binary
        // product falls slightly short.
        QTest::newRow("mortar 95 × 0.06 × 1.05") << 95.0 << 0.06 << 1.05 << 5.99;
    }
    void lineTotal()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        QFETCH(double, expected);
        const double r = an::lineTotal(a, b, c);
        QVERIFY2(r == expected, qPrintable(QString::number(r, 'g', 17)));
    }

    void num_data()
    {
        QTest::addColumn<double>("x");
        // With 2 the text has two decimals, zeros filled in (1234567.5 gives 1234567,50); -1 asks
        // for the shortest text, so 100 stays 100.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("-0.004 to cents") << -0.004 << 2 << "0,00";
        QTest::newRow("-0.0 shortest") << -0.0 << -1 << "0";
        QTest::newRow("no grouping") << 1234567.5 << 2 << "1234567,50";
        QTest::newRow("0.1 shortest") << 0.1 << -1 << "0,1";
        QTest::newRow("100 shortest") << 100.0 << -1 << "100";
        QTest::newRow("1.0033 shortest") << 1.0033 << -1 << "1,0033";
        QTest::newRow("negative") << -12.5 << 2 << "-12,50";
        // num formats the stored double, about 2.67499999999999982, while round2 turns the same
        // 2.675 into 2.68. Money must therefore be rounded before it is passed here.
        QTest::newRow("exact double, not round2") << 2.675 << 2 << "2,67";
        QTest::newRow("1e21 shortest has no exponent") << 1e21 << -1 << "1000000000000000000000";
    }
    void num()
    {
        QFETCH(double, x);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(an::num(x, decimals), expected);
    }

    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma, blanks around") << " 12,5 " << true << 12.5;
        // Blanks inside the number are dropped without checking that they group thousands, so "1
        // 20,5" reads as 120.5.
        QTest::newRow("inner blank") << "1 20,5" << true << 120.5;
        QTest::newRow("no-break spaces") << QString::fromUtf8("1\u00a0234\u202f5.25") << true << 12345.25;
        QTest::newRow("sign and exponent") << "-3e2" << true << -300.0;
        QTest::newRow("point at the end") << "7." << true << 7.0;
        // Comma and point each work as the decimal mark, but a text holding both is refused, not
        // read as 1234.5.
        QTest::newRow("thousands point") << "1.234,5" << false << 0.0;
        QTest::newRow("currency word") << "12 лв" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("-infinity") << "-infinity" << false << 0.0;
        QTest::newRow("hex") << "0x1A" << false << 0.0;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blanks") << "   " << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("bare exponent") << "1e" << false << 0.0;
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        // No row expects -7.25, so a write made during a failed read would show up.
        double out = -7.25;
        QCOMPARE(an::parseNumber(text, &out), ok);
        QCOMPARE(out, ok ? expected : -7.25); // a failed read leaves the value alone
        // The output pointer is optional: with null the call only tells whether the text is a
        // number.
        QCOMPARE(an::parseNumber(text, nullptr), ok);
    }

    void kindFromName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind"); // -1: no kind
        QTest::newRow("Труд") << "Труд" << 0;
        QTest::newRow("тр.") << "  тр. " << 0;
        QTest::newRow("Т") << "Т" << 0;
        QTest::newRow("Материали") << "МАТЕРИАЛИ" << 1;
        QTest::newRow("мат.") << "мат." << 1;
        QTest::newRow("М") << "м" << 1;
        QTest::newRow("Механизация") << "Механизация" << 2;
        QTest::newRow("Мх") << "Мх" << 2;
        QTest::newRow("мех.") << "мех." << 2;
        // Matching is not by prefix: this word begins like the names of materials but must give no
        // kind.
        QTest::newRow("ма…") << "машини" << -1;
        QTest::newRow("letter х") << "х" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void kindFromName()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        // Starts as Machinery, number 2, which is the value expected to remain when no kind is
        // found.
        an::Kind k = an::Kind::Machinery;
        QCOMPARE(an::kindFromName(text, &k), kind >= 0);
        QCOMPARE(int(k), kind >= 0 ? kind : 2);
        if (kind >= 0)
            QVERIFY(!an::kindName(k).isEmpty());
    }

    void pieceUnits()
    {
        QVERIFY(an::isPieceUnit(QStringLiteral(" БР. ")));
        QVERIFY(an::isPieceUnit(QStringLiteral("чифт")));
        QVERIFY(an::isPieceUnit(QStringLiteral("оп.")));
        // Case and outer blanks are ignored, but the point belongs to this abbreviation: without
        // it the unit is not a piece unit.
        QVERIFY(!an::isPieceUnit(QStringLiteral("оп")));
        QVERIFY(!an::isPieceUnit(QStringLiteral("мсм")));
        QVERIFY(!an::isPieceUnit(QStringLiteral("ч.ч.")));
        // A value outside the enumeration gives an empty name.
        QCOMPARE(an::kindName(an::Kind(7)), QString());
    }
};

// The moc include after this line has to stay, because a Q_OBJECT class defined in a .cpp file
// needs its generated code compiled where the class definition is visible.
ZMO_TEST(TestAnNumbers)
#include "tst_annumbers.moc"
