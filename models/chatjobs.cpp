// Background jobs of a chat: a tool that runs its own job takes it over,
// a job of kind "tp" runs as sub-agents under a SubAgentRunner, and the
// loop's pause, resume and stop reach the runner of the running job.
#include "models/chatengine.h"

#include "agent/subagent/subagentrunner.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "domains/base/scope.h"
#include "domains/tp/writing/subagentscope.h"
#include "models/appsettings.h"
#include "orders/orderstore.h"

#include <QJsonArray>

namespace {

const QString UnknownJob = QStringLiteral("Непозната работа за подагенти.");

// Sets the library scope of an order on the calling thread for as long as
// the guard lives, and puts the earlier one back.
class ScopeGuard
{
public:
    // The initializer reads the earlier scope before the body replaces it, so nested guards unwind
    // to the right one.
    explicit ScopeGuard(const QString &orderId) : m_saved(base::threadScope())
    {
        base::setThreadScope(base::scopeFor(orderId));
    }
    ~ScopeGuard() { base::setThreadScope(m_saved); }
    // A copy would put the saved scope back a second time, at the end of its own life.
    ScopeGuard(const ScopeGuard &) = delete;
    ScopeGuard &operator=(const ScopeGuard &) = delete;

private:
    base::Scope m_saved;
};

} // namespace

// Drops a stale request, then offers the job to its tool, then refuses kinds other than "tp", and
// only after that starts a runner.
void ChatEngine::startJob(const QString &chatId, const QString &toolId, const QString &toolName,
                          const QJsonObject &job)
{
    const auto it = m_sessions.constFind(chatId);
    if (it == m_sessions.cend() || !it->agent)
        return;
    AgentLoop *loop = it->agent;
    // A request that arrives after the loop stopped waiting for this job is stale.
    if (!loop->hasJob() || loop->jobToolId() != toolId)
        return;
    // True means the tool has taken the job over, so neither the kind check nor a runner may
    // follow.
    if (offerJobToTool(loop, toolId, toolName))
        return;
    if (job.value(QStringLiteral("kind")).toString() != QLatin1String("tp")) {
        // A job without a "kind" reads as an empty string and ends here too. The error goes back
        // under the job's tool id, so the loop does not go on waiting for it.
        loop->finishJob(toolId, ToolResult::error(UnknownJob));
        return;
    }
    const QString orderId = it->meta.value(QStringLiteral("orderId")).toString();
    auto *runner = new SubAgentRunner(loop, toolId, chatId, runnerSetup(loop, orderId, job),
                                      SubAgentRunner::tasksOf(job), this);
    m_runners.insert(chatId, runner);
    // Connected before start(), so a runner that ends at once is still removed. The pointer
    // comparison keeps a late signal of an earlier runner from removing the entry of a newer one.
    connect(runner, &SubAgentRunner::done, this, [this, chatId, runner] {
        if (m_runners.value(chatId) == runner)
            m_runners.remove(chatId);
    });
    runner->start();
}

// Returns false when there is no executor, registry or tool of that name; otherwise the tool's own
// answer decides.
bool ChatEngine::offerJobToTool(AgentLoop *loop, const QString &toolId, const QString &toolName)
{
    const ToolRegistry *registry = m_deps.executor ? m_deps.executor->registry() : nullptr;
    Tool *tool = registry ? registry->find(toolName) : nullptr;
    if (!tool)
        return false;
    ToolContext context;
    context.chatId = loop->chatId();
    context.orderId = loop->config().orderId;
    context.store = loop->config().store;
    context.by = loop->config().by;
    const QJsonObject input = loop->jobInput();
    // Puts the thread in the order's library scope for the length of runJob() and restores it on
    // return.
    ScopeGuard scope(context.orderId);
    return tool->runJob(loop, toolId, input, context);
}

// Copies the chat loop's config and then replaces what differs for sub-agents. The hooks capture
// the store and the order id by value, so the store itself must outlive the calls.
SubAgentRunner::Setup ChatEngine::runnerSetup(const AgentLoop *loop, const QString &orderId,
                                              const QJsonObject &job) const
{
    SubAgentRunner::Setup setup;
    setup.config = loop->config();
    // Sub-agents write no chat file: their turns need not wait for one.
    setup.config.providers = m_deps.providers;
    setup.config.promptFor = nullptr;
    setup.config.skillSection = nullptr;
    // The job's tools are added to those the copied config already allows. This has to come before
    // the prompt, which is built from the resulting list.
    for (const QJsonValue &name : job.value(QStringLiteral("tools")).toArray())
        setup.config.allowedTools.append(name.toString());
    setup.config.systemPrompt = subagentPrompt(setup.config.allowedTools) + QStringLiteral("\n\n")
                                + job.value(QStringLiteral("system")).toString();
    setup.executor = m_deps.executor;
    const ToolRegistry *registry = m_deps.executor ? m_deps.executor->registry() : nullptr;
    // The tool list is read at each call, and is empty without a registry.
    setup.specs = [registry] { return registry ? registry->specs() : QList<llm::ToolSpec>(); };
    setup.apiKey = keyHook(setup.config.provider);
    setup.parallel = m_deps.settings ? m_deps.settings->subagents() : 6;
    OrderStore *store = m_deps.store;
    setup.continuation = [store, orderId](const SubAgentRunner::Task &task, int count) {
        return tp::subagentContinuation(store, orderId, task.scope, count);
    };
    setup.remainingOf = [store, orderId](const SubAgentRunner::Task &task) {
        return tp::scopeRemaining(store, orderId, task.scope, true);
    };
    setup.progress = [this, orderId] { return progressOf(orderId); };
    // Without a known order logDir keeps its default.
    if (store && !orderId.isEmpty() && store->hasOrder(orderId))
        setup.logDir = store->orderDir(orderId) + QStringLiteral("/история/podagenti");
    setup.next = job.value(QStringLiteral("next")).toString();
    return setup;
}

// The tool id must match the runner's job, so an action meant for an earlier job does not touch
// the current one.
void ChatEngine::routeJobControl(const QString &chatId, const QString &toolId, const QString &action)
{
    SubAgentRunner *runner = m_runners.value(chatId);
    if (runner && runner->jobId() == toolId)
        runner->control(action);
}

// Empties the map first and walks a copy: a runner may signal done while it is being stopped, and
// that handler looks into m_runners.
void ChatEngine::stopRunners()
{
    const auto runners = m_runners;
    m_runners.clear();
    for (SubAgentRunner *runner : runners)
        if (runner)
            runner->control(QStringLiteral("stop"));
}

SubAgentRunner *ChatEngine::runnerOf(const QString &chatId) const
{
    return m_runners.value(chatId);
}
