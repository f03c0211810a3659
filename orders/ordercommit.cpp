// How a change reaches an order folder: the order's lock between programs,
// the order record as the commit point, the journal of a change in progress
// and the repair of what a crash left half done.
#include "orders/orderstore.h"
#include "orders/log.h"

#include "core/clock.h"
#include "core/fileio.h"
#include "core/safepath.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString OrderStore::LockFile = QStringLiteral(".поръчка.lock");
const QString OrderStore::JournalFile = QStringLiteral(".журнал.json");

namespace {

QByteArray commitHash(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray commitReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString commitRelative(const QString &dir, const QString &path)
{
    return path.isEmpty() ? QString() : QDir(dir).relativeFilePath(path);
}

// A path the journal names, when it lies inside the order folder.
QString commitResolve(const QString &dir, const QJsonValue &rel)
{
    const QString r = rel.toString();
    if (r.isEmpty() || QDir::isAbsolutePath(r))
        return QString();
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + r);
    return safepath::isInside(dir, path) ? path : QString();
}

// The last whole line of a history log as a JSON object (empty when none).
QJsonObject commitLastLogLine(const QString &path)
{
    const QList<QByteArray> lines = commitReadBytes(path).split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->trimmed().isEmpty())
            return QJsonDocument::fromJson(*it).object();
    }
    return QJsonObject();
}

} // namespace

// ---------------------------------------------------------------- the lock

QString OrderStore::busyMessage(const QString &orderId) const
{
    const QString name = orderName(orderId);
    return QStringLiteral("Поръчката „%1“ в момента се променя от друга програма. "
                          "Опитайте отново след малко.")
        .arg(name.isEmpty() ? orderId : name);
}

bool OrderStore::lockOrder(const QString &orderId, bool refresh, int waitMs, QString *error)
{
    HeldLock &held = m_locks[orderId];
    if (held.depth > 0) {
        ++held.depth;
        return true;
    }
    const QString dir = orderDir(orderId);
    const QString path = dir + QLatin1Char('/') + LockFile;
    // A lock file found on disk is that of a change still running elsewhere
    // or of one cut short (then it is stale and taken over); a journal is
    // always one cut short. Either way the order is repaired once locked.
    const bool leftOver = QFileInfo::exists(path)
                          || QFileInfo::exists(dir + QLatin1Char('/') + JournalFile);
    const QString name = orderName(orderId).isEmpty() ? orderId : orderName(orderId);
    const auto refuse = [this, &orderId, error, &name](bool busy) {
        m_locks.erase(orderId);
        if (error)
            *error = busy ? busyMessage(orderId)
                          : QStringLiteral("Поръчката „%1“ не може да се заключи за промяна: "
                                           "папката ѝ не е достъпна за запис.")
                                .arg(name);
        return false;
    };
    // The lock file is reached through a handle of the folder, so that the
    // lock goes along when the folder itself is moved (an order being made
    // or removed) and is given up where the folder then lies.
    const int folder = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return refuse(false);
    const QString handle = QStringLiteral("/proc/self/fd/%1").arg(folder);
    const bool viaHandle = QFileInfo(handle).isDir();
    const QString lockPath = (viaHandle ? handle : dir) + QLatin1Char('/') + LockFile;
    // An empty lock file is one whose writer was killed: taken over within
    // the wait, not after Qt's stale time.
    auto file = std::make_unique<QLockFile>(lockPath);
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        (void)removeAbandonedLockFile(lockPath);
        if (file->tryLock(int(std::min<qint64>(deadline.remainingTime(), 250))))
            break;
        if (file->error() != QLockFile::LockFailedError || deadline.hasExpired()) {
            ::close(folder);
            return refuse(file->error() == QLockFile::LockFailedError);
        }
    }
    // The folder was moved away (the order removed) while this waited.
    struct stat held_st;
    struct stat named_st;
    if (::fstat(folder, &held_st) != 0 || ::stat(QFile::encodeName(dir).constData(), &named_st) != 0
        || held_st.st_ino != named_st.st_ino || held_st.st_dev != named_st.st_dev) {
        file->unlock();
        ::close(folder);
        return refuse(false);
    }
    held.file = std::move(file);
    held.folder = folder;
    held.viaHandle = viaHandle;
    held.depth = 1;
    if (leftOver)
        repairOrder(orderId);
    if (refresh)
        refreshRecord(orderId);
    return true;
}

