// The price store of one attached folder: the walk and the reading of its
// price files on a low-priority thread, the cache of what was read, and the
// user's fixes and column mappings.
#include "domains/smetki/pricestore.h"
#include "domains/smetki/log.h"

#include "core/fileio.h"
#include "core/safepath.h"
#include "folders/files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace smetki {

namespace {

// The comparison is case-sensitive and the list is in lower case, so the caller lowers the suffix
// first.
bool priceSuffix(const QString &suffix)
{
    static const QStringList known{QStringLiteral("xlsx"), QStringLiteral("xlsm"), QStringLiteral("xls"),
                                   QStringLiteral("csv"),  QStringLiteral("zm7"),  QStringLiteral("pdf"),
                                   QStringLiteral("docx"), QStringLiteral("doc"),  QStringLiteral("rtf")};
    return known.contains(suffix);
}

// A regular file by its own entry (a link, FIFO or device is not).
bool regularEntry(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Size and time go through double, which holds whole numbers exactly up to 2^53. The mapping
// fingerprint is not written here; load() works it out again from the saved columns.
QJsonObject fileToJson(const Parsed &p)
{
    QJsonArray entries;
    for (const Entry &e : p.entries)
        entries.append(entryToJson(e));
    return QJsonObject{
        {QStringLiteral("path"), p.path},
        {QStringLiteral("size"), double(p.size)},
        {QStringLiteral("mtime"), double(p.mtime)},
        {QStringLiteral("date"), p.date.isValid() ? p.date.toString(Qt::ISODate) : QString()},
        {QStringLiteral("dateFrom"), p.dateFrom},
        {QStringLiteral("error"), p.error},
        {QStringLiteral("entries"), entries},
        {QStringLiteral("unread"), QJsonArray::fromStringList(p.unread)},
        {QStringLiteral("ai"), QJsonArray::fromStringList(p.ai)},
    };
}

// A value that is not an array gives an empty list; an element that is not a string becomes an
// empty string.
QStringList stringList(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out.append(x.toString());
    return out;
}

// Leaves the mapping unset and does not check the path; load() does both before it keeps the
// result. An empty date string gives an invalid date, which is how fileToJson writes one.
Parsed fileFromJson(const QJsonObject &o)
{
    Parsed p;
    p.path = o.value(QStringLiteral("path")).toString();
    p.size = qint64(o.value(QStringLiteral("size")).toDouble(0));
    p.mtime = qint64(o.value(QStringLiteral("mtime")).toDouble(0));
    p.date = QDate::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODate);
    p.dateFrom = o.value(QStringLiteral("dateFrom")).toString();
    p.error = o.value(QStringLiteral("error")).toString();
    p.unread = stringList(o.value(QStringLiteral("unread")));
    p.ai = stringList(o.value(QStringLiteral("ai")));
    for (const QJsonValue &v : o.value(QStringLiteral("entries")).toArray())
        p.entries.append(entryFromJson(v.toObject()));
    return p;
}

// The refresh on its own thread: walks, reads new and changed files, keeps
// the others, and reports through the post functions.
QList<Parsed> refreshFolder(const QString &folder, const QHash<QString, Parsed> &previous,
                            const std::atomic<bool> &cancel,
                            const QHash<QString, QHash<QString, tp::KssColumns>> &columns,
                            const Store::Reader &reader, const std::function<void(int, int)> &progress)
{
    QStringList paths;
    const QDir root(folder);
    folders::walkFiles(folder, [&](const QFileInfo &info) {
        // Only files with a price suffix count towards the limit, since other files are not put in
        // the list.
        if (cancel.load() || paths.size() >= Store::kMaxFiles)
            return false;
        if (priceSuffix(info.suffix().toLower()))
            paths.append(root.relativeFilePath(info.filePath()));
        return true;
    });
    // Names that differ only in letter case are ordered by a second, exact comparison, so the
    // result does not depend on the order of the walk: "A.xls" comes before "a.xls".
    std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });

    QList<Parsed> list;
    const qsizetype n = paths.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Cancelling takes effect between files, not inside one. The list is then partial, and the
        // caller on the thread drops it after looking at the same flag.
        if (cancel.load())
            break;
        const QString &path = paths.at(i);
        const QString full = folder + QLatin1Char('/') + path;
        const QFileInfo info(full);
        const auto mapped = columns.constFind(path);
        const QHash<QString, tp::KssColumns> sheets =
            mapped == columns.cend() ? QHash<QString, tp::KssColumns>() : mapped.value();
        const QString print = Store::mappingPrint(sheets);
        const auto old = previous.constFind(path);
        // An earlier result is reused only when size, modification time in milliseconds and column
        // mapping all match. Without the mapping in the test, a file whose columns the user
        // changed would keep its old prices.
        if (old != previous.cend() && old->size == info.size()
            && old->mtime == info.lastModified().toMSecsSinceEpoch() && old->mapping == print) {
            list.append(old.value());
        } else if (!regularEntry(full)) {
            // Swapped for a link or a special file since the walk: not opened.
            Parsed p;
            p.path = path;
            p.error = QStringLiteral("не е обикновен файл");
            p.mapping = print;
            list.append(p);
        } else {
            Parsed p = reader(folder, path, sheets);
            // The fingerprint is set after reading, because the reader returns a whole new Parsed;
            // the next refresh compares against it.
            p.mapping = print;
            list.append(std::move(p));
        }
        // Reports the first file, then each fifth after it, and the last one, to spare the
        // receiving thread. For 7 files the reported counts are 1, 6 and 7.
        if (i % 5 == 0 || i + 1 == n)
            progress(int(i + 1), int(n));
    }
    return list;
}

} // namespace

