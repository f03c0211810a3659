#pragma once
#include <QString>

namespace kc {
struct Priced;
}

namespace ing {

struct Plan;

// The engineering estimate as a workbook with live formulas: the estimate
// grouped with subtotals and totals ("Проектосметка"), the assumptions and
// scope ("Допускания") and the coverage of the assignment ("Покритие на
// заданието"). objectTitle goes under the title when not empty. False with
// the save's message when the file cannot be written.
[[nodiscard]] bool writeXlsx(const Plan &plan, const kc::Priced &priced, const QString &objectTitle,
                             const QString &path, QString *error);

} // namespace ing
