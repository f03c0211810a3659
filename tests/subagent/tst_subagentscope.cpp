// What keeps a proposal sub-agent working: the open items of its scope and
// the continuation made of them.
#include "domains/tp/writing/subagentscope.h"
#include "orders/orderstore.h"
#include "orders/testkinds.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QTest>

// Runs a table of cases against tp::subagentContinuation: a row gives the chapter of a scope,
// whether it has been written to the order, how many prompts came before, and the note expected
// back. Where no note is expected the message must be empty too; otherwise the message must open
// with the open item, and tp::scopeRemaining must list that same item. Each row builds its own
// data root, store and order, so no row sees a chapter written by another.
class TestSubagentScope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void continuation_data()
    {
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("note");
        QTest::newRow("missing chapter") << "glava-2" << false << 0
                                         << "Подагентът продължава: главата glava-2 още не е създадена";
        QTest::newRow("third prompt") << "glava-2" << false << 2
                                      << "Подагентът продължава: главата glava-2 още не е създадена";
        // Counts 0 and 2 still give a continuation and 3 gives none, so a sub-agent is prompted
        // three times at most for the same order.
        QTest::newRow("no more prompts") << "glava-2" << false << 3 << "";
        QTest::newRow("written chapter") << "glava-2" << true << 0 << "";
        QTest::newRow("no chapter in scope") << "" << false << 0 << "";
    }

    void continuation()
    {
        QFETCH(QString, chapter);
        QFETCH(bool, written);
        QFETCH(int, count);
        QFETCH(QString, note);
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        // The type's id is the chapter id that the scope names; the expected texts show this id,
        // not the title.
        store.addType(new TestKind("glava-2", "Глава 2"));
        const QString order = store.create(QStringLiteral("Училище"));
        QString error;
        if (written)
            QVERIFY2(store.write(order, chapter, "# Глава\n", "тест", "глава", 0, &error), qPrintable(error));
        const QJsonObject scope{{"chapter", chapter}};
        const AgentLoop::Continuation c = tp::subagentContinuation(&store, order, scope, count);
        QCOMPARE(c.note, note);
        if (note.isEmpty()) {
            QVERIFY(c.message.isEmpty());
            return;
        }
        QVERIFY(c.message.startsWith("Обхватът ти още не е готов:\n- главата glava-2 още не е създадена\n"
                                     "Довърши ги в обхвата си"));
        QCOMPARE(tp::scopeRemaining(&store, order, scope, true),
                 QStringList{"главата glava-2 още не е създадена"});
        // With no store there is nothing to look the chapter up in, and the list must come back
        // empty instead of calling the chapter missing.
        QVERIFY(tp::scopeRemaining(nullptr, order, scope, true).isEmpty());
    }
};

ZMO_TEST(TestSubagentScope)
#include "tst_subagentscope.moc"
