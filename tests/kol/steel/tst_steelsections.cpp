// The section formulas of the product standards and the record of a
// catalogue row.
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/sections.h"
#include "kol/steel/steelfixture.h"
#include "support/testmain.h"

#include <QtTest>

#include <cmath>

using namespace kol::steel;

namespace {

// The bound itself still counts as equal. A NaN on either side makes the comparison false, so a
// result that is not a number fails the check.
bool close(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

// Resolved travels through a QTest column, which holds its values by meta-type. The macro
// specialises a Qt template, so it has to stay outside every namespace and ahead of the slots that
// use the type.
Q_DECLARE_METATYPE(kol::steel::Resolved)

class TestSteelSections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A to 4 decimals, G to 4, AL to 5, as the standards' tables give them.
    void formulas_data()
    {
        // QTest runs this slot first and then formulas() once for each row, so the column names
        // and types here have to match the QFETCH lines there.
        QTest::addColumn<Resolved>("r");
        QTest::addColumn<double>("A");
        QTest::addColumn<double>("G");
        QTest::addColumn<double>("AL");
        QTest::addColumn<QString>("formulaStart");
        // With corners of 2t outside and t inside, A = (2·4.4·(180 − 8.8) − (4 − π)·(8.8² −
        // 4.4²))/100 = (1506.56 − 49.86)/100 = 14.567 cm², and G = 0.785·A = 11.4351 kg/m.
        QTest::newRow("cold RHS 120x60x4.4") << rectangularHollow(120, 60, 4.4, false) << 14.5670 << 11.4351
                                             << 0.34489 << "EN 10219-2: ";
        // The same size as the cold row below. The hot section has tighter outer corners, 1.5t
        // against 2t, so it keeps more material: 11.1883 against 10.9480 cm².
        QTest::newRow("hot RHS 100x50x4") << rectangularHollow(100, 50, 4, true) << 11.1883 << 8.7828
                                          << 0.28970 << "EN 10210-2: ";
        QTest::newRow("cold RHS 100x50x4") << rectangularHollow(100, 50, 4, false) << 10.9480 << 8.5942
                                           << 0.28627 << "EN 10219-2: ";
        QTest::newRow("cold t 8: 2.5t/1.5t") << rectangularHollow(200, 100, 8, false) << 43.2425 << 33.9453
                                             << 0.56566 << "EN 10219-2: ";
        QTest::newRow("cold t 12: 3t/2t") << rectangularHollow(300, 300, 12, false) << 132.0595 << 103.6667
                                          << 1.13819 << "EN 10219-2: ";
        // The bounds are inclusive: t 6 still takes 2t/t, t 10 still 2.5t/1.5t.
        QTest::newRow("cold t 6") << rectangularHollow(100, 100, 6, false) << 21.6329 << 16.9818 << 0.37940
                                  << "EN 10219-2: ";
        // With the 3t/2t corners of thicker walls A would be about 71.71 here, so the row fails if
        // the bound stops being inclusive.
        QTest::newRow("cold t 10") << rectangularHollow(200, 200, 10, false) << 72.5664 << 56.9646 << 0.75708
                                   << "EN 10219-2: ";
        QTest::newRow("cold CHS 88.9x4") << circularHollow(88.9, 4, false) << 10.6688 << 8.3750 << 0.27929
                                         << "EN 10219-2: ";
        QTest::newRow("hot CHS 60.3x3.2") << circularHollow(60.3, 3.2, true) << 5.7403 << 4.5061 << 0.18944
                                          << "EN 10210-2: ";
        QTest::newRow("flat 100x10") << flatBar(100, 10) << 10.0 << 7.85 << 0.22 << "EN 10058: ";
        QTest::newRow("square 20") << squareBar(20) << 4.0 << 3.14 << 0.08 << "EN 10059: ";
        QTest::newRow("round 20") << roundBar(20) << 3.1416 << 2.4662 << 0.062832 << "EN 10060: ";
        // The corners count as square: (70 + 50 − 6)·6 = 684 mm² gives 6.84 cm², and 2·(70 + 50)
        // mm gives 0.24 m²/m.
        QTest::newRow("angle 70x50x6") << angle(70, 50, 6) << 6.84 << 5.3694 << 0.24 << "ъгъл без радиусите";
        QTest::newRow("angle 50x50x5") << angle(50, 50, 5) << 4.75 << 3.72875 << 0.2 << "ъгъл без радиусите";
        // A plate is reckoned per square metre: 6·7.85 = 47.1 kg/m², both faces make a surface of
        // 2, and A stays 0.
        QTest::newRow("plate 6") << plate(6) << 0.0 << 47.1 << 2.0 << "лист: ";
    }
    void formulas()
    {
        QFETCH(Resolved, r);
        QFETCH(double, A);
        QFETCH(double, G);
        QFETCH(double, AL);
        QFETCH(QString, formulaStart);
        // Each tolerance is half a unit of the last decimal that the rows are given to.
        QVERIFY2(close(r.A, A, 0.00005), qPrintable(QString::number(r.A, 'f', 6)));
        QVERIFY2(close(r.G, G, 0.00005), qPrintable(QString::number(r.G, 'f', 6)));
        QVERIFY2(close(r.AL, AL, 0.000005), qPrintable(QString::number(r.AL, 'f', 6)));
        QVERIFY2(r.formula.startsWith(formulaStart), qPrintable(r.formula));
        // The expected kind hangs on the formula text, so a further plate row has to begin with
        // exactly these words.
        QCOMPARE(r.kind, formulaStart == QStringLiteral("лист: ") ? ResolvedKind::Plate : ResolvedKind::Profile);
        QVERIFY(!r.fromCatalogue);
        QVERIFY(r.family.isEmpty() && r.designation.isEmpty());
        QCOMPARE(r.order, NoFamilyOrder);
    }

    void thinWalled()
    {
        // 2·4.604/(1.5·7.85) = 9.208/11.775 = 0.782.
        QVERIFY(close(thinWalledSurface(4.604, 1.5), 0.78200, 0.000005));
        // A thickness of zero or less gives no surface; −1 marks it as unknown.
        QCOMPARE(thinWalledSurface(4.604, 0), -1.0);
        QCOMPARE(thinWalledSurface(4.604, -1), -1.0);
    }

    // The record of a catalogue row: the surface derived by shape where the
    // row has none.
    void fromProfile_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("G");
        QTest::addColumn<double>("AL");
        QTest::addColumn<QString>("formula");
        // 2·(20 + 4) = 48 mm, so 0.048 m²/m.
        QTest::newRow("flat") << "FL" << "FL 20x4" << 1 << 0.628 << 0.048 << "AL = 2(b + t)";
        QTest::newRow("square, size from the name") << "SQ" << "SQ 20" << 1 << 3.14 << 0.08 << "AL = 4a";
        // The square's side is taken only from a name with a single number; with two, even equal
        // ones, the surface stays unknown.
        QTest::newRow("square, two numbers in the name") << "SQ" << "SQ 16x16" << 1 << 2.0096 << -1.0 << "";
        QTest::newRow("round") << "RD" << "RD 20" << 1 << 2.4662 << 0.0628319 << "AL = π·d";
        QTest::newRow("T") << "T" << "T 20" << 1 << 0.8714 << 0.08 << "AL = 2(h + b), без радиусите";
        QTest::newRow("sigma") << "CF_SIGMA" << "S 200/1.5" << 1 << 4.604 << 0.78200 << "AL = 2·G/(t·7,85)";
        QTest::newRow("GOST I without AL") << "GOST_I" << "I10" << 1 << 10.0 << -1.0 << "";
        QTest::newRow("AL given") << "L" << "L 50x50x5" << 1 << 3.7288 << 0.2 << "";
        // A surface given in the row wins over the one its shape would yield.
        QTest::newRow("AL given, shape with a rule") << "HEA" << "HE 200 A" << 1 << 42.3 << 1.136 << "";
        QTest::newRow("plate") << "PL" << "PL 10" << 2 << 78.5 << 2.0 << "";
    }
    void fromProfile()
    {
        QFETCH(QString, family);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(double, G);
        QFETCH(double, AL);
        QFETCH(QString, formula);
        const Catalog &c = steelfix::testCatalog();
        const Profile *p = c.findProfile(family, name);
        // QVERIFY leaves the slot on failure, so a missed lookup is reported instead of
        // dereferencing null below.
        QVERIFY(p);
        // The qualified name is needed: inside the class, plain fromProfile means this slot and
        // hides the free function.
        const Resolved r = kol::steel::fromProfile(*p, c);
        QCOMPARE(int(r.kind), kind);
        QVERIFY2(close(r.G, G, 1e-9), qPrintable(QString::number(r.G)));
        QVERIFY2(close(r.AL, AL, 0.000005), qPrintable(QString::number(r.AL, 'f', 7)));
        QCOMPARE(r.formula, formula);
        QCOMPARE(r.designation, name);
        QCOMPARE(r.family, c.family(family)->id);
        QCOMPARE(r.order, c.family(family)->index);
        QVERIFY(r.fromCatalogue);
    }

    // A row whose family the catalogue does not know still gives a record: the family id serves as
    // the title, the order is NoFamilyOrder and the surface stays unknown.
    void fromProfileWithoutFamily()
    {
        Profile p;
        p.family = QStringLiteral("NONE");
        p.name = QStringLiteral("X 1");
        p.G = 1;
        const Resolved r = kol::steel::fromProfile(p, steelfix::testCatalog());
        QCOMPARE(r.familyTitle, QStringLiteral("NONE"));
        QCOMPARE(r.order, NoFamilyOrder);
        QCOMPARE(r.AL, -1.0);
    }
};

ZMO_TEST(TestSteelSections)
#include "tst_steelsections.moc"
