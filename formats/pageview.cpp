#include "formats/pageview.h"

#include "formats/pdfdocument.h"
#include "formats/pdfium.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace pageview {

namespace {

constexpr int kMaxSide = 1568;
constexpr double kMaxPixelsPerPoint = 6;
constexpr qsizetype kCaptionTextChars = 8000;

PageView failed(const QString &error)
{
    PageView v;
    v.error = error;
    return v;
}

// The shown part of a page of the given size: the whole, or the upper or
// lower 55 %, which overlap by a tenth of the height.
QRectF regionOf(const QSizeF &size, const QString &half)
{
    const double w = size.width();
    const double h = size.height();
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

// The words inside the region as lines, top to bottom, left to right; a
// wide gap between two words becomes three spaces.
QString textLayer(QList<kol::Word> words, const QRectF &region)
{
    words.removeIf([&region](const kol::Word &w) { return !w.box.intersects(region); });
    std::stable_sort(words.begin(), words.end(),
                     [](const kol::Word &a, const kol::Word &b) { return centreY(a) < centreY(b); });
    QList<QList<kol::Word>> lines;
    for (const kol::Word &w : std::as_const(words)) {
        if (!lines.isEmpty()) {
            const kol::Word &first = lines.last().first();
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
    for (QList<kol::Word> &line : lines) {
        std::stable_sort(line.begin(), line.end(), [](const kol::Word &a, const kol::Word &b) {
            return a.box.left() < b.box.left();
        });
        QString text = line.first().text;
        for (qsizetype i = 1; i < line.size(); ++i) {
            const double gap = line.at(i).box.left() - line.at(i - 1).box.right();
            text += gap > std::max(line.at(i).box.height(), 6.0) ? QStringLiteral("   ")
                                                                 : QStringLiteral(" ");
            text += line.at(i).text;
        }
        out.append(text);
    }
    return out.join(QLatin1Char('\n'));
}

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
        return failed(QStringLiteral("„%1“ има %2 стр.").arg(name).arg(pages));
    const kol::PageInfo info = doc.pageInfo(page - 1);
    const QRectF region = regionOf(info.size, half);
    const double longer = std::max(region.width(), region.height());
    const double scale = longer > 0 ? std::min(kMaxSide / longer, kMaxPixelsPerPoint) : 0;
    PageView v;
    v.image = doc.render(page - 1, region, scale, kMaxSide);
    if (v.image.isNull())
        return failed(QStringLiteral("Страницата не може да се изобрази."));
    v.text = textLayer(doc.words(page - 1), region);
    v.ok = true;
    v.pdf = true;
    v.page = page;
    v.pages = pages;
    return v;
}

PageView viewPicture(const QString &path, const QString &name, int page, const QString &half)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    QImage image = plain(reader.read());
    if (image.isNull())
        return failed(QStringLiteral("„%1“ не се чете като картина: %2").arg(name, reader.errorString()));
    if (page >= 2)
        return failed(QStringLiteral("„%1“ е снимка — една страница.").arg(name));
    const int h = image.height();
    if (half == QLatin1String("top"))
        image = image.copy(0, 0, image.width(), int(h * 0.55));
    else if (half == QLatin1String("bottom"))
        image = image.copy(0, int(h * 0.45), image.width(), h - int(h * 0.45));
    if (std::max(image.width(), image.height()) > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.isNull())
        return failed(QStringLiteral("Страницата не може да се изобрази."));
    PageView v;
    v.ok = true;
    v.image = image;
    return v;
}

} // namespace

bool isImage(const QString &suffix)
{
    static const QStringList pictures{"png", "jpg", "jpeg", "gif", "bmp", "webp", "tif", "tiff", "heic"};
    return pictures.contains(suffix.toLower());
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
    PageView v = failed(QStringLiteral("„%1“ не е PDF или снимка.").arg(name));
    v.unsupported = true;
    v.page = page;
    return v;
}

QImage plain(QImage image)
{
    if (image.colorSpace().isValid())
        image.setColorSpace(QColorSpace());
    return image;
}

QByteArray png(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    const QImage grey = plain(image).convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (buffer.open(QIODevice::WriteOnly))
        (void)grey.save(&buffer, "PNG");
    return bytes;
}

QString caption(const PageView &view, const QString &name, const QString &half)
{
    const QString halfLabel = half == QLatin1String("top")      ? QStringLiteral(" (горната половина)")
                              : half == QLatin1String("bottom") ? QStringLiteral(" (долната половина)")
                                                                : QString();
    QString out = QStringLiteral("„%1“ — стр. %2 от %3%4 · %5 × %6 px")
                      .arg(name, QString::number(view.page), QString::number(view.pages), halfLabel,
                           QString::number(view.image.width()), QString::number(view.image.height()));
    if (!view.pdf)
        return out;
    if (view.text.trimmed().isEmpty())
        return out + QStringLiteral("\nТекстов слой: няма (сканирана) — четете от картината.");
    return out + QStringLiteral("\nТекстът на страницата:\n") + view.text.left(kCaptionTextChars);
}

QString detail(const PageView &view)
{
    return QStringLiteral("стр. %1 от %2 · %3 × %4 px")
        .arg(view.page)
        .arg(view.pages)
        .arg(view.image.width())
        .arg(view.image.height());
}

} // namespace pageview
