// The turn cycle: a task is sent, the model is called, a finished turn is
// taken apart into history, UI blocks and tool calls, and the run ends or
// goes on.
#include "agent/loop/agentloop.h"

#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "core/clock.h"
#include "llm/llmprovider.h"
#include "llm/usagelog.h"

#include <QTimer>
#include <QUuid>

// Holds just the opening of a compaction note, so the bracket stays unclosed: loaded() recognises
// such a note by startsWith. With other wording, notes already in a history would no longer match,
// and the tools and sections they list would count as not loaded.
const QString AgentLoop::CompactionMarker = QStringLiteral("[ZM Office: контекстът беше смален");

// The executor and the locks are kept as plain pointers and null-checked where used, so they must
// stay alive as long as the loop uses them.
AgentLoop::AgentLoop(const QString &chatId, const Config &config, const ToolExecutor *executor,
                     ToolSource offeredTools, KeySource apiKey, DocumentLocks *locks, QObject *parent)
    : QObject(parent)
    , m_chatId(chatId)
    , m_config(config)
    , m_executor(executor)
    , m_offeredTools(std::move(offeredTools))
    , m_apiKey(std::move(apiKey))
    , m_locks(locks)
{
    m_provider = makeProvider();
    // The provider may be null. The loop is still usable then: startRequest() turns each request
    // into a failure.
    if (m_provider) {
        connect(m_provider, &LlmProvider::thinkingDelta, this, &AgentLoop::onThinkingDelta);
        connect(m_provider, &LlmProvider::textDelta, this, &AgentLoop::onTextDelta);
        connect(m_provider, &LlmProvider::toolStarted, this, &AgentLoop::onToolStarted);
        connect(m_provider, &LlmProvider::finished, this, &AgentLoop::onFinished);
        connect(m_provider, &LlmProvider::failed, this, &AgentLoop::onFailed);
    }
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &AgentLoop::retryNow);
    // Starting a running QTimer restarts it, so a second wait replaces the first instead of adding
    // another timeout.
    retryScheduler = [this](int ms) { m_retryTimer->start(ms); };
    m_summaryTimer = new QTimer(this);
    m_summaryTimer->setSingleShot(true);
    connect(m_summaryTimer, &QTimer::timeout, this, &AgentLoop::summaryOverdue);
    summaryDeadline = [this](int ms) { m_summaryTimer->start(ms); };
}

LlmProvider *AgentLoop::makeProvider()
{
    return m_config.providers ? m_config.providers(m_config.provider, this) : nullptr;
}

AgentLoop::~AgentLoop() = default;

// restore() takes a status by name, so these words must stay the same for saved chats to load.
QString AgentLoop::statusName(Status s)
{
    switch (s) {
    case Running:
        return QStringLiteral("running");
    case Paused:
        return QStringLiteral("paused");
    case Awaiting:
        return QStringLiteral("awaiting");
    default:
        return QStringLiteral("idle");
    }
}

void AgentLoop::setStatus(Status s)
{
    if (m_status == s)
        return;
    m_status = s;
    Q_EMIT statusChanged();
}

// A note goes to the chat view alone. It does not enter m_history, so the model does not see it.
void AgentLoop::note(const QString &text)
{
    QVariantMap b;
    b.insert(QStringLiteral("k"), QStringLiteral("note"));
    b.insert(QStringLiteral("text"), text);
    Q_EMIT appendUi({b});
}

QVariantMap AgentLoop::head() const
{
    QVariantMap b;
    b.insert(QStringLiteral("k"), QStringLiteral("head"));
    b.insert(QStringLiteral("time"), zclock::now().toString(QStringLiteral("HH:mm")));
    return b;
}

// A thinking start of -1 means no thinking has arrived in this turn, and a duration of 0 means it
// is not measured yet. The delta handlers and recordTurn() test for exactly these values.
void AgentLoop::resetLive()
{
    m_liveText.clear();
    m_liveThinking.clear();
    m_liveTool.clear();
    m_phase.clear();
    m_thinkingStart = -1;
    m_thinkingMs = 0;
    Q_EMIT liveChanged();
}

