#pragma once
// The projects read most recently, shared by every chat: repeated calls on an
// unchanged file (further pages, other views) do not parse it again.
#include "formats/mppproject.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace mpp {

class ProjectCache
{
public:
    using Reader = std::function<Project(const QString &path)>;
    static constexpr int kCapacity = 4;

    explicit ProjectCache(Reader reader);
    // The process-wide cache, reading with mpp::read.
    static ProjectCache *instance();

    // Absolute path, size and modification time (ms since the epoch), joined
    // by "|": a changed file gets a new key and is read again.
    static QString key(const QString &path);

    // The project of the file, from the cache or read now. A failed read is
    // kept like any other, so it keeps failing until the file changes.
    std::shared_ptr<const Project> get(const QString &path);

private:
    Reader m_reader;
    QMutex m_mutex;
    QList<std::pair<QString, std::shared_ptr<const Project>>> m_entries; // newest first
};

} // namespace mpp
