// The scans PDF writer: header, one image, content stream and page object a
// page, the notice band over the first page, the page tree, catalogue,
// document information and a classic cross-reference table.
#include "domains/skan/pdf.h"

#include "domains/skan/pictures.h"
#include "folders/resolve.h"
#include "formats/pageview.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <zlib.h>

#include <cmath>

namespace skan {

namespace {

// Writes a PDF file object by object, straight to disk. writePdf inspects the document, reserves
// the fixed objects and hands each page to writeDocPage, which copies a JPEG or encodes frames and
// calls writePage for every resulting page; the page tree, catalogue, information and
// cross-reference table follow. PdfOut is the shared state: bytes go through put, which keeps the
// position that begin records as an object's offset. After a failed write ok stays false and later
// writes do nothing, so callers can test it once at the end.
QByteArray num3(double v)
{
    return QByteArray::number(v, 'f', 3);
}

QByteArray num2(double v)
{
    // The 'f' format keeps exponents out, which PDF numbers do not allow.
    return QByteArray::number(v, 'f', 2);
}

QByteArray deflate(const QByteArray &raw)
{
    // compressBound gives the worst case, so the buffer cannot be too small; compress2 then puts
    // the real length into size, and the array is cut to it. A failure gives an empty array.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()), 6)
        != Z_OK)
        return QByteArray();
    out.resize(qsizetype(size));
    return out;
}

// Rows from the top, each exactly width × bytes-per-pixel long.
QByteArray samples(const QImage &image, bool grey)
{
    const QImage img = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const qsizetype row = qsizetype(img.width()) * (grey ? 1 : 3);
    QByteArray out;
    out.reserve(row * img.height());
    for (int y = 0; y < img.height(); ++y)
        out.append(reinterpret_cast<const char *>(img.constScanLine(y)), row);
    return out;
}

// The dictionary is left open; the caller adds the remaining keys and the closing ">>".
QByteArray imageHead(int w, int h)
{
    return "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(w) + " /Height "
           + QByteArray::number(h);
}

QByteArray colourSpace(bool grey)
{
    return grey ? QByteArray(" /ColorSpace /DeviceGray") : QByteArray(" /ColorSpace /DeviceRGB");
}

PdfImage flateImage(const QImage &img, bool grey)
{
    PdfImage out;
    // Compressed before the dictionary is built, because /Length is the compressed size.
    out.data = deflate(samples(img, grey));
    out.dictionary = imageHead(img.width(), img.height()) + colourSpace(grey)
                     + " /BitsPerComponent 8 /Filter /FlateDecode /Length "
                     + QByteArray::number(out.data.size()) + " >>";
    return out;
}

// The notice's font family: the program's own Onest, registered from the
// font resources once per process when the database lacks it.
QString noticeFamily()
{
    static const QString family = [] {
        const QString onest = QStringLiteral("Onest");
        if (QFontDatabase::families().contains(onest))
            return onest;
        for (const char *f : {"Onest-Regular.ttf", "Onest-Bold.ttf"}) {
            const QString path = QStringLiteral(":/qt/qml/ZMOffice/fonts/") + QLatin1String(f);
            if (QFile::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
        if (QFontDatabase::families().contains(onest))
            return onest;
        QString app = QGuiApplication::font().family();
        return app.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : app;
    }();
    return family;
}

QImage noticeBand(const QString &notice, int width)
{
    QImage band(width, 64, QImage::Format_RGB32);
    band.fill(Qt::white);
    QFont font(noticeFamily());
    font.setWeight(QFont::Bold);
    int px = 38;
    font.setPixelSize(px);
    // The text shrinks a pixel at a time until it fits between the 16-pixel margins, but not below
    // 12, so a very long notice can still be too wide.
    while (px > 12 && QFontMetrics(font).horizontalAdvance(notice) > width - 32)
        font.setPixelSize(--px);
    QPainter p(&band);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(QColor(0xC0, 0x00, 0x00));
    p.drawText(QRect(16, 0, width - 32, 64), Qt::AlignLeft | Qt::AlignVCenter, notice);
    p.end();
    return band;
}

bool put(PdfOut &out, const QByteArray &bytes)
{
    if (!out.ok)
        return false;
    const qint64 n = out.output->write(bytes);
    if (n > 0)
        out.position += n;
    // A short write counts as a failure too, since the offsets and stream lengths would no longer
    // match the file.
    if (n != bytes.size())
        out.ok = false;
    return out.ok;
}

bool begin(PdfOut &out, int number, const QByteArray &dictionary)
{
    if (!out.ok)
        return false;
    // Recorded before the object's first byte is written. The number must come from reserve(),
    // which makes the slot; numbers start at 1 and slots at 0.
    out.offsets[number - 1] = out.position;
    return put(out, QByteArray::number(number) + " 0 obj\n" + dictionary);
}

QString fileText(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// Takes the picture's size in pixels and its resolution in dots per inch, both as seen after any
// turn. With "auto" and a usable resolution the page is as large as the original: 2480 × 3508 at
// 300 gives 595.2 × 841.92 points. Otherwise the picture is fitted into a sheet and centred.
PageLayout pageLayout(const QString &format, double w, double h, double rw, double rh)
{
    PageLayout l;
    // A resolution of 0, meaning none is known, falls outside the range, and so does 72; such
    // pictures go onto a sheet.
    const auto inRange = [](double r) { return !std::isnan(r) && r >= 100 && r <= 2400; };
    if (format == QLatin1String("auto") && inRange(rw) && inRange(rh)) {
        l.pageWidth = w * 72 / rw;
        l.pageHeight = h * 72 / rh;
        const double longer = std::max(l.pageWidth, l.pageHeight);
        // 14400 points are 200 inches. Both sides shrink by the same factor, so 21600 × 10800
        // becomes 14400 × 7200.
        if (longer > 14400) {
            l.pageWidth *= 14400 / longer;
            l.pageHeight *= 14400 / longer;
        }
        l.width = l.pageWidth;
        l.height = l.pageHeight;
        return l;
    }
    // A4 in points, also used for "auto" when the resolution is unusable.
    double sw = 595.28, sh = 841.89;
    if (format == QLatin1String("A3")) {
        sw = 841.89;
        sh = 1190.55;
    }
    // A picture wider than it is high gets the sheet on its side; a square one keeps it upright.
    if (w > h)
        std::swap(sw, sh);
    // The smaller ratio makes both sides fit. For 4000 × 3000 on a lying A4 it is 595.28 / 3000,
    // so the picture is about 793.7 points wide with margins of about 24.1 left and right. Small
    // pictures are enlarged the same way.
    const double s = std::min(sw / w, sh / h);
    l.pageWidth = sw;
    l.pageHeight = sh;
    l.width = w * s;
    l.height = h * s;
    l.x = (sw - l.width) / 2;
    l.y = (sh - l.height) / 2;
    return l;
}

// The dictionary must already hold the right /Length when data is given; nothing is added here.
// The line break before "endstream" is not part of that length.
bool writeObject(PdfOut &out, int number, const QByteArray &dictionary, const QByteArray *data)
{
    if (!begin(out, number, dictionary))
        return false;
    if (data)
        return put(out, "\nstream\n") && put(out, *data) && put(out, "\nendstream\nendobj\n");
    return put(out, "\nendobj\n");
}

bool writeObjectFromFile(PdfOut &out, int number, const QByteArray &dictionary, QIODevice *data)
{
    if (!begin(out, number, dictionary) || !put(out, "\nstream\n"))
        return false;
    // writeDocPage has already read the head of this same file for the probe, so copying has to go
    // back to the start.
    data->seek(0);
    while (out.ok && !data->atEnd()) {
        const QByteArray block = data->read(1 << 20);
        // Nothing read before the end is a read error. The stream would be shorter than its
        // /Length, so the whole file is given up.
        if (block.isEmpty()) {
            out.ok = false;
            break;
        }
        put(out, block);
    }
    return put(out, "\nendstream\nendobj\n");
}

// Size and resolution are those of the stored pixels; angle is the clockwise turn at which they
// are shown. The pixels are not turned, only the matrix that places them.
void writePage(PdfOut &out, const QString &format, const PdfImage &image, int w, int h, int angle,
               double rw, double rh, const QString &notice)
{
    // A quarter turn swaps the sides and the two resolutions, so the layout sees the picture as
    // the reader will.
    const bool across = angle == 90 || angle == 270;
    const PageLayout l = across ? pageLayout(format, h, w, rh, rw) : pageLayout(format, w, h, rw, rh);
    // An empty kids list means that no page has been finished yet, so the notice appears once in
    // the PDF, not once per picture file.
    const bool band = out.kids.isEmpty() && !notice.isEmpty();
    // Numbers are reserved before anything is written, so the page dictionary can name its objects
    // whatever their order in the file.
    const int im = out.reserve();
    const int content = out.reserve();
    const int page = out.reserve();
    if (image.file)
        writeObjectFromFile(out, im, image.dictionary, image.file);
    else
        writeObject(out, im, image.dictionary, &image.data);

    const double x = l.x, y = l.y, bw = l.width, bh = l.height;
    // PDF draws an image in a unit square, and the six numbers place that square in the box. At 90
    // the picture's top left corner (0, 1) lands at (x + bw, y + bh), the top right of the box,
    // which is a clockwise turn.
    QList<double> m;
    switch (angle) {
    case 90: m = {0, -bh, bw, 0, x, y + bh}; break;
    case 180: m = {-bw, 0, 0, -bh, x + bw, y + bh}; break;
    case 270: m = {0, bh, -bw, 0, x + bw, y}; break;
    default: m = {bw, 0, 0, bh, x, y}; break;
    }
    QByteArray stream = "q";
    for (double v : std::as_const(m))
        stream += ' ' + num3(std::abs(v) < 0.0005 ? 0.0 : v); // never "-0.000"
    stream += " cm /Im Do Q\n";

    double mediaHeight = l.pageHeight;
    int bandObject = 0;
    if (band) {
        // A fortieth of the page width within limits: A4 would give 14.9 and gets 16 points, A3
        // upright gets about 21.
        const double b = std::clamp(l.pageWidth / 40, 16.0, 80.0);
        // The pixel width follows from 64 pixels standing for b points, so the letters keep their
        // proportions: on upright A4, 595.28 × 64 / 16 rounds up to 2382.
        const QImage pic = noticeBand(notice, int(std::ceil(l.pageWidth * 64 / b)));
        bandObject = out.reserve();
        const PdfImage bandImage = flateImage(pic, false);
        writeObject(out, bandObject, bandImage.dictionary, &bandImage.data);
        stream += "q " + num3(l.pageWidth) + " 0 0 " + num3(b) + " 0 " + num3(l.pageHeight) + " cm /N Do Q\n";
        // The band sits above the page and the media box grows by its height, so it covers none of
        // the picture.
        mediaHeight += b;
    }
    writeObject(out, content, "<< /Length " + QByteArray::number(stream.size()) + " >>", &stream);
    // Object 2 is the page tree, reserved by writePdf before the first page.
    QByteArray dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + num2(l.pageWidth) + ' '
                      + num2(mediaHeight) + "] /Resources << /XObject << /Im " + QByteArray::number(im) + " 0 R";
    if (bandObject)
        dict += " /N " + QByteArray::number(bandObject) + " 0 R";
    dict += " >> >> /Contents " + QByteArray::number(content) + " 0 R >>";
    writeObject(out, page, dict);
    // Added last, because the list being empty is what marks the first page above.
    out.kids.append(page);
}

namespace {

// The text repeats the value of kMaxPdfPages; the two have to change together.
const QString kTooManyPages =
    QStringLiteral("PDF-ът става над 2000 страници — разделете снимките в няколко описа.");

// One page of the document; false with *error set when it cannot be written.
bool writeDocPage(PdfOut &out, const QList<folders::Folder> &folders, const Doc &doc, const Page &page,
                  const QString &notice, QString *error)
{
    QString err;
    const QString abs = folders::resolve(folders, page.file, &err);
    if (abs.isEmpty()) {
        *error = err;
        return false;
    }
    const QString name = shortName(page.file);
    // Brings the turn into 0 to 359, so -90 would become 270 and match a case in writePage.
    const int pageAngle = ((page.rotate % 360) + 360) % 360;
    const QString suffix = QFileInfo(abs).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        QFile file(abs);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("„%1“ не се чете: %2").arg(name, file.errorString());
            return false;
        }
        const JpegInfo info = probeJpeg(file.read(kJpegProbeBytes));
        QImageReader probe(abs);
        probe.setAutoTransform(false);
        int stored = 0;
        // The file is copied unchanged only if the probe accepts it and its stored orientation is
        // a plain turn. The matrices in writePage cannot mirror, so mirrored pictures take the
        // decoding path below.
        if (info.ok && pureRotation(int(probe.transformation()), &stored)) {
            if (out.kids.size() >= kMaxPdfPages) {
                *error = kTooManyPages;
                return false;
            }
            PdfImage image;
            image.dictionary = imageHead(info.width, info.height) + colourSpace(info.components == 1)
                               + " /BitsPerComponent 8 /Filter /DCTDecode /Length "
                               + QByteArray::number(file.size()) + " >>";
            // A pointer to a local object: writePage copies the data before it returns, so it does
            // not outlive the file.
            image.file = &file;
            // Here the orientation is not yet applied, so it is added to the page's own turn: 90
            // and 270 make 360, which is 0.
            writePage(out, doc.format, image, info.width, info.height, (stored + pageAngle) % 360,
                      info.dpiX, info.dpiY, notice);
            return true;
        }
    }
    QImageReader reader(abs);
    reader.setAutoTransform(true);
    // Asked before anything else: the TIFF reader miscounts its pages once
    // the size of the first one has been asked for.
    const int frames = reader.imageCount();
    const bool animated = reader.supportsAnimation();
    int written = 0;
    // canRead is asked only for the first frame; moving to the later ones is settled at the end of
    // the loop.
    while (out.ok && (written > 0 || reader.canRead())) {
        const QSize sz = reader.size();
        if (sz.isValid() && qint64(sz.width()) * sz.height() > kMaxPixels)
            break;
        QImage frame = pageview::plain(reader.read());
        if (frame.isNull())
            break;
        if (out.kids.size() >= kMaxPdfPages) {
            *error = kTooManyPages;
            return false;
        }
        // JPEG has no transparency, so the frame is laid on white first.
        if (frame.hasAlphaChannel()) {
            QImage white(frame.size(), QImage::Format_RGB32);
            white.fill(Qt::white);
            QPainter p(&white);
            p.drawImage(0, 0, frame);
            p.end();
            // The new image does not take over the resolution by itself, and writePage needs it
            // for the page size.
            white.setDotsPerMeterX(frame.dotsPerMeterX());
            white.setDotsPerMeterY(frame.dotsPerMeterY());
            frame = white;
        }
        PdfImage image;
        // Black-and-white scans stay lossless, as 8-bit grey samples, so JPEG does not blur the
        // edges of letters.
        if (frame.depth() == 1) {
            image = flateImage(frame, true);
        } else {
            const bool grey = frame.isGrayscale();
            const QImage conv = frame.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
            QByteArray jpeg;
            {
                QBuffer buf(&jpeg);
                buf.open(QIODevice::WriteOnly);
                QImageWriter w(&buf, "jpeg");
                w.setQuality(88);
                if (!w.write(conv))
                    jpeg.clear();
            }
            // If the JPEG encoder fails, the same pixels go in losslessly instead.
            if (!jpeg.isEmpty()) {
                image.data = jpeg;
                image.dictionary = imageHead(conv.width(), conv.height()) + colourSpace(grey)
                                   + " /BitsPerComponent 8 /Filter /DCTDecode /Length "
                                   + QByteArray::number(jpeg.size()) + " >>";
            } else {
                image = flateImage(conv, grey);
            }
        }
        // The reader has already applied the stored orientation, so only the page's own turn is
        // passed. Dots per metre become dots per inch: 11811 × 0.0254 is about 300.
        writePage(out, doc.format, image, frame.width(), frame.height(), pageAngle,
                  frame.dotsPerMeterX() * 0.0254, frame.dotsPerMeterY() * 0.0254, notice);
        ++written;
        if (written >= kMaxPdfPages)
            break;
        // The next frame: an animation moves on by itself, a multi-page file
        // is asked for its next page.
        if (animated ? !reader.canRead() : (frames <= written || !reader.jumpToNextImage()))
            break;
    }
    // An error only if not even the first frame came out; an unreadable later frame just ends the
    // file's pages.
    if (written == 0 && out.ok) {
        *error = QStringLiteral("„%1“ не се чете като снимка: %2").arg(name, reader.errorString());
        return false;
    }
    return true;
}

} // namespace

bool writePdf(const QList<folders::Folder> &folders, const Doc &doc, const QString &path,
              const QString &notice, QString *error, int *pages)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    // Checking first means that a document with errors leaves the target untouched; only the first
    // error is reported.
    const Inspection inspection = inspect(folders, doc);
    if (!inspection.errors.isEmpty()) {
        err = inspection.errors.first();
        return false;
    }
    // A uniquely named file in the target's folder, renamed over the target
    // in one step when complete; an older file stays until then.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        err = QStringLiteral("Файлът не може да се запише: %1").arg(file.errorString());
        return false;
    }
    PdfOut out;
    out.output = &file;
    // The length is given because of the bytes above 127, which mark the file as binary for
    // programs that move it.
    put(out, QByteArray("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n", 15));
    // These take numbers 1, 2 and 3 for the catalogue, page tree and information, which other
    // objects and the trailer name literally. Reserving anything earlier would shift them.
    out.reserve();
    out.reserve();
    out.reserve();
    for (const Page &page : doc.pages) {
        if (!out.ok)
            break;
        if (!writeDocPage(out, folders, doc, page, notice, &err)) {
            file.cancelWriting();
            return false;
        }
    }
    QByteArray kids;
    for (int k : std::as_const(out.kids))
        kids += QByteArray::number(k) + " 0 R ";
    // Written after the pages, when their count and numbers are known.
    writeObject(out, 2, "<< /Type /Pages /Count " + QByteArray::number(out.kids.size()) + " /Kids [ " + kids + "] >>");
    writeObject(out, 1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The title goes in as UTF-16 in hex after a byte order mark, so Cyrillic works and brackets
    // need no escaping: U+0410 becomes 0410.
    QByteArray title = "<FEFF";
    for (const QChar c : doc.title)
        title += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    title += '>';
    writeObject(out, 3, "<< /Title " + title + " /Producer (ZM Office) >>");
    if (out.ok) {
        const qint64 xref = out.position;
        // One more than the objects written, because the table starts with the free entry 0.
        const QByteArray size = QByteArray::number(out.offsets.size() + 1);
        QByteArray table = "xref\n0 " + size + "\n0000000000 65535 f \n";
        for (qint64 off : std::as_const(out.offsets))
            table += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
        table += "trailer\n<< /Size " + size + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n"
                 + QByteArray::number(xref) + "\n%%EOF\n";
        put(out, table);
        // Flushing brings out a full disk here, while the writing can still be cancelled.
        if (out.ok && !file.flush())
            out.ok = false;
    }
    if (!out.ok) {
        file.cancelWriting();
        err = QStringLiteral("Файлът не е записан докрай (мястото на диска?).");
        return false;
    }
    if (!file.commit()) {
        err = file.error() == QFileDevice::WriteError
                  ? QStringLiteral("Файлът не е записан докрай (мястото на диска?).")
                  : QStringLiteral("Файлът не може да се запише като „%1“.").arg(fileText(path));
        return false;
    }
    // Set only on success, and it counts PDF pages, which can exceed the document's rows when a
    // file has several frames.
    if (pages)
        *pages = int(out.kids.size());
    return true;
}

} // namespace skan
