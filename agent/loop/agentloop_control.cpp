// Stop, pause and resume.
#include "agent/loop/agentloop.h"

#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "llm/llmprovider.h"

#include <QTimer>

// The helpers depend on their order. stopWaiting clears m_compacting when a retry was due, so
// stopRequest takes its compaction branch only for one still under way, and stopRequest reads
// m_liveText, so it runs before resetLive. stopJob and stopRunningCall add to m_results or put a
// call back into m_remaining; stopPendingCalls turns both lists into one history message, so it
// has to follow them.
void AgentLoop::stop()
{
    if (m_status == Idle)
        return;
    stopWaiting();
    stopRequest();
    stopJob();
    stopRunningCall();
    stopPendingCalls();
    resetLive();
    m_pendingTaskIndex = -1;
    note(QStringLiteral("Спряно от потребителя."));
    finishRun();
}

void AgentLoop::stopWaiting()
{
    // Stopping the timer alone is not enough: retryNow() acts whenever m_retryWaiting is still up,
    // so the flag goes down with it.
    if (m_retryWaiting || m_retryTimer->isActive()) {
        m_retryTimer->stop();
        m_retryWaiting = false;
        m_compacting = false;
        withdrawPendingTask();
    }
    // The next run then starts with its full number of retries and a retry note of its own.
    m_retries = 0;
    m_retryNoteId.clear();
    if (m_bgStart >= 0 || m_waitingForBackground) {
        m_bgStart = -1;
        m_waitingForBackground = false;
        if (m_bgProvider && m_bgProvider->isBusy())
            m_bgProvider->abort();
    }
}

void AgentLoop::stopRequest()
{
    // A half-written summary is not a reply to keep, so this path never reaches keepCutReply.
    if (m_compacting) {
        if (requestBusy())
            abortRequest();
        m_compacting = false;
        return;
    }
    if (!requestBusy())
        return;
    abortRequest();
    // Text that came before the cut is kept as the reply; if there was only whitespace, the task
    // is withdrawn instead.
    const QString cut = m_liveText.trimmed();
    if (cut.isEmpty())
        withdrawPendingTask();
    else
        keepCutReply(cut);
    m_headPending = false;
}

// Builds the assistant message from the text alone, so no tool call of the cut reply enters the
// history without a result. The UI gets the same text, after the head if that is still pending;
// stopRequest lowers m_headPending only once this returns.
void AgentLoop::keepCutReply(const QString &cut)
{
    llm::Message m;
    m.role = llm::Message::Assistant;
    m.provider = m_config.provider;
    m.model = m_config.model;
    m.blocks.append(llm::ContentBlock::makeText(cut));
    m_history.append(m);
    QList<QVariant> ui;
    if (m_headPending)
        ui.append(head());
    QVariantMap t;
    t.insert(QStringLiteral("k"), QStringLiteral("text"));
    t.insert(QStringLiteral("text"), cut);
    t.insert(QStringLiteral("md"), true);
    ui.append(t);
    Q_EMIT appendUi(ui);
}

void AgentLoop::stopJob()
{
    if (!m_hasJob)
        return;
    // A copy, because m_job is blanked below while its id and tool name are still needed for the
    // card and the result.
    const llm::ContentBlock call = m_job;
    Q_EMIT jobControl(call.toolId, QStringLiteral("stop"));
    m_hasJob = false;
    m_job = llm::ContentBlock();
    QVariantMap ch;
    ch.insert(QStringLiteral("st"), QStringLiteral("error"));
    ch.insert(QStringLiteral("detail"), QStringLiteral("спряно от потребителя"));
    Q_EMIT updateUi(call.toolId, ch);
    // The text follows what the job was: sub-agents, or a tool's own reading.
    const QString text = isReadingJob(call.toolName)
        ? QStringLiteral("Спряно от потребителя — четенето е прекъснато; извикай %1 отново, ако е "
                         "нужно.")
              .arg(call.toolName)
        : QStringLiteral("Спряно от потребителя — подагентите са прекъснати; написаното от тях е в "
                         "главите (провери ги с check_chapter).");
    m_results.append(resultBlock(call, ToolResult::error(text)));
}

