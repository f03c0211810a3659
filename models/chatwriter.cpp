/*
 * Serialises chats and writes or removes their files on one worker thread, using rising ticket
 * numbers to tell which requests are finished. enqueue stamps a request, keeps the newest job of a
 * path in m_waiting and the path's turn in m_queue. run takes the first path, does the disk work
 * without the lock, then records the ticket in m_done and posts wakeWaiters to the object's own
 * thread. A path is pending while its ticket in m_done is below the one in m_asked.
 */
#include "models/chatwriter.h"

#include "core/clock.h"
#include "core/fileio.h"
#include "models/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

QJsonObject ChatFileState::toJson() const
{
    QJsonArray messages;
    for (const llm::Message &m : history)
        messages.append(m.toJson());
    QJsonObject o;
    // ChatStore::loadAll skips a file with any other version, so the two must change together.
    o.insert(QStringLiteral("version"), 1);
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("meta"), QJsonObject::fromVariantMap(meta));
    o.insert(QStringLiteral("created"), zclock::iso(created));
    o.insert(QStringLiteral("updated"), zclock::iso(updated));
    o.insert(QStringLiteral("binding"), binding);
    o.insert(QStringLiteral("status"), status);
    o.insert(QStringLiteral("pending"), pending);
    o.insert(QStringLiteral("history"), messages);
    o.insert(QStringLiteral("ui"), QJsonArray::fromVariantList(ui));
    o.insert(QStringLiteral("knownInputs"), QJsonArray::fromStringList(knownInputs));
    return o;
}

ChatWriter::ChatWriter(QObject *parent)
    : QObject(parent)
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("chat writer"));
    m_thread->start();
}

ChatWriter::~ChatWriter()
{
    {
        // The lock must be released before wait(): run needs it to see m_stopping and return.
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
}

void ChatWriter::write(const QString &path, ChatFileState state)
{
    // Braced values are evaluated left to right, so the id is copied before the state is moved
    // from. The 0 is replaced by enqueue.
    enqueue(path, {state.id, std::move(state), 0});
}

void ChatWriter::remove(const QString &path, const QString &chatId)
{
    enqueue(path, {chatId, std::nullopt, 0});
}

void ChatWriter::enqueue(const QString &path, Job job)
{
    QMutexLocker lock(&m_mutex);
    // Tickets start at 1, so the 0 that both hashes give for an unknown path means nothing was
    // asked.
    job.ticket = ++m_tickets;
    m_asked.insert(path, job.ticket);
    // A job still waiting keeps its place and takes the newer state.
    const auto waiting = m_waiting.find(path);
    // The path is already in m_queue and must not be added twice. If ticket 8 replaces 5,
    // finishing 8 also satisfies those waiting for 5.
    if (waiting != m_waiting.end()) {
        *waiting = std::move(job);
        return;
    }
    m_waiting.insert(path, std::move(job));
    m_queue.append(path);
    m_wake.wakeOne();
}

void ChatWriter::waitForAll()
{
    QMutexLocker lock(&m_mutex);
    // A job under way has left m_queue, so m_running is tested too.
    while (!m_queue.isEmpty() || !m_running.isEmpty())
        m_idle.wait(&m_mutex);
}

bool ChatWriter::isPending(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    return m_done.value(path) < m_asked.value(path);
}

void ChatWriter::whenDone(const QString &path, QObject *context, std::function<void()> done)
{
    quint64 ticket = 0;
    {
        QMutexLocker lock(&m_mutex);
        ticket = m_asked.value(path);
        if (m_done.value(path) >= ticket)
            ticket = 0;
    }
    if (ticket == 0) {
        done();
        return;
    }
    // The job may finish before this append, but wakeWaiters is queued on this object's thread and
    // runs after this call returns, so it still finds the waiter.
    m_waiters.append({path, ticket, context, std::move(done)});
}

void ChatWriter::wakeWaiters()
{
    QList<std::function<void()>> ready;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_waiters.begin(); it != m_waiters.end();) {
            if (m_done.value(it->path) < it->ticket) {
                ++it;
                continue;
            }
            if (it->context)
                ready.append(std::move(it->done));
            it = m_waiters.erase(it);
        }
    }
    // Called without the lock and after the loop, so a callback may use this object again without
    // a deadlock or a broken iterator.
    for (const std::function<void()> &done : std::as_const(ready))
        done();
}

void ChatWriter::run()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (m_queue.isEmpty() && !m_stopping)
            m_wake.wait(&m_mutex);
        // Stopping counts only once the queue is empty, so queued jobs are still done.
        if (m_queue.isEmpty())
            return;
        const QString path = m_queue.takeFirst();
        std::optional<Job> job = m_waiting.take(path);
        const quint64 ticket = job->ticket;
        m_running = path;
        lock.unlock();

        QString error;
        if (job->state) {
            const QByteArray bytes = QJsonDocument(job->state->toJson()).toJson(QJsonDocument::Compact);
            if (!writeFileViaTemp(path, bytes, &error))
                qCWarning(lcModels, "Чатът %s не е записан: %s", qPrintable(job->chatId), qPrintable(error));
        } else if (!removeFileSynced(path, &error)) {
            qCWarning(lcModels, "Файлът на чата %s не е изтрит: %s", qPrintable(job->chatId),
                      qPrintable(error));
        }
        // The state's copies are let go here, not under the lock.
        job.reset();

        lock.relock();
        m_running.clear();
        // A failed job is marked done too; otherwise its path would stay pending and its waiters
        // would never run.
        m_done.insert(path, ticket);
        m_idle.wakeAll();
        QMetaObject::invokeMethod(this, &ChatWriter::wakeWaiters, Qt::QueuedConnection);
    }
}
