#pragma once
// The long-running folder tools (inventory, content search, many-file
// excerpts) and the page viewer: their common base, the background job frame
// with progress, stop and the one-time pruning of the text cache, and the
// pieces of input they share.
#include "agent/tools/tool.h"
#include "folders/delo.h"
#include "folders/registry.h"
#include "folders/textsearch.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class AgentLoop;

namespace delo {
class TextCache;
}

namespace folders {

// What one job's pool task and its hooks share; freed with its last holder.
struct JobState
{
    std::atomic<bool> cancel{false}; // set by a stop or when the loop goes away
    std::atomic<int> done{0};        // files done, as last reported
    std::atomic<int> total{0};       // files in all, as last reported
};

// The work of a job, on a pool thread: the text, or a non-empty *error.
using DeloWork = std::function<QString(QString *error, const delo::Progress &progress,
                                       const std::atomic<bool> *cancel)>;

// Calls tick every 400 ms for as long as owner lives (a timer, its child).
using Ticker = std::function<void(QObject *owner, std::function<void()> tick)>;
Ticker timerTicks();

// How jobs are set up; the program leaves every member at its default.
struct JobSetup
{
    delo::TextCache *cache = nullptr;  // pruned by the first job; the process's cache when null
    std::atomic<bool> *pruned = nullptr; // whether a job pruned already; the process's flag when null
    Ticker ticker;                     // the progress ticks; timerTicks() when empty
};

// Runs the work on the global thread pool for the loop's pending call
// jobId. Every tick shows "label… done от total файла" in the loop's live
// line once the work has reported at least 2 files; a "stop" of the call
// cancels the work; the outcome completes the call while the loop still
// waits for it and is dropped otherwise.
void inBackground(AgentLoop *loop, const QString &jobId, const QString &label, DeloWork work,
                  const JobSetup &setup = {});

// Schema properties shared by the folder tools.
QJsonObject stringProperty(const QString &description);
QJsonObject boolProperty(const QString &description);
QJsonObject pageProperty(const QString &description);
QJsonObject kindsProperty();

// Fills the walk filter from a tool's input (path, kinds, name, sort, from,
// to); false with the Bulgarian message in *error when a date cannot be read.
[[nodiscard]] bool readFilter(const QJsonObject &input, delo::Filter *filter, QString *error);

// Base of the four folder tools that read through the text cache.
class DeloTool : public Tool
{
public:
    DeloTool(Registry *registry, delo::TextCache *cache, JobSetup setup = {});

    // The call's result of a finished job: the error, or the text with the
    // step detail from its first line and up to 12 step lines from its list
    // items.
    static ToolResult result(const QString &text, const QString &error);

protected:
    // Starts work for the call with the folders of the context's order,
    // copied here on the loop's thread.
    void startJob(AgentLoop *loop, const QString &jobId, const QString &label,
                  const ToolContext &context,
                  std::function<QString(const QList<Folder> &, QString *, const delo::Progress &,
                                        const std::atomic<bool> *)>
                      work) const;

    Registry *registry; // not owned
    delo::TextCache *cache; // not owned

private:
    JobSetup m_setup;
};

class FolderInventoryTool : public DeloTool
{
public:
    using DeloTool::DeloTool;
    QString name() const override { return QStringLiteral("folder_inventory"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("inventory_2"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
    bool runJob(AgentLoop *loop, const QString &toolId, const QJsonObject &input,
                const ToolContext &context) override;

    // The inventory or the duplicate groups of the folders; pool thread.
    QString work(const QJsonObject &input, const QList<Folder> &folders, QString *error,
                 const std::atomic<bool> *cancel) const;
};

class SearchFolderTextTool : public DeloTool
{
public:
    using DeloTool::DeloTool;
    QString name() const override { return QStringLiteral("search_folder_text"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("manage_search"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
    bool runJob(AgentLoop *loop, const QString &toolId, const QJsonObject &input,
                const ToolContext &context) override;

    // The search report; budgetMs of 0 or more replaces the search's own
    // reading time budget. Pool thread.
    QString work(const QJsonObject &input, const QList<Folder> &folders, QString *error,
                 const delo::Progress &progress, const std::atomic<bool> *cancel,
                 int budgetMs) const;
};

class ReadFolderFilesTool : public DeloTool
{
public:
    using DeloTool::DeloTool;
    QString name() const override { return QStringLiteral("read_folder_files"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("files"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
    bool runJob(AgentLoop *loop, const QString &toolId, const QJsonObject &input,
                const ToolContext &context) override;

    // The excerpts of the named files with their counts; pool thread.
    QString work(const QJsonObject &input, const QList<Folder> &folders, QString *error,
                 const delo::Progress &progress, const std::atomic<bool> *cancel) const;

    // More paths than this in one call are refused as a whole.
    static constexpr int MaxPaths = 30;
};

class ViewFolderFileTool : public DeloTool
{
public:
    using DeloTool::DeloTool;
    QString name() const override { return QStringLiteral("view_folder_file"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("image"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

} // namespace folders
