#pragma once

namespace base {
class BaseIndex;
}

// The technical-solutions index that the proposal knowledge base reads.
namespace tp {

// Binds the knowledge base to the index; called once, when the chat engine
// is made. The index outlives every reader.
void installBaseAccess(base::BaseIndex *index);
// The bound index; null before installBaseAccess.
base::BaseIndex *baseAccess();

} // namespace tp
