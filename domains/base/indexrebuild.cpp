// Rebuilding an index in the background, its statistics and staleness.
#include "domains/base/baseindex.h"
#include "core/bgcount.h"

#include "core/fileio.h"
#include "domains/base/log.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace base {
namespace {

// Builds a new index beside the current one and puts it in place, either at once in rebuildNow()
// or on a worker thread through rebuild(). In the background case the worker returns a message,
// and endRebuild() swaps the file in and emits finished() on the index's own thread. Both ways
// write to the index path plus ".new" and leave the old index in place until the build has
// succeeded. stats() reads the counts of the current file, and isStale() compares its stored file
// list with the folder.
QString missingFolder(const QString &folder)
{
    return QStringLiteral("Папката „%1“ не съществува.").arg(folder);
}

const QString &replaceFailed()
{
    static const QString text = QStringLiteral("Индексът не може да се замени.");
    return text;
}

// Runs on the pool thread. An empty result means success, any other text is the failure message.
QString buildOnWorker(const QString &folder, const QString &newPath, QPointer<BaseIndex> owner)
{
    QString error;
    const auto report = [owner](int done, int total) {
        BaseIndex *index = owner.data();
        if (!index)
            return;
        // Queued so that progress() is emitted on the index's thread instead of the worker's.
        QMetaObject::invokeMethod(
            index, [owner, done, total] {
                if (owner)
                    emit owner->progress(done, total);
            },
            Qt::QueuedConnection);
    };
    if (BaseIndex::build(folder, newPath, report, &error))
        return {};
    // A failed build may leave the error empty, which endRebuild() would take for success; hence
    // the fallback text.
    return error.isEmpty() ? QStringLiteral("Индексът не може да се построи.") : error;
}

} // namespace

bool BaseIndex::swapIn(const QString &newPath)
{
    // Must come before the replacement: a connection still open would go on reading the old file
    // on Unix and can block the replacement on Windows.
    closeDb();
    // rename() puts the new file in place of the old one in one step.
    QString error;
    if (replaceFile(newPath, m_dbPath, &error))
        return true;
    qCWarning(lcBase) << "index swap failed:" << error;
    return false;
}

bool BaseIndex::rebuildNow(const QString &folder, QString *error)
{
    QString message;
    const QString newPath = m_dbPath + QStringLiteral(".new");
    // The failing branches just set message and meet at the end, where it goes to m_lastError and
    // the caller. Success returns from within the chain. The build gets an empty progress
    // function, which writeAll() tests before calling.
    if (!QFileInfo(folder).isDir()) {
        message = missingFolder(folder);
    } else if (!build(folder, newPath, {}, &message)) {
        if (message.isEmpty())
            message = QStringLiteral("Индексът не може да се построи.");
    } else if (swapIn(newPath)) {
        m_lastError.clear();
        return true;
    } else {
        message = replaceFailed();
    }
    m_lastError = message;
    if (error)
        *error = message;
    return false;
}

void BaseIndex::rebuild(const QString &folder)
{
    // A second call during a rebuild is dropped without a finished() signal.
    if (m_building)
        return;
    if (!QFileInfo(folder).isDir()) {
        m_lastError = missingFolder(folder);
        emit finished(false, m_lastError);
        return;
    }
    m_building = true;
    const QString newPath = m_dbPath + QStringLiteral(".new");
    auto *watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture() so that a quick build can't finish unnoticed. With this as
    // context, the lambda runs on the index's thread, where the members are changed.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, newPath] {
        const QString result = watcher->result();
        watcher->deleteLater();
        endRebuild(result, newPath);
    });
    watcher->setFuture(QtConcurrent::run(buildOnWorker, folder, newPath, QPointer<BaseIndex>(this)));
}

void BaseIndex::endRebuild(const QString &result, const QString &newPath)
{
    // Cleared before any signal, so a slot of finished() can already start another rebuild.
    m_building = false;
    if (!result.isEmpty()) {
        m_lastError = result;
        emit finished(false, m_lastError);
        return;
    }
    if (!swapIn(newPath)) {
        m_lastError = replaceFailed();
        emit finished(false, m_lastError);
        return;
    }
    m_lastError.clear();
    const IndexStats s = stats();
    emit finished(true, QStringLiteral("%1 · %2 · %3")
                            .arg(bgnum::counted(s.variants, QStringLiteral("вариант"), QStringLiteral("варианта")), bgnum::counted(s.images, QStringLiteral("снимка"), QStringLiteral("снимки")),
                                 bgnum::counted(s.files, QStringLiteral("файл"), QStringLiteral("файла"))));
}

IndexStats BaseIndex::stats() const
{
    IndexStats s;
    // Carries the last rebuild's error even when the current index is readable, so ok and error
    // are independent.
    s.error = m_lastError;
    if (!openDb())
        return s;
    const QSqlDatabase db = QSqlDatabase::database(connName(), false);
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT key, value FROM meta"))) {
        int schema = 0;
        while (q.next()) {
            const QString key = q.value(0).toString();
            if (key == QLatin1String("root"))
                s.root = q.value(1).toString();
            else if (key == QLatin1String("updated"))
                s.updated = q.value(1).toString();
            else if (key == QLatin1String("schema"))
                schema = q.value(1).toInt();
        }
        // Counts are still read when the schema differs; ok alone tells whether the index is
        // usable.
        s.ok = schema == 2 && !s.root.isEmpty();
    }
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM files")) && q.next())
        s.files = q.value(0).toInt();
    // In SQLite a comparison is 0 or 1, so the first SUM counts variants: five rows with three
    // variants give 5 and 3. On an empty table the sums are NULL, which toInt() turns into 0.
    if (q.exec(QStringLiteral("SELECT COUNT(*), SUM(kind = 'variant'), SUM(nimages), SUM(chars) "
                              "FROM variants"))
        && q.next()) {
        s.records = q.value(0).toInt();
        s.variants = q.value(1).toInt();
        s.images = q.value(2).toInt();
        s.chars = q.value(3).toLongLong();
    }
    return s;
}

// Answers true whenever the index can't be read or doesn't match. Contents aren't read, just
// names, sizes and modification times.
bool BaseIndex::isStale(const QString &folder) const
{
    if (!openDb())
        return true;
    const QSqlDatabase db = QSqlDatabase::database(connName(), false);
    QSqlQuery q(db);
    QString storedRoot;
    if (q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'root'")) && q.next())
        storedRoot = q.value(0).toString();
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (storedRoot.isEmpty() || storedRoot != clean)
        return true;
    QHash<QString, QPair<qint64, qint64>> rows;
    if (q.exec(QStringLiteral("SELECT path, size, mtime FROM files"))) {
        while (q.next())
            rows.insert(q.value(0).toString(), {q.value(1).toLongLong(), q.value(2).toLongLong()});
    }
    const QStringList paths = markdownFiles(clean);
    // With equal counts, finding each path in rows below proves the two sets equal. If a.md is
    // renamed to b.md the counts agree, but b.md has no row.
    if (paths.size() != rows.size())
        return true;
    for (const QString &p : paths) {
        const auto it = rows.constFind(p);
        const QFileInfo info(clean + QLatin1Char('/') + p);
        if (it == rows.constEnd() || info.size() != it->first
            || info.lastModified().toMSecsSinceEpoch() != it->second)
            return true;
    }
    return false;
}

} // namespace base
