/*
 * Recognises the program's data folder from what the constructor recorded once: by device and
 * inode for an existing folder, and by resolved path for anything inside it.
 */
#include "folders/datafence.h"

#include "core/datafolder.h"
#include "core/safepath.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace folders {

DataFence::DataFence()
{
    const QString dir = appDataFolder();
    if (dir.isEmpty())
        return;
    m_resolved = safepath::resolved(dir);
    struct stat st;
    // holds needs only m_resolved, set above, while isDataFolder answers no unless this stat
    // succeeds.
    if (::stat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        m_exists = true;
        m_dev = st.st_dev;
        m_ino = st.st_ino;
    }
}

bool DataFence::isDataFolder(const QString &path) const
{
    if (!m_exists)
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // Both numbers are compared because inodes repeat across devices.
    return st.st_dev == m_dev && st.st_ino == m_ino;
}

bool DataFence::holds(const QString &resolvedPath) const
{
    if (m_resolved.isEmpty() || resolvedPath.isEmpty())
        return false;
    const QString p = QDir::cleanPath(resolvedPath);
    return p == m_resolved || safepath::isInside(m_resolved, p);
}

} // namespace folders
