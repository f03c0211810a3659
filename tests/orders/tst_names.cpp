/*
 * Feeds order names with line breaks, tabs, control characters and extra blanks to the store,
 * first through create and then through rename. Each row gives the raw name and the two expected
 * results, which can differ because the two calls treat repeated spaces differently. An accepted
 * name is followed into the parameters document, which must still parse and accept a write, and
 * then into a second store that reads it from disk. A name with nothing printable takes a separate
 * branch where both calls must refuse it.
 */
#include "app/wiring.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"
#include "testkinds.h"

#include <QTest>

// Order names are one line: they become a line of the parameters document.
class TestOrderNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesAreOneLine_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("created"); // empty: refused
        QTest::addColumn<QString>("renamed");
        // Left as it is, the second half of this name would become an "Обект" line of its own in
        // the parameters.
        QTest::newRow("line feed") << QStringLiteral("А\nОбект: x") << QStringLiteral("А Обект: x")
                                   << QStringLiteral("А Обект: x");
        QTest::newRow("carriage return")
            << QStringLiteral(" Ново\r\n\r  училище\r") << QStringLiteral("Ново училище")
            << QStringLiteral("Ново училище");
        QTest::newRow("tab") << QStringLiteral("Ново\t  училище") << QStringLiteral("Ново училище")
                             << QStringLiteral("Ново училище");
        // U+0001 vanishes without leaving a gap, while U+007F and U+0085 together leave one space.
        // Of the escape sequence only the control character goes; the printable "[31m" stays.
        QTest::newRow("other control characters")
            << QStringLiteral("Но\u0001во \u001b[31mучилище\u007f\u0085Бургас")
            << QStringLiteral("Ново [31mучилище Бургас")
            << QStringLiteral("Ново [31mучилище Бургас");
        QTest::newRow("line separator")
            << QStringLiteral("Ново\u2028училище") << QStringLiteral("Ново училище")
            << QStringLiteral("Ново училище");
        // Here the results differ: create keeps a double space inside the name, rename reduces it
        // to one.
        QTest::newRow("spaces only inside")
            << QStringLiteral("  Ново  училище ") << QStringLiteral("Ново  училище")
            << QStringLiteral("Ново училище");
        QTest::newRow("only blanks and controls")
            << QStringLiteral(" \n\t\u0001\r ") << QString() << QString();
    }
    void namesAreOneLine()
    {
        QFETCH(QString, given);
        QFETCH(QString, created);
        QFETCH(QString, renamed);
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        wiring::wireOrderStore(store);
        QString err;
        const QString id = store.create(given, &err);
        if (created.isEmpty()) {
            QVERIFY(id.isEmpty());
            // The two calls word their refusals differently, and a refused rename must leave the
            // old name in place.
            QCOMPARE(err, QStringLiteral("Въведете име на поръчката."));
            const QString other = store.create(QStringLiteral("Старо"));
            QVERIFY(!store.rename(other, given, &err));
            QCOMPARE(err, QStringLiteral("Празно име."));
            QCOMPARE(store.orderName(other), QStringLiteral("Старо"));
            return;
        }
        QCOMPARE(store.orderName(id), created);
        const QString params = store.document(id, QStringLiteral("params"));
        QCOMPARE(params, ParamsDocument::render({{QStringLiteral("Наименование"), created}}));
        QStringList problems;
        // Exactly one parameter has to come back; a second would mean that the name had spilled
        // onto another line.
        QCOMPARE(ParamsDocument(anyChoice()).parse(params, &problems).size(), 1);
        QVERIFY(problems.isEmpty());
        // The parameters stay writable.
        QVERIFY2(store.write(id, QStringLiteral("params"),
                             params + QStringLiteral("Обект: покрив\n"), QStringLiteral("аз"),
                             QStringLiteral("x"), 1, &err),
                 qPrintable(err));

        QVERIFY(store.rename(id, given, &err));
        QCOMPARE(store.orderName(id), renamed);
        // A fresh store over the same folder can know the new name only from disk.
        OrderStore again(root.ordersDir());
        QCOMPARE(again.orderName(id), renamed);
    }
};

ZMO_TEST(TestOrderNames)
#include "tst_names.moc"
