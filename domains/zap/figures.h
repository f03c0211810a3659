#pragma once
// The figures of an inquiry: the picture of one figure with its legend and
// source caption, the check that every figure is usable, and the warnings
// about marks and captions that do not fit the drawing's own text. They only
// read the order.
#include "domains/zap/inquiry.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

class OrderStore;

namespace zap {

// The montages built so far in one run, by name: the PDF and the rectangles
// of its placed clips (per sheet, in clip order; points on the sheet). Copies
// share the tables, so each montage is built once however many of its clips
// a run shows.
class FiguraCache
{
public:
    FiguraCache();

    [[nodiscard]] bool holds(const QString &montage) const;
    [[nodiscard]] QByteArray pdf(const QString &montage) const;
    // The placed rectangle of a clip (sheet and clip from 1); empty when none.
    [[nodiscard]] QRectF placed(const QString &montage, int sheet, int clip) const;
    void store(const QString &montage, const QByteArray &pdf, const QList<QList<QRectF>> &placed);

private:
    struct Tables
    {
        QHash<QString, QByteArray> pdfs;
        QHash<QString, QList<QList<QRectF>>> placed;
    };
    std::shared_ptr<Tables> m_tables;
};

// The figure's picture, its longer side sizePx. A clip's legend lines are
// appended to `legend` and its source caption goes to `source`; on failure
// the image is null, the reason goes to `error` and the other outputs are
// left as they were. Without a cache one lives for the call.
[[nodiscard]] QImage figuraImage(const OrderStore *store, const QString &orderId, const Figura &figura,
                                 int sizePx, QList<QString> *legend, QString *source, QString *error,
                                 FiguraCache *cache);

// One error line per unusable figure, in figure order: a figure with no or
// two sources, one repeated, one that cannot be drawn.
[[nodiscard]] QList<QString> proveriFiguri(const OrderStore *store, const QString &orderId,
                                           const Zapitvane &zapitvane);

// One warning line per finding on the clip figures, in figure order: labels
// of the drawing cut by the clip's edge, marks over labels, counts in the
// caption that the drawing's text does not show.
[[nodiscard]] QList<QString> zabelezhkiFiguri(const OrderStore *store, const QString &orderId,
                                              const Zapitvane &zapitvane);

} // namespace zap
