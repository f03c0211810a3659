#pragma once
// The picture files behind a scans document's pages: listing a folder's
// pictures, inspecting a document against its files, reading a JPEG header
// and making a page's picture for the screen.
#include "domains/skan/document.h"
#include "folders/registry.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace skan {

struct Inspection
{
    QStringList errors;   // what makes the document unusable
    QStringList warnings; // notes that do not stop the PDF
    qint64 bytes = 0;     // total size of the page files that are pictures
    int kept = 0;         // pages whose JPEG goes into the PDF unchanged
};

struct JpegInfo
{
    bool ok = false; // embeddable unchanged (baseline/progressive Huffman, 8-bit, grey or YCbCr)
    int width = 0;
    int height = 0;
    int components = 0;
    double dpiX = 0;
    double dpiY = 0;
};

// The largest picture decoded for a page; larger ones are refused as unreadable.
constexpr qint64 kMaxPixels = 100'000'000;
// How much of a JPEG file is read for its header.
constexpr qint64 kJpegProbeBytes = 2 * 1024 * 1024;

QStringList imagesIn(const QList<folders::Folder> &folders, const QString &folderPath,
                     QString *error = nullptr);
Inspection inspect(const QList<folders::Folder> &folders, const Doc &doc);
JpegInfo probeJpeg(const QByteArray &bytes);
QImage pageImage(const QList<folders::Folder> &folders, const Page &page, int maxSide,
                 QString *error = nullptr);
QString shortName(const QString &file);
bool isScan(const QString &suffix);

// Whether a stored orientation is a pure rotation, and its clockwise angle.
bool pureRotation(int transformation, int *angle = nullptr);

} // namespace skan
