#include "formats/zipreader.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr quint32 SigEndOfDirectory = 0x06054B50;
constexpr quint32 SigZip64Locator = 0x07064B50;
constexpr quint32 SigZip64End = 0x06064B50;
constexpr quint32 SigDirectoryHeader = 0x02014B50;
constexpr quint32 SigLocalHeader = 0x04034B50;
constexpr qint64 EndRecordSize = 22;
constexpr qint64 MaxCommentSize = 0xFFFF;
constexpr qint64 ChunkSize = 64 * 1024;

quint16 u16(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint64 u64(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint64>(b.constData() + at);
}

// A 64-bit field of a ZIP as a file offset or size; values beyond what a
// qint64 holds are damage and read as -1.
qint64 toSize(quint64 v)
{
    return v > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(v);
}

// Takes the 64-bit sizes and offset from the Zip64 extra field where the
// directory header's 32-bit fields say they stand there.
void applyZip64Extra(
    const QByteArray &extra, ZipEntry *e, bool bigUncompressed, bool bigCompressed, bool bigOffset)
{
    qint64 at = 0;
    while (at + 4 <= extra.size()) {
        const quint16 id = u16(extra, at);
        const qint64 len = u16(extra, at + 2);
        at += 4;
        if (at + len > extra.size())
            return;
        if (id == 0x0001) {
            qint64 p = at;
            const qint64 end = at + len;
            auto take = [&](bool wanted, qint64 *field) {
                if (wanted && p + 8 <= end) {
                    *field = toSize(u64(extra, p));
                    p += 8;
                }
            };
            take(bigUncompressed, &e->uncompressedSize);
            take(bigCompressed, &e->compressedSize);
            take(bigOffset, &e->localHeaderOffset);
            return;
        }
        at += len;
    }
}

} // namespace

ZipReader::ZipReader(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    m_open = file->open(QIODevice::ReadOnly);
    m_device = std::move(file);
    if (m_open)
        readDirectory();
}

ZipReader::ZipReader(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    m_open = buffer->open(QIODevice::ReadOnly);
    m_device = std::move(buffer);
    if (m_open)
        readDirectory();
}

ZipReader::~ZipReader() = default;

QByteArray ZipReader::readAt(qint64 offset, qint64 length) const
{
    if (offset < 0 || length <= 0 || offset >= m_size || !m_device->seek(offset))
        return {};
    return m_device->read(std::min(length, m_size - offset));
}

void ZipReader::readDirectory()
{
    m_size = m_device->size();
    qint64 offset = 0;
    qint64 size = 0;
    quint64 count = 0;
    m_directory = locateDirectory(&offset, &size, &count);
    if (m_directory != Directory::Ok)
        return;
    const QByteArray dir = size > 0 ? readAt(offset, size) : QByteArray();
    if (dir.size() != size) {
        m_directory = Directory::Unreadable;
        return;
    }
    walkDirectory(dir);
    if (quint64(m_entries.size()) != count)
        m_directory = Directory::BadDirectory;
}

