// Tool calls of a finished turn: run one at a time through the executor
// (those whose tool works on the executor's worker thread are waited for
// without blocking, and their results are taken in on this thread in the
// order of the calls), questions to the user, background jobs, the step
// limit and the goal continuation.
#include "agent/loop/agentloop.h"
#include "core/bgcount.h"

#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"

#include <QJsonArray>
#include <QMetaMethod>

namespace {
// Begins with an empty line because it is appended to the text of a tool result and is not a
// message of its own.
const char *const kPlanReminder =
    "\n\n[ZM Office] По това искане още няма план. Ако работата е с няколко стъпки, извикай сега "
    "update_plan с НОВ план само за нея — планът от предишната задача не се продължава и не важи за "
    "тази. Ако е кратък отговор, не е нужен.";

// Takes a string list directly when the variant converts to one, and otherwise turns the elements
// of a general list into strings one by one. An unset value gives an empty list.
QStringList callsVariantToStrings(const QVariant &v)
{
    QStringList out;
    if (v.canConvert<QStringList>())
        out = v.toStringList();
    if (out.isEmpty()) {
        for (const QVariant &e : v.toList())
            out << e.toString();
    }
    return out;
}
} // namespace

ToolContext AgentLoop::context() const
{
    ToolContext c;
    c.chatId = m_chatId;
    c.orderId = m_config.orderId;
    c.store = m_config.store;
    c.by = m_config.by;
    c.scope = m_config.scope;
    return c;
}

llm::ContentBlock AgentLoop::resultBlock(const llm::ContentBlock &call, const ToolResult &result) const
{
    llm::ContentBlock b;
    b.kind = llm::ContentBlock::ToolReply;
    b.toolId = call.toolId;
    // The reply text is never left empty: a tool that returns no text is reported to the model as
    // done.
    b.text = result.text.isEmpty() ? QStringLiteral("Готово.") : result.text;
    b.isError = result.isError;
    b.images = result.images;
    b.imageCount = qint32(result.images.size());
    return b;
}

// Runs the waiting calls in order and leaves early when one must wait for the executor, a job or
// the user. m_remaining and m_results keep the state meanwhile, and callDone(), finishJob() or
// answer() enters here again to go on with the rest.
void AgentLoop::processCalls()
{
    setStatus(Running);
    while (!m_remaining.isEmpty()) {
        // Taken off the list before it runs, so that entering again does not run it a second time.
        const llm::ContentBlock call = m_remaining.takeFirst();
        const std::optional<ToolResult> result = startCall(call);
        if (!result)
            return; // callDone goes on
        // False can also mean that the rest has already been worked off: startJob() may finish its
        // job at once, which runs processCalls() inside this call. Going on here would then handle
        // the calls twice.
        if (!takeResult(call, *result))
            return;
    }
    finishCalls();
}

std::optional<ToolResult> AgentLoop::startCall(const llm::ContentBlock &call)
{
    // An empty list allows every tool. A refusal is returned as an error result, so the model
    // reads the reason and the turn still gets its reply for this call.
    if (!m_config.allowedTools.isEmpty() && !m_config.allowedTools.contains(call.toolName))
        return ToolResult::error(QStringLiteral("Инструментът „%1“ не е за подагента — твоите са: %2.")
                                     .arg(call.toolName, m_config.allowedTools.join(QStringLiteral(", "))));
    if (!m_executor)
        return ToolResult::error(QStringLiteral("Няма инструмент „%1“.").arg(call.toolName));
    // The ticket is drawn before the start, because the callback carries it. Calls run one at a
    // time, so the newest ticket belongs to the call being waited for.
    const quint64 ticket = ++m_callTicket;
    std::optional<ToolResult> now = m_executor->start(
        call, context(), this, [this, ticket](const ToolResult &result) { callDone(ticket, result); });
    // A value means the call has already finished, so the live line need not change.
    if (now)
        return now;
    // The window goes on while the call works: the live line names it.
    m_running = call;
    m_hasRunning = true;
    const Tool *tool = m_executor->registry() ? m_executor->registry()->find(call.toolName) : nullptr;
    m_phase = QStringLiteral("tool");
    m_liveTool = tool ? tool->title(call.input) : call.toolName;
    Q_EMIT liveChanged();
    return std::nullopt;
}

