#pragma once
// The plan table of a computed water and sewer book: one markup per span on
// a calibrated sheet, per placed structure, per marked place of a counted
// item and per marked place of a derived item's component, with the column
// values that the bill queries sum.
#include "domains/kol/plainbook.h"
#include "domains/vik/book.h"
#include "domains/vik/compute.h"

#include <QList>

namespace vik {

// The 17 base columns, built once.
const QList<kol::PlainColumn> &planColumns();
// The base columns, then "Етап" and "Извозване" when staged, then
// "Количество" when some item is derived.
QList<kol::PlainColumn> planColumns(const Result &result);
kol::PlainBook plan(const Book &book, const Result &result);

} // namespace vik
