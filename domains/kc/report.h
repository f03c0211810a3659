#pragma once
#include "domains/kc/bill.h"

#include <QVariantList>
#include <QVariantMap>

namespace tp {
struct Kss;
}

// What the pricing tools show of a priced bill: the report for the model,
// the totals card and the save buttons of the chat.
namespace kc {

// Counts by source, totals with VAT, the indicators, the group totals and
// the check's errors and warnings.
[[nodiscard]] QString reportText(const Priced &bill, const Issues &issues);

// "open-ksc", "save-ksc-xlsx", "save-ksc-zm7".
[[nodiscard]] QVariantList priceSaveActions();

// The card under the tool step: one row per sheet of the bill of
// quantities, a row for the positions without price, the two total tiles
// and the source.
[[nodiscard]] QVariantMap priceTotalsCard(const Priced &bill, const tp::Kss &kss);

} // namespace kc
