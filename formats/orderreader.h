#pragma once
#include "orders/orderstore.h"

namespace formats {
// The document reader as a reader of an order's attached inputs: the agent
// text of the file and what the order record keeps of it.
InputReader orderInputReader();
} // namespace formats
