#pragma once
#include "domains/tp/chaptercontrol.h"

#include <QString>

class OrderStore;

namespace tp {

// The control of one chapter ("tp/glava-NN") as it is stored in the order:
// the chapter against its requirement (the N-th of "tp/iziskvania") and the
// characters copied into it from the base, the method checks of the chapter
// and the include files that are missing. A missing chapter, requirements
// document or sources file reads as empty; the function always answers.
// `searchImagesNow` is for the card-picture lookup, which the control does
// not run yet.
[[nodiscard]] ChapterControl chapterControlInOrder(const OrderStore *store, const QString &orderId,
                                                   const QString &chapterId, bool searchImagesNow);

} // namespace tp
