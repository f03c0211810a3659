// The detail drawings as the inquiries reach them. The drawing documents are
// not in the program yet, so an order has none; a sheet given from elsewhere
// is painted blank on white.
#include "domains/det/drawing.h"


#include <algorithm>
#include <cmath>

namespace det {

bool loadDrawing(const OrderStore *store, const QString &orderId, const QString &name,
                 StoredDrawing *drawing)
{
    Q_UNUSED(store);
    Q_UNUSED(orderId);
    Q_UNUSED(name);
    Q_UNUSED(drawing);
    return false;
}

QImage previewImage(const OrderStore *store, const QString &orderId, const Document &document,
                    int sizePx, const QRectF &region)
{
    Q_UNUSED(store);
    Q_UNUSED(orderId);
    const QSizeF sheet(document.sheetWidth, document.sheetHeight);
    if (!(sheet.width() > 0) || !(sheet.height() > 0) || sizePx <= 0)
        return {};
    const QRectF whole(QPointF(0, 0), sheet);
    const QRectF shown = region.isEmpty() ? whole : region.intersected(whole);
    if (!(shown.width() > 0) || !(shown.height() > 0))
        return {};
    const double scale = sizePx / std::max(sheet.width(), sheet.height());
    const int w = std::max(1, int(std::lround(shown.width() * scale)));
    const int h = std::max(1, int(std::lround(shown.height() * scale)));
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    return image;
}

} // namespace det
