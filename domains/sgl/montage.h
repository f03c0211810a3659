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

// The size budget every caller passes: 24 MiB of drawing pages as vectors.
constexpr qint64 kPdfBudget = 25165824;

// Which clip jobs go in as pictures: the jobs (bytes per page of their
// drawing each) are taken smallest first, ties in their given order, and
// every one that would carry the running total past the budget is a
// picture. One flag per job, in the given order.
[[nodiscard]] QList<bool> picturesOverBudget(const QList<qint64> &bytesPerPage, qint64 byteBudget);

// The PDF of all the montage's sheets, one page each: the clips' regions of
// the drawing pages as vector content (pictures at 300 dpi for the clips
// over the budget of drawing bytes), with the sheet's titles, marks and
// legends over them. The notice is the red line at the top of every sheet
// (empty: none). `placed` gets one list per sheet of every clip's rectangle
// on it in clip order (points, origin top-left); `pictures` the number of
// clips that went in as pictures. Empty bytes with the reason in `error` on
// failure. Every drawing is read once and held for the build.
[[nodiscard]] QByteArray buildPdf(const OrderStore *store, const QString &orderId,
                                  const Montage &montage, const QString &note, QString *error,
                                  QList<QList<QRectF>> *placed, int *pictures, qint64 byteBudget);

// The picture of a region of page `page` (from 0) of a PDF in memory, at the
// smaller of sizePx ÷ the region's longer side and 8 pixels per point. The
// region is cut to the page (no size: the whole page). Null when the PDF does
// not open, the page does not exist or nothing of the region is left.
[[nodiscard]] QImage sheetImage(const QByteArray &pdf, int page, int sizePx, const QRectF &region);

} // namespace sgl
