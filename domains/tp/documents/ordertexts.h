#pragma once
#include "domains/tp/documents/verbatim.h"

#include <QList>
#include <QString>

class OrderStore;

// What the proposal tools read of an order's files: the texts of its inputs
// and the folder of its imported schedule.
namespace tp {

// One entry per input whose text was extracted ("ok") and is not empty, in
// the order the inputs were added: the input's name and its text. Empty for
// a null store or an order the store does not hold.
[[nodiscard]] QList<NamedText> inputTexts(const OrderStore *store, const QString &orderId);

// The proposal folder of an order: its folder + "/документи/тп".
QString tpDir(const OrderStore *store, const QString &orderId);

// The order's schedule folder ("документи/тп/grafik" in the order's folder),
// which holds "grafik.json" and the stage tables "etap-<WBS>.json"; empty for
// a null store or an order the store does not hold.
[[nodiscard]] QString grafikDir(const OrderStore *store, const QString &orderId);

} // namespace tp
