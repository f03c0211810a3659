#pragma once
#include "domains/ing/plan.h"

#include <QString>
#include <QStringList>

namespace kc {
struct Priced;
struct Issues;
}

// The check of an engineering estimate against its priced bill, and the
// report the model reads after it.
namespace ing {

struct Issues
{
    QStringList errors;
    QStringList warnings;
};

// Coverage of the points, ties between items, positions and points, design
// parts, tests, the estimated value and the group limits, missing
// references and assumptions; complete Bulgarian sentences in rule order.
[[nodiscard]] Issues check(const Plan &plan, const kc::Priced &priced);

// Totals, the share of the estimated value, the counts of the points, group
// totals, interpretations and exclusions, then the errors and warnings of
// both checks (the priced bill's first, at most 30 of each).
[[nodiscard]] QString reportText(const Plan &plan, const kc::Priced &priced, const Issues &issues,
                                 const kc::Issues &pricedIssues);

// The first 25 entries joined by ", ", then "… (още N)" for the rest.
[[nodiscard]] QString listText(const QStringList &entries);

} // namespace ing
