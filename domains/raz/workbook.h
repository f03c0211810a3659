#pragma once
// The cost distribution as an Excel workbook of live formulas: the costs per
// bill position, the spread of every material, the materials invoiced
// against planned, the invoice lines with their place and the lines left
// outside the works.
#include "domains/raz/compute.h"

#include <QString>

namespace raz {

// Writes the five sheets to `path`; every formula carries the computed
// figure as its cached value. The plan and the bill must be those the result
// was computed from, and the register must still hold the result's lines.
// False with the save's error in *error when the file cannot be written.
[[nodiscard]] bool writeXlsx(const Plan &plan, const fak::Register &reg, const tp::Kss &kss, const Result &result,
                             const QString &objectName, const QString &path, QString *error);

} // namespace raz