void AgentLoop::callDone(quint64 ticket, const ToolResult &result)
{
    // A call given up by stop (or one of a loop that went on) changes nothing.
    if (!m_hasRunning || ticket != m_callTicket)
        return;
    // Copied and cleared before takeResult(), which can lead to the next call being started;
    // clearing afterwards would wipe that call's state.
    const llm::ContentBlock call = m_running;
    m_hasRunning = false;
    m_running = llm::ContentBlock();
    resetLive();
    if (takeResult(call, result))
        processCalls();
}

// Sorts a result into one of three cases: a job to wait for, a question, or a finished call that
// gets its card and reply. An error is handled as a finished call even if it also names a job or
// asks the user.
bool AgentLoop::takeResult(const llm::ContentBlock &call, const ToolResult &result)
{
    const ToolRegistry *registry = m_executor ? m_executor->registry() : nullptr;
    Tool *tool = registry ? registry->find(call.toolName) : nullptr;
    if (!result.job.isEmpty() && !result.isError) {
        startJob(call, result);
        return false;
    }
    if (result.asksUser && !result.isError) {
        if (!m_autonomous) {
            askQuestion(call, result);
            return false;
        }
        // Adds the reply itself, so the calls go on without a pause.
        answerAutonomously(call, result);
        return true;
    }
    // Plan updates do not count as work, and neither do jobs and questions, which have returned
    // above. The count decides when finishCalls() reminds the model of a missing plan.
    const bool isPlan = call.toolName == QLatin1String("update_plan");
    if (isPlan)
        m_planSeen = true;
    else
        m_toolCalls += 1;
    QVariantMap card;
    if (isPlan && !result.isError) {
        card.insert(QStringLiteral("k"), QStringLiteral("plan"));
        card.insert(QStringLiteral("id"), call.toolId);
        card.insert(QStringLiteral("steps"), result.ui.value(QStringLiteral("steps")));
        card.insert(QStringLiteral("detail"), result.detail);
    } else {
        card.insert(QStringLiteral("k"), QStringLiteral("tool"));
        card.insert(QStringLiteral("id"), call.toolId);
        card.insert(QStringLiteral("icon"), tool ? tool->icon() : QStringLiteral("bolt"));
        card.insert(QStringLiteral("title"), tool ? tool->title(call.input) : call.toolName);
        card.insert(QStringLiteral("detail"), result.detail);
        card.insert(QStringLiteral("st"), result.isError ? QStringLiteral("error") : QStringLiteral("done"));
        card.insert(QStringLiteral("lines"), result.lines);
        card.insert(QStringLiteral("real"), true);
        card.insert(QStringLiteral("actions"),
                    result.isError ? QVariant(QVariantList()) : result.ui.value(QStringLiteral("actions")));
        card.insert(QStringLiteral("card"),
                    result.isError ? QVariant(QVariantMap()) : result.ui.value(QStringLiteral("card")));
    }
    Q_EMIT appendUi({card});
    m_results.append(resultBlock(call, result));
    return true;
}

void AgentLoop::finishCalls()
{
    // Two calls in the first turn and one in the next reach 3, and the reminder is added to the
    // last result of that second turn. It comes once per task, and not in a loop with a scope.
    if (!m_planSeen && !m_planReminded && m_toolCalls >= 3 && !m_results.isEmpty()
        && m_config.scope.isEmpty()) {
        m_planReminded = true;
        m_results.last().text += QString::fromUtf8(kPlanReminder);
    }
    commitResults();
}

