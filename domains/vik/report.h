#pragma once
// The check report of a computed water and sewer book: counts, lengths,
// the drawing inventory, placement on the plan, viewing, stages, manholes,
// the bill, the comparison with the designer, the scope and the messages.
#include "domains/vik/book.h"
#include "domains/vik/compute.h"

#include <QString>

namespace vik {

// The report lines joined by "\n", no line feed at the end.
QString reportText(const Book &book, const Result &result);

} // namespace vik
