#pragma once
#include "agent/tools/documentlocks.h"
#include "agent/tools/tool.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// An orders folder wired as the program wires it, with one order "Тест" and
// the two analysis tools behind the real executor.
class AnalizBed
{
public:
    AnalizBed();

    ToolResult run(const QString &tool, const QJsonObject &input) const;
    ToolResult run(const QString &tool, const char *json) const;
    // Attaches a file and waits until its text is extracted (or fails to be).
    QString attach(const QString &fileName, const QByteArray &bytes);
    // The analysis document as stored now, and its version.
    QString doc() const;
    int version() const;
    // Writes the analysis document past the tools, as another writer would.
    void writeDoc(const QString &text);

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    QString order;
};

QJsonObject json(const char *text);
