#pragma once
#include "agent/tools/tool.h"
#include "llm/llmprovider.h"
#include "llm/records.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class DocumentLocks;
class LlmProvider;
class OrderStore;
class QTimer;
class ToolExecutor;

// One agent conversation: the history sent to the model, the status of the
// work, the tool calls of the last turn, a running background job, retries,
// the context budget and the live state of the reply being streamed.
// Everything it shows reaches the chat view through its signals. GUI thread;
// a tool that runs on the executor's worker thread hands its result back
// here, and the loop waits for it without blocking the event loop.
class AgentLoop : public QObject
{
    Q_OBJECT
public:
    enum Status { Idle = 0, Running = 1, Paused = 2, Awaiting = 3 };

    struct Config
    {
        QString provider;
        QString model;
        llm::ModelInfo info;
        QString effort;
        QString systemPrompt;
        int stepLimit = 300;
        QString orderId;
        OrderStore *store = nullptr;
        QString by;
        QList<QString> allowedTools;
        QJsonObject scope;
        std::function<QString(const QList<QString> &sections)> promptFor;
        std::function<QString(const QString &skill)> skillSection;
        // Builds the loop's providers for the provider id.
        LlmProvider::Factory providers = &LlmProvider::create;
    };

    struct Continuation
    {
        QString message;
        QString note;
        QString stopNote;
    };

    // What every request starts with: system prompt, offered tools, loaded
    // sections and their size in characters.
    struct Base
    {
        QString system;
        QList<llm::ToolSpec> tools;
        QStringList sections;
        qint64 chars = 0;
    };

    // What the history has loaded: sections (sorted) and the tools called.
    struct Loaded
    {
        QStringList sections;
        QSet<QString> tools;
    };

    using ToolSource = std::function<QList<llm::ToolSpec>()>;
    using KeySource = std::function<QString()>;

    AgentLoop(const QString &chatId, const Config &config, const ToolExecutor *executor,
              ToolSource offeredTools, KeySource apiKey, DocumentLocks *locks,
              QObject *parent = nullptr);
    ~AgentLoop() override;

    // Hooks set by the owner; each may stay unset.
    std::function<QList<QString>()> notesSource;
    std::function<Continuation(int count)> continuation;
    std::function<long long()> progress;

    // Where a retry wait is started. Replaced in tests so that no test waits
    // for real time; the default starts the loop's single-shot timer.
    std::function<void(int ms)> retryScheduler;
    // Where the deadline of a background summary is started; the same kind
    // of replaceable hook. When it runs out, summaryOverdue() is called.
    std::function<void(int ms)> summaryDeadline;
    // A background summary is given up after this long without its answer,
    // so that a loop waiting for it never waits for ever.
    static constexpr int SummaryTimeoutMs = 10 * 60 * 1000;

    // Tasks and answers
    QString send(const QString &text, bool autonomous = false);
    void answer(const QString &text);

    // Background jobs report here (GUI thread).
    void finishJob(const QString &toolId, const ToolResult &result);
    void jobProgress(const QString &toolId, const QVariantMap &changes, const QString &liveText);
    void jobPaused(const QString &toolId);

    // Stop, pause and resume
    void stop();
    void pause();
    void resume();

    // Saved state
    QJsonObject pendingState() const;
    void restore(const QList<llm::Message> &history, const QString &statusName,
                 const QJsonObject &pending);
    QString interruptedJobId() const { return m_interruptedJobId; }

    // Offered tools and loaded sections
    Loaded loaded() const;
    Base base() const;
    qint64 baseTokens() const;

    // Context budget
    qint64 contextBudget() const;
    qint64 estimate(const Base &b) const;
    qint64 estimatedContext() const;
    qint64 workLimit(const Base &b) const;
    qint64 workLimit() const;
    // The higher limit: past it the history is compacted before the request.
    qint64 higherLimit() const;
    bool summaryUsable() const;

