// tp_library: the user's proposal library as a background job of the agent
// loop, with progress every tick, an index rebuild when the library changed
// and the report for the model.
#include "domains/tp/knowledge/tplibrarytool.h"
#include "core/bgcount.h"

#include "agent/loop/agentloop.h"
#include "domains/base/baseindex.h"
#include "domains/tp/knowledge/library.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace tp::biblioteka {
namespace {

// Counters shared between the worker thread, which writes them, and the ticker callback, which
// reads them; being atomic, they need no lock.
struct TplibProgress
{
    std::atomic<int> done{0};
    std::atomic<int> total{0};
};

// Everything the later steps need, copied by value into the callbacks because runJob has returned
// long before they run. The index is held through a QPointer, which becomes null if the index is
// destroyed in the meantime.
struct TplibJob
{
    AgentLoop *loop = nullptr;
    QString callId;
    QList<folders::Folder> folders;
    QString root;
    QPointer<base::BaseIndex> index;
    ToolContext ctx;
};

// The job may have been stopped or replaced while the work went on in the background. Comparing
// the call id keeps a late result from ending somebody else's job.
bool tplibRunning(const TplibJob &job)
{
    return job.loop->hasJob() && job.loop->jobToolId() == job.callId;
}

void tplibFinish(const TplibJob &job, const Sastoyanie &state, const QString &indexError)
{
    if (!tplibRunning(job))
        return;
    job.loop->finishJob(job.callId, TpLibraryTool::result(state, job.folders, job.ctx, indexError));
}

// A rebuild needs an index object and an existing library folder. Changed documents then always
// call for one; without changes it still happens when the index is not in order or is stale, for
// example after an earlier rebuild that failed.
bool tplibNeedsRebuild(const TplibJob &job, const Sastoyanie &state)
{
    if (!job.index)
        return false;
    const bool folderThere = QFileInfo(job.root).isDir();
    if (state.promeneno)
        return folderThere;
    if (job.index->stats().ok && !job.index->isStale(job.root))
        return false;
    return folderThere;
}

// Second stage of the job, after the folders have been indexed: it either reports at once or
// rebuilds the search index first and reports when that ends.
void tplibComplete(const TplibJob &job, const Sastoyanie &state)
{
    if (!tplibRunning(job))
        return;
    if (!tplibNeedsRebuild(job, state)) {
        tplibFinish(job, state, QString());
        return;
    }
    // A throwaway receiver for this single rebuild. As a child of the loop it disappears with it,
    // and the connection goes too, so the callback cannot run on a destroyed loop.
    auto *context = new QObject(job.loop);
    QObject::connect(job.index, &base::BaseIndex::finished, context,
                     [job, state, context](bool ok, const QString &message) {
                         context->deleteLater();
                         // deleteLater acts only when control returns to the event loop, so the
                         // connection is cut by hand; a further finished signal before then would
                         // report a second time. tplibFinish checks once more that the job is
                         // still running, since it may have been stopped during indexing.
                         QObject::disconnect(job.index, nullptr, context, nullptr);
                         tplibFinish(job, state, ok ? QString() : message);
                     });
    job.loop->jobProgress(job.callId, QVariantMap(), QStringLiteral("Индексира библиотеката…"));
    // Started after the connection is made, so the finished signal cannot be missed however early
    // it comes.
    job.index->rebuild(job.root);
}

} // namespace
} // namespace tp::biblioteka

TpLibraryTool::TpLibraryTool(folders::Registry *registry, base::BaseIndex *index,
                             std::function<QString()> root, folders::Ticker ticker)
    : m_registry(registry), m_index(index), m_root(std::move(root)), m_ticker(std::move(ticker))
{
}

QString TpLibraryTool::name() const
{
    return QStringLiteral("tp_library");
}

QString TpLibraryTool::description() const
{
    return QStringLiteral(
        "Разработките на потребителя като източник на материал за техническото предложение. Обхожда "
        "закачените папки (за този обект и за всички обекти), разлага готовите технически предложения "
        "във Word (.docx) на раздели, отнася всеки раздел към тема на базата и ги прави достъпни за "
        "select_variants, search_base, list_variants, get_variant и копирането в главите (from: {baza: "
        "N}) — точно като вградените шаблони; вариантите от папката са с номера над 10 000 000 и файл "
        "„…-p.md“. Връща колко разработки има, по кои теми и кои файлове не са взети. Пускай го, когато "
        "към поръчката има закачена папка или потребителят иска ТП по свои разработки — преди "
        "select_variants. Откъде да е материалът решава потребителят (параметърът „Източник на ТП“: "
        "„шаблоните на програмата“, „папката“ или „смесено“): ако не го е казал, попитай с ask_user и "
        "запиши избора с update_order_params. В папката на потребителя не се пише нищо.");
}