void AgentLoop::askQuestion(const llm::ContentBlock &call, const ToolResult &result)
{
    // The whole call is kept because answer() needs its id for the reply and its input for the
    // tool. The calls after it stay in m_remaining until then.
    m_awaiting = call;
    m_hasAwaiting = true;
    QVariantMap ask;
    ask.insert(QStringLiteral("k"), QStringLiteral("ask"));
    // The card carries the call's id, by which answer() later fills in the reply.
    ask.insert(QStringLiteral("id"), call.toolId);
    ask.insert(QStringLiteral("question"), result.ui.value(QStringLiteral("question")));
    ask.insert(QStringLiteral("options"), result.ui.value(QStringLiteral("options")));
    ask.insert(QStringLiteral("fields"), result.ui.value(QStringLiteral("fields")));
    ask.insert(QStringLiteral("answer"), QString());
    Q_EMIT appendUi({ask});
    setStatus(Awaiting);
    Q_EMIT historyChanged();
}

// Answers a question in the user's place, so that an autonomous run does not stop. An approval
// with options takes the first one, save_file is told to leave the existing file alone, and any
// other question goes back to the model to decide.
void AgentLoop::answerAutonomously(const llm::ContentBlock &call, const ToolResult &result)
{
    const QStringList options = callsVariantToStrings(result.ui.value(QStringLiteral("options")));
    QString label, text;
    if (call.toolName == QLatin1String("request_approval") && !options.isEmpty()) {
        label = QStringLiteral("Одобрено автоматично (без прекъсвания)");
        text = QStringLiteral("Режим без прекъсвания — одобрено автоматично от ZM Office: ") + options.first();
        const ToolRegistry *registry = m_executor ? m_executor->registry() : nullptr;
        // The tool is told of the choice just as after a real answer, but under a name that marks
        // it as automatic, so it is not recorded as the user's own.
        if (Tool *tool = registry ? registry->find(call.toolName) : nullptr) {
            ToolContext c;
            c.chatId = m_chatId;
            c.orderId = m_config.orderId;
            c.store = m_config.store;
            c.by = QStringLiteral("ZM Office (без прекъсвания)");
            const QString extra = tool->onAnswer(call.input, options.first(), c);
            if (!extra.isEmpty())
                text += QLatin1Char('\n') + extra;
        }
    } else if (call.toolName == QLatin1String("save_file")) {
        // onAnswer() is not called in this case, so the tool gets no consent to overwrite.
        label = QStringLiteral("Не е презаписан (без прекъсвания)");
        text = QStringLiteral("Режим без прекъсвания — на това място вече има файл, а потребителят не е на "
                              "линия да разреши презаписването. Файлът НЕ е пипнат. Запиши под друго име "
                              "(напр. с датата или „(2)“) и го кажи в отчета накрая.");
    } else {
        label = QStringLiteral("Решава моделът (без прекъсвания)");
        text = QStringLiteral("Режим без прекъсвания — потребителят не е на линия и не отговаря. Реши сам "
                              "по документите на поръчката, уменията и знанието си (при избор — най-сигурния "
                              "за поръчката вариант), продължи и запиши допускането за отчета накрая.");
    }
    QVariantMap ask;
    ask.insert(QStringLiteral("k"), QStringLiteral("ask"));
    ask.insert(QStringLiteral("id"), call.toolId);
    ask.insert(QStringLiteral("question"), result.ui.value(QStringLiteral("question")));
    // The question is already settled, so the card offers nothing to choose.
    ask.insert(QStringLiteral("options"), QVariantList());
    ask.insert(QStringLiteral("fields"), QVariantList());
    ask.insert(QStringLiteral("answer"), label);
    Q_EMIT appendUi({ask});
    llm::ContentBlock b;
    b.kind = llm::ContentBlock::ToolReply;
    b.toolId = call.toolId;
    b.text = text;
    m_results.append(b);
}

