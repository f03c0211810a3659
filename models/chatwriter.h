#pragma once
#include "llm/records.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QWaitCondition>

#include <functional>
#include <optional>

class QThread;

// What a chat file holds. Taken from a session on the GUI thread as
// implicitly shared copies (no deep copy of the history), and turned into
// JSON on the thread that writes it.
struct ChatFileState
{
    QString id;
    QVariantMap meta;
    QDateTime created;
    QDateTime updated;
    QJsonObject binding;
    QString status;
    QJsonObject pending;
    QList<llm::Message> history;
    QVariantList ui;
    QStringList knownInputs;

    // The file's object: "version" 1 and the fields above.
    QJsonObject toJson() const;
};

// Writes chat files on a thread of its own, so that a long chat never holds
// the window up while it is serialised and synced. Each file is written
// whole through writeFileViaTemp (temporary file, sync, rename). One thread
// does every write in the order asked; a state of a chat still waiting for
// its turn is replaced by a later one, so the later state always wins on
// disk. A failed write is logged; nothing retries it.
class ChatWriter : public QObject
{
    Q_OBJECT
public:
    explicit ChatWriter(QObject *parent = nullptr);
    // Finishes every write and removal still queued, then stops the thread.
    ~ChatWriter() override;

    // Queues the file at path to be written whole with this state.
    void write(const QString &path, ChatFileState state);
    // Queues the removal of the file at path, after its write under way;
    // a write of it still waiting is dropped.
    void remove(const QString &path, const QString &chatId);
    // Blocks until everything queued so far is done.
    void waitForAll();
    // Whether a write or removal of path is queued or under way.
    bool isPending(const QString &path) const;
    // Calls done on this object's thread once everything queued for path
    // until now is done: at once when nothing is, else from the event loop.
    // Dropped when context is destroyed first.
    void whenDone(const QString &path, QObject *context, std::function<void()> done);

private:
    struct Job
    {
        QString chatId;
        std::optional<ChatFileState> state; // none: remove the file
        quint64 ticket = 0;
    };
    struct Waiter
    {
        QString path;
        quint64 ticket = 0;
        QPointer<QObject> context;
        std::function<void()> done;
    };

    void enqueue(const QString &path, Job job);
    void run();
    // Runs the waiters whose writes are done.
    void wakeWaiters();

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_idle;
    QStringList m_queue;               // paths in the order asked
    QHash<QString, Job> m_waiting;     // the job of each queued path
    QString m_running;                 // the path being written
    QHash<QString, quint64> m_asked;   // the last ticket given per path
    QHash<QString, quint64> m_done;    // the last ticket done per path
    quint64 m_tickets = 0;
    bool m_stopping = false;
    QList<Waiter> m_waiters;           // GUI thread only
    QThread *m_thread = nullptr;
};
