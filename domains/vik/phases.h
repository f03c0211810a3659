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
// The checks of the counted items, their place labels, and the derived
// quantities counted from structures and marked places.
void checkItems(const Book &book, Result &result, Work &work);
// Per network family the pipe rows, the structure rows and the counted item
// rows.
void networkRows(const Book &book, Result &result, Work &work);
// Row numbers "g.r" by runs of one group, then each "{ред:key}" in the
// queries becomes "РЕД g.r" of that row, or "0" when no row has the key.
void numberRows(Result &result);
void resolveReferences(Result &result);
// Numbering, references, the stage warning, gaps in names, the drawing
// inventory, the viewing, the counters, the cross-check through the markings
// and the designer's bill.
void completeness(const Book &book, Result &result, Work &work);

} // namespace vik