void AgentLoop::stopRunningCall()
{
    if (!m_hasRunning)
        return;
    const llm::ContentBlock call = m_running;
    m_hasRunning = false;
    m_running = llm::ContentBlock();
    // A call still waiting for its turn (behind another chat's) never runs.
    if (m_executor->withdraw(this)) {
        // It was next in line, so it goes back to the front; stopPendingCalls then answers it as
        // not executed.
        m_remaining.prepend(call);
        return;
    }
    // A working tool cannot be cut off: it ends its work in the executor,
    // which runs no other call before it, and its result is dropped.
    const ToolRegistry *registry = m_executor ? m_executor->registry() : nullptr;
    // Looked up only for the card: an unknown tool gets the "bolt" icon and its bare name as the
    // title.
    const Tool *tool = registry ? registry->find(call.toolName) : nullptr;
    QVariantMap card;
    card.insert(QStringLiteral("k"), QStringLiteral("tool"));
    card.insert(QStringLiteral("id"), call.toolId);
    card.insert(QStringLiteral("icon"), tool ? tool->icon() : QStringLiteral("bolt"));
    card.insert(QStringLiteral("title"), tool ? tool->title(call.input) : call.toolName);
    card.insert(QStringLiteral("detail"), QStringLiteral("спряно от потребителя"));
    card.insert(QStringLiteral("st"), QStringLiteral("error"));
    card.insert(QStringLiteral("lines"), QStringList());
    card.insert(QStringLiteral("real"), true);
    card.insert(QStringLiteral("actions"), QVariantList());
    card.insert(QStringLiteral("card"), QVariantMap());
    Q_EMIT appendUi({card});
    m_results.append(resultBlock(
        call, ToolResult::error(QStringLiteral("Спряно от потребителя, докато %1 работеше — работата му може "
                                               "да е завършена; провери резултата, преди да го извикаш "
                                               "отново.")
                                    .arg(call.toolName))));
}

// Answers the calls that never ran and closes the step with one User message in call order. With a
// result for A, a question open on B and C remaining, B is put before C and the message holds A,
// B, C.
void AgentLoop::stopPendingCalls()
{
    if (m_hasAwaiting) {
        m_remaining.prepend(m_awaiting);
        QVariantMap ch;
        ch.insert(QStringLiteral("answer"), QStringLiteral("— спряно —"));
        Q_EMIT updateUi(m_awaiting.toolId, ch);
    }
    for (const llm::ContentBlock &call : std::as_const(m_remaining))
        m_results.append(
            resultBlock(call, ToolResult::error(QStringLiteral("Спряно от потребителя преди изпълнение."))));
    // Without results there is nothing to answer, and no empty User message is added.
    if (!m_results.isEmpty()) {
        llm::Message m;
        m.role = llm::Message::User;
        m.blocks = m_results;
        m_history.append(m);
    }
    m_remaining.clear();
    m_results.clear();
    m_hasAwaiting = false;
    m_awaiting = llm::ContentBlock();
}

// Only a retry wait pauses at once, since no request is under way then. In the other cases
// m_pauseRequested records the wish while the status stays Running; onFailed() and retryNow() look
// at that flag.
void AgentLoop::pause()
{
    if (m_status != Running)
        return;
    if (m_hasJob) {
        m_pauseRequested = true;
        Q_EMIT statusChanged();
        Q_EMIT jobControl(m_job.toolId, QStringLiteral("pause"));
        return;
    }
    if (m_retryWaiting || m_retryTimer->isActive()) {
        m_retryTimer->stop();
        m_retryWaiting = false;
        m_compacting = false;
        m_retries = 0;
        resetLive();
        setStatus(Paused);
        Q_EMIT historyChanged();
        return;
    }
    m_pauseRequested = true;
    Q_EMIT statusChanged();
}

void AgentLoop::resume()
{
    if (m_status != Paused)
        return;
    if (m_hasJob) {
        m_pauseRequested = false;
        setStatus(Running);
        Q_EMIT jobControl(m_job.toolId, QStringLiteral("resume"));
        return;
    }
    // A last message that is not the assistant's still waits for a reply, so the model is called
    // with fresh step counters. An empty or answered history leaves nothing to continue, and the
    // loop goes Idle.
    if (!m_history.isEmpty() && m_history.last().role != llm::Message::Assistant) {
        m_headPending = true;
        m_steps = 0;
        m_continuations = 0;
        // Without a progress callback both marks are -1.
        m_progressAtSteps = progress ? progress() : -1;
        m_progressAtGoal = m_progressAtSteps;
        injectNotes();
        callModel();
        return;
    }
    setStatus(Idle);
}
