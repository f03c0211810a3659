/*
 * Sets up one order with a wired store, registered tools and an executor, so that a test can send
 * a tool call and then look at the result and the documents. The constructor does the setup; run()
 * wraps the input in a content block and a context for the executor, and the other helpers change
 * the order through the store or on disk. They work on whatever `order` holds at the time, so a
 * test can point it at another order between calls.
 */
#include "delegatebed.h"

#include "app/wiring.h"
#include "domains/tp/writing/chaptertools.h"
#include "domains/tp/writing/delegatetools.h"
#include "domains/tp/documents/ordertexts.h"
#include "support/orderedits.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

DelegateBed::DelegateBed()
{
    store = std::make_unique<OrderStore>(root.ordersDir());
    wiring::wireOrderStore(*store);
    registry.add(new CreateChapterTool);
    registry.add(new EditChapterTool);
    registry.add(new ReadOrderFileTool);
    // The lambda reads methodRoots through `this`, so a test can fill the list after the bed is
    // built.
    registry.add(new ReadMethodTool([this] { return methodRoots; }));
    registry.add(new OrgSchemeTool);
    registry.add(new DelegateTpTool);
    executor = std::make_unique<ToolExecutor>(&registry, &locks);
    order = store->create(QStringLiteral("Тест"));
    setParams({QStringLiteral("Вид на ТП: вариант А"), QStringLiteral("Стил на ТП: както е в източника")});
    writeDoc(QStringLiteral("tp/iziskvania"), QStringLiteral("# Концепция и подход\nПълният текст.\n"));
    writeDoc(QStringLiteral("tp/karta"), QStringLiteral("## Концепция и подход\nизискване: 1\n- Подход → база: 12\n"));
    // Has to follow the last write of the map: approve() signs the version that is current at that
    // moment.
    approve(QStringLiteral("tp/karta"));
}

ToolResult DelegateBed::run(const QString &tool, const QJsonObject &input, const QJsonObject &scope) const
{
    llm::ContentBlock call;
    call.kind = llm::ContentBlock::ToolUse;
    call.toolId = QStringLiteral("t1");
    call.toolName = tool;
    call.input = input;
    ToolContext c;
    c.chatId = QStringLiteral("c1");
    c.orderId = order;
    c.store = store.get();
    c.by = QStringLiteral("агент");
    c.scope = scope;
    return executor->run(call, c);
}

void DelegateBed::setParams(const QStringList &lines)
{
    orderedits::setParams(store.get(), order, lines);
}

void DelegateBed::writeDoc(const QString &docId, const QString &text)
{
    orderedits::writeDoc(store.get(), order, docId, text);
}

void DelegateBed::approve(const QString &docId)
{
    QString error;
    // On failure the macro leaves this helper, not the test that called it.
    QVERIFY2(store->approve(order, docId, store->version(order, docId), QStringLiteral("потребителят"), &error),
             qPrintable(error));
}

QString DelegateBed::tpDir() const
{
    return tp::tpDir(store.get(), order);
}

void DelegateBed::writeTpFile(const QString &rel, const QByteArray &bytes)
{
    const QString path = tpDir() + QLatin1Char('/') + rel;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}
