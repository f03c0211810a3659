#pragma once
// A drawing sheet as a raster picture or as a one-page vector PDF.
#include "domains/det/sheet.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

namespace det {

// The picture of the region (sheet mm; empty: the whole sheet) with its longer
// side maxSidePx pixels, on white. Null when there is nothing to cover.
[[nodiscard]] QImage renderImage(const Document &document, int maxSidePx, const QRectF &region,
                                 const RenderOptions &options);
// The sheet as a PDF of its real size; empty with a message on failure.
[[nodiscard]] QByteArray renderPdf(const Document &document, const RenderOptions &options,
                                   QString *error);

} // namespace det
