/*
 * Holds the list of attached folders in memory and mirrors it to a JSON file. m_mutex guards the
 * list and the file path; a separate static mutex guards the single instance and the override
 * file. add, remove and setShared follow one order: change the list under the lock, release it,
 * save, then emit changed. The lock has to be free by then, because save() takes it again and a
 * directly connected slot may read the registry. Queries hand out copies, so callers hold no
 * reference into the list.
 */
#include "folders/registry.h"

#include "core/datafolder.h"
#include "core/fileio.h"
#include "folders/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QUuid>

namespace folders {

namespace {

// A function-local static is built on first use, so the mutex is ready even if it is needed while
// other statics are being initialized.
QMutex &registryInstanceMutex()
{
    static QMutex m;
    return m;
}

// Set by useDataFolder before the registry exists.
QString &registryOverrideFile()
{
    static QString path;
    return path;
}

// Returns a reference to the pointer so that instance() can store the new object through it.
Registry *&registryInstancePtr()
{
    static Registry *r = nullptr;
    return r;
}

// The name a new attachment gets: the folder's own name, "D" for a drive
// root "D:/", "Диск" for the root "/".
QString baseName(const QString &cleanPath)
{
    // cleanPath leaves a trailing slash only on a root, so an empty file name means a root was
    // given.
    QString name = QFileInfo(cleanPath).fileName();
    if (name.isEmpty()) {
        name = cleanPath;
        name.remove(QLatin1Char('/'));
        name.remove(QLatin1Char(':'));
    }
    name = name.normalized(QString::NormalizationForm_C);
    return name.isEmpty() ? QStringLiteral("Диск") : name;
}

QString newId()
{
    // Id128 is 32 hex digits without braces or dashes; the first 10 serve as the id.
    return QUuid::createUuid().toString(QUuid::Id128).left(10);
}

} // namespace

// Asks the disk on each call, so the answer can change while the entry itself does not.
bool Folder::available() const
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

Registry::Registry(const QString &filePath, QObject *parent) : QObject(parent)
{
    load(filePath);
}

// The lock is held through construction, so two threads cannot each create a registry. The
// constructor loads the file and takes m_mutex inside this lock; the opposite order would risk a
// deadlock.
Registry *Registry::instance()
{
    QMutexLocker lock(&registryInstanceMutex());
    Registry *&r = registryInstancePtr();
    if (!r) {
        const QString file = registryOverrideFile().isEmpty() ? defaultFile()
                                                              : registryOverrideFile();
        r = new Registry(file); // lives as long as the process
    }
    return r;
}

QString Registry::defaultFile()
{
    return appDataFolder() + QStringLiteral("/folders.json");
}

void Registry::useDataFolder(const QString &dir)
{
    const QString file = dir + QStringLiteral("/folders.json");
    Registry *existing = nullptr;
    {
        QMutexLocker lock(&registryInstanceMutex());
        registryOverrideFile() = file;
        existing = registryInstancePtr();
    }
    // An existing registry switches files at once; otherwise instance() picks up the override
    // later. The load runs outside the instance lock, so other threads are not held up by the
    // disk.
    if (existing)
        existing->load(file);
}

void Registry::load(const QString &filePath)
{
    // Read into a local list before m_mutex is taken, so readers do not wait for the disk and see
    // either the old list or the new one.
    QList<Folder> loaded;
    if (!filePath.isEmpty()) {
        QFile f(filePath);
        if (f.open(QIODevice::ReadOnly)) {
            // Content that is not JSON reads as an empty registry.
            const QJsonArray all = QJsonDocument::fromJson(f.readAll())
                                       .object()
                                       .value(QStringLiteral("folders"))
                                       .toArray();
            for (const QJsonValue &v : all) {
                const QJsonObject o = v.toObject();
                Folder folder;
                folder.id = o.value(QStringLiteral("id")).toString();
                folder.path = o.value(QStringLiteral("path")).toString();
                folder.order = o.value(QStringLiteral("order")).toString();
                folder.name = o.value(QStringLiteral("name")).toString();
                // An entry without id, path or name is dropped. An empty order is valid: it marks
                // a folder shared by every order.
                if (!folder.id.isEmpty() && !folder.path.isEmpty() && !folder.name.isEmpty())
                    loaded.append(folder);
            }
        }
    }
    QMutexLocker lock(&m_mutex);
    // Set even if the file is missing or unreadable, so the next save() creates it there. Path and
    // list change under one lock, so save() cannot pair one with the other's predecessor.
    m_filePath = filePath;
    m_folders = loaded;
}

QString Registry::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_filePath;
}

