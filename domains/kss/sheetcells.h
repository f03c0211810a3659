#pragma once
#include "domains/kss/schedule.h"

#include <QDate>
#include <QList>
#include <QString>

// Cell readers of spreadsheet schedules: numbers, dates and lists of trades
// or machines with their counts.
namespace tp {

// The number a schedule cell starts with: no-break spaces dropped, spaces
// between digits dropped, a decimal comma or point, an optional exponent;
// the rest of the text is ignored ("12 дни" → 12, "1.234,5" → 1.234).
// 0 and *ok false when the text does not start with a number.
[[nodiscard]] double scheduleCellNumber(const QString &text, bool *ok = nullptr);

// A date written dd.MM.yyyy, d.M.yyyy, yyyy-MM-dd, dd/MM/yyyy, d/M/yyyy or
// dd.MM.yy (a two-digit year is 20yy); a time after the date is ignored.
// Invalid when no form fits.
[[nodiscard]] QDate cellDate(const QString &text);

// "Бояджии – 2; Мазачи – 3", "2 x Багер", "Кран (1)", "Багер": names with
// counts (1 when the item names none), in the order written.
[[nodiscard]] QList<TaskResource> parseCountedNames(const QString &text);

namespace sheet {
// The integer part of a cell's number held to the range of int (NaN: 0).
[[nodiscard]] int intPart(double value);
} // namespace sheet

} // namespace tp
