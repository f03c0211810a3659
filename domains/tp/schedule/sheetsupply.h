#pragma once
#include "domains/kss/schedule.h"

#include <QList>
#include <QStringList>

// The delivery plan and the indicators sheets of a schedule workbook. Both
// readers never fail: a sheet they cannot read gives an empty list.
namespace tp {

// Deliveries under the first row that names a material and a unit column;
// reading ends at a later "СЕКЦИЯ …" block.
[[nodiscard]] QList<ScheduleDelivery> parseMaterialSheet(const QList<QStringList> &rows);

// Indicators under numbered section headings ("1. Работна ръка"): name,
// value (numbers with a decimal comma) and the rest as the note.
[[nodiscard]] QList<ScheduleIndicator> parseIndicatorSheet(const QList<QStringList> &rows);

} // namespace tp
