#include "folders/registry.h"

#include "core/datafolder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace folders {

namespace {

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

Registry *&registryInstancePtr()
{
    static Registry *r = nullptr;
    return r;
}

} // namespace

bool Folder::available() const
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

Registry::Registry(const QString &filePath, QObject *parent) : QObject(parent)
{
    load(filePath);
}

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
    if (existing)
        existing->load(file);
}

void Registry::load(const QString &filePath)
{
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
                if (!folder.id.isEmpty() && !folder.path.isEmpty() && !folder.name.isEmpty())
                    loaded.append(folder);
            }
        }
    }
    QMutexLocker lock(&m_mutex);
    m_filePath = filePath;
    m_folders = loaded;
}

QString Registry::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_filePath;
}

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
