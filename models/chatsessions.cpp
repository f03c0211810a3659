// The chat list, creating, renaming and deleting chats, and the transcript
// queries of the chat engine.
#include "agent/skills/flow.h"
#include "agent/skills/skills.h"
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "core/clock.h"
#include "core/safepath.h"
#include "models/chatengine.h"
#include "models/log.h"
#include "orders/orderstore.h"

#include <QUuid>

#include <algorithm>

namespace {
const QString OrderIdKey = QStringLiteral("orderId");
const QString TitleKey = QStringLiteral("title");
const QString UntitledKey = QStringLiteral("untitled");
const QString UserTitleKey = QStringLiteral("userTitle");
} // namespace

// Follows m_order, and takes the date once so that all rows are grouped against the same day even
// around midnight.
QVariantList ChatEngine::sessions() const
{
    const QDate today = zclock::now().date();
    QVariantList rows;
    rows.reserve(m_order.size());
    for (const QString &id : std::as_const(m_order))
        rows.append(row(m_sessions.value(id), today));
    return rows;
}

// Starts from a copy of the chat's meta; the keys inserted afterwards replace any of the same name
// in it.
QVariantMap ChatEngine::row(const Session &s, const QDate &today) const
{
    QVariantMap r = s.meta;
    const QString orderId = s.meta.value(OrderIdKey).toString();
    r.insert(QStringLiteral("id"), s.id);
    r.insert(QStringLiteral("group"), chatTimeGroup(s.updated.date(), today));
    r.insert(QStringLiteral("when"), chatTimeLabel(s.updated, today));
    r.insert(QStringLiteral("status"), status(s.id));
    r.insert(QStringLiteral("orderName"),
             (m_deps.store && !orderId.isEmpty()) ? m_deps.store->orderName(orderId) : QString());
    const QString title = displayTitle(s);
    // An empty title is written only where meta has a title key to replace. Otherwise the row goes
    // without one.
    if (!title.isEmpty() || s.meta.contains(TitleKey))
        r.insert(TitleKey, title);
    r.insert(QStringLiteral("renamed"), !s.meta.value(UserTitleKey).toString().isEmpty());
    return r;
}

// A name given by the user wins, then the name of an order marked as named, then the title kept in
// meta.
QString ChatEngine::displayTitle(const Session &s) const
{
    const QString user = s.meta.value(UserTitleKey).toString();
    if (!user.isEmpty())
        return user;
    const QString orderId = s.meta.value(OrderIdKey).toString();
    if (m_deps.store && !orderId.isEmpty()
        && m_deps.store->orderRecord(orderId).value(QStringLiteral("named")).toBool())
        return m_deps.store->orderName(orderId);
    return s.meta.value(TitleKey).toString();
}

QString ChatEngine::titleOf(const QString &chatId) const
{
    const auto it = m_sessions.constFind(chatId);
    return it == m_sessions.cend() ? QString() : displayTitle(*it);
}

QString ChatEngine::createSession(const QVariantMap &meta)
{
    Session s;
    // Id128 writes the UUID as 32 hex digits without braces or dashes, so an id is "n" and 32
    // characters, fit for a file name.
    s.id = QStringLiteral("n") + QUuid::createUuid().toString(QUuid::Id128);
    s.meta = meta;
    if (!s.meta.contains(TitleKey))
        s.meta.insert(TitleKey, QStringLiteral("Нов чат"));
    // Set even when the caller brings a title, so the first task sent replaces that one too.
    s.meta.insert(UntitledKey, true);
    s.created = zclock::now();
    s.updated = s.created;
    const QString id = s.id;
    m_sessions.insert(id, s);
    raise(id);
    publishRaised();
    return id;
}

// Whitespace is collapsed and the name cut to 80 characters. An empty name removes the user's
// title, so displayTitle() falls back to the order's name or the stored title.
void ChatEngine::renameSession(const QString &id, const QString &title)
{
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return;
    QString t = title.simplified();
    if (t.size() > 80)
        t = t.left(80).trimmed();
    if (t.isEmpty()) {
        it->meta.remove(UserTitleKey);
    } else {
        it->meta.insert(UserTitleKey, t);
        it->meta.remove(UntitledKey);
    }
    markDirty(id);
    publishRaised();
}

