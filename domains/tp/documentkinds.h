#pragma once

class OrderStore;

namespace tp {

// Registers the proposal's document kinds with the store, in their order
// (the analysis of a finished bid stands between the chapters and the base
// chapters).
void addDocumentKinds(OrderStore &store);

} // namespace tp