void AgentLoop::beginWaiting()
{
    resetLive();
    // Set after resetLive(), which clears the phase.
    m_phase = QStringLiteral("waiting");
    m_turnTimer.start();
    setStatus(Running);
    Q_EMIT liveChanged();
}

void AgentLoop::onThinkingDelta(const QString &text)
{
    // Only the first thinking delta sets the start, in milliseconds since beginWaiting() started
    // the clock.
    if (m_thinkingStart < 0)
        m_thinkingStart = m_turnTimer.isValid() ? m_turnTimer.elapsed() : 0;
    m_liveThinking += text;
    m_phase = QStringLiteral("thinking");
    Q_EMIT liveChanged();
}

void AgentLoop::onTextDelta(const QString &text)
{
    // The first text delta ends the thinking time: thinking from 1200 ms and text at 4700 ms give
    // 3500 ms. Later deltas find a nonzero duration and leave it alone.
    if (m_thinkingStart >= 0 && m_thinkingMs == 0)
        m_thinkingMs = (m_turnTimer.isValid() ? m_turnTimer.elapsed() : 0) - m_thinkingStart;
    m_liveText += text;
    m_phase = QStringLiteral("writing");
    Q_EMIT liveChanged();
}

void AgentLoop::onToolStarted(const QString &toolId, const QString &name)
{
    Q_UNUSED(toolId);
    // The arguments of the call are not passed here, so the title is built from an empty object.
    // startCall() and startJob() set it again from the real input.
    const Tool *tool = m_executor && m_executor->registry() ? m_executor->registry()->find(name) : nullptr;
    m_liveTool = tool ? tool->title(QJsonObject()) : name;
    m_phase = QStringLiteral("tool");
    Q_EMIT liveChanged();
}

// Returns an empty string when the text was taken (or was blank, which does nothing), otherwise
// the message to show to the user. While a question waits, the text is its answer and not a new
// task, and the autonomous flag is then ignored.
QString AgentLoop::send(const QString &rawText, bool autonomous)
{
    const QString text = rawText.trimmed();
    if (text.isEmpty())
        return QString();
    if (m_status == Running)
        return QStringLiteral("Моделът още отговаря.");
    if (m_status == Awaiting) {
        answer(text);
        return QString();
    }
    // Checked before anything is shown or stored, so a refused task leaves no trace in the chat or
    // the history.
    if (!m_apiKey || m_apiKey().isEmpty())
        return QStringLiteral("Няма въведен API ключ.");

    QVariantMap user;
    user.insert(QStringLiteral("k"), QStringLiteral("user"));
    user.insert(QStringLiteral("text"), text);
    user.insert(QStringLiteral("time"), zclock::now().toString(QStringLiteral("HH:mm")));
    user.insert(QStringLiteral("files"), QVariantList());
    Q_EMIT appendUi({user});

    // The history can end in a user message, for example tool results committed just before a
    // pause. The task then joins that message, so that two user messages do not follow each other.
    if (!m_history.isEmpty() && m_history.last().role == llm::Message::User
        && !m_history.last().blocks.isEmpty()) {
        m_history.last().blocks.append(llm::ContentBlock::makeText(text));
        // The last message has changed, so a summary that covers it is out of date.
        historyEdited(int(m_history.size()) - 1);
        // The message holds more than the task, and withdrawing it would also remove the earlier
        // blocks, so it is not marked as withdrawable.
        m_pendingTaskIndex = -1;
    } else {
        llm::Message m;
        m.role = llm::Message::User;
        m.blocks.append(llm::ContentBlock::makeText(text));
        m_history.append(m);
        m_pendingTaskIndex = int(m_history.size()) - 1;
    }

    m_headPending = true;
    // The step, call, continuation and retry counts hold for one task, so each new task starts
    // with full limits.
    m_steps = 0;
    m_toolCalls = 0;
    m_continuations = 0;
    m_retries = 0;
    m_planSeen = false;
    m_planReminded = false;
    m_pauseRequested = false;
    // -1 stands for "no progress measure"; the limits in commitResults() and continueGoal() treat
    // a negative value as no progress.
    m_progressAtSteps = progress ? progress() : -1;
    m_progressAtGoal = m_progressAtSteps;
    m_autonomous = autonomous;

    if (autonomous) {
        llm::Message sys;
        sys.role = llm::Message::System;
        sys.blocks.append(llm::ContentBlock::makeText(QStringLiteral(
            "Бележка от ZM Office: РЕЖИМ БЕЗ ПРЕКЪСВАНИЯ — потребителят не е на линия до края на "
            "задачата. Не спирай и не чакай: решавай сам по документите на поръчката, уменията и "
            "знанието си; при избор — най-сигурният за поръчката вариант. ask_user не стига до "
            "потребителя (решаваш ти), одобренията (request_approval) се записват автоматично. "
            "Доведи задачата докрай и завърши с кратък отчет: какво е направено и всяко допускане, "
            "което потребителят трябва да прегледа.")));
        m_history.append(sys);
        note(QStringLiteral("Без прекъсвания: харнесът решава сам до края — въпросите ги решава "
                            "моделът, одобренията се записват автоматично."));
    }
    // Comes after the task is in the history and before callModel(), so the notes follow the task
    // and go out in the same request.
    injectNotes();
    Q_EMIT historyChanged();
    callModel();
    return QString();
}