// The tool takes no arguments: the folders come from the order in the context, and
// additionalProperties rules out invented parameters.
QJsonObject TpLibraryTool::schema() const
{
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), QJsonObject()},
            {QStringLiteral("additionalProperties"), false}};
}

QString TpLibraryTool::icon() const
{
    return QStringLiteral("inventory_2");
}

QString TpLibraryTool::title(const QJsonObject &) const
{
    return QStringLiteral("Разработките в закачените папки");
}

// Without a registry the result is an empty list, which run treats the same as an order with no
// attached folder.
QList<folders::Folder> TpLibraryTool::foldersOf(const ToolContext &context) const
{
    return m_registry ? m_registry->forOrder(context.orderId) : QList<folders::Folder>();
}

QString TpLibraryTool::libraryRoot() const
{
    using namespace tp::biblioteka;
    // The root function is called each time the path is needed, so a location that changes while
    // the program runs is picked up; without one the library's default applies.
    return m_root ? m_root() : root();
}

// Decides between an immediate answer and a background job. With folders attached it returns a job
// description and no report, and the work is done in runJob; without folders it answers at once
// with the report for an empty state.
ToolResult TpLibraryTool::run(const QJsonObject &, const ToolContext &context)
{
    using namespace tp::biblioteka;
    if (!context.store || !context.store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Чатът не е към поръчка."));
    if (!foldersOf(context).isEmpty()) {
        ToolResult r;
        r.detail = QStringLiteral("Обхожда папките…");
        r.job = QJsonObject{{QStringLiteral("kind"), QStringLiteral("folder")}};
        return r;
    }
    ToolResult r;
    r.text = report(otchet(Sastoyanie(), {}), context, false);
    r.detail = QStringLiteral("няма закачена папка");
    return r;
}

// Runs obnovi on a worker thread and returns immediately. The folders and the library path are
// fixed before the thread starts. Stopping the job does not interrupt obnovi: it runs to its end,
// and tplibRunning then discards the result.
bool TpLibraryTool::runJob(AgentLoop *loop, const QString &toolId, const QJsonObject &,
                           const ToolContext &context)
{
    using namespace tp::biblioteka;
    TplibJob job{loop, toolId, foldersOf(context), libraryRoot(), m_index, context};
    auto progress = std::make_shared<TplibProgress>();
    auto *watcher = new QFutureWatcher<Sastoyanie>(loop);
    const folders::Ticker ticker = m_ticker ? m_ticker : folders::timerTicks();
    ticker(watcher, [loop, toolId, progress] {
        const int total = progress->total.load(std::memory_order_acquire);
        // Stays silent until the worker has reported a total, and also for a single file, where a
        // count would say nothing.
        if (total < 2)
            return;
        loop->jobProgress(toolId, QVariantMap(),
                          QStringLiteral("Разлага разработките… %1 от %2 файла")
                              .arg(progress->done.load(std::memory_order_acquire))
                              .arg(total));
    });
    // Connected before setFuture, so that a run that ends quickly does not finish unnoticed. The
    // loop is the receiver, which means Qt drops the callback if the loop is destroyed first.
    QObject::connect(watcher, &QFutureWatcherBase::finished, loop, [job, watcher] {
        // The result is copied out before the watcher is scheduled for deletion.
        const Sastoyanie state = watcher->result();
        watcher->deleteLater();
        tplibComplete(job, state);
    });
    // The worker holds its own reference to the counters, so they outlive the watcher if that goes
    // first. It reads only the copied root and folders and does not touch the loop.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [job, progress] {
        return obnovi(job.root, job.folders, [progress](int done, int total) {
            // The count is stored before the total, so a reader that sees a total above zero also
            // sees a count that belongs to this run.
            progress->done.store(done, std::memory_order_release);
            progress->total.store(total, std::memory_order_release);
        });
    }));
    return true;
}