void OrderStore::unlockOrder(const QString &orderId)
{
    const auto it = m_locks.find(orderId);
    if (it == m_locks.end() || --it->second.depth > 0)
        return;
    it->second.file->unlock();
    ::close(it->second.folder);
    m_locks.erase(it);
}

// Moves the folder of an order this store holds locked (an order being made
// or removed) to a name that must be free; the lock goes along. Without a
// handle to reach the lock by, the lock is given up just before the move.
bool OrderStore::moveLockedFolder(const QString &orderId, const QString &to, QString *error)
{
    const auto it = m_locks.find(orderId);
    if (it != m_locks.end() && !it->second.viaHandle)
        it->second.file->unlock();
    return moveFolderNoReplace(orderDir(orderId), to, error);
}

// Another program may have changed the order since it was read: a change
// starts from the record on disk. A record that cannot be read leaves the
// one in memory.
void OrderStore::refreshRecord(const QString &orderId)
{
    const QString file = recordPath(orderId);
    if (file.isEmpty())
        return;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(commitReadBytes(file), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject rec = doc.object();
    if (rec.value(QStringLiteral("version")).toInt() != 1
        || rec.value(QStringLiteral("id")).toString() != orderId)
        return;
    m_orders.insert(orderId, rec);
}

// ---------------------------------------------------------------- commit

// The one way a change reaches the order record: the record is stamped and
// written (the commit point); what must follow it on disk (a staged text
// moved into place, a file deleted, a log line) is first written into the
// journal, so that a crash after the commit is finished at the next opening
// and one before it is rolled back. Emits orderChanged after a commit.
//
// A change with such steps is taken back from memory when the record cannot
// be saved (it did not happen); a change of the record alone stays in memory
// for the next successful save.
bool OrderStore::commitRecord(const QString &orderId, const RecordChange &change, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QJsonObject rec = change.record;
    rec.insert(QStringLiteral("updated"), zclock::nowIso());
    const QByteArray bytes = QJsonDocument(rec).toJson(QJsonDocument::Indented);
    const QString dir = orderDir(orderId);
    const QString journal = dir + QLatin1Char('/') + JournalFile;
    const bool journaled = !change.after.isEmpty();
    const auto discard = [&change, &journal, journaled] {
        if (!change.after.moveFrom.isEmpty())
            (void)removeFileSynced(change.after.moveFrom); // a leftover is removed at the next opening
        if (journaled)
            (void)removeFileSynced(journal); // a leftover journal no longer matches the record
    };
    QString err;
    const QString file = recordPath(orderId, &err);
    if (file.isEmpty()) {
        discard();
        return fail(change.failure + err);
    }
    if (journaled && !writeJournal(orderId, bytes, change.after, &err)) {
        discard();
        return fail(change.failure + err);
    }
    if (!writeFileViaTemp(file, bytes, &err)) {
        discard();
        if (!journaled)
            m_orders.insert(orderId, rec);
        return fail(change.failure + err);
    }
    m_orders.insert(orderId, rec);
    const QString late = finishAfterCommit(change.after, false);
    // The journal stays when a step failed, so that the next opening retries
    // it. A finished change's journal that a crash brings back is finished
    // again at the next opening, which changes nothing (its record is on
    // disk, its text in place, its log line the last), or, after a later
    // change of the record, dropped: its removal needs no sync.
    if (journaled && late.isEmpty() && !removeFile(journal, &err))
        qCWarning(lcOrders, "Journal of %s not removed: %s", qPrintable(orderId), qPrintable(err));
    if (change.announce)
        Q_EMIT orderChanged(orderId);
    if (!late.isEmpty())
        return fail(change.lateFailure + late);
    return true;
}

bool OrderStore::writeJournal(const QString &orderId, const QByteArray &recordBytes,
                              const AfterCommit &after, QString *error)
{
    const QString dir = orderDir(orderId);
    QJsonObject j{{QStringLiteral("record"), QString::fromLatin1(commitHash(recordBytes))}};
    if (!after.moveFrom.isEmpty())
        j.insert(QStringLiteral("move"),
                 QJsonObject{{QStringLiteral("from"), commitRelative(dir, after.moveFrom)},
                             {QStringLiteral("to"), commitRelative(dir, after.moveTo)}});
    if (!after.removePath.isEmpty())
        j.insert(QStringLiteral("remove"), commitRelative(dir, after.removePath));
    if (!after.logPath.isEmpty())
        j.insert(QStringLiteral("log"),
                 QJsonObject{{QStringLiteral("file"), commitRelative(dir, after.logPath)},
                             {QStringLiteral("line"), after.logLine}});
    // A new file synced once: a journal cut short by a crash does not parse
    // and counts as none, which is right, since the record is written only
    // after it. One left by a change whose steps could not be finished is
    // replaced, as that change's record is replaced too.
    const QString path = dir + QLatin1Char('/') + JournalFile;
    const QByteArray bytes = QJsonDocument(j).toJson(QJsonDocument::Compact);
    if ((QFileInfo::exists(path) || QFileInfo(path).isSymLink()) && !removeFile(path, error))
        return false;
    return writeNewFile(path, bytes, error);
}

// The steps after a commit; each may run again after a crash without harm
// (a repair appends the log line only when it is not the log's last line).
// Returns the error of a failed move or removal.
QString OrderStore::finishAfterCommit(const AfterCommit &after, bool repairing)
{
    QString failure;
    QString err;
    if (!after.moveFrom.isEmpty() && QFileInfo::exists(after.moveFrom)
        && !replaceFile(after.moveFrom, after.moveTo, &err))
        failure = err;
    if (!after.removePath.isEmpty() && !removeFileSynced(after.removePath, &err))
        failure = err;
    if (!after.logPath.isEmpty()
        && !(repairing && commitLastLogLine(after.logPath) == after.logLine)) {
        QDir().mkpath(QFileInfo(after.logPath).absolutePath());
        // A log that cannot be written loses its line; the change stands.
        if (!appendLine(after.logPath, QJsonDocument(after.logLine).toJson(QJsonDocument::Compact),
                        &err))
            qCWarning(lcOrders, "History log not written: %s", qPrintable(err));
    }
    return failure;
}

// ---------------------------------------------------------------- repair

// Runs with the order's lock held, so no change of this store's kind is in
// progress: a journal and temporary files are what a crash left.
void OrderStore::repairOrder(const QString &orderId)
{
    repairJournal(orderId);
    repairGeneratedScratch(orderId);
    removeStaleTempFiles(orderId);
}

void OrderStore::repairJournal(const QString &orderId)
{
    const QString dir = orderDir(orderId);
    const QString path = dir + QLatin1Char('/') + JournalFile;
    if (!QFileInfo::exists(path))
        return;
    const QJsonObject j = QJsonDocument::fromJson(commitReadBytes(path)).object();
    AfterCommit after;
    const QJsonObject move = j.value(QStringLiteral("move")).toObject();
    after.moveFrom = commitResolve(dir, move.value(QStringLiteral("from")));
    after.moveTo = commitResolve(dir, move.value(QStringLiteral("to")));
    // Only the store's own staged files are ever moved.
    if (after.moveTo.isEmpty() || !isTempFileName(QFileInfo(after.moveFrom).fileName()))
        after.moveFrom.clear();
    after.removePath = commitResolve(dir, j.value(QStringLiteral("remove")));
    const QJsonObject log = j.value(QStringLiteral("log")).toObject();
    after.logPath = commitResolve(dir, log.value(QStringLiteral("file")));
    after.logLine = log.value(QStringLiteral("line")).toObject();
    if (after.logLine.isEmpty())
        after.logPath.clear();

    const QString hash = j.value(QStringLiteral("record")).toString();
    const bool committed =
        !hash.isEmpty() && !recordPath(orderId).isEmpty()
        && commitHash(commitReadBytes(recordPath(orderId))) == hash.toLatin1();
    if (committed) {
        const QString late = finishAfterCommit(after, true);
        if (!late.isEmpty()) {
            qCWarning(lcOrders, "Change of %s not finished: %s", qPrintable(orderId), qPrintable(late));
            return; // the journal stays for the next attempt
        }
        qCInfo(lcOrders, "Finished a change of %s cut short", qPrintable(orderId));
    } else {
        qCInfo(lcOrders, "Rolled back a change of %s cut short", qPrintable(orderId));
    }
    // Not committed: the staged text is a temporary file, removed below.
    if (!removeFileSynced(path))
        qCWarning(lcOrders, "Journal of %s not removed", qPrintable(orderId));
}

// Temporary files of the store's writes (never symbolic links, never
// anything of another naming) that a crash left in the order folder.
void OrderStore::removeStaleTempFiles(const QString &orderId)
{
    QDirIterator it(orderDir(orderId), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isSymLink() || !isTempFileName(fi.fileName()))
            continue;
        QString err;
        if (!removeFileSynced(fi.filePath(), &err))
            qCWarning(lcOrders, "Temporary file not removed: %s", qPrintable(err));
    }
}
