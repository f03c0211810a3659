#pragma once
#include "domains/tp/kss.h"

class OrderStore;

namespace tp {

// The order's bill of quantities: the file and sheets named by the order
// parameter "КСС", else the best-looking spreadsheet among the inputs. A
// result without positions means the order has none. withAnalyses allows the
// analyses book as the last source once that document kind exists.
Kss loadKss(const OrderStore *store, const QString &orderId, bool withAnalyses);

// One paragraph on where the bill was read from (file, sheets used and left
// aside, how they were chosen, columns not fully read); empty without
// positions.
QString kssSourceText(const Kss &kss);

} // namespace tp
