/*
 * Unpacks a ZIP archive into a folder. ZipExtract::extract reads the directory through ZipReader,
 * checks the names and sums the sizes before the first write, then hands the entries in order to
 * makeFolder or extractFile. For a file, openData finds the data, copyData inflates it, and put
 * writes it and keeps the CRC and the counts. These steps share one Extraction and return false
 * once they have recorded an error or a cancellation, which ends the run. Nothing is rolled back:
 * files written by then stay in the target.
 */
#include "formats/zipextract.h"

#include "core/safepath.h"
#include "formats/lebytes.h"
#include "formats/log.h"
#include "formats/zipreader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>

#include <zlib.h>

#include <limits>

namespace {

// Size of both buffers and the most read from the archive at once, so a piece always fits zlib's
// 32-bit counters.
constexpr qint64 BufferSize = 1024 * 1024;
// 32 MiB of written data between two progress calls.
constexpr qint64 ProgressStep = 0x2000000;
constexpr quint32 SigLocalHeader = 0x04034B50;

QString quoted(const QString &name)
{
    return QStringLiteral("„%1“").arg(name);
}

// A null flag means the extraction cannot be cancelled.
bool isCancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load(std::memory_order_acquire);
}

// The state of one extraction: the archive, the target, the buffers and the
// running counts.
struct Extraction
{
    QFile archive;
    QString target;
    const std::atomic<bool> *cancel = nullptr;
    const std::function<void(qint64, qint64)> *progress = nullptr;
    ZipExtract::Result result;
    // Relative paths already made; they spare the check and mkpath for each further file in the
    // same folder.
    QSet<QString> madeFolders;
    QByteArray in;
    QByteArray out;
    // Sum of the declared sizes, known before the first write; used for progress only.
    qint64 total = 0;
    // Bytes written over all entries, unlike the count passed to put, which starts at 0 for each
    // file.
    qint64 written = 0;
    // The value of written at the last progress call made by put.
    qint64 reported = 0;

    bool makeFolder(const QString &rel);
    bool extractFile(const ZipEntry &e);
    bool openData(const ZipEntry &e);
    bool copyData(const ZipEntry &e, QFile *file, quint32 *crc, qint64 *count);
    bool put(const ZipEntry &e, QFile *file, const char *data, qint64 n, quint32 *crc,
             qint64 *count);
    bool fail(const QString &error)
    {
        result.error = error;
        return false;
    }
    bool stopCancelled()
    {
        // A cancelled result carries no error text, so the two outcomes stay distinct.
        result.cancelled = true;
        result.error.clear();
        return false;
    }
};

bool Extraction::makeFolder(const QString &rel)
{
    if (rel.isEmpty() || madeFolders.contains(rel))
        return true;
    const QString path = safepath::checked(target, target + QLatin1Char('/') + rel);
    if (path.isEmpty() || !QDir().mkpath(path))
        return fail(QStringLiteral("папката „%1“ не може да се създаде").arg(rel));
    madeFolders.insert(rel);
    return true;
}

// Seeks the archive to the entry's data behind its local header.
bool Extraction::openData(const ZipEntry &e)
{
    const QString bad = QStringLiteral("%1: повреден запис в архива").arg(quoted(e.name));
    if (e.localHeaderOffset < 0 || !archive.seek(e.localHeaderOffset))
        return fail(bad);
    const QByteArray local = archive.read(30);
    if (local.size() != 30 || lebytes::u32(local, 0) != SigLocalHeader)
        return fail(bad);
    // The name and extra lengths come from the local header, since its extra field may differ from
    // the one in the central directory. Offset 1000 with a name of 8 and an extra field of 28
    // bytes gives 1000 + 30 + 8 + 28 = 1066.
    const qint64 at = e.localHeaderOffset + 30 + lebytes::u16(local, 26) + lebytes::u16(local, 28);
    if (!archive.seek(at))
        return fail(QStringLiteral("%1 не се чете: %2").arg(quoted(e.name), archive.errorString()));
    return true;
}

// Writes one piece of the entry's data; an entry that outgrows its declared
// size is damaged and stops there.
bool Extraction::put(const ZipEntry &e, QFile *file, const char *data, qint64 n, quint32 *crc,
                     qint64 *count)
{
    // inflate can take input without giving any output yet; that is no error.
    if (n <= 0)
        return true;
    // Checked before writing, so the file never grows past the declared size. With 100 declared
    // and 90 written, 10 more bytes pass and 11 fail. Subtracting avoids the overflow that adding
    // n to the count could cause.
    if (n > e.uncompressedSize - *count)
        return fail(QStringLiteral("%1 е повреден в архива (контролната сума не съвпада)")
                        .arg(quoted(e.name)));
    if (file->write(data, n) != n)
        return fail(QStringLiteral("%1 не се записва: %2").arg(quoted(e.name), file->errorString()));
    *crc = quint32(crc32_z(*crc, reinterpret_cast<const Bytef *>(data), size_t(n)));
    *count += n;
    written += n;
    if (progress && *progress && written - reported >= ProgressStep) {
        reported = written;
        (*progress)(written, total);
    }
    return true;
}

