#pragma once
// The calculator tables made from the structural, architecture and timber
// books.
#include "domains/kol/books.h"
#include "domains/kol/ks/tables.h"

namespace kol::ks {

// The book's markups and rebar positions as the estimate's tables. For now
// both tables are named but hold no rows, so every template row that asks a
// table finds nothing.
Tables tablesFor(const Book &book);
// The architecture book's markups; for now, too, the tables hold no rows.
Tables tablesFor(const ArhBook &book);
// The timber book's markups; for now, too, the tables hold no rows.
Tables tablesFor(const WoodBook &book);

} // namespace kol::ks
