// The chat engine's sessions: the chat file written from a session and read
// back, debounced saving through the writer's thread, loading at start-up
// with the restart of chats that were busy, and the day timer that regroups
// the chat list.
#include "models/chatengine.h"

#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "core/clock.h"
#include "models/appsettings.h"
#include "models/chatgatedprovider.h"
#include "models/log.h"
#include "orders/orderstore.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>

namespace {

const QString InterruptedDetail = QStringLiteral("прекъснато — програмата беше затворена");

// A missing or malformed value gives an invalid QDateTime rather than an error, so a chat file
// without times still loads.
QDateTime readTime(const QJsonValue &v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODate);
}

} // namespace

ChatEngine::ChatEngine(const Deps &deps, QObject *parent)
    : QObject(parent)
    , m_deps(deps)
    , m_store(deps.chatsDir)
{
    // Assertions vanish in release builds, so the missing executor is also logged below. The
    // engine then still lists and loads chats, but ensureAgent() returns null for each of them.
    Q_ASSERT_X(deps.executor, "ChatEngine", "the tool executor must be given");
    if (!deps.executor)
        qCCritical(lcModels, "Чатовете нямат изпълнител на инструментите.");
    Q_ASSERT_X(deps.store || deps.storeNeeded, "ChatEngine", "no order store and no way to it");
    // Single-shot and restarted by each markDirty(), so a burst of changes ends in one write:
    // changes at 0 ms and 200 ms are saved together at 500 ms.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(300);
    connect(&m_saveTimer, &QTimer::timeout, this, &ChatEngine::saveDirty);
    // The engine lives as long as the process: a change made in the moments
    // before the program quits is written as it quits, not lost with the
    // pending save or left to the writer's thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            saveDirty();
            waitForSaves();
        });
    // Unlike the save timer, this one is not restarted while it runs. Live output therefore
    // reaches the views at most about 30 times a second and is not held back by a steady stream.
    m_streamTimer.setSingleShot(true);
    m_streamTimer.setInterval(33);
    connect(&m_streamTimer, &QTimer::timeout, this, &ChatEngine::streamChanged);
    // Chats show their orders' current names.
    if (deps.store)
        connect(deps.store, &OrderStore::ordersChanged, this, &ChatEngine::publishList);
    if (AppSettings *settings = deps.settings) {
        connect(settings, &AppSettings::defaultProviderChanged, this, &ChatEngine::raiseRevision);
        for (ProviderSettings *p : {settings->anthropic(), settings->deepseek()}) {
            connect(p, &ProviderSettings::keyChanged, this, &ChatEngine::raiseRevision);
            connect(p, &ProviderSettings::modelsChanged, this, &ChatEngine::raiseRevision);
            connect(p, &ProviderSettings::modelChanged, this, &ChatEngine::raiseRevision);
            connect(p, &ProviderSettings::effortChanged, this, &ChatEngine::raiseRevision);
        }
    }
    // Single-shot and armed again after each firing, because the time to the next midnight has to
    // be worked out anew each day.
    m_dayTimer.setSingleShot(true);
    connect(&m_dayTimer, &QTimer::timeout, this, [this] {
        publishList();
        armDayTimer();
    });
    // Comes after the timers and connections are set up, because loading can restore agent loops
    // whose signals mark chats dirty and start those timers.
    loadAll();
    armDayTimer();
}

// Covers an engine destroyed without the application's aboutToQuit. When that signal has already
// saved everything, the dirty set is empty and nothing is queued twice.
ChatEngine::~ChatEngine()
{
    // A change made in the last moments before the program closes is written
    // now rather than lost with the pending save.
    saveDirty();
    waitForSaves();
}

// Changes memory only: the write waits for the timer, and the chat's new place in the list waits
// for publishRaised() or publishList(). An unknown id is ignored, so a late signal for a deleted
// chat does no harm.
void ChatEngine::markDirty(const QString &chatId)
{
    const auto it = m_sessions.find(chatId);
    if (it == m_sessions.end())
        return;
    it->updated = zclock::now();
    raise(chatId);
    m_dirty.insert(chatId);
    m_saveTimer.start();
}

void ChatEngine::saveDirty()
{
    for (const QString &id : std::as_const(m_dirty))
        queueSave(id);
    m_dirty.clear();
}

