// The canonical form of steel labels, their numbers, and the number
// formatting, rounding and natural ordering.
#include "domains/kol/steel/labeltext.h"
#include "support/testmain.h"

#include <QtTest>

using namespace kol::steel;

// Most checks are tables: QTest calls the slot ending in _data to fill the rows, then the slot of
// the same name without that ending once per row. Renaming one of a pair without the other breaks
// the link.
class TestSteelText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks") << QStringLiteral("  hea   200 ") << QStringLiteral("HEA 200");
        QTest::newRow("Cyrillic look-alikes") << QStringLiteral("НЕА 200") << QStringLiteral("HEA 200");
        // Ф turns into the diameter sign when a number follows, even after a blank, and no letter
        // stands before it. The next two rows break one condition each and keep the letter.
        QTest::newRow("diameter Ф, Cyrillic х")
            << QStringLiteral("кр.тр Ф 60х3") << QStringLiteral("KP.TP Ø 60X3");
        QTest::newRow("Ф before a letter") << QStringLiteral("ФИ 5") << QStringLiteral("ФИ 5");
        QTest::newRow("Ф after a letter") << QStringLiteral("AФ5") << QStringLiteral("AФ5");
        QTest::newRow("Ф at the start") << QStringLiteral("ф12") << QStringLiteral("Ø12");
        // A comma becomes a point only between two digits; the next two rows lack a digit on one
        // side and keep it.
        QTest::newRow("decimal comma") << QStringLiteral("2,5") << QStringLiteral("2.5");
        QTest::newRow("leading comma") << QStringLiteral(",5") << QStringLiteral(",5");
        QTest::newRow("trailing comma") << QStringLiteral("5,") << QStringLiteral("5,");
        QTest::newRow("signs") << QStringLiteral("№5 2*3×4 ∟50 [10 φ8 – x")
                               << QStringLiteral("5 2X3X4 L50 U10 Ø8 - X");
        QTest::newRow("other Cyrillic kept") << QStringLiteral("ъгъл уп") << QStringLiteral("ЪГЪЛ УП");
        // The capital Ј becomes a Latin J, while the small ј is merely upper-cased and stays
        // Cyrillic.
        QTest::newRow("Ѕ, І, Ј; ј is no look-alike")
            << QStringLiteral("Ѕѕ Іі Ј ј") << QStringLiteral("SS II J Ј");
        QTest::newRow("no-break space and tab") << QStringLiteral("PL\u00A0\t10") << QStringLiteral("PL 10");
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The qualified name reaches the free function, which the slot of the same name hides.
        QCOMPARE(kol::steel::normalize(text), expected);
    }

    void compactForm()
    {
        QCOMPARE(compact(QStringLiteral("HE 200 A")), QStringLiteral("HE200A"));
        QCOMPARE(compact(QStringLiteral("   ")), QString());
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("dotted") << QStringLiteral("100.100.5") << QList<double>{100, 100, 5};
        // Without an X the dots separate the sizes, but a fourth part is read as the decimals of
        // the third: 5 and 5 make 5.5.
        QTest::newRow("dotted, four parts") << QStringLiteral("100.100.5.5") << QList<double>{100, 100, 5.5};
        // Once an X separates the sizes, a dot can only be a decimal point, so 100.5 stays one
        // number.
        QTest::newRow("X wins over dots") << QStringLiteral("100X100.5") << QList<double>{100, 100.5};
        QTest::newRow("decimals") << QStringLiteral("CHS 60.3X3.2") << QList<double>{60.3, 3.2};
        QTest::newRow("none") << QStringLiteral("IPE") << QList<double>{};
        QTest::newRow("empty") << QString() << QList<double>{};
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(QList<double>, expected);
        QCOMPARE(kol::steel::numbers(text), expected);
    }

    void formatAndRound()
    {
        QCOMPARE(formatNumber(3.0), QStringLiteral("3"));
        QCOMPARE(formatNumber(2.50), QStringLiteral("2.5"));
        QCOMPARE(formatNumber(1.23456), QStringLiteral("1.235"));
        // The value vanishes at three decimals, and the minus sign has to go with it, so no "-0"
        // appears.
        QCOMPARE(formatNumber(-0.0001), QStringLiteral("0"));
        QCOMPARE(formatNumber(100), QStringLiteral("100"));
        // Halves go to the even neighbour: 2.5 down to 2, 3.5 up to 4, and 0.87925 to 0.8792
        // because 2 is even.
        QCOMPARE(roundEven(2.5, 0), 2.0);
        QCOMPARE(roundEven(3.5, 0), 4.0);
        QCOMPARE(roundEven(0.87925, 4), 0.8792);
    }

    void naturalCompare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // Plain text order would put 100 first, since "1" sorts before "8". The result has to be
        // exactly −1, 0 or 1, not just of the right sign.
        QTest::newRow("numbers by value") << QStringLiteral("IPE 80") << QStringLiteral("IPE 100") << -1;
        QTest::newRow("larger") << QStringLiteral("IPE 100") << QStringLiteral("IPE 80") << 1;
        QTest::newRow("case") << QStringLiteral("HEA 200") << QStringLiteral("hea 200") << 0;
        QTest::newRow("fewer runs") << QStringLiteral("L 50x5") << QStringLiteral("L 50x5x1") << -1;
        // The run is read as a decimal number, so 60.3 exceeds 60.25, although 3 is less than 25.
        QTest::newRow("decimal run") << QStringLiteral("CHS 60.3") << QStringLiteral("CHS 60.25") << 1;
        QTest::newRow("Bulgarian letters") << QStringLiteral("Марка Б") << QStringLiteral("Марка В") << -1;
    }
    void naturalCompare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(kol::steel::naturalCompare(a, b), expected);
    }
};

ZMO_TEST(TestSteelText)
#include "tst_steeltext.moc"
