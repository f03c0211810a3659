#pragma once
#include "agent/loop/agentloop.h"
#include "agent/skills/skills.h"
#include "agent/subagent/subagentrunner.h"
#include "domains/tp/goal.h"
#include "domains/vik/goal.h"
#include "llm/llmprovider.h"
#include "llm/records.h"
#include "models/chatstore.h"
#include "models/chatwriter.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class AppSettings;
class OrderStore;
class ToolExecutor;

// The chats behind the QML singleton Chats: every chat as a session in
// memory and in a JSON file of its own, the chat list with its date groups,
// the transcripts, and the agent loop of each chat. GUI thread only.
class ChatEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY sessionListChanged)
    Q_PROPERTY(int messagesRevision READ messagesRevision NOTIFY messagesChanged)
    Q_PROPERTY(QString currentChat READ currentChat WRITE setCurrentChat NOTIFY currentChanged)
    Q_PROPERTY(QString currentStatus READ currentStatus NOTIFY streamChanged)
    Q_PROPERTY(int revision READ revision NOTIFY bindingsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY streamChanged)
    Q_PROPERTY(bool pauseRequested READ pauseRequested NOTIFY streamChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY streamChanged)
    Q_PROPERTY(QString streamText READ streamText NOTIFY streamChanged)
    Q_PROPERTY(QString streamThinking READ streamThinking NOTIFY streamChanged)
    Q_PROPERTY(QString liveTool READ liveTool NOTIFY streamChanged)
    Q_PROPERTY(bool autonomous READ autonomous NOTIFY streamChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY streamChanged)
    Q_PROPERTY(QVariantList skills READ skills NOTIFY skillsChanged)