void ChatEngine::saveNow(const QString &chatId)
{
    markDirty(chatId);
    // markDirty() has just added the chat and restarted the timer. Taking the chat out again
    // prevents a second write of the same state, and the timer keeps running only if other chats
    // still wait for it.
    m_dirty.remove(chatId);
    if (m_dirty.isEmpty())
        m_saveTimer.stop();
    queueSave(chatId);
}

void ChatEngine::queueSave(const QString &chatId)
{
    // A chat gets a file only once it has a binding, so one that was never given a task leaves
    // nothing on disk. An unloadable chat is skipped so that its unreadable file is not
    // overwritten by the placeholder session.
    const auto it = m_sessions.constFind(chatId);
    if (it == m_sessions.cend() || it->binding.isEmpty() || !it->unloadable.isEmpty())
        return;
    m_writer.write(m_store.pathFor(chatId), fileState(*it));
}

// Once a loop exists it holds the truth about status, pending work and history. ensureAgent()
// empties the session's own history and pending state when it hands them over, so saving those
// fields instead would erase the conversation.
ChatFileState ChatEngine::fileState(const Session &s) const
{
    const AgentLoop *loop = s.agent.data();
    ChatFileState f;
    f.id = s.id;
    f.meta = s.meta;
    f.created = s.created;
    f.updated = s.updated;
    f.binding = s.binding;
    f.status = loop ? loop->statusName() : s.status;
    f.pending = loop ? loop->pendingState() : s.pending;
    f.history = loop ? loop->history() : s.history;
    f.ui = s.ui;
    f.knownInputs = s.knownInputs;
    return f;
}

QJsonObject ChatEngine::toJson(const Session &s) const
{
    return fileState(s).toJson();
}

// Absent keys become empty values. The goal states and the agent are not read from the file; the
// loop is made later by ensureAgent() from the history, status and pending state kept here.
ChatEngine::Session ChatEngine::sessionFromJson(const QJsonObject &o) const
{
    Session s;
    s.id = o.value(QStringLiteral("id")).toString();
    s.meta = o.value(QStringLiteral("meta")).toObject().toVariantMap();
    s.created = readTime(o.value(QStringLiteral("created")));
    s.updated = readTime(o.value(QStringLiteral("updated")));
    s.binding = o.value(QStringLiteral("binding")).toObject();
    s.status = o.value(QStringLiteral("status")).toString();
    s.pending = o.value(QStringLiteral("pending")).toObject();
    for (const QJsonValue &v : o.value(QStringLiteral("history")).toArray())
        s.history.append(llm::Message::fromJson(v.toObject()));
    s.ui = o.value(QStringLiteral("ui")).toArray().toVariantList();
    for (const QJsonValue &v : o.value(QStringLiteral("knownInputs")).toArray())
        s.knownInputs.append(v.toString());
    return s;
}

// Adds to what is in memory and does not replace a session already there, which is why reload()
// clears the sessions and the order first.
void ChatEngine::loadAll()
{
    QList<ChatStore::Unloadable> unloadable;
    QList<QJsonObject> files = m_store.loadAll(&unloadable);
    // The times are compared as text, newest first, and a file without one goes last. This order
    // decides ties in the later sort by change time, which is stable, and also which of two files
    // with the same id is kept: the first.
    std::stable_sort(files.begin(), files.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("created")).toString()
               > b.value(QStringLiteral("created")).toString();
    });
    for (const QJsonObject &o : std::as_const(files)) {
        const QString id = o.value(QStringLiteral("id")).toString();
        if (id.isEmpty() || m_sessions.contains(id))
            continue;
        m_sessions.insert(id, sessionFromJson(o));
        m_order.append(id);
    }
    for (const ChatStore::Unloadable &u : std::as_const(unloadable)) {
        if (m_sessions.contains(u.id))
            continue;
        // A placeholder, so that the user sees the chat and its error. Its binding and status stay
        // empty, so restoreWorking() passes it over and ensureAgent() returns null for it.
        Session s;
        s.id = u.id;
        s.meta = {{QStringLiteral("title"), u.id}, {QStringLiteral("error"), u.error}};
        s.created = u.modified;
        s.updated = u.modified;
        s.ui = {QVariantMap{{QStringLiteral("k"), QStringLiteral("error")}, {QStringLiteral("text"), u.error}}};
        s.unloadable = u.error;
        m_sessions.insert(u.id, s);
        m_order.append(u.id);
    }
    // Most recently changed first; chats changed at the same time stay
    // newest-made first.
    std::stable_sort(m_order.begin(), m_order.end(), [this](const QString &a, const QString &b) {
        return m_sessions.value(a).updated > m_sessions.value(b).updated;
    });
    // Without the store yet, setOrderStore() restores them.
    if (m_deps.store)
        restoreWorking();
}

