/*
 * Sets up one temporary order for the block tool tests and lets them act on it. The constructor
 * wires the store, registers the tools, creates the order and only then writes its parameters and
 * documents, since those need the order id; the helpers work on that same order afterwards. Both
 * run() forms end in the executor with a fresh context, so a test sees the reply that a tool call
 * from a model would get.
 */
#include "blocksbed.h"

#include "app/wiring.h"
#include "domains/tp/writing/blocktools.h"
#include "llm/records.h"
#include "support/orderedits.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

// Rows without a number, unit or quantity are headings. The header's extern declaration gives this
// const external linkage, so that include must stay.
const QByteArray kKssCsv = "№;Наименование;Мярка;Количество\n"
                           ";КСС № 1;;\n"
                           ";Подготовка;;\n"
                           "1;Разчистване на терена;м2;500\n"
                           ";ЗЕМНИ РАБОТИ;;\n"
                           "2;Изкоп;м3;120\n"
                           "3;Обратен насип;м3;80\n";

BlocksBed::BlocksBed()
{
    store = std::make_unique<OrderStore>(root.ordersDir());
    wiring::wireOrderStore(*store);
    registry.add(new InsertBlockTool);
    registry.add(new FillPositionTool);
    // The executor is given pointers to registry and locks; both are declared before it in the
    // class and so outlive it.
    executor = std::make_unique<ToolExecutor>(&registry, &locks);
    order = store->create(QStringLiteral("Ремонт на ул. Тестова"));
    setParams({QStringLiteral("Вид на ТП: вариант А"),
               QStringLiteral("Стил на ТП: както е в източника")});
    writeDoc(QStringLiteral("tp/iziskvania"), QStringLiteral("# Технология на изпълнение\nПълният текст.\n"));
    writeDoc(QStringLiteral("tp/karta"),
             QStringLiteral("## Технология на изпълнение\nизискване: 1\n- Технология → ново: свой\n"));
    QString error;
    QVERIFY2(store->approve(order, QStringLiteral("tp/karta"), 1, QStringLiteral("потребителят"), &error),
             qPrintable(error));
}

ToolContext BlocksBed::context(const QJsonObject &scope) const
{
    ToolContext c;
    c.chatId = QStringLiteral("c1");
    c.orderId = order;
    c.store = store.get();
    c.by = QStringLiteral("агент");
    c.scope = scope;
    return c;
}

ToolResult BlocksBed::run(const QString &tool, const QJsonObject &input, const QJsonObject &scope) const
{
    llm::ContentBlock call;
    call.kind = llm::ContentBlock::ToolUse;
    call.toolId = QStringLiteral("t1");
    call.toolName = tool;
    call.input = input;
    return executor->run(call, context(scope));
}

ToolResult BlocksBed::run(const QString &tool, const char *json, const QJsonObject &scope) const
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray(json), &error);
    // Broken JSON and a JSON array both stop the test program here, so a typing slip in a test is
    // not taken for a tool's refusal.
    if (!parsed.isObject())
        qFatal("bad test input %s: %s", json, qPrintable(error.errorString()));
    return run(tool, parsed.object(), scope);
}

void BlocksBed::setParams(const QStringList &lines)
{
    orderedits::setParams(store.get(), order, lines);
}

void BlocksBed::writeDoc(const QString &docId, const QString &text)
{
    orderedits::writeDoc(store.get(), order, docId, text);
}

QString BlocksBed::addInput(const QString &name, const QByteArray &bytes, const QString &text)
{
    const QString path = root.writeFile(QStringLiteral("src/") + name, bytes);
    QString error;
    const QString id = store->addInput(order, path, &error);
    if (id.isEmpty())
        qFatal("input not attached: %s", qPrintable(error));
    // The reader must be done before the given text is set, or its own result could arrive later
    // and replace it.
    store->waitForExtractions();
    if (!text.isEmpty())
        store->finishExtraction(order, id, text, true, QString(), 0, QString(), {});
    return id;
}

void BlocksBed::putProposalFile(const QString &rel, const QString &text)
{
    root.writeFile(QStringLiteral("orders/%1/документи/тп/%2").arg(order, rel), text.toUtf8());
}

QString BlocksBed::proposalFile(const QString &rel) const
{
    QFile file(store->orderDir(order) + QStringLiteral("/документи/тп/") + rel);
    // A missing file reads as an empty string, which the tests use as the sign that nothing was
    // written.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
