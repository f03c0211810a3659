#pragma once
// Picture files the scans tests write: JPEGs with a chosen resolution and
// stored orientation.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QTest>

namespace skantest {

// A JPEG of the given size; dpi 0 leaves the JFIF segment out.
inline QByteArray jpeg(int w, int h, int dpi)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(200);
    if (dpi > 0) {
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    QByteArray bytes;
    {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QImageWriter writer(&buf, "jpeg");
        writer.write(img);
    }
    if (dpi == 0 && uchar(bytes.at(2)) == 0xFF && uchar(bytes.at(3)) == 0xE0) {
        const int len = (uchar(bytes.at(4)) << 8) | uchar(bytes.at(5));
        bytes.remove(2, 2 + len);
    }
    return bytes;
}

// The JPEG with an EXIF segment holding this orientation right after its start.
inline QByteArray withOrientation(QByteArray bytes, int orientation)
{
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
    exif += char(0);
    exif += char(orientation);
    exif += QByteArray(2, 0);
    exif += QByteArray(4, 0);
    const int len = exif.size() + 2;
    QByteArray seg("\xFF\xE1", 2);
    seg += char(len >> 8);
    seg += char(len & 0xFF);
    bytes.insert(2, seg + exif);
    return bytes;
}

inline void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace skantest
