/*
 * Turns one PDF page or one picture file into a bounded image with its describing text. view picks
 * the path by suffix, and both paths give back a PageView that is either ok or carries an error
 * text. For a PDF the same region in points drives the rendering and the text layer, so picture
 * and text agree; a picture is cropped in pixels and then reduced. caption, detail and png work
 * afterwards on the finished view or its image.
 */
#include "formats/pageview.h"

#include "formats/pdfium.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace pageview {
namespace {

// Longest side of a result in pixels, for rendered pages and reduced pictures alike.
constexpr int kMaxSide = 1568;
constexpr double kMaxScale = 6.0;     // pixels per point on very small pages
constexpr int kMaxCaptionText = 8000;
// Qt refuses pictures over 128 MB by default, which a 48-megapixel photo
// exceeds; this is the bound against picture bombs.
constexpr int kImageAllocationMb = 512;

// ok keeps its default of false, so setting the error text is enough to mark the failure.
PageView failed(const QString &error)
{
    PageView v;
    v.error = error;
    return v;
}

// The shown part of a W × H page in points, origin top-left, y downwards.
QRectF pageRegion(double w, double h, const QString &half)
{
    // The halves overlap by a tenth of the height, so that a text line at the middle is whole in
    // at least one of them: on a page 800 high the top covers 0 to 440 and the bottom 360 to 800.
    if (half == QLatin1String("top"))
        return QRectF(0, 0, w, h * 0.55);
    if (half == QLatin1String("bottom"))
        return QRectF(0, h * 0.45, w, h - h * 0.45);
    return QRectF(0, 0, w, h);
}

double centreY(const kol::Word &w)
{
    return w.box.top() + w.box.height() / 2;
}

// Joins the words of one line from left to right; the list is taken by value because it is sorted
// here.
QString lineText(QList<kol::Word> line)
{
    std::stable_sort(line.begin(), line.end(), [](const kol::Word &a, const kol::Word &b) {
        return a.box.left() < b.box.left();
    });
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (i > 0) {
            const double gap = line[i].box.left() - line[i - 1].box.right();
            // A gap wider than the word is high (at least 6 points) becomes three blanks, which
            // keeps table columns apart: for a word 10 high, a gap of 14 gives three blanks and a
            // gap of 8 gives one.
            out += gap > std::max(line[i].box.height(), 6.0) ? QStringLiteral("   ")
                                                             : QStringLiteral(" ");
        }
        out += line[i].text;
    }
    return out;
}

// `page` counts from 1 here and in the messages, while the document's calls count from 0.
PageView viewPdf(const QString &path, const QString &name, int page, const QString &half)
{
    QString error;
    if (!kol::Pdfium::ensureLoaded(&error))
        return failed(QStringLiteral("PDF двигателят не е зареден: %1").arg(error));
    kol::PdfDocument doc;
    if (!doc.open(path, &error))
        return failed(QStringLiteral("„%1“ не се отваря: %2").arg(name, error));
    const int pages = doc.pageCount();
    if (pages < page)
        return failed(QStringLiteral("„%1“ има %2 стр.").arg(name, QString::number(pages)));
    const QSizeF size = doc.pageInfo(page - 1).size;
    if (const QString pageError = doc.pageError(page - 1); !pageError.isEmpty())
        return failed(QStringLiteral("„%1“: %2").arg(name, pageError));
    const QRectF region = pageRegion(size.width(), size.height(), half);
    // The longer side of the region fills the limit: a whole page of 595 × 842 gets 1568 / 842,
    // about 1.86 pixels per point, its top half 1568 / 595, about 2.64. A page of 100 × 200 would
    // get 7.84 and is held at 6.
    const double scale =
        std::min(kMaxSide / std::max(region.width(), region.height()), kMaxScale);
    QImage image = doc.render(page - 1, region, scale, kMaxSide);
    const QString text = textLayer(doc.words(page - 1), region);
    if (image.isNull())
        return failed(QStringLiteral("Страницата не може да се изобрази."));
    PageView v;
    v.ok = true;
    v.pdf = true;
    v.image = std::move(image);
    v.text = text;
    v.page = page;
    v.pages = pages;
    return v;
}

// Why a picture was not read, in words of the program: Qt's own texts are
// English.
QString pictureError(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("файлът не е намерен.");
    case QImageReader::DeviceError:
        return QStringLiteral("файлът не може да се прочете.");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("форматът на картината не се поддържа.");
    case QImageReader::InvalidDataError:
        return QStringLiteral("данните на картината са повредени или непълни.");
    case QImageReader::UnknownError:
        break;
    }
    // Reached for UnknownError, which names no particular cause.
    return QStringLiteral("картината е повредена или твърде голяма.");
}

