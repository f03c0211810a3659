#pragma once
// The calculation of an estimate template over the tables of one book.
#include "domains/kol/ks/results.h"
#include "domains/kol/ks/tables.h"
#include "domains/kol/kstypes.h"

namespace kol::ks {

// Every row's quantity, rounded as it asks, or the reason it has none; the
// totals by unit of every section; the messages of the whole estimate.
// Never fails as a whole.
Result calculate(const Estimate &estimate, const Tables &tables);

} // namespace kol::ks
