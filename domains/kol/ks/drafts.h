#pragma once
// A first estimate template drafted from what a book holds: formwork and
// concrete per element kind with the rebar by class for the structural book,
// each architecture kind by its measuring method, timber by volume unless it
// is boarding or thin battens, steel by weight per group with fasteners,
// anchors and corrosion protection apart. Rows carry no rounding of their
// own. A draft is shown to the agent, never stored by itself.
#include "domains/kol/books.h"
#include "domains/kol/kstypes.h"

namespace kol::ks {

Estimate draftFor(const Book &book);
Estimate draftFor(const ArhBook &book);
Estimate draftFor(const WoodBook &book);
Estimate draftFor(const SteelBook &book);

} // namespace kol::ks