public:
    struct Session
    {
        QString id;
        QVariantMap meta;
        QDateTime created;
        QDateTime updated;
        QVariantList ui;
        QJsonObject binding;
        QPointer<AgentLoop> agent;
        QList<llm::Message> history;
        QString status;
        QJsonObject pending;
        QStringList knownInputs;
        tp::GoalState tpGoal;
        vik::GoalState vikGoal;
        // Why the chat's file could not be loaded; such a chat is listed
        // with this error, takes no task and is never written.
        QString unloadable;
    };

    // What the engine works with; the executor must be given, the store
    // here or, once it is open, through setOrderStore().
    struct Deps
    {
        OrderStore *store = nullptr;         // the program's one order store
        // Asked when a chat needs the store before it is given: opens it
        // and gives it with setOrderStore().
        std::function<void()> storeNeeded;
        const ToolExecutor *executor = nullptr; // with the tool registry and the document locks
        QString chatsDir;                    // ChatStore::defaultDir() in the program
        LlmProvider::Factory providers = &LlmProvider::create;
        AgentLoop::KeySource apiKey;         // the key of a chat's provider, when no settings are given
        // The default provider, its model and key for a chat's first task;
        // a loop reads its provider's key here at every request.
        AppSettings *settings = nullptr;
    };

    explicit ChatEngine(const Deps &deps, QObject *parent = nullptr);
    ~ChatEngine() override;

    // The order store, once it is open, for an engine made before it: the
    // chats show their orders' names from then on, and the agent loops of
    // chats left working are restored now.
    void setOrderStore(OrderStore *store);

    // Saving and loading. Chat files are written by the writer's thread:
    // saveDirty() and saveNow() take the chats' state and queue it, and a
    // chat's turn goes to the model only once its file holds what it sends.
    // Marks a chat changed: saved 300 ms after the last change, and first in
    // the chat list.
    void markDirty(const QString &chatId);
    void saveDirty();
    // Queues one chat's file now (its pending debounced save included).
    void saveNow(const QString &chatId);
    // Blocks until every chat file queued so far is written (or removed).
    void waitForSaves() { m_writer.waitForAll(); }
    // Whether a write of the chat's file is queued or under way.
    bool savePending(const QString &chatId) const { return m_writer.isPending(m_store.pathFor(chatId)); }
    QJsonObject toJson(const Session &s) const;
    // What the chat's file is to hold now.
    ChatFileState fileState(const Session &s) const;
    void loadAll();
    void armDayTimer();
    // The day timer's interval at now: until 00:00:05 of the next day, at
    // least 1 s and at most 24 h.
    static int dayTimerInterval(const QDateTime &now);
    void setStoreDir(const QString &dir);
    void reload();
    const ChatStore &store() const { return m_store; }
    const QTimer *saveTimer() const { return &m_saveTimer; }
    const QTimer *dayTimer() const { return &m_dayTimer; }

    // The chat's agent loop, made (and restored from the saved state) on
    // first use; null for an unknown chat.
    AgentLoop *ensureAgent(const QString &chatId);
    // Gives an unbound chat its provider, model and effort; a bound chat
    // keeps its binding. The chat is marked changed.
    void setBinding(const QString &chatId, const QJsonObject &binding);
    bool hasSession(const QString &chatId) const { return m_sessions.contains(chatId); }
    QJsonObject bindingOf(const QString &chatId) const { return m_sessions.value(chatId).binding; }

    // Sending a task and driving the chat's loop
    Q_INVOKABLE QString send(const QString &chatId, const QString &text, bool autonomous = false);
    Q_INVOKABLE void stop(const QString &chatId);
    Q_INVOKABLE void pause(const QString &chatId);
    Q_INVOKABLE void resume(const QString &chatId);
    Q_INVOKABLE QString fixAll(const QString &chatId);
    Q_INVOKABLE bool isBusy(const QString &chatId) const;

    // The provider, model and effort of a chat (the composer's model chip).
    // `revision` only makes QML bindings that pass Chats.revision re-run.
    Q_INVOKABLE QVariantMap binding(const QString &chatId, int revision = 0) const;
    Q_INVOKABLE QVariantMap modelMenu(const QString &chatId, int revision = 0) const;
    Q_INVOKABLE QString chooseModel(const QString &chatId, const QString &providerId, const QString &modelId);
    Q_INVOKABLE QString chooseEffort(const QString &chatId, const QString &effort);

    // Background jobs: the receiver of a loop's jobStarted. A tool that runs
    // its own job takes it; a job of kind "tp" runs as sub-agents; any other
    // fails the call. Stale requests are dropped.
    void startJob(const QString &chatId, const QString &toolId, const QString &toolName,
                  const QJsonObject &job);
    // The sub-agent runner working for a chat; null when none.
    SubAgentRunner *runnerOf(const QString &chatId) const;
    // The title of a chat from its first task: the first line, simplified,
    // cut to 58 characters and "…" when longer than 60.
    static QString titleFromTask(const QString &text);
    const QTimer *streamTimer() const { return &m_streamTimer; }

    // The live state of the chat on screen
    int revision() const { return m_revision; }
    bool busy() const { return isBusy(m_currentChat); }
    bool pauseRequested() const;
    QString phase() const;
    QString streamText() const;
    QString streamThinking() const;
    QString liveTool() const;
    bool autonomous() const;
    bool retrying() const;

    // Prompts: a chat's system prompt for the loaded sections, and the base
    // of a sub-agent's system prompt for the tools it is given.
    static QString systemPrompt(const QStringList &skills);
    QString subagentPrompt(const QStringList &tools) const;

    // The chat list and the transcripts. The list is the chats' rows, most
    // recently changed first.
    QVariantList sessions() const;
    int messagesRevision() const { return m_messagesRevision; }
    QString currentChat() const { return m_currentChat; }
    void setCurrentChat(const QString &id);
    QString currentStatus() const { return status(m_currentChat); }
    QVariantList skills() const;

    Q_INVOKABLE QString createSession(const QVariantMap &meta);
    Q_INVOKABLE void renameSession(const QString &id, const QString &title);
    Q_INVOKABLE void deleteSession(const QString &id);
    Q_INVOKABLE QVariantList messages(const QString &id, int revision = 0) const;
    Q_INVOKABLE QString status(const QString &chatId) const;
    Q_INVOKABLE void noteFiles(const QString &chatId, const QStringList &names);
    Q_INVOKABLE QString orderOf(const QString &chatId) const;
    Q_INVOKABLE QVariantMap skillFlow(const QString &id) const;
    void appendUi(const QString &chatId, const QVariantList &items);
    QString titleOf(const QString &chatId) const;

