/*
 * Holds one process-wide index pointer in an atomic, so threads may read it during binding;
 * ownership stays outside.
 */
#include "domains/tp/baseaccess.h"

#include <atomic>

namespace tp {

namespace {
std::atomic<base::BaseIndex *> boundIndex{nullptr};
}

void installBaseAccess(base::BaseIndex *index)
{
    boundIndex.store(index);
}

base::BaseIndex *baseAccess()
{
    return boundIndex.load();
}

} // namespace tp
