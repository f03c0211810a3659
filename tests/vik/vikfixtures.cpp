/*
 * Draws the test PDFs in memory with one page loop, so both fixed drawings share the same frame
 * and mid-height line and differ only in size and page count.
 */
#include "vikfixtures.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace vikfix {

QByteArray sheetPdf(const QSizeF &size, int pages)
{
    // Kept outside the inner block: painter, writer and buffer are destroyed there, in that order,
    // and the PDF is complete only after that.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(QRectF(20, 20, size.width() - 40, size.height() - 40));
            painter.setPen(QPen(Qt::blue, 2));
            painter.drawLine(QPointF(100, size.height() / 2), QPointF(size.width() - 100, size.height() / 2));
        }
    }
    return bytes;
}

QByteArray situationPdf()
{
    return sheetPdf(QSizeF(2384, 1684), 1);
}

QByteArray fivePagePdf()
{
    return sheetPdf(QSizeF(595, 842), 5);
}

} // namespace vikfix
