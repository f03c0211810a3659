#pragma once
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QLockFile>
#include <QMutexLocker>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "orders/documenttype.h"

// What the office-format reader gives back for one input file. The reader
// lives above the order store; the composition root gives it to the store
// with OrderStore::setInputReader.
struct InputReading
{
    bool ok = false;
    QString text;      // the agent text of the content (empty on failure)
    QString error;     // the reader's failure text
    int pages = 0;     // page count, 0 when unknown
    QString note;      // the reader's remark on the content
    QStringList sheets; // sheet names, only for table content
};
using InputReader = std::function<InputReading(const QString &absolutePath)>;

// The orders folder: orders, their inputs, documents, versions, approvals and
// history. The only way the program reads or writes an order's documents.
// Made on the GUI thread; the agent's tools may also call it from their
// worker thread: every operation holds the store's mutex for its duration,
// and its signals are emitted on the thread that made the change (receivers
// on the GUI thread get them queued). Adding inputs, reloading and waiting
// for extractions belong to the store's own thread, as the readings they
// start report there.
//
// Several programs may open the same folder (the application and zmo-dev):
// every change of an order takes the order's lock file for its duration and
// first reads the order record from disk again. The order record is the
// commit point of a change: a document's new text is staged beside it, the
// record naming the new version is written, and only then is the text moved
// into place and the log line appended, with a journal in the order folder
// that lets the next opening finish or roll back a change cut short.
class OrderStore : public QObject
{
    Q_OBJECT
public:
    // Fixed names inside an order folder.
    static const QString RecordFile;  // "поръчка.json"
    static const QString InputsDir;   // "входящи"
    static const QString TextsDir;    // "входящи/.текст"
    static const QString DocsDir;     // "документи"
    static const QString HistoryDir;  // "история"
    static const QString LockFile;    // ".поръчка.lock", held while an order changes
    static const QString JournalFile; // ".журнал.json", the change in progress
    static const QString NewPrefix;     // ".new-", an order's folder while it is made
    static const QString RemovedPrefix; // ".removed-", an order's folder while it is deleted

    explicit OrderStore(const QString &root, QObject *parent = nullptr);
    ~OrderStore() override;

    static QString defaultRoot();
    QString root() const { return m_root; }
    // An order or object name as one line: other control characters are
    // dropped, and a name that held line breaks, tabs or such is simplified
    // (every run of white space one space); any other name is only trimmed.
    static QString oneLineName(const QString &name);

    // Orders
    void reload();
    QStringList orderIds() const;
    QString orderName(const QString &orderId) const;
    QString orderDir(const QString &orderId) const;
    QJsonObject orderRecord(const QString &orderId) const;
    bool hasOrder(const QString &orderId) const
    {
        const QMutexLocker guard(&m_mutex);
        return m_orders.contains(orderId);
    }
    [[nodiscard]] QString create(const QString &name, QString *error = nullptr);
    [[nodiscard]] bool saveOrder(const QString &orderId, QString *error = nullptr);
    [[nodiscard]] bool rename(const QString &orderId, const QString &newName,
                              QString *error = nullptr);
    // Removes the order and its folder; false, with the reason, when the
    // order stays (another program is changing it, the folder cannot move).
    [[nodiscard]] bool removeOrder(const QString &orderId, QString *error = nullptr);
    // How long a change waits for another program's change of the same
    // order before it gives up with a "busy" message (milliseconds).
    void setLockWait(int ms)
    {
        const QMutexLocker guard(&m_mutex);
        m_lockWaitMs = ms;
    }

    // Document kinds
    void addType(DocumentType *type); // takes ownership
    const DocumentType *type(const QString &docId) const;
    QList<const DocumentType *> types() const;
    void ensureDocument(const QString &orderId, const DocumentType *type);

    // Documents, versions and history
    QString docPath(const QString &orderId, const QString &docId) const;
    QString documentPath(const QString &orderId, const QString &docId) const
    {
        return docPath(orderId, docId);
    }
    QStringList documentIds(const QString &orderId) const;
    int version(const QString &orderId, const QString &docId) const;
    QString document(const QString &orderId, const QString &docId, int *version = nullptr) const;
    [[nodiscard]] bool write(const QString &orderId, const QString &docId, const QString &text,
                             const QString &by, const QString &summary, int expectedVersion,
                             QString *error = nullptr);
    [[nodiscard]] bool writeUnblocked(const QString &orderId, const QString &docId,
                                      const QString &text, const QString &by,
                                      const QString &summary, int expectedVersion,
                                      QString *error = nullptr);
    [[nodiscard]] bool undo(const QString &orderId, const QString &docId, const QString &by,
                            QString *error = nullptr);
    [[nodiscard]] bool remove(const QString &orderId, const QString &docId, const QString &by,
                              QString *error = nullptr);
    QJsonArray history(const QString &orderId, const QString &docId) const;

    // Approvals and dependency marks
    [[nodiscard]] bool approve(const QString &orderId, const QString &docId, int shownVersion,
                               const QString &by, QString *error = nullptr);
    QJsonObject approval(const QString &orderId, const QString &docId) const;
    bool isApproved(const QString &orderId, const QString &docId) const;
    // True also when the document does not exist (nothing to mark).
    [[nodiscard]] bool setDependency(const QString &orderId, const QString &docId,
                                     const QString &depId, int version,
                                     QString *error = nullptr);
    QJsonArray staleItems(const QString &orderId) const;
    QStringList staleNotes(const QString &orderId) const;
    [[nodiscard]] bool acknowledgeStale(const QString &orderId, const QString &docId,
                                        const QString &depId, const QString &by,
                                        QString *error = nullptr);