// Streams the compressed data through inflate (or as is) into the file.
bool Extraction::copyData(const ZipEntry &e, QFile *file, quint32 *crc, qint64 *count)
{
    z_stream zs {};
    const bool deflated = e.method == 8;
    // Negative window bits select raw deflate: ZIP entries have no zlib header or trailer.
    if (deflated && inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return fail(QStringLiteral("%1: няма памет за разархивиране").arg(quoted(e.name)));
    bool ok = true;
    bool ended = false;
    // Keeps the reading inside this entry; the bytes after it belong to the next record.
    qint64 remaining = std::max<qint64>(e.compressedSize, 0);
    while (ok && remaining > 0 && !ended) {
        if (isCancelled(cancel)) {
            // Leaves by break, not return, so that inflateEnd below still frees the stream.
            ok = stopCancelled();
            break;
        }
        const qint64 n = archive.read(in.data(), std::min(remaining, BufferSize));
        // Zero here means that the archive ends before the entry's declared compressed size.
        if (n <= 0) {
            ok = fail(QStringLiteral("%1 не се чете: %2").arg(quoted(e.name), archive.errorString()));
            break;
        }
        remaining -= n;
        if (!deflated) {
            ok = put(e, file, in.constData(), n, crc, count);
            continue;
        }
        zs.next_in = reinterpret_cast<Bytef *>(in.data());
        zs.avail_in = uInt(n);
        do {
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            const int rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) {
                ok = fail(QStringLiteral("%1 е повреден в архива").arg(quoted(e.name)));
                break;
            }
            // The buffer size less the room left is what this call of inflate produced.
            ok = put(e, file, out.constData(), out.size() - zs.avail_out, crc, count);
            ended = rc == Z_STREAM_END;
        } while (ok && !ended && (zs.avail_in > 0 || zs.avail_out == 0));
    }
    if (deflated)
        inflateEnd(&zs);
    // Input that runs out before the deflate stream ends is not reported here; extractFile finds
    // it by comparing size and CRC.
    return ok;
}

// The entry's DOS date and time as local time; invalid when they are.
QDateTime dosDateTime(quint16 date, quint16 time)
{
    // Years count from 1980 in the top 7 bits, then 4 bits of month and 5 of day: 0x5A21 gives 45,
    // 1 and 1, so 1 January 2025.
    const QDate d(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    // Seconds are stored halved: 0x4BB5 gives 9, 29 and 21, so 09:29:42. A stored 30 would make 60
    // seconds, which is an invalid time.
    const QTime t((time >> 11) & 0x1F, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

bool Extraction::extractFile(const ZipEntry &e)
{
    const qsizetype slash = e.name.lastIndexOf(QLatin1Char('/'));
    // An archive may hold a file without an entry for its folder: "docs/a/b.txt" makes "docs/a"
    // first.
    if (slash > 0 && !makeFolder(e.name.left(slash)))
        return false;
    // Bit 0 of the flags marks an encrypted entry.
    if (e.flags & 1)
        return fail(QStringLiteral("%1 е шифрован").arg(quoted(e.name)));
    if (e.method != 0 && e.method != 8)
        return fail(QStringLiteral("%1 е свит по непознат начин (%2)").arg(quoted(e.name)).arg(e.method));
    // Comes before the target is opened, because opening truncates: an entry whose data cannot be
    // reached leaves an existing file as it was.
    if (!openData(e))
        return false;
    QString linkError;
    const QString path = safepath::checked(target, target + QLatin1Char('/') + e.name, &linkError);
    if (path.isEmpty())
        return fail(QStringLiteral("%1 не се записва: %2").arg(quoted(e.name), linkError));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("%1 не се записва: %2").arg(quoted(e.name), file.errorString()));
    quint32 crc = quint32(crc32_z(0, nullptr, 0));
    qint64 count = 0;
    if (!copyData(e, &file, &crc, &count))
        return false;
    // put stops only surplus data; an entry that came out too short shows up here.
    if (count != e.uncompressedSize || crc != e.crc32)
        return fail(QStringLiteral("%1 е повреден в архива (контролната сума не съвпада)")
                        .arg(quoted(e.name)));
    // An invalid date, such as an all-zero field with month 0, leaves the file with the time of
    // its writing.
    const QDateTime modified = dosDateTime(e.dosDate, e.dosTime);
    // Written data still buffered would stamp the file again on close.
    if (modified.isValid() && file.flush())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    file.close();
    // Asked after close, since closing flushes what is still buffered and that write can fail too.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("%1 не се записва: %2").arg(quoted(e.name), file.errorString()));
    return true;
}

QString directoryError(ZipReader::Directory d)
{
    switch (d) {
    case ZipReader::Directory::Ok:
        return {};
    case ZipReader::Directory::NoEndRecord:
        return QStringLiteral("файлът не е ZIP архив или е непълен");
    case ZipReader::Directory::BadZip64:
        return QStringLiteral("повреден запис Zip64");
    case ZipReader::Directory::BadDirectory:
        return QStringLiteral("повредена централна директория");
    case ZipReader::Directory::Unreadable:
        return QStringLiteral("централната директория не се чете");
    }
    return {};
}

} // namespace

// Judges the text of the name alone, without touching the disk. Characters that Windows forbids,
// and trailing dots or spaces, are refused on every platform.
bool ZipExtract::isSafeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    QString rel = name;
    // One trailing slash marks a folder, so "a/b/" is checked as "a" and "b"; "a//" still leaves
    // an empty part and is refused.
    if (rel.endsWith(QLatin1Char('/')))
        rel.chop(1);
    static const QString forbidden = QStringLiteral("<>:\"|?*");
    const QStringList parts = rel.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")
            || part.endsWith(QLatin1Char(' ')) || part.endsWith(QLatin1Char('.')))
            return false;
        for (const QChar c : part) {
            if (c.unicode() < 0x20 || forbidden.contains(c))
                return false;
        }
    }
    return true;
}

