#pragma once
// Where the inquiry's figures come from: the order's montages (clips cut from
// its PDF drawings) and its detail drawings. The composition root installs
// the sources once; a test installs its own in their place.
#include "domains/det/drawing.h"
#include "domains/sgl/montage.h"

#include <memory>

namespace zap {

// The montage and drawing services the figures use. Each operation answers
// as the function of the same name in sgl or det does, and by default is that
// function.
class FiguraSources
{
public:
    virtual ~FiguraSources();

    [[nodiscard]] virtual bool loadOne(const OrderStore *store, const QString &orderId,
                                       const QString &name, sgl::Stored *stored) const;
    [[nodiscard]] virtual QByteArray buildPdf(const OrderStore *store, const QString &orderId,
                                              const sgl::Montage &montage, const QString &note,
                                              QString *error, QList<QList<QRectF>> *placed,
                                              int *pageCount, qint64 byteBudget) const;
    [[nodiscard]] virtual QImage sheetImage(const QByteArray &pdf, int page, int sizePx,
                                            const QRectF &region) const;
    [[nodiscard]] virtual bool loadDrawing(const OrderStore *store, const QString &orderId,
                                           const QString &name, det::StoredDrawing *drawing) const;
    [[nodiscard]] virtual QImage previewImage(const OrderStore *store, const QString &orderId,
                                              const det::Document &document, int sizePx,
                                              const QRectF &region) const;
};

// Replaces the sources for every later call (null: none).
void installFiguraSources(std::shared_ptr<const FiguraSources> sources);
// The installed sources. With none installed the figures find no montage and
// no drawing, and the first call says so in the log.
[[nodiscard]] std::shared_ptr<const FiguraSources> figuraSources();

} // namespace zap