// Finds the central directory through the end record and, where there is
// one, the Zip64 record. The end record is searched for backwards over the
// last 64 KiB + 22 bytes: the one whose comment reaches exactly to the end of
// the file, else (stray bytes after the archive, as ZIP readers accept them)
// the last one there.
ZipReader::Directory ZipReader::locateDirectory(qint64 *offset, qint64 *size, quint64 *count)
{
    const qint64 tailSize = std::min(m_size, EndRecordSize + MaxCommentSize);
    const qint64 tailStart = m_size - tailSize;
    const QByteArray tail = readAt(tailStart, tailSize);
    if (tail.size() != tailSize || tailSize < EndRecordSize)
        return Directory::NoEndRecord;
    qint64 end = -1;
    qint64 last = -1;
    for (qint64 i = tailSize - EndRecordSize; i >= 0; --i) {
        if (u32(tail, i) != SigEndOfDirectory)
            continue;
        if (last < 0)
            last = i;
        if (i + EndRecordSize + u16(tail, i + 20) == tailSize) {
            end = i;
            break;
        }
    }
    if (end < 0)
        end = last;
    if (end < 0)
        return Directory::NoEndRecord;
    m_trailing = std::max<qint64>(tailSize - end - EndRecordSize - u16(tail, end + 20), 0);
    quint64 entries = u16(tail, end + 10);
    quint64 dirSize = u32(tail, end + 12);
    quint64 dirOffset = u32(tail, end + 16);
    const qint64 endAbs = tailStart + end;
    const QByteArray locator = readAt(endAbs - 20, endAbs >= 20 ? 20 : 0);
    if (locator.size() == 20 && u32(locator, 0) == SigZip64Locator) {
        const QByteArray rec = readAt(toSize(u64(locator, 8)), 56);
        if (rec.size() != 56 || u32(rec, 0) != SigZip64End)
            return Directory::BadZip64;
        entries = u64(rec, 32);
        dirSize = u64(rec, 40);
        dirOffset = u64(rec, 48);
    }
    if (dirSize > quint64(MaxDirectoryBytes) || dirOffset > quint64(m_size)
        || dirSize > quint64(m_size) - dirOffset)
        return Directory::BadDirectory;
    *offset = qint64(dirOffset);
    *size = qint64(dirSize);
    *count = entries;
    return Directory::Ok;
}

// Walks the headers until the directory ends or one is damaged; the entries
// read before a damaged header are kept.
void ZipReader::walkDirectory(const QByteArray &dir)
{
    qint64 at = 0;
    while (at + 46 <= dir.size() && u32(dir, at) == SigDirectoryHeader) {
        const qint64 nameLen = u16(dir, at + 28);
        const qint64 extraLen = u16(dir, at + 30);
        const qint64 commentLen = u16(dir, at + 32);
        if (at + 46 + nameLen + extraLen + commentLen > dir.size())
            break;
        ZipEntry e;
        e.flags = u16(dir, at + 8);
        e.method = u16(dir, at + 10);
        e.dosTime = u16(dir, at + 12);
        e.dosDate = u16(dir, at + 14);
        e.crc32 = u32(dir, at + 16);
        const quint32 comp = u32(dir, at + 20);
        const quint32 uncomp = u32(dir, at + 24);
        const quint32 local = u32(dir, at + 42);
        e.compressedSize = comp;
        e.uncompressedSize = uncomp;
        e.localHeaderOffset = local;
        e.name = QString::fromUtf8(dir.constData() + at + 46, nameLen);
        applyZip64Extra(dir.mid(at + 46 + nameLen, extraLen), &e, uncomp == 0xFFFFFFFFu,
            comp == 0xFFFFFFFFu, local == 0xFFFFFFFFu);
        if (!m_index.contains(e.name))
            m_index.insert(e.name, int(m_entries.size()));
        m_entries.append(e);
        at += 46 + nameLen + extraLen + commentLen;
    }
}

qint64 ZipReader::dataOffset(const ZipEntry &e) const
{
    const QByteArray local = readAt(e.localHeaderOffset, 30);
    if (local.size() != 30 || u32(local, 0) != SigLocalHeader)
        return -1;
    const qint64 at = e.localHeaderOffset + 30 + u16(local, 26) + u16(local, 28);
    return at <= m_size ? at : -1;
}

ZipPart ZipReader::read(const QString &name) const
{
    const std::unique_ptr<ZipPartStream> stream = this->stream(name);
    ZipPart part;
    part.found = stream->found();
    for (;;) {
        const qsizetype at = part.data.size();
        part.data.resize(at + ChunkSize);
        const qint64 n = stream->read(part.data.data() + at, ChunkSize);
        part.data.resize(at + std::max<qint64>(n, 0));
        if (n <= 0)
            break;
    }
    part.cut = stream->cut();
    return part;
}

