// The unfinished work of a step as saved with the chat, and the rebuilding
// of a fresh loop from a saved chat. Besides the calls not yet run, the
// results, the waiting question and the job, the state names the call whose
// tool was working on the executor's worker thread ("running"): like a job,
// it cannot outlive the program, and restore gives it a failed result.
#include "agent/loop/agentloop.h"

#include <QJsonArray>

namespace {
// Wraps the block in a throwaway message to reuse the message's own JSON format, so the saved
// state and the history write blocks alike.
QJsonObject stateBlockToJson(const llm::ContentBlock &b)
{
    llm::Message m;
    m.blocks.append(b);
    return m.toJson().value(QStringLiteral("blocks")).toArray().first().toObject();
}

// The reverse of stateBlockToJson; if the message comes back without blocks, a default block is
// returned.
llm::ContentBlock stateBlockFromJson(const QJsonValue &v)
{
    QJsonObject o;
    o.insert(QStringLiteral("blocks"), QJsonArray{v.toObject()});
    const llm::Message m = llm::Message::fromJson(o);
    return m.blocks.isEmpty() ? llm::ContentBlock() : m.blocks.first();
}
} // namespace

// Picks the wording for an interrupted job in stopJob() and restore(). A name not listed here is
// described as sub-agents, with advice to check the chapters, so a new reading tool that runs as a
// job has to be added.
bool AgentLoop::isReadingJob(const QString &toolName)
{
    return toolName == QLatin1String("price_library") || toolName == QLatin1String("list_folder")
           || toolName == QLatin1String("read_folder_file")
           || toolName == QLatin1String("folder_inventory")
           || toolName == QLatin1String("search_folder_text")
           || toolName == QLatin1String("read_folder_files");
}

// Returns an empty object when the step has nothing open. The keys for the question, the job and
// the running call are written only when there is one, because restore() goes by their presence
// and not by their content.
QJsonObject AgentLoop::pendingState() const
{
    QJsonObject o;
    if (!m_hasAwaiting && !m_hasJob && !m_hasRunning && m_remaining.isEmpty() && m_results.isEmpty())
        return o;
    QJsonArray remaining, results;
    for (const llm::ContentBlock &b : m_remaining)
        remaining.append(stateBlockToJson(b));
    for (const llm::ContentBlock &b : m_results)
        results.append(stateBlockToJson(b));
    o.insert(QStringLiteral("remaining"), remaining);
    o.insert(QStringLiteral("results"), results);
    if (m_hasAwaiting)
        o.insert(QStringLiteral("awaiting"), stateBlockToJson(m_awaiting));
    if (m_hasJob)
        o.insert(QStringLiteral("job"), stateBlockToJson(m_job));
    if (m_hasRunning)
        o.insert(QStringLiteral("running"), stateBlockToJson(m_running));
    return o;
}

// Leaves the loop in a state that needs no live work. An open question can still be answered, so
// it comes back as Awaiting with the lists around it intact. A job or running call cannot go on,
// so it is turned into a failed result and the loop is Paused. With neither, the saved status name
// and the history decide.
void AgentLoop::restore(const QList<llm::Message> &history, const QString &statusName,
                        const QJsonObject &pending)
{
    m_history = history;
    m_remaining.clear();
    m_results.clear();
    m_hasAwaiting = false;
    m_awaiting = llm::ContentBlock();
    for (const QJsonValue &v : pending.value(QStringLiteral("remaining")).toArray())
        m_remaining.append(stateBlockFromJson(v));
    for (const QJsonValue &v : pending.value(QStringLiteral("results")).toArray())
        m_results.append(stateBlockFromJson(v));

    if (pending.contains(QStringLiteral("awaiting"))) {
        m_awaiting = stateBlockFromJson(pending.value(QStringLiteral("awaiting")));
        m_hasAwaiting = true;
        m_status = Awaiting;
        return;
    }
    if (!pending.contains(QStringLiteral("job")) && !pending.contains(QStringLiteral("running"))) {
        const bool unfinished = statusName == QLatin1String("running") || statusName == QLatin1String("paused");
        // The same test on the last message as in resume(): Paused is given only where resuming
        // would call the model, so a chat that ends with an assistant reply comes back Idle even
        // if it was saved as running.
        m_status = (unfinished && !m_history.isEmpty() && m_history.last().role != llm::Message::Assistant)
                       ? Paused
                       : Idle;
        return;
    }

    if (pending.contains(QStringLiteral("job"))) {
        const llm::ContentBlock job = stateBlockFromJson(pending.value(QStringLiteral("job")));
        m_interruptedJobId = job.toolId;
        const QString jobText =
            isReadingJob(job.toolName)
                ? QStringLiteral("Четенето беше прекъснато (програмата беше затворена) — извикай %1 отново.")
                      .arg(job.toolName)
                : QStringLiteral("Подагентите бяха прекъснати (програмата беше затворена по време на работата "
                                 "им). Написаното от тях е в главите. Провери докъде са стигнали (check_chapter) "
                                 "и възложи отново недовършеното (delegate_tp) или го довърши сам.");
        // Added after the saved results and before the calls that never ran, which keeps the
        // results in call order.
        m_results.append(resultBlock(job, ToolResult::error(jobText)));
    } else {
        // A call whose tool was still working (the step card comes with its
        // result, so there is none to mark).
        const llm::ContentBlock call = stateBlockFromJson(pending.value(QStringLiteral("running")));
        m_results.append(resultBlock(
            call, ToolResult::error(QStringLiteral("Прекъснато — програмата беше затворена, докато %1 работеше. "
                                                   "Провери какво е записано, преди да го извикаш отново.")
                                        .arg(call.toolName))));
    }
    // Calls behind the interrupted one are answered too, so none stays open. With a result for A,
    // a job B and C and D remaining, the User message below holds A, B, C, D.
    for (const llm::ContentBlock &call : std::as_const(m_remaining))
        m_results.append(resultBlock(
            call, ToolResult::error(QStringLiteral("Не е изпълнено — програмата беше затворена преди него."))));
    m_remaining.clear();
    llm::Message m;
    m.role = llm::Message::User;
    m.blocks = m_results;
    m_history.append(m);
    m_results.clear();
    // The history now ends with a User message, so resume() hands these results to the model.
    m_status = Paused;
}
