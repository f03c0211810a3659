#pragma once
// Drawings for the water and sewer tool tests, written with QPdfWriter at
// 72 dpi so that one unit of the painter is one PDF point.
#include <QByteArray>
#include <QSizeF>

namespace vikfix {

// Pages of that size (pt), each with a frame and one pipe line across it.
QByteArray sheetPdf(const QSizeF &size, int pages);
// "sit.pdf": one A1 landscape page, 2384 × 1684 pt.
QByteArray situationPdf();
// "five.pdf": five A4 pages.
QByteArray fivePagePdf();

} // namespace vikfix
