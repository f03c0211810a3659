#pragma once
#include "domains/ing/plan.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace kc {
struct Priced;
}

// How the estimate's points, items and priced positions relate: the fixed
// order and grouping of the priced positions, the items that cite each
// point, the wording of an item's basis and the counts of the points.
namespace ing {

struct Counts
{
    int points = 0;
    int work = 0;      // kind set and not "без работа"
    int covered = 0;   // work points cited by an item
    int explained = 0; // work points no item cites, with a note
    int gaps = 0;      // work points no item cites, without a note
    int noWork = 0;
    int open = 0;      // not reviewed yet
    int interpreted = 0;
    double interpretedValue = 0; // value of the interpreted items' positions, € without VAT
};

// Puts the bill's positions into number order and rebuilds its group rows:
// groups in the order of their lowest-numbered position, a group's own
// positions before its subgroups, each group row named by its full path.
// Positions without a group path come first, without a row, so that they
// keep no path when the bill is read again.
void arrange(kc::Priced &priced);

// Number order of two "№": segments between dots compared by their leading
// whole number (a segment without one comes after those with one), then by
// the rest as text; on equal shared segments the shorter number first.
[[nodiscard]] bool numberLess(const QString &a, const QString &b);

// Point id as an item's basis writes it → the ids of the items citing it,
// in plan order (an item citing a point twice is listed twice).
[[nodiscard]] QHash<QString, QStringList> itemsByPoint(const Plan &plan);

// "т. 2.1, абз. 2 (Т3); Т40", with "тълкуване: " before an interpreted one.
[[nodiscard]] QString basisText(const Plan &plan, const Item &item);

[[nodiscard]] Counts counts(const Plan &plan, const kc::Priced &priced);

// The text cut to at most max characters, ending in "…" when cut.
[[nodiscard]] QString elide(const QString &text, int max);

} // namespace ing
