#pragma once
// One free-text steel label, as a drawing or the agent writes it, resolved
// against a catalogue: a catalogue profile, a section computed by formula, a
// plate, a fastener, or nothing recognised with the reason in `note`.
#include "domains/kol/steel/sections.h"

namespace kol::steel {

class Catalog;

// Never fails. The grade in the label (S355, A2-70, 8.8) is kept in `grade`.
Resolved resolve(const QString &label, const Catalog &catalog);

} // namespace kol::steel
