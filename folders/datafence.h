#pragma once
#include <QString>
#include <sys/types.h>

namespace folders {

// The program's own data folder (orders, chats, keys, caches) as seen when
// the fence is made. An attached folder may hold it (the root folder "/"
// does), but no folder path and no walk reaches into it.
class DataFence
{
public:
    DataFence();

    // Whether the existing folder at path is the data folder itself, also
    // when reached through a bind mount.
    bool isDataFolder(const QString &path) const;
    // Whether a path with its links resolved is the data folder or lies
    // inside it.
    bool holds(const QString &resolvedPath) const;

private:
    QString m_resolved;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    bool m_exists = false;
};

} // namespace folders