    // Read access for the owner
    QString chatId() const { return m_chatId; }
    const Config &config() const { return m_config; }
    const QList<llm::Message> &history() const { return m_history; }
    Status status() const { return m_status; }
    QString statusName() const { return statusName(m_status); }
    static QString statusName(Status s);
    bool pauseRequested() const { return m_pauseRequested; }
    bool autonomous() const { return m_autonomous; }
    bool retryWaiting() const { return m_retryWaiting; }
    QString phase() const { return m_phase; }
    QString liveText() const { return m_liveText; }
    QString liveThinking() const { return m_liveThinking; }
    QString liveTool() const { return m_liveTool; }
    bool hasJob() const { return m_hasJob; }
    // A tool call runs (or waits for its turn) in the executor, off this
    // step: its result comes later on this thread.
    bool callRunning() const { return m_hasRunning; }
    QString runningToolId() const { return m_hasRunning ? m_running.toolId : QString(); }
    QString jobToolId() const { return m_hasJob ? m_job.toolId : QString(); }
    // The arguments of the call that waits for its background job.
    QJsonObject jobInput() const { return m_hasJob ? m_job.input : QJsonObject(); }
    LlmProvider *provider() const { return m_provider; }

    // Failures and retries (class level)
    static bool retryable(int status, const QString &message);
    static int retryDelayMs(int attempt, const QString &message);
    static bool thinkingRejected(int status, const QString &message);
    static bool stripThinking(QList<llm::Message> &history);

    // The compacted history that replaces a long one.
    static QList<llm::Message> compactedHistory(const QList<llm::Message> &history,
                                                const QString &summary, qint64 tailChars,
                                                int covers, const QStringList &sections);
    static const QString CompactionMarker;
    // Whether text is a compaction note whose list of the tools used before
    // it names one of tools.
    static bool compactionNamesTool(const QString &text, const QSet<QString> &tools);

    // Size of a message in characters, for the context estimate.
    static qint64 messageChars(const llm::Message &m);

    // Called by the retry wait when it ends.
    void retryNow();
    // Called when the deadline of a background summary has passed: a summary
    // still running is aborted and given up as after a failure.
    void summaryOverdue();

Q_SIGNALS:
    void statusChanged();
    void liveChanged();
    void appendUi(const QList<QVariant> &blocks);
    void updateUi(const QString &blockId, const QVariantMap &changes);
    void historyChanged();
    // A model request of the chat is about to go out (after everything it
    // sends is in the history): the owner saves the chat now, so that a
    // crash during the request loses at most the running step.
    void requestStarting();
    void jobStarted(const QString &toolId, const QString &toolName, const QJsonObject &job);
    void jobControl(const QString &toolId, const QString &action);

private:
    // A provider for the configured id, owned by the loop; null when none.
    LlmProvider *makeProvider();
    // Turns
    void injectNotes();
    void callModel();
    void onFinished(const llm::Turn &turn);
    // A finished turn joins the history (with the measured context and the
    // retry note settled), then its thinking, text and notes are shown.
    void recordTurn(const llm::Turn &turn);
    void showTurn(const llm::Turn &turn);
    void onFailed(const QString &message, int status);
    void finishRun();
    QVariantMap head() const;
    void resetLive();
    // The live state of a request about to go out: phase "waiting", the
    // turn's clock started, status Running.
    void beginWaiting();
    // The message at index changed or went away: a summary that covers it
    // (ready or being made) no longer holds.
    void historyEdited(int index);
    void onThinkingDelta(const QString &text);
    void onTextDelta(const QString &text);
    void onToolStarted(const QString &toolId, const QString &name);
    void setStatus(Status s);
    void note(const QString &text);
    void startRequest(const llm::Request &request);
    // The request in flight on the chat's provider (or the failure queued for
    // a provider this build does not know), and its abort.
    bool requestBusy() const;
    void abortRequest();
    llm::Request modelRequest(const Base &b) const;
    void withdrawPendingTask();
    // The steps of stop(): the retry wait and the background summary; the
    // request in flight, whose streamed text so far is kept as the model's
    // reply; the background job; the calls not yet run, which become
    // failed results.
    void stopWaiting();
    void stopRequest();
    void keepCutReply(const QString &cut);
    void stopJob();
    void stopRunningCall();
    void stopPendingCalls();