void AgentLoop::startJob(const llm::ContentBlock &call, const ToolResult &result)
{
    // Set before any signal goes out, because finishJob() and jobProgress() ignore reports whose
    // id does not match the current job, and a listener may report back at once.
    m_job = call;
    m_hasJob = true;
    const ToolRegistry *registry = m_executor ? m_executor->registry() : nullptr;
    Tool *tool = registry ? registry->find(call.toolName) : nullptr;
    const QString title = tool ? tool->title(call.input) : call.toolName;
    QVariantMap card;
    card.insert(QStringLiteral("k"), QStringLiteral("tool"));
    card.insert(QStringLiteral("id"), call.toolId);
    card.insert(QStringLiteral("icon"), tool ? tool->icon() : QStringLiteral("bolt"));
    card.insert(QStringLiteral("title"), title);
    card.insert(QStringLiteral("detail"), result.detail);
    card.insert(QStringLiteral("st"), QStringLiteral("run"));
    card.insert(QStringLiteral("lines"), result.lines);
    card.insert(QStringLiteral("real"), true);
    card.insert(QStringLiteral("card"), result.ui.value(QStringLiteral("card")));
    Q_EMIT appendUi({card});
    m_phase = QStringLiteral("job");
    m_liveTool = result.detail.isEmpty() ? title : result.detail;
    Q_EMIT liveChanged();
    Q_EMIT historyChanged();
    // With no listener nobody would ever finish the job and the loop would stay in Running, so the
    // call fails at once and the model learns why.
    if (isSignalConnected(QMetaMethod::fromSignal(&AgentLoop::jobStarted))) {
        Q_EMIT jobStarted(call.toolId, call.toolName, result.job);
    } else {
        finishJob(call.toolId,
                  ToolResult::error(QStringLiteral("Тази работа не може да тече тук (няма кой да пусне подагентите).")));
    }
}

// Sends the results of one turn back as a single user message, then decides whether the run goes
// on. A step is therefore one turn with tool calls, however many calls it had.
void AgentLoop::commitResults()
{
    llm::Message m;
    m.role = llm::Message::User;
    m.blocks = m_results;
    m_history.append(m);
    m_results.clear();
    Q_EMIT historyChanged();

    m_steps += 1;
    if (m_steps >= m_config.stepLimit) {
        // Reset before the check, so that a run resumed after this pause has the full number of
        // steps again.
        m_steps = 0;
        const long long value = progress ? progress() : -1;
        // The limit stops only a run that makes no progress. With a limit of 300, a start value of
        // 9 and 12 at step 300, the run goes on with 12 as the new mark; if it is still 12 after
        // another 300 steps, the run pauses.
        if (!progress || value < 0 || value <= m_progressAtSteps) {
            note(QStringLiteral("Достигнат е лимитът от %1 без напредък в документите. Натиснете "
                                "„Продължи“, за да продължи работата.")
                     .arg(bgnum::counted(m_config.stepLimit, QStringLiteral("стъпка"), QStringLiteral("стъпки"))));
            // The loop pauses here anyway; a request left standing would pause it again one step
            // after it is resumed.
            m_pauseRequested = false;
            setStatus(Paused);
            return;
        }
        m_progressAtSteps = value;
        note(QStringLiteral("%1 — работата напредва, продължава.").arg(bgnum::counted(m_config.stepLimit, QStringLiteral("стъпка"), QStringLiteral("стъпки"))));
    }
    // A requested pause takes effect here because the results are in the history by now, so no
    // call is left without its reply.
    if (m_pauseRequested) {
        m_pauseRequested = false;
        setStatus(Paused);
        Q_EMIT historyChanged();
        return;
    }
    callModel();
}

void AgentLoop::answer(const QString &text)
{
    // An answer is taken only while a question waits; a late or repeated one does nothing.
    if (m_status != Awaiting || !m_hasAwaiting)
        return;
    const llm::ContentBlock call = m_awaiting;
    llm::ContentBlock b;
    b.kind = llm::ContentBlock::ToolReply;
    b.toolId = call.toolId;
    b.text = QStringLiteral("Отговор на потребителя: ") + text;
    const ToolRegistry *registry = m_executor ? m_executor->registry() : nullptr;
    // The tool may act on the answer, and what it returns is added to the text the model gets.
    if (Tool *tool = registry ? registry->find(call.toolName) : nullptr) {
        const QString extra = tool->onAnswer(call.input, text, context());
        if (!extra.isEmpty())
            b.text += QLatin1Char('\n') + extra;
    }
    m_results.append(b);
    QVariantMap ch;
    ch.insert(QStringLiteral("answer"), text);
    Q_EMIT updateUi(call.toolId, ch);
    // Cleared before processCalls(), since the next call may ask a question of its own.
    // processCalls() also sets the status back to Running.
    m_hasAwaiting = false;
    m_awaiting = llm::ContentBlock();
    processCalls();
}

