#pragma once
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "app/wiring.h"
#include "orders/orderstore.h"
#include "support/orderedits.h"
#include "support/tempdataroot.h"
#include "support/toolcall.h"

#include <QFile>
#include <QTest>

#include <memory>

// An orders folder wired as the program wires it, every program tool in a
// registry with the executor over it, and one order.
struct RunCheckBed
{
    RunCheckBed()
        : store(std::make_unique<OrderStore>(root.ordersDir()))
    {
        wiring::wireOrderStore(*store);
        wiring::toolTable().registerAll(registry);
        executor = std::make_unique<ToolExecutor>(&registry, &locks);
        order = store->create(QStringLiteral("Ремонт на ул. Тестова"));
    }

    void write(const QString &docId, const QString &text) const
    {
        orderedits::writeDoc(store.get(), order, docId, text);
    }

    // The fast variant of the proposal.
    void fast() const
    {
        orderedits::setParams(store.get(), order, {QStringLiteral("Вид на ТП: вариант Б")});
    }

    ToolResult run(const QString &tool, const QJsonObject &input) const
    {
        return runToolCall(*executor, store.get(), order, tool, input);
    }

    // A file below the order's proposal folder; empty when it is missing.
    QByteArray proposalFile(const QString &name) const
    {
        QFile f(store->orderDir(order) + QStringLiteral("/документи/тп/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString putProposalFile(const QString &name, const QByteArray &bytes) const
    {
        return root.writeFile(QStringLiteral("orders/%1/документи/тп/%2").arg(order, name), bytes);
    }

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    QString order;
};
