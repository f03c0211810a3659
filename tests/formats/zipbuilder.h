#pragma once
// Builds ZIP packages in memory for the format tests and benchmarks: stored
// or deflated entries, sizes that lie, and the Zip64 form.
#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <zlib.h>

class ZipBuilder
{
public:
    // Raw deflate of the bytes.
    static QByteArray deflate(const QByteArray &data)
    {
        z_stream zs {};
        deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        QByteArray out(int(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        zs.avail_in = uInt(data.size());
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = uInt(out.size());
        ::deflate(&zs, Z_FINISH);
        out.resize(qsizetype(zs.total_out));
        deflateEnd(&zs);
        return out;
    }

    // Raw deflate of the head, `times` copies of the piece and the tail,
    // built from the piece compressed once and repeated (a full flush makes
    // the copies independent), so that a part of gigabytes costs little.
    static QByteArray deflateRepeated(
        const QByteArray &head, const QByteArray &piece, qint64 times, const QByteArray &tail)
    {
        z_stream zs {};
        deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        auto compress = [&zs](const QByteArray &in, int flush) {
            QByteArray out(int(deflateBound(&zs, uLong(in.size()))) + 64, Qt::Uninitialized);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
            zs.avail_in = uInt(in.size());
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            ::deflate(&zs, flush);
            out.resize(out.size() - qsizetype(zs.avail_out));
            return out;
        };
        QByteArray out = compress(head, Z_FULL_FLUSH);
        const QByteArray once = compress(piece, Z_FULL_FLUSH);
        for (qint64 i = 0; i < times; ++i)
            out += once;
        out += compress(tail, Z_FINISH);
        deflateEnd(&zs);
        return out;
    }

    ZipBuilder &add(const QByteArray &name, const QByteArray &data, bool compress = true)
    {
        Item item { name, compress ? deflate(data) : data,
            quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()))),
            quint64(data.size()), quint16(compress ? 8 : 0) };
        m_items.append(item);
        return *this;
    }
    // An entry of given deflated bytes whose headers declare this size.
    ZipBuilder &addDeflated(
        const QByteArray &name, const QByteArray &deflated, quint64 declaredSize)
    {
        m_items.append({ name, deflated, 0, declaredSize, 8 });
        return *this;
    }
    // An entry of the head, `times` copies of the piece and the tail, deflated
    // as deflateRepeated does, whose headers declare its true size.
    ZipBuilder &addRepeated(const QByteArray &name, const QByteArray &head,
        const QByteArray &piece, qint64 times, const QByteArray &tail)
    {
        return addDeflated(name, deflateRepeated(head, piece, times, tail),
            quint64(head.size()) + quint64(piece.size()) * quint64(times) + quint64(tail.size()));
    }
    // Zip64 end records, and every offset through the Zip64 extra field.
    ZipBuilder &zip64(bool on = true)
    {
        m_zip64 = on;
        return *this;
    }

    QByteArray build() const
    {
        QByteArray out, dir;
        for (const Item &it : m_items) {
            const quint64 offset = quint64(out.size());
            out += u32(0x04034B50) + u16(m_zip64 ? 45 : 20) + u16(0x0800) + u16(it.method) + u16(0)
                + u16(0x5A21) + u32(it.crc) + u32(quint32(it.data.size()))
                + u32(quint32(it.declared)) + u16(quint16(it.name.size())) + u16(0) + it.name
                + it.data;
            const QByteArray extra = m_zip64 ? u16(1) + u16(8) + u64(offset) : QByteArray();
            dir += u32(0x02014B50) + u16(45) + u16(m_zip64 ? 45 : 20) + u16(0x0800) + u16(it.method)
                + u16(0) + u16(0x5A21) + u32(it.crc) + u32(quint32(it.data.size()))
                + u32(quint32(it.declared)) + u16(quint16(it.name.size()))
                + u16(quint16(extra.size())) + u16(0) + u16(0) + u16(0) + u32(0)
                + u32(m_zip64 ? 0xFFFFFFFFu : quint32(offset)) + it.name + extra;
        }
        const quint64 dirOffset = quint64(out.size());
        out += dir;
        const quint64 count = quint64(m_items.size());
        if (m_zip64) {
            const quint64 recordOffset = quint64(out.size());
            out += u32(0x06064B50) + u64(44) + u16(45) + u16(45) + u32(0) + u32(0) + u64(count)
                + u64(count) + u64(quint64(dir.size())) + u64(dirOffset);
            out += u32(0x07064B50) + u32(0) + u64(recordOffset) + u32(1);
            out += u32(0x06054B50) + u16(0) + u16(0) + u16(0xFFFF) + u16(0xFFFF) + u32(0xFFFFFFFFu)
                + u32(0xFFFFFFFFu) + u16(0);
        } else {
            out += u32(0x06054B50) + u16(0) + u16(0) + u16(quint16(count)) + u16(quint16(count))
                + u32(quint32(dir.size())) + u32(quint32(dirOffset)) + u16(0);
        }
        return out;
    }

private:
    struct Item
    {
        QByteArray name;
        QByteArray data; // as stored in the package
        quint32 crc;
        quint64 declared; // uncompressed size in the headers
        quint16 method;
    };
    template<typename T> static QByteArray le(T v)
    {
        QByteArray b(int(sizeof(T)), Qt::Uninitialized);
        qToLittleEndian<T>(v, b.data());
        return b;
    }
    static QByteArray u16(quint16 v) { return le(v); }
    static QByteArray u32(quint32 v) { return le(v); }
    static QByteArray u64(quint64 v) { return le(v); }

    QList<Item> m_items;
    bool m_zip64 = false;
};
