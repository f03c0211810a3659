#include "formats/zipwriter.h"

#include "core/clock.h"

#include <QtEndian>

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
    z_stream zs {};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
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
    if (d.year() < 1980)
        return (1u << 5 | 1u) << 16;
    const quint32 date = quint32((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const quint32 time = quint32(h.hour() << 11 | h.minute() << 5 | h.second() / 2);
    return date << 16 | time;
}

} // namespace

void ZipWriter::add(const QString &name, const QByteArray &data)
{
    const QByteArray fileName = name.toUtf8();
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()),
                                      uInt(data.size())));
    QByteArray packed = data.isEmpty() ? QByteArray() : deflateRaw(data);
    const bool deflated = !packed.isEmpty() && packed.size() < data.size();
    if (!deflated)
        packed = data;
    const qint64 limit = 0xFFFFFFFFLL;
    if (data.size() >= limit || m_body.size() + packed.size() + 512 >= limit || m_count >= 0xFFFF) {
        m_overflow = true;
        return;
    }
    const quint32 when = dosDateTime();
    const quint32 offset = quint32(m_body.size());
    const quint16 flags = 0x0800; // UTF-8 names
    const quint16 method = deflated ? 8 : 0;

    put32(m_body, 0x04034b50);
    put16(m_body, 20);
    put16(m_body, flags);
    put16(m_body, method);
    put32(m_body, when);
    put32(m_body, crc);
    put32(m_body, quint32(packed.size()));
    put32(m_body, quint32(data.size()));
    put16(m_body, quint32(fileName.size()));
    put16(m_body, 0);
    m_body += fileName;
    m_body += packed;

    put32(m_directory, 0x02014b50);
    put16(m_directory, 0x0314); // made by Unix, version 2.0
    put16(m_directory, 20);
    put16(m_directory, flags);
    put16(m_directory, method);
    put32(m_directory, when);
    put32(m_directory, crc);
    put32(m_directory, quint32(packed.size()));
    put32(m_directory, quint32(data.size()));
    put16(m_directory, quint32(fileName.size()));
    put16(m_directory, 0);
    put16(m_directory, 0);
    put16(m_directory, 0);
    put16(m_directory, 0);
    put32(m_directory, 0100644u << 16);
    put32(m_directory, offset);
    m_directory += fileName;
    ++m_count;
}

bool ZipWriter::finish(QByteArray *out)
{
    if (m_overflow || m_body.size() + m_directory.size() + 22 >= 0xFFFFFFFFLL)
        return false;
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint32(m_count));
    put16(end, quint32(m_count));
    put32(end, quint32(m_directory.size()));
    put32(end, quint32(m_body.size()));
    put16(end, 0);
    *out = m_body + m_directory + end;
    return true;
}
