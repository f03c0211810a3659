#include "domains/tp/checks/document/context.h"

// Checks whose rules are still to be written: each keeps its place in the
// driver's table and finds nothing yet.
namespace tp::p5 {

void proveriChisla(Kontekst &, const QList<int> &, std::optional<int>, const QStringList &) {}

} // namespace tp::p5
