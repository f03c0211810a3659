/*
 * Builds a ZIP archive in memory: local headers and data gather in m_body, the central directory
 * records in m_directory, and finish() joins the two behind one end record. An entry comes either
 * whole through add() or in pieces through begin(), write() and end(), with one streamed entry
 * open at a time. A streamed entry that stays small ends up in add(); a larger one is deflated
 * straight into m_body. Limits, zlib errors and calls out of order set m_overflow, after which
 * finish() returns false, so a caller can leave checking to the end.
 */
#include "formats/zipwriter.h"

#include "core/clock.h"

#include <QtEndian>

#include <algorithm>
#include <utility>

#include <zlib.h>

namespace {

void put16(QByteArray &b, quint32 v)
{
    char c[2];
    qToLittleEndian(quint16(v), c);
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// Raw deflate; an empty result when zlib fails.
QByteArray deflateRaw(const QByteArray &data)
{
    // Negative window bits make zlib leave out its own header and checksum, as ZIP's method 8
    // requires.
    z_stream zs {};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the worst case, so a single Z_FINISH call has room to end the stream, and
    // any result but Z_STREAM_END is a failure.
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// The MS-DOS date and time of an entry: the local time of writing.
quint32 dosDateTime()
{
    const QDateTime t = zclock::now();
    const QDate d = t.date();
    const QTime h = t.time();
    // The year field counts from 1980, so an earlier clock gives 1 January 1980, midnight.
    if (d.year() < 1980)
        return (1u << 5 | 1u) << 16;
    // 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 22639. Seconds are halved to fit five bits, so
    // odd ones round down.
    const quint32 date = quint32((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const quint32 time = quint32(h.hour() << 11 | h.minute() << 5 | h.second() / 2);
    // Written as one little-endian 32-bit value, the low half comes first, which gives the
    // headers' order of time, then date.
    return date << 16 | time;
}

} // namespace

// A streamed entry: its first bytes, kept until it is known whether the
// entry stays small, then the deflate state.
struct ZipWriter::Stream
{
    QByteArray name;
    // Filled only while headerAt is -1; startDeflate() empties it.
    QByteArray pending;
    quint32 when = 0;
    quint32 crc = 0;
    qint64 size = 0;
    // Also tells whether zs is initialised: deflateEnd is called only when this is 0 or more.
    qint64 headerAt = -1; // where its local header starts once deflating
    z_stream zs {};
};

namespace {

// Entries up to this size are deflated whole, and stored when that does not
// make them smaller.
constexpr qsizetype kWhole = 256 * 1024;
// The limit tests use >=, so a size or offset of 0xFFFFFFFF, which marks a Zip64 field, is not
// written.
constexpr qint64 kLimit = 0xFFFFFFFFLL;

} // namespace

ZipWriter::ZipWriter() = default;

ZipWriter::~ZipWriter()
{
    // An entry left open without end() still holds zlib's memory.
    if (m_stream && m_stream->headerAt >= 0)
        deflateEnd(&m_stream->zs);
}

// Writes 30 fixed bytes and then the name. end() relies on this layout to find the CRC at offset
// 14 and the sizes at 18 and 22.
void ZipWriter::header(const QByteArray &fileName, quint16 method, quint32 when, quint32 crc, quint32 packed,
                       quint32 size)
{
    put32(m_body, 0x04034b50);
    put16(m_body, 20);
    put16(m_body, 0x0800); // UTF-8 names
    put16(m_body, method);
    put32(m_body, when);
    put32(m_body, crc);
    put32(m_body, packed);
    put32(m_body, size);
    put16(m_body, quint32(fileName.size()));
    put16(m_body, 0);
    m_body += fileName;
}

void ZipWriter::directory(const QByteArray &fileName, quint16 method, quint32 when, quint32 crc, quint32 packed,
                          quint32 size, quint32 offset)
{
    put32(m_directory, 0x02014b50);
    put16(m_directory, 0x0314); // made by Unix, version 2.0
    put16(m_directory, 20);
    put16(m_directory, 0x0800); // UTF-8 names
    put16(m_directory, method);
    put32(m_directory, when);
    put32(m_directory, crc);
    put32(m_directory, packed);
    put32(m_directory, size);
    put16(m_directory, quint32(fileName.size()));
    put16(m_directory, 0);
    put16(m_directory, 0);
    put16(m_directory, 0);
    put16(m_directory, 0);
    // The upper half holds the Unix mode: a regular file with rw-r--r--.
    put32(m_directory, 0100644u << 16);
    put32(m_directory, offset);
    m_directory += fileName;
    // finish() writes this count into the end record, so this must run exactly once per entry.
    ++m_count;
}

void ZipWriter::add(const QString &name, const QByteArray &data)
{
    // Data added now could land in the middle of the open entry's deflated bytes.
    if (m_stream) {
        m_overflow = true;
        return;
    }
    const QByteArray fileName = name.toUtf8();
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()),
                                      uInt(data.size())));
    QByteArray packed = data.isEmpty() ? QByteArray() : deflateRaw(data);
    // Data that deflate does not shrink, or that it fails on, are stored as they are; so is an
    // empty entry.
    const bool deflated = !packed.isEmpty() && packed.size() < data.size();
    if (!deflated)
        packed = data;
    // Tested before anything is appended, so a refused entry leaves no partial header or data
    // behind. The end record's count has 16 bits, hence at most 65535 entries.
    if (data.size() >= kLimit || m_body.size() + packed.size() + 512 >= kLimit || m_count >= 0xFFFF) {
        m_overflow = true;
        return;
    }
    const quint32 when = dosDateTime();
    // Taken before header() makes m_body grow, since the directory must point at the local header.
    const quint32 offset = quint32(m_body.size());
    const quint16 method = deflated ? 8 : 0;
    header(fileName, method, when, crc, quint32(packed.size()), quint32(data.size()));
    m_body += packed;
    directory(fileName, method, when, crc, quint32(packed.size()), quint32(data.size()), offset);
}

void ZipWriter::begin(const QString &name)
{
    if (m_stream) {
        m_overflow = true;
        return;
    }
    // Nothing goes into m_body yet; whether the entry is deflated as a stream is decided in
    // write().
    m_stream = std::make_unique<Stream>();
    m_stream->name = name.toUtf8();
}

void ZipWriter::startDeflate()
{
    Stream &st = *m_stream;
    // On failure headerAt stays -1, so neither end() nor the destructor ends a deflate state that
    // was never set up.
    if (deflateInit2(&st.zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        m_overflow = true;
        return;
    }
    st.when = dosDateTime();
    st.headerAt = m_body.size();
    header(st.name, 8, st.when, 0, 0, 0); // crc and sizes follow at the end
    // The held bytes must leave pending here: deflateInto() adds them to size, and write() sums
    // both against the limit.
    const QByteArray first = std::exchange(st.pending, QByteArray());
    deflateInto(first.constData(), first.size(), false);
}

void ZipWriter::deflateInto(const char *data, qsizetype size, bool last)
{
    Stream &st = *m_stream;
    // For a null pointer crc32 returns its starting value, so the closing call from end() would
    // wipe the checksum without this test.
    if (size > 0)
        st.crc = quint32(crc32(st.crc, reinterpret_cast<const Bytef *>(data), uInt(size)));
    st.size += size;
    st.zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    st.zs.avail_in = uInt(size);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
        const qsizetype used = m_body.size();
        // Output is deflated directly into the grown tail of m_body, which is then cut back to
        // what was produced. An input of 1 MiB gets 256 KiB of room per round.
        const qsizetype room = std::max<qsizetype>(64 * 1024, qsizetype(st.zs.avail_in) / 4);
        m_body.resize(used + room);
        st.zs.next_out = reinterpret_cast<Bytef *>(m_body.data() + used);
        st.zs.avail_out = uInt(room);
        const int rc = deflate(&st.zs, flush);
        m_body.resize(used + room - qsizetype(st.zs.avail_out));
        // Z_BUF_ERROR is let through, as it only means that this round could make no progress.
        if (rc == Z_STREAM_ERROR) {
            m_overflow = true;
            return;
        }
        // A full output buffer may hide more output, so used-up input alone does not end the loop.
        // The last call goes on until zlib reports the end of the stream.
        if (last ? rc == Z_STREAM_END : st.zs.avail_in == 0 && st.zs.avail_out > 0)
            return;
    }
}

void ZipWriter::write(const char *data, qsizetype size)
{
    if (!m_stream || m_overflow || size <= 0)
        return;
    Stream &st = *m_stream;
    if (st.size + st.pending.size() + size >= kLimit || m_body.size() >= kLimit) {
        m_overflow = true;
        return;
    }
    // After 200 KiB, another 50 KiB is still held; 10 KiB more would make 260, so the 250 held are
    // deflated first and then the 10.
    if (st.headerAt < 0 && st.pending.size() + size <= kWhole) {
        st.pending.append(data, size);
        return;
    }
    if (st.headerAt < 0) {
        startDeflate();
        if (m_overflow)
            return;
    }
    deflateInto(data, size, false);
}

void ZipWriter::end()
{
    if (!m_stream)
        return;
    const std::unique_ptr<Stream> &st = m_stream;
    if (st->headerAt < 0) {
        // Name and data are taken out and the stream is closed before add(), which refuses to work
        // while one is open.
        const QString name = QString::fromUtf8(st->name);
        const QByteArray data = std::exchange(st->pending, QByteArray());
        m_stream.reset();
        if (!m_overflow)
            add(name, data);
        return;
    }
    if (!m_overflow)
        deflateInto(nullptr, 0, true);
    // Runs after an overflow as well, since the deflate state has to be released either way.
    deflateEnd(&st->zs);
    const qint64 at = st->headerAt;
    // With the header at 100, a name of 8 bytes and a body of 1138 bytes, the packed data are 1138
    // - 100 - 30 - 8 = 1000 bytes.
    const qint64 packed = m_body.size() - at - 30 - st->name.size();
    if (m_body.size() + 512 >= kLimit || m_count >= 0xFFFF)
        m_overflow = true;
    if (!m_overflow) {
        // Fills in the fields that startDeflate() wrote as zero. The pointer is taken only now
        // because growing m_body may move its bytes.
        char *h = m_body.data() + at;
        qToLittleEndian(st->crc, h + 14);
        qToLittleEndian(quint32(packed), h + 18);
        qToLittleEndian(quint32(st->size), h + 22);
        directory(st->name, 8, st->when, st->crc, quint32(packed), quint32(st->size), quint32(at));
    }
    m_stream.reset();
}

bool ZipWriter::finish(QByteArray *out)
{
    // An entry still open has no final sizes and no directory record, so the archive counts as
    // failed.
    if (m_stream)
        m_overflow = true;
    if (m_overflow || m_body.size() + m_directory.size() + 22 >= kLimit)
        return false;
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint32(m_count));
    put16(end, quint32(m_count));
    put32(end, quint32(m_directory.size()));
    // This is the directory's offset, so it must be read before m_directory is appended to the
    // body.
    put32(end, quint32(m_body.size()));
    put16(end, 0);
    m_body += m_directory;
    m_body += end;
    *out = std::move(m_body);
    m_body.clear();
    m_directory.clear();
    return true;
}