// Adds the notes not yet in m_seenNotes as one system message, comparing them by their full text.
// If "A" and "B" were added before and the source now gives "B" and "C", only "C" is added; a
// reworded note counts as new.
void AgentLoop::injectNotes()
{
    if (!notesSource)
        return;
    QStringList fresh;
    for (const QString &n : notesSource()) {
        if (m_seenNotes.contains(n))
            continue;
        m_seenNotes.insert(n);
        fresh << n;
    }
    if (fresh.isEmpty())
        return;
    llm::Message sys;
    sys.role = llm::Message::System;
    sys.blocks.append(llm::ContentBlock::makeText(QStringLiteral("Бележка от ZM Office:\n- ")
                                                  + fresh.join(QStringLiteral("\n- "))));
    m_history.append(sys);
}

void AgentLoop::historyEdited(int index)
{
    // A summary covers the messages before its boundary index. With a boundary of 10, a change at
    // index 9 drops it, while one at index 10 or later leaves it valid.
    if ((m_bgStart >= 0 && index < m_bgStart) || (m_summaryReady && index < m_summaryCovers))
        dropSummary();
}

// The base must be computed from the current history, because its prompt and tools depend on what
// the history has loaded. Changes to m_history after this call do not reach the request.
llm::Request AgentLoop::modelRequest(const Base &b) const
{
    llm::Request r;
    r.model = m_config.model;
    r.info = m_config.info;
    r.system = b.system;
    r.messages = m_history;
    r.tools = b.tools;
    r.effort = m_config.effort;
    return r;
}

void AgentLoop::startRequest(const llm::Request &request)
{
    Q_EMIT requestStarting();
    // The key is asked for at each request and not kept, so a changed key takes effect with the
    // next one.
    const QString key = m_apiKey ? m_apiKey() : QString();
    if (!m_provider) {
        // A chat bound to a provider this build does not know. Like a real
        // request, the failure comes later and a stop in between cancels it.
        m_unknownProviderFailing = true;
        // With the loop as context object, the queued call is dropped if the loop is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // abortRequest() clears the flag but cannot take back the queued call, which then
                // ends here.
                if (!m_unknownProviderFailing)
                    return;
                m_unknownProviderFailing = false;
                onFailed(QStringLiteral("Доставчикът „%1“ не е наличен.").arg(m_config.provider), 400);
            },
            Qt::QueuedConnection);
        return;
    }
    m_provider->start(key, request);
}

bool AgentLoop::requestBusy() const
{
    return m_provider ? m_provider->isBusy() : m_unknownProviderFailing;
}

void AgentLoop::abortRequest()
{
    if (m_provider)
        m_provider->abort();
    m_unknownProviderFailing = false;
}

