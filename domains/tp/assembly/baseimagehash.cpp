/*
 * Gives each readable picture under a set of folders a 64-bit hash of its brightness pattern, and
 * avoids decoding the same picture twice. baseImageHashes first tries the list kept in memory,
 * then a JSON file of earlier hashes, and decodes only pictures whose entry is missing or out of
 * date. One mutex is held for the whole call, so threads asking at the same time wait for the
 * first instead of repeating its work.
 */
#include "domains/tp/assembly/baseimagehash.h"

#include "core/fileio.h"
#include "domains/tp/chapters/log.h"
#include "formats/pageview.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace tp {

namespace imagehashimpl {

// Pictures above this many pixels are not decoded (about 256 MB as 32-bit).
constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;

// Holds the result for the last set of folders only. The key and the list belong together and are
// read and written under the mutex.
struct Memo
{
    QMutex mutex;
    QString key;
    QList<BaseImageHash> list;
};

Memo &memo()
{
    static Memo m;
    return m;
}

// A missing or malformed file gives an empty object, which simply means that every picture is
// hashed anew.
QJsonObject readHashFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Sorted because the directory iterator promises no order; the result is then the same from run to
// run.
QStringList picturesUnder(const QString &folder)
{
    static const QStringList suffixes { QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("bmp") };
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (suffixes.contains(it.fileInfo().suffix().toLower()))
            paths.append(it.filePath());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Size and modification time in milliseconds, as in "2048|1700000000000". A change in either makes
// the stored hash void.
QString signatureOf(const QFileInfo &info)
{
    return QStringLiteral("%1|%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

// The picture decoded within the pixel limit; null when it cannot be read.
QImage loadPicture(const QString &path)
{
    QImageReader reader(path);
    // The size is asked for before decoding, so an oversized picture costs no pixel memory. A
    // format that cannot tell its size passes on to the read.
    const QSize size = reader.size();
    // The product is taken in 64 bits, since 65536 x 65536 would overflow an int. A picture of
    // 8192 x 8192 is exactly at the limit and is still read.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
        qCDebug(lcTp) << "picture too large to hash:" << path;
        return {};
    }
    return reader.read();
}

// The stored hash of the path when its signature still holds.
bool storedHash(
    const QJsonObject &stored, const QString &path, const QString &signature, quint64 *hash)
{
    // An entry is a pair of hash and signature. An unknown path gives an empty array and fails the
    // size test.
    const QJsonArray entry = stored.value(path).toArray();
    if (entry.size() != 2 || entry.at(1).toString() != signature)
        return false;
    *hash = entry.at(0).toString().toULongLong(nullptr, 16);
    return true;
}

void hashFolder(
    const QString &folder, QJsonObject *stored, bool *changed, QList<BaseImageHash> *out)
{
    const QDir base(folder);
    for (const QString &path : picturesUnder(folder)) {
        const QString signature = signatureOf(QFileInfo(path));
        quint64 hash = 0;
        if (!storedHash(*stored, path, signature, &hash)) {
            const QImage image = loadPicture(path);
            // An unreadable picture gets no entry in the file either, so it is tried again at the
            // next full pass.
            if (image.isNull())
                continue;
            hash = dHash(image);
            // The hash is stored as hexadecimal text because a JSON number read as a double is
            // exact only to 53 bits.
            stored->insert(path, QJsonArray { QString::number(hash, 16), signature });
            *changed = true;
        }
        // The result carries the path relative to its folder, while the stored entries are keyed
        // by the path as the iterator gave it.
        out->append({ hash, base.relativeFilePath(path) });
    }
}

// A failed write is only logged: the caller still gets its hashes, and they are computed again
// another time.
void writeHashFile(const QString &path, const QJsonObject &stored)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!writeFileViaTemp(path, QJsonDocument(stored).toJson(QJsonDocument::Compact), &error))
        qCWarning(lcTp) << "picture hashes not saved:" << path << error;
}

} // namespace imagehashimpl

// Nine columns give eight comparisons of neighbours in each of eight rows, hence 64 bits. Scaling
// ignores the proportions, so every picture fills the same grid.
quint64 dHash(const QImage &image)
{
    const QImage grey = pageview::plain(image)
                            .convertToFormat(QImage::Format_Grayscale8)
                            .scaled(9, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (grey.isNull())
        return 0;
    quint64 hash = 0;
    for (int y = 0; y < 8; ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < 8; ++x) {
            // Bits run from the highest down, row by row: x 0, y 0 sets bit 63, and x 2, y 1 sets
            // bit 53. Equal neighbours leave the bit clear, so a picture of one even colour hashes
            // to 0.
            if (row[x] > row[x + 1])
                hash |= quint64(1) << (63 - (8 * y + x));
        }
    }
    return hash;
}

QList<BaseImageHash> baseImageHashes(const QList<QString> &baseFolders, const QString &hashFile)
{
    using namespace imagehashimpl;
    Memo &m = memo();
    QMutexLocker lock(&m.mutex);
    const QString key = QStringList(baseFolders).join(QLatin1Char('|'));
    // A match returns without looking at the disk. An empty list is never reused, so folders that
    // held no pictures are searched again.
    if (!m.list.isEmpty() && m.key == key)
        return m.list;
    QJsonObject stored = readHashFile(hashFile);
    bool changed = false;
    QList<BaseImageHash> result;
    for (const QString &folder : baseFolders)
        hashFolder(folder, &stored, &changed, &result);
    // Written only when a picture was newly hashed. Entries for other folders stay in the file,
    // because it was read whole and only added to or updated.
    if (changed && !hashFile.isEmpty())
        writeHashFile(hashFile, stored);
    m.key = key;
    m.list = result;
    return result;
}

} // namespace tp