// The library starts as an empty object and not as a null pointer, so library() can be
// dereferenced before a folder is attached.
Store::Store(const QString &cacheDir, QObject *parent, Reader reader)
    : QObject(parent)
    , m_cacheDir(cacheDir)
    , m_library(std::make_shared<const Library>())
    , m_reader(reader ? std::move(reader) : Reader(&parseFile))
{
    // At quit a running refresh is abandoned and given a little time to see
    // its flag, so that no thread reads files while the program goes.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            stop();
            if (!wait(kQuitWaitMs))
                qCWarning(lcSmetki) << "a price refresh still runs at quit:" << m_folder;
        });
    }
}

// The threads capture this, so the destructor waits for them without a time limit, unlike the quit
// handler. The flag is raised first to keep that wait to about the file being read. A thread
// already deleted shows as a null QPointer and is skipped.
Store::~Store()
{
    stop();
    for (const QPointer<QThread> &t : std::as_const(m_threads)) {
        if (t)
            t->wait();
    }
}

// "/a/b/" and "/a//b" both give "/a/b". setFolder() compares this form and cachePath() hashes it,
// so one folder does not get two caches through its spelling. Links are not resolved.
QString Store::cleanFolder(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// The fingerprint is the compact JSON of the mappings themselves, so two of them are compared as
// plain strings.
QString Store::mappingPrint(const QHash<QString, tp::KssColumns> &sheets)
{
    if (sheets.isEmpty())
        return {};
    return QString::fromUtf8(QJsonDocument(tp::columnsToJson(sheets)).toJson(QJsonDocument::Compact));
}

// The running refresh is stopped before the folder changes, so its late results are refused. All
// state is cleared before load(), which returns early when there is no usable cache. The first
// changed() shows the cached prices before the refresh begins. An empty path detaches the store,
// and finished() is then sent here because no refresh will send it.
void Store::setFolder(const QString &path)
{
    const QString folder = cleanFolder(path);
    if (folder == m_folder)
        return;
    stop();
    m_folder = folder;
    m_files.clear();
    m_fixes.clear();
    m_columns.clear();
    m_library = std::make_shared<const Library>();
    m_done = 0;
    m_total = 0;
    m_ready = false;
    if (!m_folder.isEmpty())
        load();
    Q_EMIT changed();
    if (!m_folder.isEmpty())
        refresh();
    else
        Q_EMIT finished();
}

// Restores the user's fixes and mappings first and the read files last. Each early return leaves
// what was restored up to that point, so a missing or foreign cache leaves the store empty and the
// next refresh reads everything.
void Store::load()
{
    QFile file(cachePath());
    if (!openRegularFile(&file, cachePath()))
        return;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    // The cache file's name holds only part of a hash, so two folders could share it; the full
    // path inside decides.
    if (o.value(QStringLiteral("folder")).toString() != m_folder)
        return;
    const QJsonObject fixes = o.value(QStringLiteral("fixes")).toObject();
    for (auto it = fixes.begin(); it != fixes.end(); ++it) {
        if (!safepath::isSafeRelative(it.key()))
            continue;
        const QJsonObject f = it.value().toObject();
        Override fix;
        fix.currency = f.value(QStringLiteral("currency")).toString();
        // A missing value becomes -1, as read, because 0 would mean that the prices are without
        // VAT.
        fix.vat = f.value(QStringLiteral("vat")).toInt(-1);
        fix.excluded = f.value(QStringLiteral("excluded")).toBool(false);
        m_fixes.insert(it.key(), fix);
    }
    const QJsonObject columns = o.value(QStringLiteral("columns")).toObject();
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        if (safepath::isSafeRelative(it.key()))
            m_columns.insert(it.key(), tp::columnsFromJson(it.value().toObject()));
    }
    const QJsonValue version = o.value(QStringLiteral("version"));
    // Fixes and mappings are kept from a cache of any version, since the user entered them. The
    // file results are taken from version 2 only; otherwise the refresh reads the files again.
    if (!version.isDouble() || version.toDouble() != 2)
        return;
    QList<Parsed> list;
    for (const QJsonValue &v : o.value(QStringLiteral("files")).toArray()) {
        Parsed p = fileFromJson(v.toObject());
        // A path from the cache names a file inside the folder or nothing.
        if (!safepath::isSafeRelative(p.path))
            continue;
        // Needs m_columns to be filled already. save() writes files and mappings together, so the
        // saved mapping is taken as the one these entries were read with.
        p.mapping = mappingPrint(m_columns.value(p.path));
        list.append(std::move(p));
    }
    publish(std::move(list));
}

