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

// An orders folder wired as the program wires it, with one order "Тест", and
// the requirements, map and approval tools behind the real executor. The
// base knows the variants below 1000.
class TpToolsBed
{
public:
    TpToolsBed();

    // Runs a call as the agent loop does; a non-empty scope makes it a
    // sub-agent's call.
    ToolResult run(const QString &tool, const QJsonObject &input,
                   const QJsonObject &scope = QJsonObject()) const;
    // The answer step of a question, under that author label.
    QString answer(const QString &tool, const QJsonObject &input, const QString &text,
                   const QString &by = QStringLiteral("агент")) const;

    // Sets "label: value" lines in the order parameters, keeping the rest.
    void setParams(const QStringList &lines);
    // Writes a document past the proposal's guards (map before chapters …).
    void writeDoc(const QString &docId, const QString &text);
    // Attaches a text file and waits until its text is extracted.
    void attach(const QString &fileName, const QString &text);
    // Writes a file under the order's folder.
    void writeOrderFile(const QString &rel, const QByteArray &bytes);

    int version(const QString &docId) const { return store->version(order, docId); }
    QString approver(const QString &docId) const;

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    QString order;
};

// One requirement whose title is in the method text, two lines of map for it.
inline QString oneRequirement()
{
    return QStringLiteral("# Концепция и подход\nПълният текст.\n");
}
