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

// An order "Ремонт на ул. Тестова" wired as the program wires it, variant A
// in the style of the source, one requirement and an approved map, so that
// chapters may be written; insert_block and fill_position behind the real
// executor.
class BlocksBed
{
public:
    BlocksBed();

    ToolResult run(const QString &tool, const QJsonObject &input,
                   const QJsonObject &scope = QJsonObject()) const;
    // The same with the input given as JSON text.
    ToolResult run(const QString &tool, const char *json, const QJsonObject &scope = QJsonObject()) const;
    ToolContext context(const QJsonObject &scope = QJsonObject()) const;
    void setParams(const QStringList &lines);
    void writeDoc(const QString &docId, const QString &text);
    // Attaches a file; a non-empty `text` becomes its extracted text, else the
    // program's reader extracts it.
    QString addInput(const QString &name, const QByteArray &bytes, const QString &text = QString());
    // Writes a file below the proposal folder "документи/тп".
    void putProposalFile(const QString &rel, const QString &text);
    QString proposalFile(const QString &rel) const;
    QString doc(const QString &docId) const { return store->document(order, docId); }
    int version(const QString &docId) const { return store->version(order, docId); }

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    QString order;
};

// The chapter the fixtures write.
inline const QString kChapterId = QStringLiteral("tp/glava-01");

// The bill of the fixtures: part 1 with the groups „Подготовка“ (1.1.1) and
// „ЗЕМНИ РАБОТИ“ (1.2.1 Изкоп, 1.2.2 Обратен насип).
extern const QByteArray kKssCsv;
