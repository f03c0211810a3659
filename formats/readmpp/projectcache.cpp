/*
 * Finds a project by its file key in a small mutex-guarded list, or reads it and puts it in front.
 */
#include "formats/readmpp/projectcache.h"

#include <QFileInfo>

namespace mpp {

ProjectCache::ProjectCache(Reader reader) : m_reader(std::move(reader)) {}

ProjectCache *ProjectCache::instance()
{
    static ProjectCache cache([](const QString &path) { return mpp::read(path); });
    return &cache;
}

QString ProjectCache::key(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    return info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size())
        + QLatin1Char('|') + QString::number(modified.isValid() ? modified.toMSecsSinceEpoch() : 0);
}

std::shared_ptr<const Project> ProjectCache::get(const QString &path)
{
    // Taken before the read, so a file changed meanwhile gets a different key on the next call.
    const QString k = key(path);
    {
        QMutexLocker lock(&m_mutex);
        // A hit does not move the entry: the oldest read is dropped first, however often it is
        // used.
        for (const auto &entry : std::as_const(m_entries)) {
            if (entry.first == k)
                return entry.second;
        }
    }
    // Read without the lock: a large file must not hold up other calls.
    auto project = std::make_shared<const Project>(m_reader(path));
    QMutexLocker lock(&m_mutex);
    m_entries.prepend({k, project});
    // Callers still holding a dropped project keep it alive.
    while (m_entries.size() > kCapacity)
        m_entries.removeLast();
    return project;
}

} // namespace mpp
