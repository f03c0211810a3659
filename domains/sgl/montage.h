#pragma once
// Montages of an order: the loaded records, the montage built as a PDF and
// the picture of a region of one of its sheets.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include "domains/sgl/model.h"

class OrderStore;

namespace sgl {

// A montage of an order as loaded.
struct Stored
{
    QString id; // "sglobka/" and the name
    QString name;
    int version = 0;
    Montage montage;
    // The messages of reading the text in line order, then the check's findings.
    QStringList problems;
};

// Every montage of the order with a current version, by document id (UTF-16
// order); empty for a null store or an order the store does not hold.
[[nodiscard]] QList<Stored> loadAll(const OrderStore *store, const QString &orderId);
// The montage of exactly that name (case-sensitive) copied into `stored`;
// false and `stored` unchanged when there is none.
[[nodiscard]] bool loadOne(const OrderStore *store, const QString &orderId, const QString &name,
                           Stored *stored);

// The PDF of all the montage's sheets with their clips placed; `placed` gets
// the rectangle of every placed clip per sheet in clip order (points, on the
// sheet), `pageCount` the number of sheets. The note is drawn on each sheet
// when not empty; `byteBudget` bounds the embedded drawing material. Empty
// bytes with the reason in `error` on failure.
[[nodiscard]] QByteArray buildPdf(const OrderStore *store, const QString &orderId,
                                  const Montage &montage, const QString &note, QString *error,
                                  QList<QList<QRectF>> *placed, int *pageCount, qint64 byteBudget);

// The picture of a region of page `page` (from 0) of a PDF in memory, at the
// smaller of sizePx ÷ the region's longer side and 8 pixels per point. The
// region is cut to the page (no size: the whole page). Null when the PDF does
// not open, the page does not exist or nothing of the region is left.
[[nodiscard]] QImage sheetImage(const QByteArray &pdf, int page, int sizePx, const QRectF &region);

} // namespace sgl