ZipExtract::Result ZipExtract::extract(const QString &zipPath, const QString &targetDir,
                                       const std::atomic<bool> *cancel,
                                       const std::function<void(qint64, qint64)> &progress)
{
    Extraction x;
    x.archive.setFileName(zipPath);
    if (!x.archive.open(QIODevice::ReadOnly)) {
        x.result.error = x.archive.errorString();
        return x.result;
    }
    const ZipReader zip(zipPath);
    const QList<ZipEntry> &entries = zip.entries();
    if (zip.directory() != ZipReader::Directory::Ok) {
        x.result.error = directoryError(zip.directory());
        return x.result;
    }
    // Unlike the packages read as documents, an archive to unpack must end
    // where its end record says.
    if (zip.trailingBytes() > 0) {
        x.result.error = directoryError(ZipReader::Directory::NoEndRecord);
        return x.result;
    }
    // The whole list is checked before the target folder is made, so one bad name refuses the
    // archive with nothing written.
    for (const ZipEntry &e : entries) {
        if (!isSafeName(e.name)) {
            x.result.error = QStringLiteral("неправилно име в архива: %1").arg(quoted(e.name));
            return x.result;
        }
        const qint64 size = std::max<qint64>(e.uncompressedSize, 0);
        // The sum stops at the largest qint64 instead of overflowing.
        x.total = size > std::numeric_limits<qint64>::max() - x.total
            ? std::numeric_limits<qint64>::max() : x.total + size;
    }
    x.target = QDir::cleanPath(QDir(targetDir).absolutePath());
    if (!QDir().mkpath(x.target)) {
        x.result.error = QStringLiteral("папката „%1“ не може да се създаде")
                             .arg(QDir::toNativeSeparators(targetDir));
        return x.result;
    }
    x.cancel = cancel;
    x.progress = &progress;
    if (progress)
        progress(0, x.total);
    x.in.resize(BufferSize);
    x.out.resize(BufferSize);
    for (const ZipEntry &e : entries) {
        // copyData looks at the flag only while it has data to read, so folders and empty files
        // depend on this check.
        if (isCancelled(cancel)) {
            x.result.cancelled = true;
            break;
        }
        const bool folder = e.name.endsWith(QLatin1Char('/'));
        const bool ok = folder ? x.makeFolder(e.name.chopped(1)) : x.extractFile(e);
        if (!ok || x.result.cancelled)
            break;
        if (!folder)
            x.result.files += 1;
    }
    // A failed or cancelled run returns without setting bytes, but files still counts those
    // finished before it.
    if (x.result.cancelled || !x.result.error.isEmpty()) {
        if (!x.result.error.isEmpty())
            qCWarning(lcFormats) << "ZIP extraction failed:" << x.result.error;
        return x.result;
    }
    x.result.bytes = x.written;
    // put reports only at 32 MiB steps, so an archive of 10 MiB gets just the opening call and
    // this one.
    if (progress)
        progress(x.written, x.total);
    x.result.success = true;
    return x.result;
}
