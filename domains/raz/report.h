#pragma once
// The texts of a computed cost distribution for the agent: the check report
// and the page of invoice lines that have no place yet.
#include "domains/raz/compute.h"

#include <QString>

namespace fak {
struct Register;
} // namespace fak

namespace raz {

// The check report: totals and where they went, the largest costs per bill
// position, planned against invoiced costs, then the errors and warnings.
// The plan and the bill must be those the result was computed from.
QString reportText(
    const Plan &plan, const fak::Register &reg, const tp::Kss &kss, const Result &result);

// Up to `count` rows "key | name | unit | qty | amount | supplier" of the
// lines without a place, from the `from`-th of them (counted from 1).
QString unmappedText(const Result &result, int from, int count);

} // namespace raz
