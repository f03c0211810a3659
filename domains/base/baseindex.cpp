/*
 * Opens a SQLite index read-only, with a connection of its own for each thread, and reads library
 * files below the root folder that the index names. Reading lines goes from the cache in fileLines
 * to readFile and from there to openDb, which also fetches the root. Closing raises a generation
 * number, which makes connections of other threads reopen at their next use. One mutex guards the
 * connection records and the root, another the line cache, and neither is held during file
 * reading. Listing the Markdown files works on the folders alone, without the index.
 */
#include "domains/base/baseindex.h"

#include "domains/base/log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>
#include <QUuid>

#include <atomic>

namespace base {
namespace {

// Both limits apply together, characters and files; fileLines drops the least recently used files
// until they are met.
constexpr qint64 kLinesCharsMax = 48LL * 1024 * 1024;
constexpr int kLinesFilesMax = 96;

QString freshHex()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// A token per thread, never reused (native thread ids are), and the
// connections opened on the thread, removed when it ends.
struct ThreadConnections
{
    quint64 token;
    QStringList names;
    ThreadConnections()
    {
        static std::atomic<quint64> next{1};
        token = next++;
    }
    ~ThreadConnections()
    {
        for (const QString &name : std::as_const(names))
            QSqlDatabase::removeDatabase(name);
    }
};

// QThreadStorage, not thread_local: Qt deletes it while the thread finishes,
// before QThread::wait() returns.
ThreadConnections &threadConnections()
{
    static QThreadStorage<ThreadConnections *> storage;
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadConnections);
    return *storage.localData();
}

bool walkSkipped(const QString &rel)
{
    // One matching part anywhere is enough, so both ".git/a.md" and "notes/.draft.md" are left
    // out.
    for (const QString &part : rel.split(QLatin1Char('/')))
        if (part.startsWith(QLatin1Char('.')) || part == QLatin1String("_claude_tmp"))
            return true;
    return false;
}

} // namespace

// The random part of the name keeps two indexes apart in Qt's global list of connections, even
// when they use the same file.
BaseIndex::BaseIndex(const QString &dbPath, QObject *parent)
    : QObject(parent), m_dbPath(dbPath), m_connBase(QStringLiteral("zmo-base-") + freshHex())
{
    if (!QDir().mkpath(QFileInfo(dbPath).absolutePath()))
        qCWarning(lcBase) << "cannot create the folder of" << dbPath;
}

BaseIndex::~BaseIndex()
{
    closeDb();
}

QString BaseIndex::connName() const
{
    // The thread that the object belongs to uses the plain name; others add their token, as in
    // "-t7". Qt allows a connection to be used only on the thread that created it.
    if (QThread::currentThread() == thread())
        return m_connBase;
    return QStringLiteral("%1-t%2").arg(m_connBase).arg(threadConnections().token);
}

bool BaseIndex::openDb(QString *error) const
{
    const QString name = connName();
    {
        QMutexLocker lock(&m_connMutex);
        const auto it = m_connections.constFind(name);
        // A connection counts as ready only if it was opened in the current generation. After
        // closeDb an older entry fails this test and is opened again below.
        if (it != m_connections.constEnd() && it.value() == m_generation)
            return true;
    }
    if (!QFileInfo(m_dbPath).isFile()) {
        if (error)
            *error = QStringLiteral("Индексът на базата още не е построен.");
        return false;
    }
    const bool known = QSqlDatabase::contains(name);
    QSqlDatabase db = known ? QSqlDatabase::database(name, false)
                            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // The owner's connection is not listed here, because closeDb removes it. Those of other
    // threads are removed when the thread ends or releases them.
    if (!known && name != m_connBase)
        threadConnections().names.append(name);
    // A connection kept from an earlier generation may still be open, and the name and options set
    // next take effect only on opening.
    db.close();
    db.setDatabaseName(m_dbPath);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        if (error)
            *error = QStringLiteral("Индексът на базата не може да се отвори: %1")
                         .arg(db.lastError().text());
        return false;
    }
    QString storedRoot;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'root'")) && q.next())
        storedRoot = q.value(0).toString();
    QMutexLocker lock(&m_connMutex);
    m_connections.insert(name, m_generation);
    // The first root found is kept for all threads until closeDb clears it.
    if (m_cachedRoot.isEmpty())
        m_cachedRoot = storedRoot;
    return true;
}