void AgentLoop::finishJob(const QString &toolId, const ToolResult &result)
{
    // A report for another job, or a second one for the same job, is ignored.
    if (!m_hasJob || m_job.toolId != toolId)
        return;
    const llm::ContentBlock call = m_job;
    m_hasJob = false;
    m_job = llm::ContentBlock();
    QVariantMap ch;
    ch.insert(QStringLiteral("st"), result.isError ? QStringLiteral("error") : QStringLiteral("done"));
    ch.insert(QStringLiteral("detail"), result.detail);
    ch.insert(QStringLiteral("lines"), result.lines);
    // Without a card in the result, the one shown at the start of the job stays.
    if (result.ui.contains(QStringLiteral("card")))
        ch.insert(QStringLiteral("card"), result.ui.value(QStringLiteral("card")));
    Q_EMIT updateUi(toolId, ch);
    m_results.append(resultBlock(call, result));
    resetLive();
    // processCalls() sets the status to Running, which would lose the pause. As a request it
    // survives: the turn's remaining calls still run, their results are committed, and
    // commitResults() pauses again.
    if (m_status == Paused)
        m_pauseRequested = true;
    processCalls();
}

void AgentLoop::jobProgress(const QString &toolId, const QVariantMap &changes, const QString &liveText)
{
    if (!m_hasJob || m_job.toolId != toolId)
        return;
    if (!changes.isEmpty())
        Q_EMIT updateUi(toolId, changes);
    // Reports repeating the current line emit nothing, which spares the view needless updates.
    if (!liveText.isEmpty() && liveText != m_liveTool) {
        m_phase = QStringLiteral("job");
        m_liveTool = liveText;
        Q_EMIT liveChanged();
    }
}

// The job itself stays registered, so its result is still accepted when finishJob() comes later.
void AgentLoop::jobPaused(const QString &toolId)
{
    if (!m_hasJob || m_job.toolId != toolId || m_status != Running)
        return;
    m_pauseRequested = false;
    setStatus(Paused);
    Q_EMIT historyChanged();
}

// Called when a turn ends without tool calls. True means a further message was added and
// callModel() has run; false leaves it to onFinished() to end the run, which is also what happens
// when a pause was requested.
bool AgentLoop::continueGoal()
{
    if (!continuation || m_pauseRequested)
        return false;
    // After 60 continuations the goal goes on only if progress has risen above its last mark: from
    // 5 to 8, the mark becomes 8 and the count starts again at 0. Without a progress measure the
    // run stops here.
    if (m_continuations >= 60) {
        const long long value = progress ? progress() : -1;
        if (!progress || value < 0 || value <= m_progressAtGoal) {
            note(QStringLiteral("Работата спря след %1 продължения без напредък — прегледайте какво остава "
                                "и пишете в чата.")
                     .arg(60));
            return false;
        }
        m_progressAtGoal = value;
        m_continuations = 0;
    }
    // The hook gets the number of continuations already made, so the first call passes 0.
    const Continuation c = continuation(m_continuations);
    if (!c.message.isEmpty()) {
        m_continuations += 1;
        llm::Message sys;
        sys.role = llm::Message::System;
        sys.blocks.append(llm::ContentBlock::makeText(QStringLiteral("Бележка от ZM Office:\n") + c.message));
        m_history.append(sys);
        if (!c.note.isEmpty())
            note(c.note);
        // The next reply gets a new head in the chat, as after a new task.
        m_headPending = true;
        Q_EMIT historyChanged();
        callModel();
        return true;
    }
    // An empty message ends the goal, and the stop note, if there is one, tells the user why.
    if (!c.stopNote.isEmpty())
        note(c.stopNote);
    return false;
}