void ChatEngine::restoreWorking()
{
    // Works on a copy, because restoring a loop may lead to markDirty(), which reorders m_order
    // while it would be iterated.
    const QStringList ids = m_order;
    for (const QString &id : ids) {
        const auto it = m_sessions.constFind(id);
        // An empty status means the chat never ran and "idle" that it had finished. Any other
        // value was saved in the middle of work, so its loop is made now instead of on first use.
        if (it != m_sessions.cend() && !it->agent && !it->status.isEmpty()
            && it->status != QLatin1String("idle"))
            ensureAgent(id);
    }
}

// The callback is expected to call setOrderStore() before it returns, so the pointer is checked
// again afterwards. If opening fails, the answer is false and the caller makes no loop.
bool ChatEngine::haveStore()
{
    if (!m_deps.store && m_deps.storeNeeded)
        m_deps.storeNeeded();
    return m_deps.store != nullptr;
}

void ChatEngine::setOrderStore(OrderStore *store)
{
    // Giving the same store again does nothing, so its signal is not connected twice and the loops
    // are not restored again.
    if (!store || m_deps.store == store)
        return;
    Q_ASSERT_X(!m_deps.store, "ChatEngine::setOrderStore", "the store is given once");
    m_deps.store = store;
    // Chats show their orders' current names.
    connect(store, &OrderStore::ordersChanged, this, &ChatEngine::sessionsChanged);
    restoreWorking();
    Q_EMIT sessionsChanged();
}

// Also returns null without an executor, a binding or an order store, so callers must check the
// result. An existing loop is returned before the store is asked for.
AgentLoop *ChatEngine::ensureAgent(const QString &chatId)
{
    const auto it = m_sessions.find(chatId);
    if (it == m_sessions.end() || !m_deps.executor)
        return nullptr;
    if (it->agent)
        return it->agent;
    if (it->binding.isEmpty() || !haveStore())
        return nullptr;
    AgentLoop::Config config;
    fillConfig(*it, config);
    // The binding shows what is sent.
    if (config.effort != it->binding.value(QStringLiteral("effort")).toString())
        it->binding.insert(QStringLiteral("effort"), config.effort);
    const ToolRegistry *registry = m_deps.executor->registry();
    auto *loop = new AgentLoop(
        chatId, config, m_deps.executor, [registry] { return registry->specs(); },
        keyHook(config.provider), m_deps.executor->locks(), this);
    installHooks(chatId, config.orderId, loop);
    // The loop takes over the saved conversation before the session's copies are cleared. The
    // engine's signal connections come last, so what the loop emits while restoring does not
    // change the chat or mark it dirty.
    loop->restore(it->history, it->status, it->pending);
    it->history.clear();
    it->pending = QJsonObject();
    it->agent = loop;
    if (!loop->interruptedJobId().isEmpty())
        markInterruptedStep(*it, loop->interruptedJobId());
    connectAgent(chatId, loop);
    return loop;
}