    // Inputs (files attached to an order) and their extracted texts
    // The reader of attached files; extractions left waiting start with it.
    void setInputReader(InputReader reader);
    InputReader inputReader() const
    {
        const QMutexLocker guard(&m_mutex);
        return m_inputReader;
    }
    [[nodiscard]] QString addInput(const QString &orderId, const QString &sourcePath,
                                   QString *error = nullptr);
    [[nodiscard]] QString putGeneratedInput(const QString &orderId, const QString &fileName,
                                            const QByteArray &bytes, const QString &key,
                                            QString *error = nullptr);
    void finishExtraction(const QString &orderId, const QString &inputId, const QString &text,
                          bool ok, const QString &failure, int pages, const QString &note,
                          const QStringList &sheets);
    QJsonArray inputs(const QString &orderId) const;
    QJsonObject findInput(const QString &orderId, const QString &query) const;
    QString inputText(const QString &orderId, const QString &inputId,
                      QString *status = nullptr) const;
    [[nodiscard]] bool setInputColumns(const QString &orderId, const QString &inputId,
                                       const QJsonObject &columns);
    // Runs the event loop until every extraction this store started (at
    // attaching or resumed at loading) has been stored.
    void waitForExtractions();

Q_SIGNALS:
    void ordersChanged();
    void orderChanged(const QString &orderId);

private:
    // What follows a committed order record on disk: a staged text moved
    // into place, a document file deleted, a log line appended.
    struct AfterCommit
    {
        QString moveFrom;
        QString moveTo;
        QString removePath;
        QString logPath;
        QJsonObject logLine;
        bool isEmpty() const
        {
            return moveFrom.isEmpty() && removePath.isEmpty() && logPath.isEmpty();
        }
    };
    // One change of an order record (see commitRecord).
    struct RecordChange
    {
        QJsonObject record;  // the whole new record
        QString failure;     // start of the sentence when the record cannot be saved
        QString lateFailure; // start of the sentence when a step after the commit fails
        AfterCommit after;
        bool announce = true; // emit orderChanged after the commit
    };
    // Holds an order's lock for one change; changes made inside it share it.
    class OrderLock
    {
    public:
        OrderLock(OrderStore *store, const QString &orderId, QString *error, bool refresh = true)
            : m_store(store)
            , m_orderId(orderId)
            , m_held(store->lockOrder(orderId, refresh, store->m_lockWaitMs, error))
        {
        }
        ~OrderLock()
        {
            if (m_held)
                m_store->unlockOrder(m_orderId);
        }
        explicit operator bool() const { return m_held; }
        Q_DISABLE_COPY_MOVE(OrderLock)

    private:
        OrderStore *m_store;
        QString m_orderId;
        bool m_held;
    };
    struct HeldLock
    {
        std::unique_ptr<QLockFile> file;
        int folder = -1;        // the order folder's handle the lock is reached through
        bool viaHandle = false; // false where the system offers no such path
        int depth = 0;
    };

    [[nodiscard]] bool writeImpl(const QString &orderId, const QString &docId,
                                 const QString &text, const QString &by, const QString &summary,
                                 int expectedVersion, bool checkBlocked, QString *error);
    [[nodiscard]] bool checkWrite(const QString &orderId, const QString &docId,
                                  const DocumentType *kind, const QString &text, int expected,
                                  bool checkBlocked, QString *error) const;
    [[nodiscard]] bool commitText(const QString &orderId, const QString &docId,
                                  const DocumentType *kind, const QString &path,
                                  const QString &hist, const QByteArray &text,
                                  const QString &by, const QString &summary, int current,
                                  QString *error);
    [[nodiscard]] bool keepCurrentText(const QString &orderId, const QString &docId,
                                       int version, QString *error,
                                       const QByteArray *current = nullptr);
    [[nodiscard]] bool commitRecord(const QString &orderId, const RecordChange &change,
                                    QString *error);
    [[nodiscard]] bool writeJournal(const QString &orderId, const QByteArray &recordBytes,
                                    const AfterCommit &after, QString *error);
    QString finishAfterCommit(const AfterCommit &after, bool repairing);
    QString busyMessage(const QString &orderId) const;
    [[nodiscard]] bool lockOrder(const QString &orderId, bool refresh, int waitMs,
                                 QString *error);
    void unlockOrder(const QString &orderId);
    [[nodiscard]] bool moveLockedFolder(const QString &orderId, const QString &to, QString *error);
    void refreshRecord(const QString &orderId);
    // The order record's file; empty (and *error) when a link leads it out.
    QString recordPath(const QString &orderId, QString *error = nullptr) const;
    void repairOrder(const QString &orderId);
    void repairJournal(const QString &orderId);
    void removeStaleTempFiles(const QString &orderId);
    void removeLeftoverFolders();
    void repairGeneratedScratch(const QString &orderId);
    QString historyBase(const QString &orderId, const QString &docId) const;
    QString titleOf(const QString &docId) const;
    QString attachInput(const QString &orderId, const QString &sourcePath,
                        const QJsonObject &extraFields, QString *error);
    static QString extractionName(const QString &orderId, const QString &inputId);
    void startExtraction(const QString &orderId, const QString &inputId);
    void resumeExtractions(const QString &orderId);
    // Unmarks the inputs whose reading is still running, at a normal end.
    void releaseExtractions();

    // Held by every public operation (recursive: operations call each other).
    mutable QRecursiveMutex m_mutex;
    QString m_root;
    std::vector<std::unique_ptr<DocumentType>> m_types;
    QHash<QString, QJsonObject> m_orders;
    InputReader m_inputReader;
    std::map<QString, HeldLock> m_locks; // order id → the lock this store holds
    int m_lockWaitMs = 2000;
};
