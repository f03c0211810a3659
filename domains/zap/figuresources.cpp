/*
 * Passes the figure operations on to the sgl and det functions and keeps one process-wide set of
 * sources, fetched anew by each caller. figuraSources() returns what installFiguraSources() set
 * last, or a fallback that finds no montage and no drawing. A mutex guards the shared pointer, and
 * callers receive their own copy of it, so replaced sources live until the last caller lets go.
 */
#include "domains/zap/figuresources.h"

#include "domains/zap/log.h"

#include <QMutex>

namespace zap {

namespace {

// Answers as an order without montages and drawings.
class NoFiguraSources : public FiguraSources
{
public:
    // The output stays untouched. Only the two loads are overridden, because the figures stop at a
    // failed load and do not reach the building and rendering operations.
    bool loadOne(const OrderStore *, const QString &, const QString &, sgl::Stored *) const override
    {
        return false;
    }
    bool loadDrawing(const OrderStore *, const QString &, const QString &,
                     det::StoredDrawing *) const override
    {
        return false;
    }
};

struct InstalledSources
{
    QMutex mutex;
    std::shared_ptr<const FiguraSources> sources;
    bool warned = false;
};

InstalledSources &installed()
{
    // Built on first use, so installing sources does not depend on the order in which static
    // objects are initialised.
    static InstalledSources s;
    return s;
}

} // namespace

FiguraSources::~FiguraSources() = default;

bool FiguraSources::loadOne(const OrderStore *store, const QString &orderId, const QString &name,
                            sgl::Stored *stored) const
{
    return sgl::loadOne(store, orderId, name, stored);
}

QByteArray FiguraSources::buildPdf(const OrderStore *store, const QString &orderId,
                                   const sgl::Montage &montage, const QString &note, QString *error,
                                   QList<QList<QRectF>> *placed, int *pageCount,
                                   qint64 byteBudget) const
{
    return sgl::buildPdf(store, orderId, montage, note, error, placed, pageCount, byteBudget);
}

QImage FiguraSources::sheetImage(const QByteArray &pdf, int page, int sizePx,
                                 const QRectF &region) const
{
    return sgl::sheetImage(pdf, page, sizePx, region);
}

bool FiguraSources::loadDrawing(const OrderStore *store, const QString &orderId,
                                const QString &name, det::StoredDrawing *drawing) const
{
    return det::loadDrawing(store, orderId, name, drawing);
}

QImage FiguraSources::previewImage(const OrderStore *store, const QString &orderId,
                                   const det::Document &document, int sizePx,
                                   const QRectF &region) const
{
    return det::previewImage(store, orderId, document, sizePx, region);
}

void installFiguraSources(std::shared_ptr<const FiguraSources> sources)
{
    InstalledSources &s = installed();
    QMutexLocker lock(&s.mutex);
    s.sources = std::move(sources);
}

std::shared_ptr<const FiguraSources> figuraSources()
{
    InstalledSources &s = installed();
    QMutexLocker lock(&s.mutex);
    if (s.sources)
        return s.sources;
    if (!s.warned) {
        // The flag is never reset: the warning appears once per process, even if sources are
        // installed and later removed.
        s.warned = true;
        qCWarning(lcZap) << "the inquiry figures have no montages and drawings: no sources installed";
    }
    static const std::shared_ptr<const FiguraSources> none = std::make_shared<NoFiguraSources>();
    return none;
}

} // namespace zap
