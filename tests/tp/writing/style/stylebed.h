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

// An order "Тест" wired as the program wires its store, variant A with the
// unified style, two requirements and an approved map, so that chapters can
// be written; write_style and rewrite_section behind the real executor.
class StyleBed
{
public:
    StyleBed();

    ToolResult run(const QString &tool, const QJsonObject &input,
                   const QJsonObject &scope = QJsonObject()) const;
    void setParams(const QStringList &lines);
    void writeDoc(const QString &docId, const QString &text);
    // Writes a file under the order's proposal folder ("документи/тп").
    void writeTpFile(const QString &rel, const QString &text);
    QString tpFile(const QString &rel) const;
    QString tpPath(const QString &rel) const;
    QString doc(const QString &docId) const { return store->document(order, docId); }
    int version(const QString &docId) const { return store->version(order, docId); }

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    QString order;
};
