#pragma once
#include "agent/tools/documentlocks.h"
#include "agent/tools/tool.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "orders/documenttype.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

// Chapters of the technical proposal, "tp/glava-NN", shown by the "tp" view.
class TestChapterKind : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("tp/glava"); }
    QString title() const override { return QStringLiteral("Глава"); }
    QString icon() const override { return QStringLiteral("article"); }
    bool owns(const QString &docId) const override
    {
        return docId.startsWith(QStringLiteral("tp/glava-"));
    }
    QString fileName(const QString &docId) const override
    {
        return QStringLiteral("tp/") + docId.mid(3) + QStringLiteral(".md");
    }
    QString titleFor(const QString &docId) const override
    {
        return QStringLiteral("Глава ") + docId.right(2);
    }
    QString viewer() const override { return QStringLiteral("tp"); }
    bool validate(const QString &, QStringList *) const override { return true; }
};

// A data folder with a real order store (the wired kinds and test
// chapters), every program tool in a registry and the executor over it, and one
// new order "Тест". The folders registry reads the data folder's
// folders.json.
class OrderToolsFixture
{
public:
    OrderToolsFixture();
    ~OrderToolsFixture();

    // Runs a tool call through the executor, as the agent loop does.
    ToolResult run(const QString &tool, const QJsonObject &input) const;
    ToolResult runIn(const QString &orderId, const QString &tool, const QJsonObject &input) const;

    // Attaches a file with these bytes and waits for its text.
    QString attach(const QString &fileName, const QByteArray &bytes);
    // Replaces the order's input records (and reloads the store), for inputs
    // in states an attachment cannot be held in.
    void setInputRecords(const QJsonArray &inputs);
    // Writes the order record as given and loads the store again.
    void saveRecord(const QJsonObject &record);
    // Writes folders.json into the data folder and loads it again.
    void setFolders(const QJsonArray &folders);
    bool write(const QString &docId, const QString &text);

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    QString order;
};

QJsonObject jsonObject(const char *json);