Q_SIGNALS:
    // Anything in the chat list changed: the whole list (sessionListChanged)
    // or the rows of chats that went to its top (sessionRaised).
    void sessionsChanged();
    // The list must be read again: a chat deleted, the day or an order's
    // name changed, the chats reloaded.
    void sessionListChanged();
    // One chat changed (its status, title, …) and is now first in the list;
    // row is its row as sessions() lists it. Every other row stays as it
    // was, so a view moves and updates this one row.
    void sessionRaised(const QVariantMap &row);
    void messagesChanged(const QString &chatId);
    void currentChanged();
    void streamChanged();
    void skillsChanged();
    void bindingsChanged();
    void needsKey(const QString &providerId);

private:
    // Whether the order store is there, asking for it first when it is not.
    bool haveStore();
    // The agent loops of the chats that were left working.
    void restoreWorking();
    Session sessionFromJson(const QJsonObject &o) const;
    // Marks the step card of a background job cut off by the program's end.
    void markInterruptedStep(Session &s, const QString &toolId);
    void connectAgent(const QString &chatId, AgentLoop *loop);
    bool offerJobToTool(AgentLoop *loop, const QString &toolId, const QString &toolName);
    SubAgentRunner::Setup runnerSetup(const AgentLoop *loop, const QString &orderId,
                                      const QJsonObject &job) const;
    void routeJobControl(const QString &chatId, const QString &toolId, const QString &action);
    void stopRunners();
    // The one place where a bound chat's binding is replaced.
    QString rebind(const QString &chatId, const QJsonObject &binding, const QString &note);
    // The loop's hooks: prompts, skill codes, key, continuation, progress, notes.
    void fillConfig(const Session &s, AgentLoop::Config &config);
    AgentLoop::KeySource keyHook(const QString &providerId) const;
    void installHooks(const QString &chatId, const QString &orderId, AgentLoop *loop);
    QString skillCode(const QString &skill) const;
    QList<skills::Skill> availableSkills() const;
    QStringList notesFor(const QString &chatId);
    long long progressOf(const QString &orderId) const;
    AgentLoop::Continuation continuationFor(const QString &chatId, int n);
    // The first task of an unbound chat: the default provider's binding, or
    // "no-key" with the user and error items shown.
    QString bindFirstTask(Session &s, const QString &text);
    void appendKeyError(const QString &chatId, const QString &text, const QString &error);
    void raiseRevision();
    const AgentLoop *currentLoop() const;
    void updateUi(const QString &chatId, const QString &itemId, const QVariantMap &changes);
    void transcriptChanged(const QString &chatId);
    // Removes the order with all its data when it is a known order directly
    // inside the orders folder and no chat works on it any more.
    void dropOrderIfUnused(const QString &orderId);
    QString displayTitle(const Session &s) const;
    QVariantMap row(const Session &s, const QDate &today) const;
    void queueSave(const QString &chatId);
    // The chat becomes first in the list, to be announced by publishRaised.
    void raise(const QString &chatId);
    // Announces the chats raised since the list was last announced.
    void publishRaised();
    // Announces the whole list.
    void publishList();

    Deps m_deps;
    ChatStore m_store;
    ChatWriter m_writer;
    QHash<QString, Session> m_sessions;
    QHash<QString, QPointer<SubAgentRunner>> m_runners;
    // The chat list's order, most recently changed first.
    QStringList m_order;
    // The chats raised since the list was last announced: always the first
    // ones of m_order.
    QSet<QString> m_raised;
    QSet<QString> m_dirty;
    QTimer m_saveTimer;
    QTimer m_dayTimer;
    QTimer m_streamTimer;
    int m_messagesRevision = 0;
    int m_revision = 0;
    QString m_currentChat;
};