// Winds the chat down in a fixed order: its loop, its document locks, its file, its session entry
// and last its order.
void ChatEngine::deleteSession(const QString &id)
{
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return;
    // Stopped while still connected, so what the loop signals during stop() reaches the engine and
    // what comes later does not.
    if (AgentLoop *loop = it->agent.data()) {
        loop->stop();
        loop->disconnect(this);
        loop->deleteLater();
    }
    if (m_deps.executor && m_deps.executor->locks())
        m_deps.executor->locks()->releaseAll(id);
    // After the chat's write under way, in place of one still waiting.
    m_writer.remove(m_store.pathFor(id), id);
    // Copied out because erase() ends the iterator. The erase must come before
    // dropOrderIfUnused(), which would otherwise find this very chat still using the order.
    const QString orderId = it->meta.value(OrderIdKey).toString();
    m_sessions.erase(it);
    dropOrderIfUnused(orderId);
    m_order.removeAll(id);
    m_raised.remove(id);
    m_dirty.remove(id);
    publishList();
}

void ChatEngine::dropOrderIfUnused(const QString &orderId)
{
    if (orderId.isEmpty() || !haveStore())
        return;
    // One other chat with the same order is enough to keep it.
    for (const Session &s : std::as_const(m_sessions))
        if (s.meta.value(OrderIdKey).toString() == orderId)
            return;
    // The id comes from a chat file: only an order the store lists, one
    // plain folder name inside the orders folder, is ever removed.
    if (!m_deps.store->hasOrder(orderId) || !safepath::isSafeRelative(orderId, 0))
        return;
    // An order another program is changing, or whose folder cannot move,
    // stays with its files; the reason goes to the log.
    QString error;
    if (!m_deps.store->removeOrder(orderId, &error))
        qCWarning(lcModels, "%s", qPrintable(error));
}

// An unknown chat gives an empty list.
QVariantList ChatEngine::messages(const QString &id, int revision) const
{
    Q_UNUSED(revision);
    return m_sessions.value(id).ui;
}

// Reads the live loop only: a chat without one is "idle" here even if its session holds a saved
// status such as the one rebind() stores.
QString ChatEngine::status(const QString &chatId) const
{
    const auto it = m_sessions.constFind(chatId);
    if (it == m_sessions.cend() || !it->agent)
        return QStringLiteral("idle");
    return it->agent->statusName();
}

// Takes several items at once so that they cause a single change signal, as with a task and its
// error.
void ChatEngine::appendUi(const QString &chatId, const QVariantList &items)
{
    const auto it = m_sessions.find(chatId);
    if (it == m_sessions.end())
        return;
    it->ui.append(items);
    transcriptChanged(chatId);
}

void ChatEngine::transcriptChanged(const QString &chatId)
{
    // Raised before the signal, so a handler that reads the revision already sees the new one.
    ++m_messagesRevision;
    Q_EMIT messagesChanged(chatId);
    markDirty(chatId);
}

void ChatEngine::noteFiles(const QString &chatId, const QStringList &names)
{
    if (names.isEmpty())
        return;
    appendUi(chatId, {QVariantMap{{QStringLiteral("k"), QStringLiteral("files")},
                                  {QStringLiteral("names"), names}}});
}

QString ChatEngine::orderOf(const QString &chatId) const
{
    return m_sessions.value(chatId).meta.value(OrderIdKey).toString();
}

void ChatEngine::setCurrentChat(const QString &id)
{
    if (id == m_currentChat)
        return;
    // Stored before the signals, because their handlers read it through currentLoop(). The stream
    // signal is needed too, since the live text, phase and tool now come from another chat's loop.
    m_currentChat = id;
    Q_EMIT currentChanged();
    Q_EMIT streamChanged();
}

// Applies the same test as availableSkills(), with the result converted for the interface.
QVariantList ChatEngine::skills() const
{
    const ToolRegistry *registry = m_deps.executor ? m_deps.executor->registry() : nullptr;
    return skills::toVariant(skills::available([registry](const QString &tool) {
        return registry && registry->find(tool) != nullptr;
    }));
}

// The cache is shared by all calls and has no lock, so this must be called from one thread only.
// Whatever is made for an id, known or not, is kept until the program ends.
QVariantMap ChatEngine::skillFlow(const QString &id) const
{
    // The flow charts are fixed in the program: each is made once per run.
    static QHash<QString, QVariantMap> cache;
    const auto it = cache.constFind(id);
    if (it != cache.cend())
        return *it;
    return *cache.insert(id, skills::flowToVariant(id, skills::flow(id)));
}
