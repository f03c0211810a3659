// The montage PDF writer is not in the program yet: a montage cannot be
// built. A region of a built sheet is drawn by the PDF engine.
#include "domains/sgl/montage.h"

#include "formats/pdfdocument.h"

#include <algorithm>

namespace sgl {

namespace {
constexpr double kMaxPixelsPerPoint = 8.0;
} // namespace

QByteArray buildPdf(const OrderStore *store, const QString &orderId, const Montage &montage,
                    const QString &note, QString *error, QList<QList<QRectF>> *placed,
                    int *pageCount, qint64 byteBudget)
{
    Q_UNUSED(store);
    Q_UNUSED(orderId);
    Q_UNUSED(montage);
    Q_UNUSED(note);
    Q_UNUSED(placed);
    Q_UNUSED(pageCount);
    Q_UNUSED(byteBudget);
    if (error)
        *error = QStringLiteral("Този запис още не е наличен в програмата.");
    return {};
}

QImage sheetImage(const QByteArray &pdf, int page, int sizePx, const QRectF &region)
{
    kol::PdfDocument doc;
    if (pdf.isEmpty() || sizePx <= 0 || !doc.openData(pdf, nullptr))
        return {};
    if (page < 0 || page >= doc.pageCount())
        return {};
    const kol::PageInfo info = doc.pageInfo(page);
    const QRectF whole(QPointF(0, 0), info.size);
    const QRectF cut = region.isEmpty() ? whole : region.normalized().intersected(whole);
    if (!(cut.width() > 0) || !(cut.height() > 0))
        return {};
    const double scale = std::min(sizePx / std::max(cut.width(), cut.height()), kMaxPixelsPerPoint);
    return doc.render(page, cut, scale, 0);
}

} // namespace sgl
