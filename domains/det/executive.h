#pragma once
// As-built drawings: changes drawn over one page of a project PDF attached to
// the order. The sheet of such a drawing is exactly the page (page points
// divided by 72/25.4 give sheet millimetres); its picture is the page with the
// changes over it, and its PDF is the project page unchanged with the changes
// stamped on top as vectors.
#include "domains/det/document.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

class OrderStore;

namespace kol {
class PdfDocument;
}

namespace det {

// Opens the drawing's project PDF (an attached PDF input named by its
// underlay) and checks its page; `message` may be null.
[[nodiscard]] bool openUnderlay(const OrderStore *store, const QString &orderId, const Document &document,
                                kol::PdfDocument *pdf, QString *message);
// The size of the underlay page in mm; `size` is left as it was on failure.
[[nodiscard]] bool underlaySize(const OrderStore *store, const QString &orderId, const Document &document,
                                QSizeF *size, QString *message);
// Sets the drawing's sheet to its underlay page; unchanged on failure.
[[nodiscard]] bool prepareExecutive(const OrderStore *store, const QString &orderId, Document *document,
                                    QString *message);
// The picture of the drawing, or of the region (sheet mm; empty: the whole
// sheet), pixels on its longer side: over the project page for an as-built
// drawing whose page opens, on white otherwise.
QImage previewImage(const OrderStore *store, const QString &orderId, const Document &document, int pixels,
                    const QRectF &region);
// The as-built PDF: the project page with the changes and the notice over it;
// empty with a message on failure.
[[nodiscard]] QByteArray executivePdf(const OrderStore *store, const QString &orderId, const Document &document,
                                      const QString &notice, QString *message);
// "Екзекутив – BASE стр. N.pdf" from the underlay's file name.
QString executiveFileName(const Document &document);

} // namespace det
