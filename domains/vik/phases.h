#pragma once
// The phases of the quantity computation after the routes; each appends to
// the result in processing order.
#include "domains/vik/compute.h"

namespace vik {

// Each section without profile becomes a span, with its checks and the
// summary of the sections without depth.
void computeStubs(const Book &book, Result &result, Work &work);
// A book with content and no "Комплект" scope entry gets a warning.
void checkScope(const Book &book, Result &result);
// Per trench the excavation, bedding, sand, backfill and shoring rows, then
// the haulage row.
void earthworksRows(const Book &book, Result &result);

} // namespace vik
