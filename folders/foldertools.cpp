/*
 * Runs the listing and reading of attached folders as background jobs and enters the folder tools
 * in the program's tool table. A tool's run() only answers with a job request; runJob() then
 * copies the order's folder list and the input into a work function and hands it to inBackground.
 * The worker produces a text or an error, which jobOutcome turns into the call's result back on
 * the loop's thread.
 */
#include "folders/foldertools.h"

#include "agent/loop/agentloop.h"
#include "agent/tools/tooltable.h"
#include "folders/delotools.h"
#include "folders/listing.h"
#include "folders/textcache.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace folders {

namespace {

// The part of a folder path after its last "/".
QString lastPiece(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so the piece starts at 0 and is the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A page or part number of the input; 1 when absent or not a number.
int numberOf(const QJsonObject &input, const QString &key)
{
    const QJsonValue v = input.value(key);
    // A number sent as a string, such as "2", also gives 1. The range isn't checked here.
    return v.isDouble() ? v.toInt() : 1;
}

using JobOutcome = std::pair<QString, QString>; // (text, error)

} // namespace

// Carries only the kind and the step detail; path, page and part are read from the input again in
// runJob().
ToolResult jobRequest(const QString &detail)
{
    ToolResult r;
    r.detail = detail;
    r.job = QJsonObject{{QStringLiteral("kind"), QStringLiteral("folder")}};
    return r;
}

// An error wins over any text that came with it.
ToolResult jobOutcome(const QString &text, const QString &error)
{
    if (!error.isEmpty())
        return ToolResult::error(error);
    ToolResult r;
    r.text = text;
    // Only the step detail is shortened; the full text stays in r.text. The colon is removed after
    // the cut, so a heading line such as "Files:" shows as "Files".
    QString first = text.section(QLatin1Char('\n'), 0, 0);
    if (first.size() > 120)
        first.truncate(120);
    if (first.endsWith(QLatin1Char(':')))
        first.chop(1);
    r.detail = first;
    return r;
}

void inBackground(AgentLoop *loop, const QString &callId, FolderWork work)
{
    // The watcher is the loop's child: a loop destroyed first takes it along
    // and the outcome is never delivered.
    auto *watcher = new QFutureWatcher<JobOutcome>(loop);
    // Connected before setFuture, so that even work that ends at once is noticed. With the loop as
    // context object, the handler runs on the loop's thread and is dropped if the loop is gone.
    QObject::connect(watcher, &QFutureWatcherBase::finished, loop, [loop, callId, watcher] {
        const JobOutcome outcome = watcher->result();
        // Deleted later, because this code runs inside the watcher's own signal.
        watcher->deleteLater();
        // Both tests are needed: the loop may have no job left, or may already wait for a
        // different call whose result this outcome must not become.
        if (!loop->hasJob() || loop->jobToolId() != callId)
            return; // stopped meanwhile, or the loop went on
        loop->finishJob(callId, jobOutcome(outcome.first, outcome.second));
    });
    // The work is moved into the task and the strings are created there, so the worker shares no
    // variables with this function, which returns at once.
    watcher->setFuture(QtConcurrent::run([work = std::move(work)] {
        QString error;
        QString text = work(&error);
        return JobOutcome(std::move(text), std::move(error));
    }));
}

// Nothing is required: an input without path and search is valid, and title() describes it as a
// look at the attached folders.
QJsonObject ListFolderTool::schema() const
{
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{
                 {QStringLiteral("path"),
                  stringProperty(
                      QStringLiteral("Пътят, както е в списъка; започва с името на закачената папка"))},
                 {QStringLiteral("search"), stringProperty(QStringLiteral("Думи от името"))},
                 {QStringLiteral("page"), pageProperty(QStringLiteral("Страница"))},
             }},
            {QStringLiteral("additionalProperties"), false}};
}

QString ListFolderTool::title(const QJsonObject &input) const
{
    const QString search = input.value(QStringLiteral("search")).toString();
    // A search takes precedence over a path in the title when both are given; it is cut to 60
    // characters.
    if (!search.isEmpty())
        return QStringLiteral("Търси в папките: %1").arg(search.left(60));
    const QString path = input.value(QStringLiteral("path")).toString();
    if (!path.isEmpty())
        return QStringLiteral("Преглежда папка „%1“").arg(lastPiece(path));
    return QStringLiteral("Преглежда закачените папки");
}

// Touches no folder, so it returns quickly; the listing itself happens in runJob().
ToolResult ListFolderTool::run(const QJsonObject &, const ToolContext &)
{
    return jobRequest(QStringLiteral("Преглежда папката…"));
}

bool ListFolderTool::runJob(AgentLoop *loop, const QString &toolId, const QJsonObject &input,
                            const ToolContext &context)
{
    // The registry is asked here, before the work starts. The lambda holds list and input by value
    // and uses neither the tool nor the context, which may be gone by the time it runs.
    const QList<Folder> list = m_registry->forOrder(context.orderId);
    inBackground(loop, toolId, [list, input](QString *error) {
        return listText(list, input.value(QStringLiteral("path")).toString(),
                        input.value(QStringLiteral("search")).toString(),
                        numberOf(input, QStringLiteral("page")), error);
    });
    return true;
}

// Unlike the listing, reading requires a path; part may be left out and then counts as 1.
QJsonObject ReadFolderFileTool::schema() const
{
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{
                 {QStringLiteral("path"), stringProperty(QStringLiteral("„Име на папката/…/файл“"))},
                 {QStringLiteral("part"), pageProperty(QStringLiteral("Част"))},
             }},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("path")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString ReadFolderFileTool::title(const QJsonObject &input) const
{
    // Only the file name is shown, so "Folder/a/b.pdf" appears as "b.pdf".
    return QStringLiteral("Чете „%1“ от папка")
        .arg(lastPiece(input.value(QStringLiteral("path")).toString()));
}

ToolResult ReadFolderFileTool::run(const QJsonObject &, const ToolContext &)
{
    return jobRequest(QStringLiteral("Чете файла…"));
}

bool ReadFolderFileTool::runJob(AgentLoop *loop, const QString &toolId, const QJsonObject &input,
                                const ToolContext &context)
{
    const QList<Folder> list = m_registry->forOrder(context.orderId);
    // The same pattern as in the listing: copies go to the worker, and a failure comes back
    // through error.
    inBackground(loop, toolId, [list, input](QString *error) {
        return readText(list, input.value(QStringLiteral("path")).toString(),
                        numberOf(input, QStringLiteral("part")), error);
    });
    return true;
}

// The exporter is copied into the save_file row, so the caller need not keep its own.
void addToolRows(ToolTable &table, SaveFileTool::Exporter exporter)
{
    // Each row holds a function that creates its tool when called, so no tool is built here. The
    // tools that take a text cache get the same instance, so they work over one shared cache.
    table.add({
        {10, [] { return new ListFolderTool(Registry::instance()); }},
        {11, [] { return new ReadFolderFileTool(Registry::instance()); }},
        {12, [] { return new AttachFromFolderTool(Registry::instance()); }},
        {13, [exporter] { return new SaveFileTool(Registry::instance(), exporter); }, ToolThread::Worker},
        {157, [] { return new FolderInventoryTool(Registry::instance(), delo::TextCache::instance()); }},
        {158, [] { return new SearchFolderTextTool(Registry::instance(), delo::TextCache::instance()); }},
        {159, [] { return new ReadFolderFilesTool(Registry::instance(), delo::TextCache::instance()); }},
        {160, [] { return new ViewFolderFileTool(Registry::instance(), delo::TextCache::instance()); }, ToolThread::Worker},
    });
}

} // namespace folders
