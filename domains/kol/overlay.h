#pragma once
// The take-off items of all four books that lie on one drawing page, as
// shapes to draw over a picture of it.
#include "domains/kol/drawingpages.h"
#include "domains/kol/picture.h"

namespace kol {

QList<OverlayShape> sheetOverlay(const OrderBooks &books, const DrawingPage &page);

} // namespace kol