QString Registry::add(const QString &path, const QString &orderId, QString *error)
{
    // A relative path is taken from the working folder, so that the registry
    // only ever holds absolute ones; an empty one names no folder.
    const QString native = QDir::fromNativeSeparators(path);
    const QString clean =
        native.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(native).absoluteFilePath());
    const auto refuse = [error](const QString &message) {
        if (error)
            *error = message;
        return QString();
    };
    if (!QFileInfo(clean).isDir())
        return refuse(QStringLiteral("„%1“ не е папка.").arg(QFileInfo(clean).fileName()));
    Folder folder;
    {
        QMutexLocker lock(&m_mutex);
        for (const Folder &f : std::as_const(m_folders)) {
            // Only a shared entry or one of the same order blocks the path. An entry of another
            // order does not, so one path can appear several times. Check and append share one
            // lock, so two calls cannot both pass.
            if (f.path == clean && (f.order.isEmpty() || f.order == orderId))
                return refuse(QStringLiteral("Папката „%1“ вече е закачена.").arg(f.name));
        }
        folder = Folder{newId(), clean, orderId, uniqueName(baseName(clean), clean)};
        m_folders.append(folder);
    }
    save();
    Q_EMIT changed();
    return folder.id;
}

// Call with m_mutex held: m_folders is read here without locking. Entries with the same path do
// not count as a clash, so a folder attached to two orders can have the same name in both.
QString Registry::uniqueName(const QString &base, const QString &path) const
{
    QString candidate = base;
    int n = 2;
    bool conflict = true;
    // A new candidate may clash with an entry already passed, so the scan starts over after each
    // change. With "Чертежи" and "Чертежи (2)" taken by other paths the result is "Чертежи (3)".
    while (conflict) {
        conflict = false;
        for (const Folder &f : m_folders) {
            if (f.path != path && f.name.compare(candidate, Qt::CaseInsensitive) == 0) {
                candidate = QStringLiteral("%1 (%2)").arg(base, QString::number(n++));
                conflict = true;
                break;
            }
        }
    }
    return candidate;
}

// An unknown id removes nothing but still saves and emits changed.
void Registry::remove(const QString &id)
{
    {
        QMutexLocker lock(&m_mutex);
        m_folders.removeIf([&id](const Folder &f) { return f.id == id; });
    }
    save();
    Q_EMIT changed();
}

void Registry::setShared(const QString &id, bool shared, const QString &orderId)
{
    {
        QMutexLocker lock(&m_mutex);
        // Filled while the entry is looked up, as the removal needs its path. If a path has
        // entries for orders A and B, sharing A's entry removes B's. An unknown id leaves this
        // empty, so nothing is removed.
        QStringList paths;
        for (Folder &f : m_folders) {
            if (f.id == id) {
                f.order = shared ? QString() : orderId;
                paths.append(f.path);
            }
        }
        // A shared entry stands for the folder in every order: its other
        // entries go.
        if (shared) {
            m_folders.removeIf(
                [&](const Folder &f) { return f.id != id && paths.contains(f.path); });
        }
    }
    save();
    Q_EMIT changed();
}

// Copies the data under the lock and writes after releasing it, so readers do not wait for the
// disk.
void Registry::save() const
{
    QJsonArray all;
    QString file;
    {
        QMutexLocker lock(&m_mutex);
        file = m_filePath;
        for (const Folder &f : m_folders) {
            all.append(QJsonObject{{QStringLiteral("id"), f.id},
                                   {QStringLiteral("name"), f.name},
                                   {QStringLiteral("order"), f.order},
                                   {QStringLiteral("path"), f.path}});
        }
    }
    // Without a file path the registry lives in memory only.
    if (file.isEmpty())
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("folders"), all}}).toJson(QJsonDocument::Indented);
    QString error;
    // A failed write is only logged: the change stays in memory, and the next save writes the
    // whole list again.
    if (!writeFileViaTemp(file, bytes, &error))
        qCWarning(lcFolders, "Списъкът с папки не е записан: %s", error.toLocal8Bit().constData());
}

// With an empty orderId only the shared folders match.
QList<Folder> Registry::forOrder(const QString &orderId) const
{
    QMutexLocker lock(&m_mutex);
    QList<Folder> out;
    for (const Folder &f : m_folders) {
        if (f.order.isEmpty() || f.order == orderId)
            out.append(f);
    }
    return out;
}

QString Registry::summary(const QString &orderId) const
{
    // forOrder returns a copy, so the disk checks of available() below run without the lock.
    const QList<Folder> list = forOrder(orderId);
    if (list.isEmpty())
        return QString();
    QString out = QStringLiteral(
        "Закачени папки (само за четене; list_folder, read_folder_file, attach_from_folder):\n");
    for (const Folder &f : list) {
        // One multi-argument pass: a name holding "%2" stays as it is.
        out += QStringLiteral("- „%1“ — %2%3\n")
                   .arg(f.name,
                        f.order.isEmpty() ? QStringLiteral("за всички обекти")
                                          : QStringLiteral("за този обект"),
                        f.available() ? QString()
                                      : QStringLiteral(" (не е достъпна — кажи на потребителя)"));
    }
    return out;
}

} // namespace folders