// Does one of three things: sends the next request, starts a compaction in its place, or waits for
// a background summary that is already running.
void AgentLoop::callModel()
{
    if (!m_apiKey || m_apiKey().isEmpty()) {
        QVariantMap e;
        e.insert(QStringLiteral("k"), QStringLiteral("error"));
        e.insert(QStringLiteral("text"),
                 QStringLiteral("Няма въведен API ключ. Добавете го в Настройки → Доставчици."));
        Q_EMIT appendUi({e});
        setStatus(Paused);
        return;
    }

    Base b = base();
    // m_justCompacted stays set until recordTurn(), so a history still over the limit after
    // compaction is sent as it is instead of being compacted again without end.
    if (!m_compacting && !m_justCompacted && m_history.size() >= 2) {
        int pictures = 0;
        // Pictures have limits of their own, apart from the token estimate: more than 30 can start
        // a background summary, more than 60 hold the request back.
        for (const llm::Message &m : std::as_const(m_history))
            for (const llm::ContentBlock &blk : m.blocks)
                pictures += int(blk.images.size());
        const qint64 e = estimate(b);
        const qint64 h = higherLimit();
        bool checked = false;
        if (m_summaryReady) {
            if (summaryUsable()) {
                applySummary();
                // The history has been replaced, so the sections and tools that follow from it
                // must be worked out again.
                b = base();
                checked = true;
            } else {
                dropSummary();
            }
        }
        // The estimate was taken before the summary was applied, so it says nothing about the new,
        // shorter history.
        if (!checked) {
            const bool hard = e > h || pictures > 60;
            if (hard) {
                // With no background summary under way, the compaction request goes out first, and
                // onFinished() passes its reply to finishCompaction().
                if (m_bgStart < 0) {
                    startCompaction();
                    return;
                }
                // A second summary would repeat the work of the running one. No request is sent
                // here: the loop shows as running, and the summary's deadline bounds the wait.
                m_waitingForBackground = true;
                beginWaiting();
                note(QStringLiteral("Контекстът наближава възможностите на модела (~%1 от %2 хил. токена) "
                                    "— изчаквам обобщението и продължавам.")
                         .arg(e / 1000)
                         .arg(contextBudget() / 1000));
                return;
            }
            // Between the work limit and the higher limit the summary is made on the side, and the
            // normal request below still goes out at once.
            if (m_bgStart < 0 && m_history.size() >= m_nextBackgroundAt
                && (e > workLimit(b) || pictures > 30))
                startBackgroundSummary(b);
        }
    }

    beginWaiting();
    startRequest(modelRequest(b));
}

void AgentLoop::onFinished(const llm::Turn &turn)
{
    // Recorded before the compaction check, so the tokens of compaction requests are counted too.
    UsageLog::instance()->record(m_chatId, m_config.provider,
                                 turn.model.isEmpty() ? m_config.model : turn.model, turn.usage);
    // The reply to a compaction request is a summary and not a turn of the chat, so it must not
    // reach recordTurn() or showTurn().
    if (m_compacting) {
        m_compacting = false;
        m_retries = 0;
        m_retryNoteId.clear();
        finishCompaction(turn.message.text().trimmed());
        return;
    }
    // This order matters: recordTurn() completes the thinking time, which showTurn() reads before
    // it resets the live state.
    recordTurn(turn);
    showTurn(turn);

    QList<llm::ContentBlock> calls;
    for (const llm::ContentBlock &b : turn.message.blocks)
        if (b.kind == llm::ContentBlock::ToolUse)
            calls.append(b);
    if (turn.stopReason == QLatin1String("refusal")) {
        note(QStringLiteral("Моделът отказа да отговори на тази заявка."));
        // The turn is already in the history, so if it holds tool calls they go on to get their
        // results below.
        if (calls.isEmpty()) {
            finishRun();
            return;
        }
    }
    if (!calls.isEmpty()) {
        m_remaining = calls;
        m_results.clear();
        processCalls();
        return;
    }
    // The cut text is kept, and a goal continuation may still follow it.
    if (turn.stopReason == QLatin1String("max_tokens"))
        note(QStringLiteral("Отговорът е прекъснат — достигнат е лимитът на изхода."));
    if (!continueGoal())
        finishRun();
}

