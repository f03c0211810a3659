/*
 * Draws a sheet either into a raster picture or into a one-page PDF held in memory. Both functions
 * scale a painter so that one unit is one sheet millimetre and leave the drawing itself to
 * paintSheet, so the two outputs share their content. They report failure differently: renderImage
 * returns a null image, and renderPdf returns empty bytes with a message.
 */
#include "domains/det/output.h"

#include "domains/det/log.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace det {

QImage renderImage(const Document &document, int maxSidePx, const QRectF &region,
                   const RenderOptions &options)
{
    const bool hasRegion = region.width() > 0 && region.height() > 0;
    const QRectF covered = hasRegion ? region : QRectF(0, 0, document.sheetWidth, document.sheetHeight);
    if (!(covered.width() > 0) || !(covered.height() > 0))
        return {};
    // Pixels per millimetre. A 420 × 297 mm sheet at 2100 pixels gives 5, and so a picture of 2100
    // × 1485. A limit of zero or less counts as 1.
    const double f = std::max(maxSidePx, 1) / std::max(covered.width(), covered.height());
    const int w = std::max(int(std::lround(covered.width() * f)), 1);
    // At least one pixel, since a very narrow region would otherwise round to 0 and give a null
    // image.
    const int h = std::max(int(std::lround(covered.height() * f)), 1);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        qCWarning(lcDet) << "No memory for a sheet picture of" << w << "x" << h;
        return {};
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    painter.scale(f, f);
    if (hasRegion)
        painter.translate(-region.topLeft());
    paintSheet(painter, document, options);
    painter.end();
    return image;
}

QByteArray renderPdf(const Document &document, const RenderOptions &options, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return QByteArray();
    };
    const double W = document.sheetWidth, H = document.sheetHeight;
    if (!(W > 0) || !(H > 0))
        return fail(QStringLiteral("Листът няма размер."));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and its painter live in this block so that both are gone before the buffer is
        // closed and the bytes are returned.
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("ZM Office"));
        // The size is given upright, short side first, and the orientation turns it: 420 × 297
        // becomes 297 × 420 in landscape. ExactMatch keeps Qt from replacing it with a standard
        // size that is merely close.
        const QPageSize size(QSizeF(std::min(W, H), std::max(W, H)), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
        const QPageLayout layout(size, H < W ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setPageLayout(layout);
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("PDF файлът не може да се създаде."));
        painter.setRenderHint(QPainter::Antialiasing);
        // Has to agree with setResolution above: 1200 units per inch are about 47.24 per
        // millimetre. Changing only one of them would draw the sheet at the wrong size.
        painter.scale(1200 / 25.4, 1200 / 25.4);
        paintSheet(painter, document, options);
        painter.end();
    }
    buffer.close();
    return bytes;
}

} // namespace det
