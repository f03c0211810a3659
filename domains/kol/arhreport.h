#pragma once
// The plain-text report of the architecture book for the model: sheets and
// markups, the totals of every group and kind with openings, extras and
// levels, then every error and warning of the book check.
#include "domains/kol/books.h"

#include <QString>

namespace kol {

QString arhReport(const ArhBook &book);
// The same with the book's check already made.
QString arhReport(const ArhBook &book, const Issues &issues);

} // namespace kol