void AgentLoop::recordTurn(const llm::Turn &turn)
{
    // Covers a turn that thought but streamed no text, such as one that went straight to a tool
    // call.
    if (m_thinkingStart >= 0 && m_thinkingMs == 0)
        m_thinkingMs = (m_turnTimer.isValid() ? m_turnTimer.elapsed() : 0) - m_thinkingStart;
    // Must run before m_retries is set to 0, as the text names the number of retries.
    if (!m_retryNoteId.isEmpty()) {
        QVariantMap ch;
        ch.insert(QStringLiteral("text"),
                  QStringLiteral("Временна грешка на модела — отговорът дойде след %1 нови опита.").arg(m_retries));
        Q_EMIT updateUi(m_retryNoteId, ch);
        m_retryNoteId.clear();
    }
    m_retries = 0;
    m_thinkingStripped = false;
    m_history.append(turn.message);
    // The task has its reply now and can no longer be withdrawn.
    m_pendingTaskIndex = -1;
    m_justCompacted = false;
    // A prompt of 120000 tokens and an output of 2000 give 122000 for the history up to and
    // including this turn. 0 means the provider reported no usage.
    m_measuredTokens = turn.usage.promptTotal > 0
                           ? llm::saturatingAdd(turn.usage.promptTotal, turn.usage.output)
                           : 0;
    // Taken after the append, so that the measured length includes the reply.
    m_measuredAt = int(m_history.size());
}

void AgentLoop::showTurn(const llm::Turn &turn)
{
    QList<QVariant> ui;
    // The head is shown once, above the first turn that follows a new task or a goal continuation.
    if (m_headPending) {
        ui.append(head());
        m_headPending = false;
    }
    QString text, thinking;
    for (const llm::ContentBlock &b : turn.message.blocks) {
        if (b.kind == llm::ContentBlock::Text)
            text += b.text;
        else if (b.kind == llm::ContentBlock::Thinking)
            thinking += b.text;
    }
    if (!thinking.trimmed().isEmpty()) {
        QVariantMap t;
        t.insert(QStringLiteral("k"), QStringLiteral("thinking"));
        t.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        t.insert(QStringLiteral("text"), thinking.trimmed());
        // Rounds to the nearest second: 3400 ms gives 3, and 3500 ms gives 4.
        t.insert(QStringLiteral("secs"), int((m_thinkingMs + 500) / 1000));
        ui.append(t);
    }
    if (!text.trimmed().isEmpty()) {
        QVariantMap t;
        t.insert(QStringLiteral("k"), QStringLiteral("text"));
        t.insert(QStringLiteral("text"), text.trimmed());
        t.insert(QStringLiteral("md"), true);
        ui.append(t);
    }
    if (!turn.model.isEmpty() && turn.model != m_config.model
        && m_config.provider == QLatin1String("anthropic")) {
        QVariantMap n;
        n.insert(QStringLiteral("k"), QStringLiteral("note"));
        n.insert(QStringLiteral("text"), QStringLiteral("Отговори резервният модел %1.").arg(turn.model));
        ui.append(n);
    }
    // Clears the streamed text before the finished blocks are added, otherwise the view would show
    // the reply twice for a moment. It also zeroes the thinking time, so it must come after the
    // block above.
    resetLive();
    if (!ui.isEmpty())
        Q_EMIT appendUi(ui);
    Q_EMIT historyChanged();
}

// Ends a run as Idle and frees the chat's document locks. The pauses in commitResults() do not
// come through here, so a paused run keeps its locks.
void AgentLoop::finishRun()
{
    m_pauseRequested = false;
    // Released before the status changes, so whoever reacts to Idle finds the documents free.
    if (m_locks)
        m_locks->releaseAll(m_chatId);
    setStatus(Idle);
    Q_EMIT historyChanged();
}

void AgentLoop::withdrawPendingTask()
{
    // The task is removed only while it is still the last message. With five messages and index 4
    // it is taken out, and historyEdited(4) then gets the index it had.
    if (m_pendingTaskIndex >= 0 && m_pendingTaskIndex == int(m_history.size()) - 1) {
        m_history.removeLast();
        historyEdited(int(m_history.size()));
    }
}
