// The detail drawings as the inquiries reach them. The drawing documents are
// not in the program yet, so an order has none; a sheet given from elsewhere
// is painted on white.
#include "domains/det/drawing.h"

#include "domains/det/output.h"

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
    // The project page under an as-built drawing is not opened yet: every
    // drawing shows on white.
    Q_UNUSED(store);
    Q_UNUSED(orderId);
    return renderImage(document, sizePx, region, RenderOptions());
}

} // namespace det
