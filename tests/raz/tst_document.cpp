// The distribution's document kind over a real order store: its file, the
// register version every write records, validation and loading.
#include "domains/fak/documents.h"
#include "domains/fak/registertext.h"
#include "domains/raz/document.h"
#include "domains/raz/plantext.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Ids are taken as given, duplicates included, which the validation rows need. Name and unit are
// the same for all materials.
raz::Plan plan(const QStringList &ids)
{
    raz::Plan p;
    for (const QString &id : ids) {
        raz::Material m;
        m.id = id;
        m.name = QStringLiteral("Бетон");
        m.unit = QStringLiteral("м3");
        p.materials << m;
    }
    return p;
}

} // namespace

class TestRazDocument : public QObject
{
    Q_OBJECT

private slots:
    void madeFromTheRegister()
    {
        // Declared before the store, so the temporary folder outlives it.
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        // The register's kind is added as well, because the distribution's kind depends on it.
        fak::addDocumentKinds(store);
        raz::addDocumentKinds(store);
        QString error;
        const QString order = store.create(QStringLiteral("Тест"), &error);
        QVERIFY2(!order.isEmpty(), qPrintable(error));

        const DocumentType *kind = store.type(QStringLiteral("raz"));
        QVERIFY(kind);
        QCOMPARE(kind->title(), QStringLiteral("Разпределение на разходите върху СМР"));
        QCOMPARE(kind->icon(), QStringLiteral("account_tree"));
        QCOMPARE(kind->viewer(), QStringLiteral("raz"));
        QCOMPARE(kind->dependsOn(), QStringList{QStringLiteral("fak")});

        // Starts at -1 so that the 0 below is known to come from load(): with no document yet it
        // reports version 0 and returns an empty plan in euro.
        int version = -1;
        const raz::Plan none = raz::load(&store, order, &version);
        QCOMPARE(version, 0);
        QCOMPARE(none.currency, QStringLiteral("EUR"));
        QVERIFY(none.materials.isEmpty() && none.unallocated.isEmpty());

        // The register goes first, so the distribution has a version of it to record. The 0 is the
        // version the write builds on, here a document not yet written.
        QVERIFY(store.write(order, QStringLiteral("fak"), fak::render(fak::Register()), QStringLiteral("тест"),
                            QStringLiteral("тест"), 0, &error));
        QVERIFY2(store.write(order, QStringLiteral("raz"), raz::render(plan({QStringLiteral("М1")})),
                             QStringLiteral("тест"), QStringLiteral("тест"), 0, &error),
                 qPrintable(error));
        QVERIFY(store.docPath(order, QStringLiteral("raz")).endsWith(QStringLiteral("/фактури/razpredelenie.md")));
        QCOMPARE(raz::load(&store, order, &version).materials.size(), 1);
        QCOMPARE(version, 1);
        // The register has not changed since the distribution was written, so there is nothing to
        // note.
        QVERIFY(store.staleNotes(order).isEmpty());

        // A later register makes the distribution one of an older register.
        fak::Register reg;
        // One skipped file makes this register differ from the empty one written before.
        reg.skips << fak::Skip{QStringLiteral("f.pdf"), QString(), QStringLiteral("договор")};
        QVERIFY(store.write(order, QStringLiteral("fak"), fak::render(reg), QStringLiteral("тест"),
                            QStringLiteral("тест"), 1, &error));
        // The distribution itself was not touched; the newer register alone makes it stale.
        QCOMPARE(store.staleNotes(order).size(), 1);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("ids once") << raz::render(plan({"М1", "М2"})) << QStringList();
        // Each repeat after the first gives its own error, so three times М1 yields the same
        // message twice, and М2 none.
        QTest::newRow("an id three times")
            << raz::render(plan({"М1", "М2", "М1", "М1"}))
            << QStringList{"М1 е записан два пъти.", "М1 е записан два пъти."};
    }
    void validation()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, errors);
        // Validation needs only the text, so the kind is used directly, without a store.
        CostDistributionDocument kind;
        QStringList got;
        // The return value and the list must agree: true exactly when no error is expected.
        QCOMPARE(kind.validate(text, &got), errors.isEmpty());
        QCOMPARE(got, errors);
    }
};

ZMO_TEST(TestRazDocument)
#include "tst_document.moc"