PageView viewPicture(const QString &path, const QString &name, int page, const QString &half)
{
    // The limit is process-wide: set once, before the first picture, so that
    // readers on other threads never see it change under them.
    static const bool limitSet = [] {
        QImageReader::setAllocationLimit(kImageAllocationMb);
        return true;
    }();
    Q_UNUSED(limitSet);
    QImageReader reader(path);
    // Applies the orientation stored in a photo before cropping, so "top" means the top as a
    // viewer sees it.
    reader.setAutoTransform(true);
    QImage image = plain(reader.read());
    if (image.isNull())
        return failed(QStringLiteral("„%1“ не се чете като картина: %2")
                          .arg(name, pictureError(reader.error())));
    // Tested after the read, so an unreadable file is reported as such whichever page was asked
    // for.
    if (page >= 2)
        return failed(QStringLiteral("„%1“ е снимка — една страница.").arg(name));
    const int h = image.height();
    if (half == QLatin1String("top"))
        image = image.copy(0, 0, image.width(), int(h * 0.55));
    else if (half == QLatin1String("bottom"))
        image = image.copy(0, int(h * 0.45), image.width(), h - int(h * 0.45));
    // Cropping came first, so a half keeps more detail: a photo of 3000 × 4000 shrinks to 1176 ×
    // 1568 as a whole, but its top half of 3000 × 2200 to about 1568 × 1150. Smaller pictures are
    // not enlarged.
    if (std::max(image.width(), image.height()) > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Cropping and scaling allocate new pictures and yield a null one when that fails.
    if (image.isNull())
        return failed(QStringLiteral("Страницата не може да се изобрази."));
    PageView v;
    v.ok = true;
    v.image = std::move(image);
    return v;
}

} // namespace

bool isImage(const QString &suffix)
{
    static const QStringList kSuffixes = {
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp"),
        QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("heic"),
    };
    return kSuffixes.contains(suffix.toLower());
}

PageView view(const QString &path, const QString &name, const QString &suffix, int page,
              const QString &half)
{
    page = std::max(page, 1);
    const QString kind = suffix.toLower();
    if (kind == QLatin1String("pdf"))
        return viewPdf(path, name, page, half);
    if (isImage(kind))
        return viewPicture(path, name, page, half);
    // The separate flag lets a caller tell a file of another kind from one that failed to read.
    PageView v = failed(QStringLiteral("„%1“ не е PDF или снимка.").arg(name));
    v.unsupported = true;
    v.page = page;
    return v;
}

QImage plain(QImage image)
{
    // Setting the colour space changes only the tag, whereas a conversion would recompute the
    // pixels. Untagged pictures skip it and keep sharing their data.
    if (image.colorSpace().isValid())
        image.setColorSpace(QColorSpace());
    return image;
}

QByteArray png(const QImage &image)
{
    if (image.isNull())
        return {};
    QImage grey = plain(image);
    grey.convertTo(QImage::Format_Grayscale8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    grey.save(&buffer, "PNG");
    return bytes;
}

QString caption(const PageView &view, const QString &name, const QString &half)
{
    QString label;
    if (half == QLatin1String("top"))
        label = QStringLiteral(" (горната половина)");
    else if (half == QLatin1String("bottom"))
        label = QStringLiteral(" (долната половина)");
    // One multi-argument pass: a name holding "%2" stays as it is.
    QString out = QStringLiteral("„%1“ — стр. %2 от %3%4 · %5 × %6 px")
                      .arg(name, QString::number(view.page), QString::number(view.pages), label,
                           QString::number(view.image.width()),
                           QString::number(view.image.height()));
    // Only the PDF path fills the text, so a picture's caption ends with its size.
    if (!view.pdf)
        return out;
    if (view.text.trimmed().isEmpty())
        return out + QStringLiteral("\nТекстов слой: няма (сканирана) — четете от картината.");
    return out + QStringLiteral("\nТекстът на страницата:\n") + view.text.left(kMaxCaptionText);
}

QString detail(const PageView &view)
{
    // Chained arg calls are enough here: the inserted values are numbers and cannot bring in a
    // place marker.
    return QStringLiteral("стр. %1 от %2 · %3 × %4 px")
        .arg(view.page)
        .arg(view.pages)
        .arg(view.image.width())
        .arg(view.image.height());
}

QString textLayer(const QList<kol::Word> &words, const QRectF &region)
{
    QList<kol::Word> kept;
    for (const kol::Word &w : words) {
        // Any overlap counts, so a word cut by the region's edge is kept whole and can appear in
        // the text of both halves.
        if (w.box.intersects(region))
            kept.append(w);
    }
    // With the words in order of height on the page, each one needs comparing with the last line
    // only.
    std::stable_sort(kept.begin(), kept.end(), [](const kol::Word &a, const kol::Word &b) {
        return centreY(a) < centreY(b);
    });
    QList<QList<kol::Word>> lines;
    for (const kol::Word &w : kept) {
        if (!lines.isEmpty()) {
            // The line's first word stays the reference; comparing with the latest word would let
            // small steps chain separate lines together.
            const kol::Word &first = lines.last().first();
            // Half the smaller height, at least 2 points: heights 10 and 8 give 4, so centres at
            // 100 and 103 share a line and one at 105 starts the next.
            const double tolerance =
                std::max(std::min(first.box.height(), w.box.height()) / 2, 2.0);
            if (std::abs(centreY(w) - centreY(first)) <= tolerance) {
                lines.last().append(w);
                continue;
            }
        }
        lines.append({w});
    }
    QStringList out;
    for (const QList<kol::Word> &line : lines)
        out.append(lineText(line));
    return out.join(QLatin1Char('\n'));
}

} // namespace pageview
