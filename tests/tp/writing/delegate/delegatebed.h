#pragma once
#include "agent/tools/documentlocks.h"
#include "agent/tools/tool.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"

#include <QJsonObject>
#include <QStringList>

#include <memory>

// An order "Тест" with one requirement "Концепция и подход", variant A in
// the style of the source, and an approved map; delegate_tp, org_scheme,
// read_order_file, read_method and the chapter tools behind the real
// executor. read_method searches `methodRoots`.
class DelegateBed
{
public:
    DelegateBed();

    ToolResult run(const QString &tool, const QJsonObject &input,
                   const QJsonObject &scope = QJsonObject()) const;
    void setParams(const QStringList &lines);
    void writeDoc(const QString &docId, const QString &text);
    void approve(const QString &docId);
    // Writes a file under the order's документи/тп.
    void writeTpFile(const QString &rel, const QByteArray &bytes);
    QString tpDir() const;
    QString doc(const QString &docId) const { return store->document(order, docId); }

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    QString order;
    QStringList methodRoots;
};