    // Tool calls
    void processCalls();
    // The result of a call that has run now, or none when it runs in the
    // executor's turn (its result then comes to callDone).
    std::optional<ToolResult> startCall(const llm::ContentBlock &call);
    void callDone(quint64 ticket, const ToolResult &result);
    // Takes a call's result in: false when it stops the calls (a job or a
    // question waits).
    bool takeResult(const llm::ContentBlock &call, const ToolResult &result);
    void finishCalls();
    llm::ContentBlock resultBlock(const llm::ContentBlock &call, const ToolResult &result) const;
    void commitResults();
    bool continueGoal();
    ToolContext context() const;
    void startJob(const llm::ContentBlock &call, const ToolResult &result);
    void askQuestion(const llm::ContentBlock &call, const ToolResult &result);
    void answerAutonomously(const llm::ContentBlock &call, const ToolResult &result);

    // Context budget and compaction
    void dropSummary();
    void applySummary();
    void startCompaction();
    void startBackgroundSummary(const Base &b);
    void finishCompaction(const QString &reply);
    llm::Request summaryRequest(const Base &b) const;
    void onSummaryFinished(const llm::Turn &turn);
    void onSummaryFailed();
    void replaceHistory(const QList<llm::Message> &compacted);
    static QString takeSummary(const QString &replyText);
    // The comma-separated names on the line "label: …" among the three lines
    // after a compacted text's first line; empty when there is no such line.
    static QStringList compactedNames(const QString &text, const QString &label);
    int retryLimit() const { return m_autonomous ? 12 : 5; }
    // Jobs that read files (folders, the price library), as opposed to sub-agents.
    static bool isReadingJob(const QString &toolName);

    // identity
    QString m_chatId;
    Config m_config;
    const ToolExecutor *m_executor = nullptr;
    ToolSource m_offeredTools;
    KeySource m_apiKey;
    DocumentLocks *m_locks = nullptr;
    QPointer<LlmProvider> m_provider;
    bool m_unknownProviderFailing = false;

    // conversation
    QList<llm::Message> m_history;
    Status m_status = Idle;
    bool m_pauseRequested = false;
    bool m_autonomous = false;

    // task
    int m_pendingTaskIndex = -1;
    bool m_headPending = false;
    int m_steps = 0;
    bool m_planSeen = false;
    bool m_planReminded = false;
    int m_toolCalls = 0;
    int m_continuations = 0;
    long long m_progressAtSteps = -1;
    long long m_progressAtGoal = -1;
    QSet<QString> m_seenNotes;

    // tool calls
    QList<llm::ContentBlock> m_remaining;
    QList<llm::ContentBlock> m_results;
    llm::ContentBlock m_awaiting;
    bool m_hasAwaiting = false;
    llm::ContentBlock m_job;
    bool m_hasJob = false;
    // The call whose result the executor will deliver; the ticket tells its
    // result from that of a call given up by stop.
    llm::ContentBlock m_running;
    bool m_hasRunning = false;
    quint64 m_callTicket = 0;
    QString m_interruptedJobId;

    // retries
    QTimer *m_retryTimer = nullptr;
    QTimer *m_summaryTimer = nullptr;
    bool m_retryWaiting = false;
    int m_retries = 0;
    QString m_retryNoteId;
    bool m_thinkingStripped = false;

    // context
    qint64 m_measuredTokens = 0;
    int m_measuredAt = 0;
    bool m_compacting = false;
    bool m_justCompacted = false;
    int m_generation = 0;
    QPointer<LlmProvider> m_bgProvider;
    int m_bgStart = -1;
    int m_bgGeneration = 0;
    bool m_summaryReady = false;
    QString m_summaryText;
    int m_summaryCovers = 0;
    bool m_waitingForBackground = false;
    int m_nextBackgroundAt = 0;

    // live
    QString m_liveText;
    QString m_liveThinking;
    QString m_phase;
    QString m_liveTool;
    QElapsedTimer m_turnTimer;
    qint64 m_thinkingStart = -1;
    qint64 m_thinkingMs = 0;
};
