#pragma once
#include "domains/tp/checks/chaptercontrol.h"

#include <QString>

class OrderStore;

namespace tp {

// The control of one chapter ("tp/glava-NN") as it is stored in the order:
// the chapter against its requirement (the N-th of "tp/iziskvania") and the
// characters copied into it from the base, the method checks of the chapter
// with its positions against the schedule and its card pictures, and the
// include files that are missing; then, by the order's modes, designations
// left, volume made binding and the errors of the full check (fast
// variant), base material of the map not transferred (base mandatory) and
// text not retold in the proposal's style (one style). A missing chapter,
// requirements document or sources file reads as empty; the function
// always answers. `searchImagesNow` searches card pictures the cache does
// not know at once; without it they are answered later and the views are
// refreshed then.
[[nodiscard]] ChapterControl chapterControlInOrder(const OrderStore *store, const QString &orderId,
                                                   const QString &chapterId, bool searchImagesNow);

} // namespace tp
