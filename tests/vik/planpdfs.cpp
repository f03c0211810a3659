/*
 * Draws one-page PDFs in memory as known input for the plan tests. writePage prepares the page and
 * runs a drawing callback; the three builders differ only in page size and callback. Positions and
 * sizes drawn here are the expected values of tests, so they can't be moved freely.
 */
#include "vik/planpdfs.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>

namespace vikfix {

namespace {

QByteArray writePage(const QSizeF &size, const std::function<void(QPainter &)> &draw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter first and then the writer; the PDF is complete only
        // after that, so the bytes must not be returned earlier.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        // Without ExactMatch a size close to a standard format could be replaced by that format,
        // and the page would differ from the requested points.
        writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        draw(painter);
    }
    return bytes;
}

} // namespace

QByteArray planSheet()
{
    return writePage(QSizeF(2384, 1684), [](QPainter &p) {
        // Clutter first: thin grey and red lines across the pipe's area.
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0.25));
        for (int i = 0; i < 10; ++i)
            p.drawLine(QPointF(150, 250 + 30 * i), QPointF(650, 250 + 30 * i));
        p.setPen(QPen(QColor(0xd0, 0x20, 0x20), 0.5));
        p.drawLine(QPointF(150, 310), QPointF(650, 310));
        p.drawLine(QPointF(510, 250), QPointF(510, 600));

        QPen pipe(QColor(0x1f, 0x6f, 0xd0), 1);
        // Flat caps end strokes exactly at their points; square ones would lengthen the 40 pt
        // pieces and narrow the 10 pt gaps.
        pipe.setCapStyle(Qt::FlatCap);
        pipe.setJoinStyle(Qt::MiterJoin);
        p.setPen(pipe);
        p.drawPolyline(QPolygonF({{200, 300}, {500, 300}, {500, 500}}));
        // 16 pieces; the last runs from 950 to 990.
        for (int x = 200; x < 1000; x += 50)
            p.drawLine(QPointF(x, 800), QPointF(x + 40, 800));

        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(505, 296), QStringLiteral("ПХ29"));
        p.drawText(QPointF(320, 296), QStringLiteral("L=41m"));
    });
}

QByteArray blankPage(const QSizeF &size)
{
    return writePage(size, [](QPainter &) {});
}

QByteArray scanSheet()
{
    const QSizeF size(1190.55, 841.89);
    return writePage(size, [size](QPainter &p) {
        // The cast cuts fractions: 2381 × 1683 pixels, stretched over the whole page when drawn.
        QImage image(int(size.width() * 2), int(size.height() * 2), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter ip(&image);
            ip.setPen(QPen(Qt::black, 3));
            ip.drawLine(200, 200, 1800, 200);
        }
        p.drawImage(QRectF(QPointF(0, 0), size), image);
    });
}

} // namespace vikfix
