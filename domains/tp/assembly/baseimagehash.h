#pragma once
#include <QImage>
#include <QList>
#include <QString>

// Difference hashes of the pictures of the technical-solutions library, kept
// in a hash file so that each picture is decoded once in its life.
namespace tp {

struct BaseImageHash
{
    quint64 hash = 0;
    QString path; // relative to the base folder it was found in, "/" separators
};

// The 64-bit difference hash of a picture: greyscale, 9×8, bit 63 − (8y + x)
// set when pixel (x, y) is brighter than pixel (x + 1, y).
quint64 dHash(const QImage &image);

// One hash per readable picture (jpg, jpeg, png, gif, bmp) of the folders, the
// folders in the given order, each in sorted path order. Hashes are read from
// and added to `hashFile` (none when empty) by size and modification time;
// the last non-empty answer for the same folder list is served from memory.
// Calls run one after another.
QList<BaseImageHash> baseImageHashes(const QList<QString> &baseFolders, const QString &hashFile);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::BaseImageHash, Q_RELOCATABLE_TYPE);
