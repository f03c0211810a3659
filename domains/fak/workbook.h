#pragma once
// The invoice register as an Excel workbook: documents, lines, suppliers and
// items with live euro formulas and totals, and the files that are not
// invoices.
#include "domains/fak/register.h"

#include <QString>

namespace fak {

// Writes the workbook, with the AI notice on top of every sheet; false with
// the writer's message in *error when the file could not be saved.
[[nodiscard]] bool writeXlsx(const Register &reg, const QString &objectName, const QString &path,
                             QString *error = nullptr);

} // namespace fak