// Starts at most one current refresh: a second call while one runs does nothing. The thread works
// on copies and posts its results back, so the members are changed only on the store's own thread.
void Store::refresh()
{
    if (m_thread || m_folder.isEmpty())
        return;
    // A folder that is gone, such as an unmounted disk, empties the library in memory. save() is
    // not called here, so the cache on disk and the user's fixes survive.
    if (!available()) {
        m_ready = false;
        publish({});
        Q_EMIT changed();
        Q_EMIT finished();
        return;
    }
    m_done = 0;
    m_total = 0;
    // The thread carries this number with its reports; progress() and complete() ignore a report
    // whose number is no longer the current one.
    const int generation = ++m_generation;
    // A new flag for each refresh. Clearing and reusing the old one could revive an abandoned
    // thread that has not looked at it yet. The shared pointer keeps the flag alive for the thread
    // after stop() lets go of it.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    QHash<QString, Parsed> previous;
    for (const Parsed &p : std::as_const(m_files))
        previous.insert(p.path, p);
    auto cancel = m_cancel;
    const QString folder = m_folder;
    const auto columns = m_columns;
    const Reader reader = m_reader;
    QThread *thread = QThread::create([this, folder, previous, cancel, generation, columns, reader] {
        // Below the GUI and the agent: on Linux a thread's nice value is its own.
        if (::setpriority(PRIO_PROCESS, ::gettid(), 10) != 0)
            qCDebug(lcSmetki) << "the price refresh keeps its priority";
        const auto progress = [this, generation](int done, int total) {
            QMetaObject::invokeMethod(
                this, [this, generation, done, total] { this->progress(generation, done, total); },
                Qt::QueuedConnection);
        };
        QList<Parsed> list = refreshFolder(folder, previous, *cancel, columns, reader, progress);
        // A cancelled refresh may have covered only part of the files; publishing it would drop
        // the rest from the library.
        if (cancel->load())
            return;
        QMetaObject::invokeMethod(
            this, [this, generation, list = std::move(list)]() mutable { complete(generation, std::move(list)); },
            Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Finished threads delete themselves, which leaves null pointers in the list; they are cleared
    // out here before the new thread is added.
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    m_thread = thread;
    thread->start(QThread::LowPriority);
    // Sent after m_thread is set, so listeners already see reading() as true.
    Q_EMIT changed();
}

// Returns at once, without waiting for the thread. The flag ends the work, while the raised
// generation makes reports that are already queued stale. With m_thread cleared, a new refresh may
// start while the old thread is still ending; m_threads keeps track of that one.
void Store::stop()
{
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
    m_thread = nullptr;
    ++m_generation;
}

bool Store::wait(int ms)
{
    // One deadline is shared by all the threads: with 3000 ms, a first thread that takes 2000
    // leaves 1000 for the others.
    const QDeadlineTimer deadline(ms);
    for (const QPointer<QThread> &t : std::as_const(m_threads)) {
        if (t && !t->wait(deadline))
            return false;
    }
    return true;
}

void Store::progress(int generation, int done, int total)
{
    if (generation != m_generation)
        return;
    m_done = done;
    m_total = total;
    Q_EMIT changed();
}

// Takes over the finished list on the store's thread. The running state is cleared first, so
// listeners of the signals below see reading() as false and may start another refresh.
void Store::complete(int generation, QList<Parsed> list)
{
    if (generation != m_generation)
        return;
    m_thread = nullptr;
    m_cancel.reset();
    m_ready = true;
    // Mappings given while the refresh ran: those files are read again now.
    for (Parsed &p : list) {
        const QHash<QString, tp::KssColumns> sheets = m_columns.value(p.path);
        const QString print = mappingPrint(sheets);
        // The file is read on this thread, so the caller's event loop waits for it. If the entry
        // is no longer regular, the old fingerprint stays and the next refresh finds the mismatch.
        if (p.mapping != print && regularEntry(m_folder + QLatin1Char('/') + p.path)) {
            p = m_reader(m_folder, p.path, sheets);
            p.mapping = print;
        }
    }
    // Publishing comes before saving because save() writes m_files, which publish() replaces.
    publish(std::move(list));
    save();
    Q_EMIT changed();
    Q_EMIT finished();
}

bool Store::available() const
{
    return !m_folder.isEmpty() && QFileInfo(m_folder).isDir();
}

// Twelve hex digits of the hash keep the name short; load() checks the full folder path written
// inside the file.
QString Store::cachePath() const
{
    const QByteArray hex = QCryptographicHash::hash(m_folder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return m_cacheDir + QStringLiteral("/%1.json").arg(QString::fromLatin1(hex.left(12)));
}

// Builds a whole new library and then swaps the pointer, so a reader that still holds the old one
// keeps a consistent view. m_files stays as read; the fixes are applied to copies in appendTo().
// The label is the last part of the folder path: "/srv/offers" gives "offers".
void Store::publish(QList<Parsed> list)
{
    m_files = std::move(list);
    auto library = std::make_shared<Library>();
    appendTo(*library, m_folder.section(QLatin1Char('/'), -1));
    library->build();
    m_library = std::move(library);
}

// Writes fixes and mappings even for files that the last walk did not find, so they apply again if
// the file returns. A failed write is only logged, and the store goes on from memory.
void Store::save() const
{
    if (m_folder.isEmpty())
        return;
    QJsonObject fixes;
    for (auto it = m_fixes.cbegin(); it != m_fixes.cend(); ++it) {
        fixes.insert(it.key(), QJsonObject{{QStringLiteral("currency"), it->currency},
                                           {QStringLiteral("vat"), it->vat},
                                           {QStringLiteral("excluded"), it->excluded}});
    }
    QJsonObject columns;
    for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it)
        columns.insert(it.key(), tp::columnsToJson(it.value()));
    QJsonArray files;
    for (const Parsed &p : m_files)
        files.append(fileToJson(p));
    const QJsonObject o{{QStringLiteral("version"), 2},
                        {QStringLiteral("folder"), m_folder},
                        {QStringLiteral("fixes"), fixes},
                        {QStringLiteral("columns"), columns},
                        {QStringLiteral("files"), files}};
    QString error;
    if (!QDir().mkpath(m_cacheDir)) {
        error = QStringLiteral("папката %1 не се създава").arg(m_cacheDir);
    } else if (writeFileViaTemp(cachePath(), QJsonDocument(o).toJson(QJsonDocument::Compact), &error)) {
        // Only a successful write leaves here; a failure of either step reaches the warning below
        // with its text.
        return;
    }
    qCWarning(lcSmetki, "Кешът на сметките не е записан: %s", qPrintable(error));
}

// Several stores can fill one library, so file indexes continue from what it already holds: with 3
// files present, the first one added gets index 3. The shown path starts with the label, while
// relPath keeps the path that setColumns() and setOverride() look up.
void Store::appendTo(Library &library, const QString &label) const
{
    for (const Parsed &file : m_files) {
        Parsed copy = file;
        // The lines go into the library's own flat list below, so the file record does not hold
        // them a second time.
        copy.entries.clear();
        const Override fix = m_fixes.value(file.path);
        copy.currency = fix.currency;
        copy.vat = fix.vat;
        copy.excluded = fix.excluded;
        copy.relPath = file.path;
        copy.folder = m_folder;
        copy.path = label + QLatin1Char('/') + file.path;
        const int k = int(library.files.size());
        library.files.append(std::move(copy));
        for (const Entry &e : file.entries) {
            library.entries.append(e);
            library.entries.last().fileIndex = k;
        }
    }
}

// Reads the file at once on the calling thread. An unknown path changes nothing and gives false.
// If a refresh is running with the old mapping, complete() notices the different fingerprint and
// reads the file again.
bool Store::setColumns(const QString &relPath, const QHash<QString, tp::KssColumns> &sheets)
{
    const auto it = std::find_if(m_files.cbegin(), m_files.cend(),
                                 [&](const Parsed &p) { return p.path == relPath; });
    if (it == m_files.cend())
        return false;
    if (sheets.isEmpty())
        m_columns.remove(relPath);
    else
        m_columns.insert(relPath, sheets);
    QList<Parsed> copy = m_files;
    // The iterator points into m_files, which stays unchanged until publish(), so its distance is
    // a valid index into the copy.
    Parsed &slot = copy[it - m_files.cbegin()];
    if (regularEntry(m_folder + QLatin1Char('/') + relPath)) {
        slot = m_reader(m_folder, relPath, sheets);
    } else {
        slot = Parsed();
        slot.path = relPath;
        slot.error = QStringLiteral("не е обикновен файл");
    }
    slot.mapping = mappingPrint(sheets);
    publish(std::move(copy));
    save();
    Q_EMIT changed();
    return true;
}

// No file is read again: a fix changes how the lines are counted, not what was read, so rebuilding
// the library from the same files is enough.
bool Store::setOverride(const QString &relPath, const Override &fix, QString *error)
{
    const bool known = std::any_of(m_files.cbegin(), m_files.cend(),
                                   [&](const Parsed &p) { return p.path == relPath; });
    if (!known) {
        if (error)
            *error = QStringLiteral("В папката няма файл „%1“.").arg(relPath);
        return false;
    }
    if (fix.isEmpty())
        m_fixes.remove(relPath);
    else
        m_fixes.insert(relPath, fix);
    publish(m_files);
    save();
    Q_EMIT changed();
    return true;
}

} // namespace smetki
