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
// the style of the source, and an approved map whose chapter 1 takes library
// variant 12; the chapter tools behind the real executor. The library
// answers variant 12 (section 2.1 of roads) and nothing else.
class ChapterBed
{
public:
    ChapterBed();
    ~ChapterBed();

    ToolResult run(const QString &tool, const QJsonObject &input,
                   const QJsonObject &scope = QJsonObject()) const;
    ToolContext context(const QJsonObject &scope = QJsonObject()) const;
    void setParams(const QStringList &lines);
    void writeDoc(const QString &docId, const QString &text);
    void writeOrderFile(const QString &rel, const QString &text);
    QString orderFile(const QString &rel) const;
    QString doc(const QString &docId) const { return store->document(order, docId); }
    int version(const QString &docId) const { return store->version(order, docId); }

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    QString order;
};
