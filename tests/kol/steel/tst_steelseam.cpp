// The one seam of test builds: a catalogue given before the first use of the
// built-in one stands in for it, so that steel tests can run on the test
// catalogue. A process of its own, since the first use decides for good.
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/resolve.h"
#include "kol/steel/steelfixture.h"
#include "support/testmain.h"

#include <QtTest>

using namespace kol::steel;

class TestSteelSeam : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standIn()
    {
        QVERIFY(Catalog::setBuiltInForTests(Catalog::parse(steelfix::testCatalogBytes())));
        // A later stand-in before the first use replaces the earlier one.
        QVERIFY(Catalog::setBuiltInForTests(Catalog::parse(steelfix::testCatalogBytes())));
        const Catalog &c = Catalog::builtIn();
        QCOMPARE(c.version, QStringLiteral("test-1"));
        QCOMPARE(resolve(QStringLiteral("HEA 200"), c).designation, QStringLiteral("HE 200 A"));
        QVERIFY(!Catalog::setBuiltInForTests(Catalog()));
        QCOMPARE(&Catalog::builtIn(), &c);
        QCOMPARE(Catalog::builtIn().version, QStringLiteral("test-1"));
    }
};

ZMO_TEST(TestSteelSeam)
#include "tst_steelseam.moc"
