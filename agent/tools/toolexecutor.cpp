/*
 * Takes a tool call through its checks, runs the tool and delivers the result, one started call at
 * a time. start() either handles a call at once or puts it in a queue; prepare() refuses it or
 * makes it ready, and runPrepared() runs it on the GUI thread or the worker. A worker result
 * returns through the GUI thread's event loop, which then moves the queue on. The running flag and
 * the queue are touched on the GUI thread only, so they need no mutex.
 */
#include "agent/tools/toolexecutor.h"

#include "agent/log.h"
#include "agent/tools/documentlocks.h"
#include "agent/tools/jsonschema.h"
#include "agent/tools/toolregistry.h"
#include "domains/base/scope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

// Either refusal is set and the other members keep their defaults, or tool is non-null and the
// call can run. Input and context are held by value because a worker call outlives the start()
// that made it; the tool still belongs to the registry.
struct ToolExecutor::Prepared
{
    Tool *tool = nullptr;
    QJsonObject input;
    ToolContext context;
    base::Scope scope;
    bool onWorker = false;
    std::optional<ToolResult> refusal;
};

// The calls in flight: the one running (on either thread) and those waiting
// for their turn, in the order they were started. GUI thread, except the
// worker's own run.
struct ToolExecutor::Calls
{
    struct Waiting
    {
        llm::ContentBlock call;
        ToolContext context;
        QPointer<QObject> receiver;
        Done done;
    };

    explicit Calls(const ToolExecutor *owner) : executor(owner)
    {
        worker.setMaxThreadCount(1);
        worker.setObjectName(QStringLiteral("zmo-tools"));
        // A tool still working when the program quits finishes while the
        // application is still there.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &home, [this] { worker.waitForDone(); });
    }

    void runOnWorker(Prepared call, QPointer<QObject> receiver, Done done);
    // Starts the calls that wait, as far as they can run now.
    void next();
    // The same, from the event loop: after a call that ran inside the caller.
    void postNext();

    const ToolExecutor *executor;
    // Lives on the executor's thread: the worker's results reach it there.
    // Made before the worker and gone after it, so that no result is posted
    // to it once it is gone; results still queued go with it.
    QObject home;
    QThreadPool worker;
    QList<Waiting> waiting;
    // Set around GUI tools too, so that a call started from a nested event loop joins the queue
    // instead of running inside the current tool.
    bool running = false;
    bool nextPosted = false;
};

void ToolExecutor::Calls::runOnWorker(Prepared call, QPointer<QObject> receiver, Done done)
{
    running = true;
    // Read before call is moved into the lambda, and on the GUI thread, where every Tool operation
    // except run() belongs.
    const QString name = call.tool->name();
    worker.start([this, name, call = std::move(call), receiver, done = std::move(done)] {
        QElapsedTimer clock;
        clock.start();
        ToolResult result = runPrepared(call);
        qCDebug(lcAgent, "Tool %s ran %lld ms on the worker thread", qPrintable(name), clock.elapsed());
        QMetaObject::invokeMethod(
            &home,
            [this, result = std::move(result), receiver, done] {
                // Cleared before done, which may start another call. If that call takes the
                // worker, running is true again and next() leaves the queue alone.
                running = false;
                if (receiver)
                    done(result);
                next();
            },
            Qt::QueuedConnection);
    });
}

// Works through the queue until it is empty or a call goes to the worker, whose completion calls
// next() again. Checks and locks are made here, not when the call was queued, so they reflect the
// state at its turn.
void ToolExecutor::Calls::next()
{
    nextPosted = false;
    while (!running && !waiting.isEmpty()) {
        Waiting w = waiting.takeFirst();
        if (!w.receiver)
            continue; // its loop went away while it waited
        Prepared call = executor->prepare(w.call, w.context);
        if (call.refusal) {
            w.done(*call.refusal);
            continue;
        }
        if (call.onWorker) {
            runOnWorker(std::move(call), w.receiver, std::move(w.done));
            return;
        }
        running = true;
        const ToolResult result = runPrepared(call);
        running = false;
        // Tested again because the receiver may have been destroyed while the tool ran, if the
        // tool turned the event loop.
        if (w.receiver)
            w.done(result);
    }
}

void ToolExecutor::Calls::postNext()
{
    if (waiting.isEmpty() || nextPosted)
        return;
    // One posted pass drains the queue, so further requests before it runs are dropped.
    nextPosted = true;
    QMetaObject::invokeMethod(&home, [this] { next(); }, Qt::QueuedConnection);
}

