#pragma once
// Fuzz inputs as the readers take them: UTF-8 text (as the agent's tools and
// the stored documents give it), or a file for the readers that open a path.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline QString fuzzText(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Writes the bytes to one file of a temporary folder kept for the process,
// named "input." + suffix, and returns its path. The folder is in memory
// where the system offers it (/dev/shm): a disk-backed write per input would
// bound the run's speed by the disk.
inline QString fuzzFile(const QByteArray &bytes, const QString &suffix)
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/zmo-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/zmo-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("input.") + suffix);
    QFile f(path);
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
    return path;
}
