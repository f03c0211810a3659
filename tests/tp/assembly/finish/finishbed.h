#pragma once
#include "agent/tools/documentlocks.h"
#include "agent/tools/tool.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <memory>

// An orders folder wired as the program wires it, with one order "Тест", and
// the preview, cover and decompose tools behind the real executor. Their
// settings are the bed's members: the Word template (the built-in one), the
// picture roots and the technical-solutions root.
class FinishBed
{
public:
    FinishBed();

    ToolResult run(const QString &tool, const QJsonObject &input) const;
    ToolResult runIn(const QString &orderId, const QString &tool, const QJsonObject &input) const;

    // Sets "label: value" lines in the order parameters, keeping the rest.
    void setParams(const QStringList &lines);
    // Writes a document past the proposal's guards.
    void writeDoc(const QString &docId, const QString &text);
    // Attaches a file and waits until its text is extracted.
    void attach(const QString &fileName, const QByteArray &bytes);
    // A file under the order's proposal folder; returns its path.
    QString writeTp(const QString &rel, const QByteArray &bytes) const;
    QString readTp(const QString &rel) const;
    QString tpDir() const;

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolRegistry registry;
    DocumentLocks locks;
    std::unique_ptr<ToolExecutor> executor;
    QString order;
    QByteArray wordTemplate;
    QStringList imageRoots;
    QString libraryRoot;
};

// The built-in Word template of the proposal.
QByteArray builtinWordTemplate();

// A small .docx: paragraphs given as (style, text) with style "H1" for a
// first-level heading, "" for body text, "PIC:n" for the n-th picture
// (from 1) of `pictures` (PNG files) and "XML" for body XML taken as given.
QByteArray makeDocx(const QList<QPair<QString, QString>> &paragraphs, int pictures = 0);