ToolExecutor::ToolExecutor(const ToolRegistry *registry, DocumentLocks *locks)
    : m_registry(registry), m_locks(locks), m_calls(std::make_unique<Calls>(this))
{
}

ToolExecutor::~ToolExecutor()
{
    // The worker's lambda uses m_calls, so it must finish while that object is whole.
    m_calls->worker.waitForDone();
}

// The lock comes last, so a call refused for an unknown tool, broken JSON or a schema violation
// never takes one. The lock is not released in this class.
ToolExecutor::Prepared ToolExecutor::prepare(const llm::ContentBlock &call,
                                             const ToolContext &context) const
{
    Prepared p;
    Tool *tool = m_registry ? m_registry->find(call.toolName) : nullptr;
    if (!tool) {
        p.refusal = ToolResult::error(QStringLiteral("Няма инструмент „%1“.").arg(call.toolName));
        return p;
    }

    if (!call.inputValid) {
        p.refusal = ToolResult::error(QStringLiteral(
            "Входът на инструмента не е валиден JSON (вероятно е прекъснат, защото е твърде "
            "дълъг за един отговор). Изпратете го отново — голям вход на по-малки части (по един "
            "раздел или по една-две части на карта в извикване)."));
        return p;
    }

    QString violation;
    if (!JsonSchema::validate(tool->schema(), call.input, &violation)) {
        p.refusal = ToolResult::error(
            QStringLiteral("Невалиден вход за „%1“ — %2.").arg(call.toolName, violation));
        return p;
    }

    const QString key = tool->writesDocument(call.input, context);
    if (!key.isEmpty() && m_locks && !m_locks->acquire(key, context.chatId)) {
        // Only the part after the first slash is shown to the model: "17/plan" gives "plan". A key
        // without a slash is shown whole.
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        const QString docId = slash >= 0 ? key.mid(slash + 1) : key;
        p.refusal = ToolResult::error(
            QStringLiteral("Документът „%1“ се редактира в друг чат. Само един чат може да пише "
                           "в него — опитайте, когато другият приключи.")
                .arg(docId));
        return p;
    }

    p.tool = tool;
    p.input = call.input;
    p.context = context;
    // Looked up here, on the calling thread, and carried with the call, because runPrepared() may
    // run on the worker.
    p.scope = base::scopeFor(context.orderId);
    p.onWorker = m_registry->threadOf(tool) == ToolThread::Worker;
    return p;
}

// The library scope belongs to the thread, so the earlier one is put back afterwards; otherwise
// the next work on that thread would see this order's scope.
ToolResult ToolExecutor::runPrepared(const Prepared &call)
{
    const base::Scope kept = base::threadScope();
    base::setThreadScope(call.scope);
    ToolResult result = call.tool->run(call.input, call.context);
    base::setThreadScope(kept);
    return result;
}

// Bypasses the queue: it neither waits for a turn nor sets running, so busy() does not report it.
ToolResult ToolExecutor::run(const llm::ContentBlock &call, const ToolContext &context) const
{
    const Prepared p = prepare(call, context);
    if (p.refusal)
        return *p.refusal;
    return runPrepared(p);
}

std::optional<ToolResult> ToolExecutor::start(const llm::ContentBlock &call,
                                              const ToolContext &context, QObject *receiver,
                                              Done done) const
{
    Calls &calls = *m_calls;
    Q_ASSERT_X(QThread::currentThread() == calls.home.thread(), "ToolExecutor::start",
               "calls are started on the executor's thread");
    // A non-empty queue also counts when nothing runs, or a new call would overtake those waiting
    // for a posted next().
    if (calls.running || !calls.waiting.isEmpty()) {
        calls.waiting.append({call, context, receiver, std::move(done)});
        return std::nullopt;
    }
    Prepared p = prepare(call, context);
    if (p.refusal)
        return p.refusal;
    if (p.onWorker) {
        calls.runOnWorker(std::move(p), receiver, std::move(done));
        return std::nullopt;
    }
    calls.running = true;
    ToolResult result = runPrepared(p);
    // The queue is then resumed through the event loop, not directly, so the caller gets this
    // result before any later call's done.
    calls.running = false;
    // Calls started meanwhile (a tool that turned the event loop) go next.
    calls.postNext();
    return result;
}

// A receiver already destroyed matches nothing here, since its QPointer is null; next() drops such
// calls.
bool ToolExecutor::withdraw(const QObject *receiver) const
{
    return m_calls->waiting.removeIf([receiver](const Calls::Waiting &w) { return w.receiver == receiver; })
           > 0;
}

bool ToolExecutor::busy() const
{
    return m_calls->running || !m_calls->waiting.isEmpty();
}