// Builds the configuration from the binding, so a chat keeps its provider and model when the
// defaults in the settings change. Without settings, the stored model details and effort are used
// unchanged.
void ChatEngine::fillConfig(const Session &s, AgentLoop::Config &config)
{
    config.provider = s.binding.value(QStringLiteral("provider")).toString();
    config.model = s.binding.value(QStringLiteral("model")).toString();
    config.info = llm::ModelInfo::fromJson(s.binding.value(QStringLiteral("info")).toObject());
    config.effort = s.binding.value(QStringLiteral("effort")).toString();
    // The effort sent is always one the bound model offers: a stored effort
    // it lacks (or one bound for another model) becomes its effective effort.
    if (ProviderSettings *p = m_deps.settings ? m_deps.settings->provider(config.provider) : nullptr) {
        // Model details saved without an id or an effort list cannot validate the effort, so they
        // are looked up again in the settings, under the canonical id when the provider knows one.
        if (config.info.id.isEmpty() || config.info.efforts.isEmpty()) {
            const QString canonical = p->provider() ? p->provider()->canonicalModelId(config.model) : config.model;
            config.info = p->findModel(canonical.isEmpty() ? config.model : canonical);
        }
        config.effort = p->effectiveEffortFor(config.info, config.effort);
    }
    config.systemPrompt = systemPrompt({});
    config.orderId = s.meta.value(QStringLiteral("orderId")).toString();
    config.store = m_deps.store;
    config.by = config.info.name.isEmpty() ? config.model : config.info.name;
    config.promptFor = [](const QList<QString> &sections) { return systemPrompt(sections); };
    config.skillSection = [this](const QString &skill) { return skillCode(skill); };
    // A turn goes to the model once the chat's file holds it.
    const LlmProvider::Factory inner = m_deps.providers;
    const QString path = m_store.pathFor(s.id);
    ChatWriter *writer = &m_writer;
    // The lambda holds the chat's path and the writer, not the session, whose address in the hash
    // can change. The gate opens when the writer has finished with that path, which relies on
    // requestStarting having queued the save first.
    config.providers = [inner, path, writer](const QString &id, QObject *parent) -> LlmProvider * {
        LlmProvider *provider = inner ? inner(id, nullptr) : nullptr;
        if (!provider)
            return nullptr;
        return new GatedProvider(
            provider,
            [writer, path](QObject *context, std::function<void()> open) {
                writer->whenDone(path, context, std::move(open));
            },
            parent);
    };
}

void ChatEngine::markInterruptedStep(Session &s, const QString &toolId)
{
    // Searched from the end, since the interrupted step is among the latest items. The item is a
    // copy and has to be put back into the list.
    for (qsizetype i = s.ui.size() - 1; i >= 0; --i) {
        QVariantMap item = s.ui.at(i).toMap();
        if (item.value(QStringLiteral("id")).toString() != toolId)
            continue;
        item.insert(QStringLiteral("st"), QStringLiteral("error"));
        item.insert(QStringLiteral("detail"), InterruptedDetail);
        s.ui[i] = item;
        return;
    }
}

void ChatEngine::connectAgent(const QString &chatId, AgentLoop *loop)
{
    connect(loop, &AgentLoop::appendUi, this,
            [this, chatId](const QList<QVariant> &items) { appendUi(chatId, items); });
    connect(loop, &AgentLoop::updateUi, this,
            [this, chatId](const QString &itemId, const QVariantMap &changes) {
                updateUi(chatId, itemId, changes);
            });
    connect(loop, &AgentLoop::historyChanged, this, [this, chatId] { markDirty(chatId); });
    // The user's task and each finished tool turn are on disk before the
    // model is asked again.
    connect(loop, &AgentLoop::requestStarting, this, [this, chatId] { saveNow(chatId); });
    // Queued: the job starts one event-loop turn after the loop asked for it.
    connect(
        loop, &AgentLoop::jobStarted, this,
        [this, chatId](const QString &toolId, const QString &toolName, const QJsonObject &job) {
            startJob(chatId, toolId, toolName, job);
        },
        Qt::QueuedConnection);
    connect(loop, &AgentLoop::jobControl, this,
            [this, chatId](const QString &toolId, const QString &action) {
                routeJobControl(chatId, toolId, action);
            });
    connect(loop, &AgentLoop::liveChanged, this, [this, chatId] {
        // Output of chats that are not on screen is ignored here; their text comes in through
        // appendUi and updateUi.
        if (chatId == m_currentChat && !m_streamTimer.isActive())
            m_streamTimer.start();
    });
    connect(loop, &AgentLoop::statusChanged, this, [this, chatId] {
        // Marking comes first: it raises the chat and records it, and publishRaised() then
        // announces the row with its new status.
        markDirty(chatId);
        publishRaised();
        if (chatId == m_currentChat)
            Q_EMIT streamChanged();
    });
}