// Adds guidance about the source of the proposal to the library report. The stored parameter is
// read only to learn whether a choice was made; the choice itself comes from iztochnikNa. There
// are three cases: chosen, not chosen with documents present (the model is told to ask), and not
// chosen without documents (the templates stay).
QString TpLibraryTool::report(const QString &text, const ToolContext &ctx, bool hasDocuments)
{
    using namespace tp::biblioteka;
    QString value;
    if (ctx.store && ctx.store->hasOrder(ctx.orderId))
        value = ParamsDocument::parse(ctx.store->document(ctx.orderId, QStringLiteral("params")))
                    .value(parametar())
                    .trimmed();
    QStringList lines{text, QString()};
    const Iztochnik source = iztochnikNa(ctx.store, ctx.orderId);
    if (!value.isEmpty()) {
        lines.append(QStringLiteral("Източникът на ТП за тази поръчка: %1.").arg(iztochnikIme(source)));
        // A choice that involves the folder cannot be met without accepted documents, so the model
        // is told to raise it with the user.
        if (source != Shabloni && !hasDocuments)
            lines.append(QStringLiteral("ВНИМАНИЕ: избрана е папката, а в нея няма разработки — кажи го на "
                                        "потребителя и го попитай дали да се ползват шаблоните."));
    } else if (hasDocuments) {
        lines.append(QStringLiteral(
            "Източникът на ТП за тази поръчка още не е избран (сега: шаблоните на програмата). Попитай "
            "потребителя с ask_user откъде да е материалът — „шаблоните на програмата“, „папката“ (само "
            "неговите разработки) или „смесено“ (и двете) — и запиши отговора с update_order_params в "
            "„Източник на ТП“. Ако вече го е казал в задачата — запиши направо."));
    } else {
        lines.append(QStringLiteral("Източникът на ТП остава „шаблоните на програмата“ — в папките няма "
                                    "разработки, от които да се вземе материал."));
    }
    // Given whenever there are documents, even before a choice is made, so the rule is already
    // known if the answer is the folder alone.
    if (hasDocuments)
        lines.append(QStringLiteral("При „папката“: тема, за която в разработките няма материал, се пише по "
                                    "техническата спецификация и проекта с „<!-- без източник: … -->“ и "
                                    "накрая се казва на потребителя — от шаблоните не се взима без неговото "
                                    "съгласие."));
    return lines.join(QLatin1Char('\n'));
}

// Turns the state into the tool's answer. Accepted and rejected documents both get a line, but
// only accepted ones enter the totals: two accepted files with 12 and 8 variants and one rejected
// give 2 documents and 20 variants over three lines.
ToolResult TpLibraryTool::result(const tp::biblioteka::Sastoyanie &state, const QList<folders::Folder> &folders,
                                 const ToolContext &ctx, const QString &indexError)
{
    using namespace tp::biblioteka;
    bool hasDocuments = false;
    int taken = 0, variants = 0;
    QStringList lines;
    for (const Razrabotka &r : state.docs) {
        // One accepted document is enough; a folder holding only rejected files counts as having
        // none in report.
        hasDocuments = hasDocuments || r.ok;
        if (r.ok) {
            ++taken;
            variants += r.varianti;
            lines.append(QStringLiteral("%1 — %2").arg(r.rel, bgnum::counted(r.varianti, QStringLiteral("вариант"), QStringLiteral("варианта"))));
        } else {
            lines.append(QStringLiteral("%1 — не е взет: %2").arg(r.rel, r.why));
        }
    }
    ToolResult out;
    out.text = report(otchet(state, folders), ctx, hasDocuments);
    if (!state.greshka.isEmpty())
        out.text += QStringLiteral("\nГРЕШКА: ") + state.greshka;
    if (!indexError.isEmpty())
        out.text += QStringLiteral("\nГРЕШКА: библиотеката не се индексира — %1").arg(indexError);
    // Either failure marks the answer as an error, yet the text still carries the full report, so
    // the model can see what was indexed.
    out.isError = !state.greshka.isEmpty() || !indexError.isEmpty();
    out.detail = bgnum::counted(taken, QStringLiteral("разработка"), QStringLiteral("разработки")) + QStringLiteral(" · ") + bgnum::counted(variants, QStringLiteral("вариант"), QStringLiteral("варианта"));
    out.lines = lines;
    return out;
}
