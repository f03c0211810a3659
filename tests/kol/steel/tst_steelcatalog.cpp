// The catalogue's reader, its messages and its lookups, on the test catalogue.
#include "domains/kol/steel/catalog.h"
#include "kol/steel/steelfixture.h"
#include "support/testmain.h"

#include <QtTest>

using namespace kol::steel;

// Checks what Catalog::parse keeps and reports, and how the lookups treat case, aliases and blank
// text. notACatalogue and messages parse for themselves to see the message list; the other tests
// share the instance that steelfix::testCatalog() parses on first use. Qt Test calls a _data slot
// first and then its namesake once for each row. The expected names and counts belong to the rows
// of the test catalogue, so a change there has to be followed here.
class TestSteelCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notACatalogue_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("not json") << QByteArray("not json");
        QTest::newRow("empty") << QByteArray();
    }
    void notACatalogue()
    {
        QFETCH(QByteArray, bytes);
        // The old entry shows that parse clears the caller's list, since the list must be empty
        // afterwards.
        QStringList messages{QStringLiteral("old")};
        const Catalog c = Catalog::parse(bytes, &messages);
        QVERIFY(c.families.isEmpty() && c.profiles.isEmpty() && c.fasteners.isEmpty());
        // Input that is no catalogue is recognised by version 0 and empty lists; it leaves no
        // message.
        QCOMPARE(c.schemaVersion, 0);
        QCOMPARE(messages, QStringList());
        QVERIFY(!c.findProfile(QStringLiteral("HEA 200")));
    }

    // Every rejected row of the test catalogue, in the order met.
    void messages()
    {
        QStringList messages;
        const Catalog c = Catalog::parse(steelfix::testCatalogBytes(), &messages);
        // The lists are compared whole, so the wording, the order and the number of messages are
        // all fixed.
        QCOMPARE(messages, QStringList({
                               QStringLiteral("Семейство без име или повторено: hea"),
                               QStringLiteral("Повторен профил: HEA HEA 200"),
                               QStringLiteral("Профил без маса: FL 30x0"),
                               QStringLiteral("Профил без семейство или име: XYZ XYZ 1"),
                               QStringLiteral("Крепеж без маса или повторен: ISO4014 M16x60"),
                               QStringLiteral("Крепеж без маса или повторен: ISO4017 M12×40"),
                           }));
        QCOMPARE(c.version, QStringLiteral("test-1"));
        QCOMPARE(c.schemaVersion, 1);
        QCOMPARE(c.materials.size(), 4);
        QCOMPARE(c.materials.at(1).density, 7900.0);
        QCOMPARE(c.grades, QStringList({"S235", "S275", "S355"}));
        QCOMPARE(c.families.size(), 27);
        QCOMPARE(c.profiles.size(), 30);
        QCOMPARE(c.fasteners.size(), 9);
    }

    void families()
    {
        const Catalog &c = steelfix::testCatalog();
        const Family *hea = c.family(QStringLiteral("hea"));
        QVERIFY(hea);
        // The lookup ignores case, but the family keeps the spelling of its row.
        QCOMPARE(hea->id, QStringLiteral("HEA"));
        QCOMPARE(hea->title, QStringLiteral("HE A / HEA (EN 10365)"));
        QCOMPARE(hea->index, 0);
        // XYZ is named only by a rejected profile, which must not bring a family into being.
        QVERIFY(!c.family(QStringLiteral("XYZ")));
        // The repeated «hea» row is gone; its profile joined the first HEA.
        const QList<const Profile *> rows = c.profilesOf(QStringLiteral("hea"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1)->name, QStringLiteral("HE 1000 A"));
        QCOMPARE(rows.at(1)->family, QStringLiteral("HEA"));
        QCOMPARE(c.profilesOf(QStringLiteral("chs_c")).size(), 2);
        // An empty id selects no rows rather than all of them.
        QVERIFY(c.profilesOf(QString()).isEmpty());
    }

    void findProfile_data()
    {
        // An empty family selects the lookup by text alone; an empty found expects no profile.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("name, family in lower case") << "hea" << "HE 1000 A" << "HE 1000 A";
        QTest::newRow("alias") << "HEA" << "HEA1000" << "HE 1000 A";
        QTest::newRow("text only") << "" << "hea 1000" << "HE 1000 A";
        QTest::newRow("alias with comma") << "" << "C200 ECO/1,20" << "C 200 ECO/1.2";
        QTest::newRow("Cyrillic alias") << "" << "2Т10" << "I10";
        QTest::newRow("bracket alias") << "" << "[5" << "U5У";
        QTest::newRow("alias with ×") << "" << "Уголок 20×20×3" << "L20x3 ГОСТ 8509";
        // The same compact text in two families: each under its own family,
        // the earlier row by text alone.
        QTest::newRow("shared text, own family") << "GOST_L" << "L 50x50x5" << "L50x5 ГОСТ 8509";
        QTest::newRow("shared text, earlier row") << "" << "L 50x50x5" << "L 50x50x5";
        QTest::newRow("wrong family") << "IPN" << "HE 1000 A" << "";
        QTest::newRow("blank text") << "" << "   " << "";
    }
    void findProfile()
    {
        QFETCH(QString, family);
        QFETCH(QString, name);
        QFETCH(QString, found);
        const Catalog &c = steelfix::testCatalog();
        const Profile *p = family.isEmpty() ? c.findProfile(name) : c.findProfile(family, name);
        // A null result is compared as an empty name, so failed lookups fit in the same table.
        QCOMPARE(p ? p->name : QString(), found);
    }

    void profileValues()
    {
        const Catalog &c = steelfix::testCatalog();
        const Profile *plate = c.findProfile(QStringLiteral("PL"), QStringLiteral("PL 10"));
        QVERIFY(plate);
        QCOMPARE(plate->G, 78.5);
        // The plate row has AL -1, so whether a value is given has to be tested with AL >= 0, not
        // against zero.
        QCOMPARE(plate->AL, -1.0);
        const Profile *flat = c.findProfile(QStringLiteral("FL"), QStringLiteral("FL 14x8"));
        QVERIFY(flat);
        // 0.014 m × 0.008 m × 7850 kg/m³ = 0.8792 kg/m.
        QCOMPARE(flat->G, 0.8792);
        // The whole map is compared, so an additional dimension in the row would fail as well.
        QCOMPARE(flat->dims, (QMap<QString, double>{{"b", 14}, {"t", 8}}));
        const Profile *sigma = c.findProfile(QStringLiteral("Σ 200/1.5"));
        QVERIFY(sigma);
        QCOMPARE(sigma->aliases.size(), 3);
    }

    void fasteners()
    {
        const Catalog &c = steelfix::testCatalog();
        // The row is written M16×60: the letter x and the sign × count as the same in a size, and
        // the case of the family is ignored.
        const Fastener *bolt = c.findFastener(QStringLiteral("iso4014"), QStringLiteral("M16x60"));
        QVERIFY(bolt);
        QCOMPARE(bolt->name, QStringLiteral("M16×60"));
        QCOMPARE(bolt->l, 60.0);
        // This row was reported as rejected in messages(), so it must not be found either.
        QVERIFY(!c.findFastener(QStringLiteral("ISO4017"), QStringLiteral("M12x40")));
    }
};

ZMO_TEST(TestSteelCatalog)
#include "tst_steelcatalog.moc"
