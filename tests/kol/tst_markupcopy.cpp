// The chat-card titles, icons and document keys of the tools that delete,
// copy, find and report timber and architecture markups.
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QtTest>

// Looks up each tool by name in the registry of a fresh OrderToolsFixture and compares its title,
// icon and document key with a table row. The tools are never run, so the input needs only what
// the title reads. Qt Test calls titlesAndKeys once for each row of titlesAndKeys_data.
class TestMarkupCopyTools : public QObject
{
    Q_OBJECT

private slots:
    void titlesAndKeys_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("document");
        // Two numbers that are not 1 and 2: the expected titles say 2 because they count the
        // entries, whatever the numbers are.
        const QJsonArray two{2, 5};
        QTest::newRow("delete_arch_items") << "delete_arch_items" << QJsonObject{{"nos", two}}
                                           << "Маха 2 маркировки" << "delete" << "kola";
        // The title shows the level as given; the copies get it trimmed.
        QTest::newRow("copy_arch_items")
            << "copy_arch_items" << QJsonObject{{"nos", two}, {"level", "  3 етаж "}}
            << "Копира 2 маркировки към „  3 етаж “" << "content_copy" << "kola";
        QTest::newRow("delete_timber_items") << "delete_timber_items" << QJsonObject{{"nos", two}}
                                             << "Маха 2 дървени елемента" << "delete" << "kold";
        QTest::newRow("copy_timber_items") << "copy_timber_items" << QJsonObject{{"nos", two}}
                                           << "Копира 2 дървени елемента" << "content_copy"
                                           << "kold";
        // An empty document column stands for a tool that writes no document.
        QTest::newRow("find_timber_members") << "find_timber_members"
                                             << QJsonObject{{"sheet", "Д2"}}
                                             << "Пълнотата на Д2" << "search" << "";
        QTest::newRow("check_timber") << "check_timber" << QJsonObject()
                                      << "Проверка на дървените конструкции" << "fact_check" << "";
    }

    void titlesAndKeys()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(QString, document);
        OrderToolsFixture f;
        ToolContext c;
        c.orderId = f.order;
        Tool *t = f.registry.find(tool);
        // Ends the row on an unknown name, before the null pointer is used below.
        QVERIFY(t);
        QCOMPARE(t->title(input), title);
        QCOMPARE(t->icon(), icon);
        // The key is the order id, a slash and the document, but a tool without a document must
        // give a wholly empty string, not the order id with a bare slash.
        QCOMPARE(t->writesDocument(input, c), document.isEmpty() ? QString() : f.order + "/" + document);
    }
};

ZMO_TEST(TestMarkupCopyTools)
#include "tst_markupcopy.moc"
