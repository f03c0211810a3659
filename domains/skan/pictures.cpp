// Listing, inspecting and reading the picture files of scans documents.
#include "domains/skan/pictures.h"

#include "folders/files.h"
#include "folders/resolve.h"
#include "formats/pageview.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>

namespace skan {

namespace {

// Lists the pictures of an attached folder in page order, inspects a document's files before a PDF
// is made, and decodes a single page as an image of limited size. Paths are turned into real ones
// by folders::resolve, and a failure there becomes the caller's error text. probeJpeg and
// pureRotation together decide whether a JPEG can go into the PDF unchanged; inspect counts such
// files with the same test that the PDF writer applies, so the two must stay in step.
const QCollator &collator()
{
    static const QCollator c = [] {
        QCollator k{QLocale(QLocale::Bulgarian, QLocale::Bulgaria)};
        // Digits compare as numbers, so "scan2.jpg" comes before "scan10.jpg".
        k.setNumericMode(true);
        k.setCaseSensitivity(Qt::CaseInsensitive);
        return k;
    }();
    return c;
}

// The high byte comes first: 0x01 0x2C is 300. The caller makes sure that both bytes exist.
int be16(const QByteArray &b, qsizetype at)
{
    return (uchar(b.at(at)) << 8) | uchar(b.at(at + 1));
}

} // namespace

QString shortName(const QString &file)
{
    // Without a slash lastIndexOf gives -1 and the whole name is kept. Normalizing joins letters
    // stored in two parts, such as "й" written as "и" with a separate breve.
    return file.mid(file.lastIndexOf(QLatin1Char('/')) + 1).normalized(QString::NormalizationForm_C);
}

bool isScan(const QString &suffix)
{
    return pageview::isImage(suffix);
}

// False for the mirrored orientations, with *angle set to 0; the angle is clockwise.
bool pureRotation(int transformation, int *angle)
{
    int a = -1;
    switch (transformation) {
    case QImageIOHandler::TransformationNone: a = 0; break;
    case QImageIOHandler::TransformationRotate180: a = 180; break;
    case QImageIOHandler::TransformationRotate90: a = 90; break;
    case QImageIOHandler::TransformationRotate270: a = 270; break;
    default: break;
    }
    if (angle)
        *angle = a < 0 ? 0 : a;
    return a >= 0;
}

QStringList imagesIn(const QList<folders::Folder> &folders, const QString &folderPath, QString *error)
{
    QString path = folderPath.trimmed();
    // Trailing slashes go, so joining path and file name below gives exactly one.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QString err;
    const QString abs = folders::resolve(folders, path, &err);
    if (abs.isEmpty()) {
        if (error)
            *error = err;
        return {};
    }
    if (!QFileInfo(abs).isDir()) {
        if (error)
            *error = QStringLiteral("„%1“ не е папка.").arg(path);
        return {};
    }
    QStringList names;
    const QFileInfoList entries = QDir(abs).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // The listing asks for hidden and system entries as well, and this line decides what is
        // left out. Subfolders are not entered.
        if (folders::hiddenName(e.fileName()) || folders::isLink(e) || !e.isFile())
            continue;
        if (isScan(e.suffix()))
            names << e.fileName();
    }
    // Names the collator holds equal are ordered by code units, so the page
    // order is the same on every run.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = collator().compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    QStringList out;
    for (const QString &n : std::as_const(names))
        out << path + QLatin1Char('/') + n;
    return out;
}

// Walks the segments from the start of the file to the frame header, which holds size and
// components. Data that ends earlier or is malformed returns with ok false, though a resolution
// found on the way stays set.
JpegInfo probeJpeg(const QByteArray &b)
{
    JpegInfo info;
    const qsizetype size = b.size();
    if (size < 4 || uchar(b.at(0)) != 0xFF || uchar(b.at(1)) != 0xD8 || size < 6)
        return info;
    qsizetype p = 2;
    bool adobe = false;
    while (p + 1 < size && uchar(b.at(p)) == 0xFF) {
        const int m = uchar(b.at(p + 1));
        qsizetype n = p + 2;
        // These markers stand alone, with no length after them.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            // no length
        } else if (m == 0xFF) {
            // A repeated 0xFF is filler, so the walk moves one byte and looks again.
            n = p + 1;
        } else if (m == 0xD9 || m == 0xDA) {
            // The picture data or the end came before any frame header.
            return info;
        } else {
            if (p + 4 > size)
                return info;
            const int len = be16(b, p + 2);
            // The length counts its own two bytes but not the marker: a segment at 2 with length
            // 16 ends at 20, where the next begins.
            n = p + 2 + len;
            if (len < 2 || n > size)
                return info;
            // A length above 15 guarantees that the density bytes, up to p + 15, lie inside the
            // segment.
            if (m == 0xE0 && len > 15 && b.mid(p + 4, 5) == QByteArray("JFIF\0", 5)) {
                const int units = uchar(b.at(p + 11));
                // Unit 1 is dots per inch and 2 dots per centimetre, so 118 becomes 299.72. Any
                // other unit gives only a proportion, and the resolution stays 0.
                const double f = units == 1 ? 1.0 : units == 2 ? 2.54 : 0.0;
                info.dpiX = f * be16(b, p + 12);
                info.dpiY = f * be16(b, p + 14);
            } else if (m == 0xEE && len > 13 && b.mid(p + 4, 5) == QByteArray("Adobe")) {
                // A 0 here says that the colours were not converted, so three components are plain
                // RGB. Such a file is not accepted for copying and gets decoded.
                adobe = uchar(b.at(p + 15)) == 0;
            } else if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
                if (len <= 7)
                    return info;
                const int precision = uchar(b.at(p + 4));
                info.height = be16(b, p + 5);
                info.width = be16(b, p + 7);
                info.components = uchar(b.at(p + 9));
                // Accepts baseline, extended and progressive pictures of 8 bits, grey or with
                // three colours. Four-component ones, such as CMYK, are left to the decoding path.
                info.ok = (m == 0xC0 || m == 0xC1 || m == 0xC2) && precision == 8 && info.width > 0
                          && info.height > 0
                          && (info.components == 1 || (info.components == 3 && !adobe));
                return info;
            }
        }
        if (size - n < 4)
            return info;
        p = n;
    }
    return info;
}

