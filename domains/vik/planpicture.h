#pragma once
// The picture of a calibrated plan sheet with what the book has placed on
// it, for the model to check by eye: the computed stretches in the colours
// of their networks, the route points with their names, the numbers of the
// sections without profile and the counted marks, over the rendered page
// framed with rulers in pt. Also the text of a sheet's viewed state.
#include "domains/vik/book.h"
#include "domains/vik/compute.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kol {
class PdfDocument;
}

namespace vik {

struct OpenedSheet;

// The region of the page shown, with the route named stressed (empty: no
// route, and then the sections and the marks are drawn too). `page` counts
// from 1; a crop without positive sides, or one outside the page, shows the
// whole page. The rendering is at most maxSide pixels on its longer side and
// at most 8 pixels per pt; the picture adds 44 px of rulers on every side.
QImage planPicture(const Book &book, const Result &result, const kol::PdfDocument &pdf,
                   const QString &sheetId, int page, const QSizeF &pageSize, int rotation,
                   const QString &route, int maxSide, const QRectF &crop);

// The same for a sheet opened for marks, with its page and page size.
QImage planPicture(const Book &book, const Result &result, const OpenedSheet &sheet, int rotation,
                   const QString &route, int maxSide, const QRectF &crop);

// The picture as PNG bytes, as the tools send it.
QByteArray pngBytes(const QImage &picture);

// The text of the sheet's viewed state: not yet viewed piece by piece,
// declared without counting, viewed whole, or the first 12 unviewed pieces.
QString unseenText(const Book &book, const QString &sheetId);

} // namespace vik
