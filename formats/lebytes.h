#pragma once
#include <QByteArray>
#include <QtEndian>

// Little-endian fields of outside bytes; a field that lies (partly) beyond
// the bytes reads as 0.
namespace lebytes {

inline quint8 u8(const QByteArray &b, qint64 at)
{
    return (at < 0 || at >= b.size()) ? 0 : quint8(b.at(at));
}

inline quint16 u16(const QByteArray &b, qint64 at)
{
    return (at < 0 || at + 2 > b.size()) ? 0 : qFromLittleEndian<quint16>(b.constData() + at);
}

inline quint32 u32(const QByteArray &b, qint64 at)
{
    return (at < 0 || at + 4 > b.size()) ? 0 : qFromLittleEndian<quint32>(b.constData() + at);
}

inline quint64 u64(const QByteArray &b, qint64 at)
{
    return (at < 0 || at + 8 > b.size()) ? 0 : qFromLittleEndian<quint64>(b.constData() + at);
}

} // namespace lebytes
