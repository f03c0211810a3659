#pragma once
// The quantities workbook of a water and sewer book: the bill of quantities
// with live formulas over one row per section, manhole, counted item and
// marked place, and the source data of the take-off (profiles, trenches).
#include "domains/vik/book.h"
#include "domains/vik/compute.h"

#include <QString>

namespace vik {

// Writes the workbook of the book and its computed result to `path` (taken
// as it is: the caller adds ".xlsx"). The object name heads the bill when it
// is not blank. False with the save's message in *error when the file could
// not be written; an old file at the path is then left whole.
[[nodiscard]] bool writeXlsx(const Book &book, const Result &result, const QString &objectName,
                             const QString &path, QString *error = nullptr);

} // namespace vik
