#pragma once
// The calculator tables made from a structural book.
#include "domains/kol/books.h"
#include "domains/kol/ks/tables.h"

namespace kol::ks {

// The book's markups and rebar positions as the estimate's tables. For now
// both tables are named but hold no rows, so every template row that asks a
// table finds nothing.
Tables tablesFor(const Book &book);
// The architecture book's markups, named the same way and for now as empty.
Tables tablesFor(const ArhBook &book);

} // namespace kol::ks
