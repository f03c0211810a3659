#pragma once
// The estimate workbook of a quantity book: the calculated estimate as a
// bill of quantities ("Количествена сметка"), how every quantity came about
// ("Изчисления"), and for timber and steel books their material lists
// ("Дървен материал", "Стомана"). Values only: no formulas, no merged cells.
#include "domains/kol/ks/results.h"

#include <QString>
#include <QStringList>

namespace kol {

struct TimberSchedule;
struct SteelSchedule;

// Writes the workbook to `path` (the caller appends ".xlsx" when missing).
// `objectName` is shown as "Обект: …" when not blank; `notes` (the book's
// scope entries for timber and steel books) fill the "Забележки" block; a
// schedule given and not empty adds its sheet. A result with errors is
// written with them. False with the writer's error text in *error when the
// file cannot be written; an existing file is then left as it was.
[[nodiscard]] bool writeEstimateXlsx(const ks::Result &result, const QString &objectName,
                                     const QString &path, QString *error,
                                     const TimberSchedule *timber = nullptr,
                                     const QStringList &notes = {},
                                     const SteelSchedule *steel = nullptr);

} // namespace kol
