#pragma once
// The agent's tools over the attached folders: listing and reading (always
// background jobs), copying folder files into the order's inputs, and
// saving a finished result into a folder.
#include "agent/tools/tool.h"
#include "folders/registry.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class OrderStore;
class ToolTable;

namespace folders {

// The job a folder tool's request becomes: {"kind": "folder"} with the step
// detail.
ToolResult jobRequest(const QString &detail);

// The work of a listing or reading job: the text, or an empty text and the
// reason in *error. Runs on a worker thread over its own copies.
using FolderWork = std::function<QString(QString *error)>;

// Runs the work on the global thread pool and completes the call with its
// outcome, on the loop's thread, while the loop still waits for that call;
// a late outcome (the call was stopped, the loop went on) is dropped.
void inBackground(AgentLoop *loop, const QString &callId, FolderWork work);

// The call's result of a finished job: the text with its first line as the
// step detail, or the error.
ToolResult jobOutcome(const QString &text, const QString &error);

class ListFolderTool : public Tool
{
public:
    explicit ListFolderTool(Registry *registry) : m_registry(registry) {}
    QString name() const override { return QStringLiteral("list_folder"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("folder_open"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
    bool runJob(AgentLoop *loop, const QString &toolId, const QJsonObject &input,
                const ToolContext &context) override;

private:
    Registry *m_registry; // not owned
};

class ReadFolderFileTool : public Tool
{
public:
    explicit ReadFolderFileTool(Registry *registry) : m_registry(registry) {}
    QString name() const override { return QStringLiteral("read_folder_file"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("description"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
    bool runJob(AgentLoop *loop, const QString &toolId, const QJsonObject &input,
                const ToolContext &context) override;

private:
    Registry *m_registry; // not owned
};

class AttachFromFolderTool : public Tool
{
public:
    explicit AttachFromFolderTool(Registry *registry) : m_registry(registry) {}
    QString name() const override { return QStringLiteral("attach_from_folder"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("attach_file"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

    // More paths than this in one call are refused as a whole.
    static constexpr int MaxPaths = 60;

private:
    Registry *m_registry; // not owned
};

class SaveFileTool : public Tool
{
public:
    // Writes the result `what` of the order in `format` at `path` (adding
    // its own extension) and answers {"ok", "path", "note"} or {"error"}
    // (or {"needConfirm", "errors"}). It is given the chat's order store, so
    // that the export reads the same orders the tool checked.
    using Exporter = std::function<QVariantMap(const OrderStore *store, const QString &orderId,
                                               const QString &what, const QString &format,
                                               const QString &path)>;

    SaveFileTool(Registry *registry, Exporter exporter)
        : m_registry(registry), m_exporter(std::move(exporter))
    {
    }
    QString name() const override { return QStringLiteral("save_file"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("download"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
    QString onAnswer(const QJsonObject &input, const QString &answer,
                     const ToolContext &context) override;

    // Makes the export and puts it into the folder: the report of the written
    // file; or, when the target exists and overwrite is false, its folder
    // path with *needConfirm set; or empty with *error. With overwrite,
    // *needConfirm tells whether an existing file was replaced.
    [[nodiscard]] QString save(const QJsonObject &input, const ToolContext &context,
                               bool overwrite, bool *needConfirm, QString *error) const;

private:
    QString exportFile(const QJsonObject &input, const ToolContext &context,
                       const QString &tempDir, QVariantMap *answer, QString *error) const;

    Registry *m_registry; // not owned
    Exporter m_exporter;
};

// Adds the folder tools at their places of the program's tool table, over the
// process-wide folder registry (and text cache); save_file exports through
// the exporter.
void addToolRows(ToolTable &table, SaveFileTool::Exporter exporter);

} // namespace folders
