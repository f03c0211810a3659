#pragma once
// Detail drawings: schemes drawn for an order on a sheet of their own. What
// the inquiries read of them: the records, a drawing of an order by name and
// the picture of its sheet.
#include "domains/det/document.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class OrderStore;

namespace det {

// A drawing of an order as loaded.
struct StoredDrawing
{
    Document document;
    // What parsing and checking the drawing found; empty when it is usable.
    QStringList messages;
};

// Fills `drawing` with the order's drawing of that name; false when there is
// none.
[[nodiscard]] bool loadDrawing(const OrderStore *store, const QString &orderId, const QString &name,
                               StoredDrawing *drawing);

// The picture of the drawing's sheet on white: with an empty region the whole
// sheet, otherwise that region (millimetres on the sheet); its longer side is
// sizePx pixels. Null when there is nothing to cover.
[[nodiscard]] QImage previewImage(const OrderStore *store, const QString &orderId,
                                  const Document &document, int sizePx, const QRectF &region);

} // namespace det
