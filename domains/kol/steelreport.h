#pragma once
// The plain-text report of the steel book for the model: the markups by
// group with their quantities, the assembly marks, the material list with
// its totals, the comparison with the designer's weights, the markups that
// are not drawn, the scope, and the errors and warnings of the check.
#include "domains/kol/books.h"

#include <QString>
#include <QStringList>

namespace kol {

// "Комплект: …", one line per scope entry in book order.
QStringList steelScopeLines(const SteelBook &book);
// The report's lines joined by line feeds, without a closing one.
QString steelReport(const SteelBook &book);
// The same with the book's check already made.
QString steelReport(const SteelBook &book, const Issues &issues);

} // namespace kol