void ChatEngine::updateUi(const QString &chatId, const QString &itemId, const QVariantMap &changes)
{
    const auto it = m_sessions.find(chatId);
    if (it == m_sessions.end())
        return;
    for (qsizetype i = it->ui.size() - 1; i >= 0; --i) {
        QVariantMap item = it->ui.at(i).toMap();
        if (item.value(QStringLiteral("id")).toString() != itemId)
            continue;
        for (auto c = changes.cbegin(); c != changes.cend(); ++c)
            item.insert(c.key(), c.value());
        it->ui[i] = item;
        break;
    }
    // Sent even when no item has this id.
    transcriptChanged(chatId);
}

void ChatEngine::setBinding(const QString &chatId, const QJsonObject &binding)
{
    const auto it = m_sessions.find(chatId);
    // Only the first binding is taken, so a running conversation cannot be moved to another
    // provider by a second call.
    if (it == m_sessions.end() || !it->binding.isEmpty())
        return;
    it->binding = binding;
    markDirty(chatId);
    raiseRevision();
}

void ChatEngine::raiseRevision()
{
    ++m_revision;
    Q_EMIT bindingsChanged();
}

// At 23:59:50 the result is 15000 ms. At 00:00:00 the target is 86405000 ms away and is cut to
// 86400000. The five seconds past midnight keep a slightly early timer from firing while it is
// still the old day.
int ChatEngine::dayTimerInterval(const QDateTime &now)
{
    const QDateTime target(now.date().addDays(1), QTime(0, 0, 5));
    const qint64 ms = now.msecsTo(target);
    return int(std::clamp<qint64>(ms, 1000, 86400000));
}

void ChatEngine::armDayTimer()
{
    m_dayTimer.start(dayTimerInterval(zclock::now()));
}

// Affects later paths only; the sessions in memory stay as they are until reload() reads the new
// folder.
void ChatEngine::setStoreDir(const QString &dir)
{
    m_store.setDir(dir);
}

void ChatEngine::raise(const QString &chatId)
{
    // Recorded even when the chat is already first, because its row may have changed and still has
    // to be announced.
    m_raised.insert(chatId);
    if (!m_order.isEmpty() && m_order.first() == chatId)
        return;
    m_order.removeOne(chatId);
    m_order.prepend(chatId);
}

void ChatEngine::publishRaised()
{
    // The raised chats are the first ones of the list: announced from the
    // lowest up, each going to the top, they leave a view in this order.
    const qsizetype count = qMin(m_raised.size(), m_order.size());
    // With the order C, B, A and C and B raised, the first two places match and B is announced
    // before C, leaving a view at C, B, A. If a chat that was not raised stands among them, moving
    // single rows would give a wrong order, so the whole list is announced.
    for (qsizetype i = 0; i < count; ++i) {
        if (!m_raised.contains(m_order.at(i))) {
            publishList();
            return;
        }
    }
    const QDate today = zclock::now().date();
    for (qsizetype i = count - 1; i >= 0; --i)
        Q_EMIT sessionRaised(row(m_sessions.value(m_order.at(i)), today));
    m_raised.clear();
    Q_EMIT sessionsChanged();
}

void ChatEngine::publishList()
{
    // A view that reads the whole list again already sees the raised rows, so they must not be
    // announced a second time.
    m_raised.clear();
    Q_EMIT sessionListChanged();
    Q_EMIT sessionsChanged();
}

void ChatEngine::reload()
{
    // Runners are stopped while their chats' sessions and loops still exist.
    stopRunners();
    // A loop that goes is cut off from the engine at once, so that nothing
    // it still sends reaches a chat loaded in its place.
    for (Session &s : m_sessions) {
        if (s.agent) {
            s.agent->disconnect(this);
            // Deleted later, not at once, because reload() may have been reached from a signal of
            // this very loop.
            s.agent->deleteLater();
        }
    }
    m_sessions.clear();
    m_order.clear();
    // Changes still waiting for the save timer are dropped, not written; the chats come back as
    // their last queued write left them.
    m_dirty.clear();
    m_saveTimer.stop();
    // The files are read as the writes already asked for leave them.
    waitForSaves();
    loadAll();
    publishList();
}