Inspection inspect(const QList<folders::Folder> &folders, const Doc &doc)
{
    Inspection r;
    r.errors = check(doc);
    // Files are looked at only when the document itself is in order, so its own errors come alone.
    if (!r.errors.isEmpty() || doc.pages.isEmpty())
        return r;
    int phone = 0;
    for (int i = 0; i < doc.pages.size(); ++i) {
        const int no = i + 1;
        const Page &page = doc.pages.at(i);
        QString err;
        const QString abs = folders::resolve(folders, page.file, &err);
        const QFileInfo fi(abs);
        if (abs.isEmpty() || !fi.isFile()) {
            r.errors << QStringLiteral("Страница %1: %2")
                            .arg(no)
                            .arg(abs.isEmpty() ? err : QStringLiteral("„%1“ не е файл.").arg(page.file));
            continue;
        }
        const QString name = shortName(page.file);
        if (!isScan(fi.suffix())) {
            r.errors << QStringLiteral("Страница %1: „%2“ не е снимка (jpg, png, tif, bmp, gif, webp, heic).")
                            .arg(no)
                            .arg(name);
            continue;
        }
        r.bytes += fi.size();
        JpegInfo jpeg;
        const QString suffix = fi.suffix().toLower();
        if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
            QFile f(abs);
            if (f.open(QIODevice::ReadOnly))
                jpeg = probeJpeg(f.read(kJpegProbeBytes));
        }
        // The same lower limit as in pageLayout: below 100 an "auto" page becomes A4. A file
        // without a resolution has 0 and counts too.
        const bool isPhone = std::min(jpeg.dpiX, jpeg.dpiY) < 100;
        QImageReader reader(abs);
        reader.setAutoTransform(false);
        if (jpeg.ok && pureRotation(int(reader.transformation()))) {
            ++r.kept;
            if (doc.format == QLatin1String("auto") && isPhone)
                ++phone;
            // A kept file is copied without decoding, so the pixel limit below does not apply to
            // it.
            continue;
        }
        const QSize sz = reader.size();
        QString why;
        // Asks the reader about the file without decoding the picture, which keeps the inspection
        // of many pages quick.
        if (!reader.canRead())
            why = reader.errorString();
        else if (sz.isValid() && qint64(sz.width()) * sz.height() > kMaxPixels)
            why = QStringLiteral("снимката е над 100 мегапиксела");
        if (!why.isEmpty())
            r.errors << QStringLiteral("Страница %1: „%2“ не се чете като снимка: %3").arg(no).arg(name, why);
    }
    if (phone > 0)
        r.warnings << QStringLiteral("%1 от снимките са без разделителна способност на скенер (снимки от "
                                     "телефон) — влизат побрани в A4.")
                          .arg(phone);
    return r;
}

QImage pageImage(const QList<folders::Folder> &folders, const Page &page, int maxSide, QString *error)
{
    QString err;
    const QString abs = folders::resolve(folders, page.file, &err);
    if (abs.isEmpty()) {
        if (error)
            *error = err;
        return {};
    }
    QImageReader reader(abs);
    reader.setAutoTransform(true);
    // The reader's size is the stored one, before the orientation; the
    // longer side and the fit do not depend on it.
    const QSize sz = reader.size();
    const bool tooLarge = sz.isValid() && qint64(sz.width()) * sz.height() > kMaxPixels;
    // Set before reading, so the picture arrives already reduced: 4000 × 3000 with a limit of 1000
    // comes as 1000 × 750. Smaller pictures are not enlarged.
    if (!tooLarge && sz.isValid() && std::max(sz.width(), sz.height()) > maxSide)
        reader.setScaledSize(sz.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage img = tooLarge ? QImage() : pageview::plain(reader.read());
    if (img.isNull()) {
        if (error)
            *error = QStringLiteral("„%1“ не се чете като снимка: %2")
                         .arg(shortName(page.file),
                              tooLarge ? QStringLiteral("снимката е над 100 мегапиксела") : reader.errorString());
        return {};
    }
    // Catches pictures whose size the reader could not tell beforehand.
    if (std::max(img.width(), img.height()) > maxSide)
        img = img.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The page's clockwise turn comes on top of the stored orientation. Quarter turns only move
    // whole pixels, so the fast mode loses nothing.
    if (page.rotate != 0)
        img = img.transformed(QTransform().rotate(page.rotate), Qt::FastTransformation);
    return img;
}

} // namespace skan
