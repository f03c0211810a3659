/*
 * Gives the tests of the requirement, map and approval tools a temporary orders folder with one
 * order and the three tools registered. Tool calls go through the executor in run(), while
 * answer() hands a user's reply directly to the tool's onAnswer(). The other methods prepare the
 * order or read back its state.
 */
#include "tptoolsbed.h"

#include "app/wiring.h"
#include "domains/tp/documents/reqtools.h"
#include "orders/paramsdocument.h"
#include "support/orderedits.h"
#include "support/toolcall.h"

#include <QJsonValue>
#include <QTest>

TpToolsBed::TpToolsBed()
{
    store = std::make_unique<OrderStore>(root.ordersDir());
    wiring::wireOrderStore(*store);
    registry.add(new WriteRequirementsTool);
    // The predicate accepts ids up to 999, so a test can use 1000 or more for one that it rejects.
    registry.add(new WriteMapTool([](qint64 id) { return id < 1000; }));
    registry.add(new RequestApprovalTool);
    executor = std::make_unique<ToolExecutor>(&registry, &locks);
    order = store->create(QStringLiteral("Тест"));
}

ToolResult TpToolsBed::run(const QString &tool, const QJsonObject &input,
                           const QJsonObject &scope) const
{
    return runToolCall(*executor, store.get(), order, tool, input, scope);
}

QString TpToolsBed::answer(const QString &tool, const QJsonObject &input, const QString &text,
                           const QString &by) const
{
    ToolContext context;
    context.chatId = QStringLiteral("c1");
    context.orderId = order;
    context.store = store.get();
    context.by = by;
    // The name must be that of a registered tool, since the result of find() is used without a
    // check.
    return registry.find(tool)->onAnswer(input, text, context);
}

void TpToolsBed::setParams(const QStringList &lines)
{
    orderedits::setParams(store.get(), order, lines);
}

void TpToolsBed::writeDoc(const QString &docId, const QString &text)
{
    orderedits::writeDoc(store.get(), order, docId, text);
}

void TpToolsBed::attach(const QString &fileName, const QString &text)
{
    const QString source = root.writeFile(QStringLiteral("src/") + fileName, text.toUtf8());
    QString error;
    const QString id = store->addInput(order, source, &error);
    QVERIFY2(!id.isEmpty(), qPrintable(error));
    // Waits for the extraction of the attached file, so a test does not run ahead of it.
    store->waitForExtractions();
}

void TpToolsBed::writeOrderFile(const QString &rel, const QByteArray &bytes)
{
    root.writeFile(QStringLiteral("orders/%1/%2").arg(order, rel), bytes);
}

QString TpToolsBed::approver(const QString &docId) const
{
    // Gives an empty string when the approval holds no "by" value.
    return store->approval(order, docId).value(QStringLiteral("by")).toString();
}