void BaseIndex::closeDb() const
{
    if (QSqlDatabase::contains(m_connBase)) {
        // The handle is a temporary that is gone by the end of this statement; removeDatabase must
        // not find one still in use.
        QSqlDatabase::database(m_connBase, false).close();
        QSqlDatabase::removeDatabase(m_connBase);
    }
    {
        QMutexLocker lock(&m_connMutex);
        m_connections.remove(m_connBase);
        // Other threads' connections cannot be closed from here. A worker that opened at
        // generation 3 now finds 4 and reopens by itself.
        ++m_generation;
        m_cachedRoot.clear();
    }
    clearLines();
}

void BaseIndex::releaseThreadConnection() const
{
    if (QThread::currentThread() == thread())
        return;
    const QString name = connName();
    bool had = false;
    {
        QMutexLocker lock(&m_connMutex);
        // Zero removed entries means this thread has no recorded connection, and nothing is left
        // to close.
        had = m_connections.remove(name) > 0;
    }
    if (had) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        threadConnections().names.removeAll(name);
    }
}

// Returns an empty string for each failure, so callers cannot tell a missing file from an empty
// one.
QString BaseIndex::readFile(const QString &path) const
{
    if (!openDb())
        return {};
    QString rootPath;
    {
        QMutexLocker lock(&m_connMutex);
        rootPath = m_cachedRoot;
    }
    // The file must lie inside the root also with links resolved.
    const QString canonRoot = QFileInfo(rootPath).canonicalFilePath();
    const QString canonFile = QFileInfo(rootPath + QLatin1Char('/') + path).canonicalFilePath();
    // The slash after the root keeps "/lib" from matching "/library/a.md". An empty root needs its
    // own test, as the prefix would then be just "/". A missing file has an empty canonical path
    // and fails here too.
    if (canonRoot.isEmpty() || !canonFile.startsWith(canonRoot + QLatin1Char('/')))
        return {};
    QFile f(canonFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QStringList BaseIndex::fileLines(const QString &path) const
{
    {
        QMutexLocker lock(&m_linesMutex);
        const auto it = m_lines.constFind(path);
        if (it != m_lines.constEnd()) {
            // Moving the path to the end marks it as the latest used; eviction takes from the
            // front.
            m_linesOrder.removeOne(path);
            m_linesOrder.append(path);
            return it.value();
        }
    }
    const QString text = readFile(path);
    if (text.isEmpty())
        return {};
    const QStringList lines = splitLines(text);
    QMutexLocker lock(&m_linesMutex);
    // Another thread may have stored the same file while this one was reading without the lock. A
    // second entry would count its characters twice.
    if (m_lines.contains(path))
        return lines;
    m_lines.insert(path, lines);
    m_linesOrder.append(path);
    m_linesChars += text.size();
    while (!m_linesOrder.isEmpty()) {
        const bool within = m_linesChars <= kLinesCharsMax && m_linesOrder.size() <= kLinesFilesMax;
        // The newest file stays even when it exceeds the character limit alone.
        if (within || m_linesOrder.size() == 1)
            break;
        const QString oldest = m_linesOrder.takeFirst();
        for (const QString &l : m_lines.take(oldest))
            m_linesChars -= l.size() + 1;
    }
    return lines;
}

void BaseIndex::clearLines() const
{
    QMutexLocker lock(&m_linesMutex);
    m_lines.clear();
    m_linesOrder.clear();
    m_linesChars = 0;
}

QStringList markdownFiles(const QString &root)
{
    QStringList paths;
    // Absolute on both sides, so that a relative root gives no ".." paths.
    const QString absRoot = QFileInfo(root).absoluteFilePath();
    const QDir rootDir(absRoot);
    // An empty entry stands for the root itself.
    for (const QString &entry : contentDirs(root)) {
        const QString start = entry.isEmpty() ? absRoot : absRoot + QLatin1Char('/') + entry;
        // Links are neither followed nor listed: a library file stays in the tree.
        QDirIterator it(start, {QStringLiteral("*.md")},
                        QDir::Files | QDir::Readable | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = rootDir.relativeFilePath(it.next());
            if (!walkSkipped(rel))
                paths.append(rel);
        }
    }
    // Start folders that overlap yield the same path twice, and unique removes only neighbours, so
    // sorting must come first.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

} // namespace base
