#pragma once
#include "domains/tp/orgtablici.h"

#include <QString>

class OrderStore;

// What the chapter tools share when they bring material into a chapter:
// the order facts behind generated tables and schemes, the transfer guard
// and the check of a retold copy.
namespace tp {

// The order facts for the organisation tables and the default scheme.
[[nodiscard]] TablicaVhod orderTableInput(const OrderStore *store, const QString &orderId);

} // namespace tp
