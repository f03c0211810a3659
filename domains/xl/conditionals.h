#pragma once
// The conditional aggregates and the lookups of the function table.
// Internal to the library.
#include "domains/xl/parser.h"

namespace xl {

Value fnSumIf(Parser &p);
Value fnCountIf(Parser &p);
Value fnAverageIf(Parser &p);
Value fnSumIfs(Parser &p);
Value fnCountIfs(Parser &p);
Value fnSumProduct(Parser &p);
Value fnVLookup(Parser &p);
Value fnHLookup(Parser &p);
Value fnMatch(Parser &p);
Value fnIndex(Parser &p);

} // namespace xl