std::unique_ptr<ZipPartStream> ZipReader::stream(const QString &name) const
{
    const auto it = m_index.constFind(name);
    return std::unique_ptr<ZipPartStream>(
        new ZipPartStream(this, name, it == m_index.cend() ? nullptr : &m_entries.at(*it)));
}

struct ZipPartStream::Inflate
{
    z_stream zs {};
    QByteArray input; // the compressed bytes zs reads from
    bool ready = false;

    ~Inflate()
    {
        if (ready)
            inflateEnd(&zs);
    }
};

ZipPartStream::ZipPartStream(const ZipReader *zip, const QString &name, const ZipEntry *e)
    : m_zip(zip), m_name(name)
{
    m_done = true;
    if (e && e->uncompressedSize > ZipReader::MaxPartBytes) {
        // Not a byte of it: a part this large is refused whole, so that a
        // reader never answers with a part it could not read to its end.
        m_found = true;
        m_tooLarge = true;
        m_cut = true;
    } else if (e) {
        m_found = true;
        const qint64 start = zip->dataOffset(*e);
        if (start >= 0 && (e->flags & 1) == 0 && e->uncompressedSize >= 0 && e->compressedSize >= 0
            && (e->method == 0 || e->method == 8)) {
            m_pos = start;
            m_remaining = std::min(e->compressedSize, zip->m_size - start);
            m_limit = e->uncompressedSize;
            m_method = e->method;
            m_done = false;
            if (m_method == 8) {
                m_inflate = std::make_unique<Inflate>();
                m_inflate->ready = inflateInit2(&m_inflate->zs, -MAX_WBITS) == Z_OK;
                m_done = !m_inflate->ready;
            }
        }
    }
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

ZipPartStream::~ZipPartStream() = default;

qint64 ZipPartStream::readData(char *data, qint64 maxSize)
{
    if (m_done || maxSize <= 0)
        return 0;
    if (m_method == 8)
        return inflateInto(data, std::min<qint64>(maxSize, ChunkSize));
    // Stored: the bytes as they stand, up to the limit.
    const qint64 room = std::min(maxSize, m_limit - m_given);
    const QByteArray chunk = room > 0 ? m_zip->readAt(m_pos, std::min(room, m_remaining)) : QByteArray();
    std::copy(chunk.cbegin(), chunk.cend(), data);
    m_pos += chunk.size();
    m_remaining -= chunk.size();
    m_given += chunk.size();
    if (chunk.isEmpty() || m_given >= m_limit) {
        m_cut = m_given >= m_limit && m_remaining > 0;
        m_done = true;
    }
    return chunk.size();
}

// Inflates until at least one byte is given (a reader takes a read of
// nothing for the end) or the part ends. At the limit, one byte more is
// asked for only to learn whether the part goes on.
qint64 ZipPartStream::inflateInto(char *data, qint64 maxSize)
{
    z_stream &zs = m_inflate->zs;
    for (;;) {
        if (zs.avail_in == 0 && m_remaining > 0) {
            m_inflate->input = m_zip->readAt(m_pos, std::min(ChunkSize, m_remaining));
            m_pos += m_inflate->input.size();
            m_remaining = m_inflate->input.isEmpty() ? 0 : m_remaining - m_inflate->input.size();
            zs.next_in = reinterpret_cast<Bytef *>(m_inflate->input.data());
            zs.avail_in = uInt(m_inflate->input.size());
        }
        const bool probing = m_given >= m_limit;
        char probe = 0;
        const qint64 room = probing ? 1 : std::min(maxSize, m_limit - m_given);
        zs.next_out = reinterpret_cast<Bytef *>(probing ? &probe : data);
        zs.avail_out = uInt(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const qint64 produced = room - zs.avail_out;
        if (probing && produced > 0) {
            m_cut = true;
            m_done = true;
            return 0;
        }
        m_given += produced;
        if (rc != Z_OK)
            m_done = true; // the end of the stream, damaged data, or no input left
        if (produced > 0 || m_done)
            return produced;
    }
}
