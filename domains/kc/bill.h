#pragma once
#include "domains/kc/priced.h"

#include <QStringList>

namespace an {
struct Book;
}
namespace tp {
struct Kss;
}

// Operations on a priced bill as a whole: analysis prices, the rebuild from
// the client's bill of quantities, the distribution of a final total and the
// check.
namespace kc {

// The result of a check: errors keep the bill from being complete.
struct Issues
{
    QStringList errors; // the bill's parse messages first
    QStringList warnings;
};

// Prices every position that has an analysis in the book from it; positions
// whose analysis is gone (or all analysis positions, without a book) return
// to their estimate. A book with an hourly rate gives the bill its pricing
// indicators.
void refreshAnalyses(Priced &bill, const an::Book *book);

// A new bill with one position per bill-of-quantities position and a group
// row wherever the group path changes; prices, sources and bases are kept
// from the previous bill by number, then analysis prices refreshed.
[[nodiscard]] Priced fromKss(const tp::Kss &kss, const an::Book *book, const Priced &previous);

// Spreads a final total without VAT over the positions priced from an
// estimate or the price library and places the rounding remainder. Returns
// what is left between the total and the bill's sum (0 when it adds up).
double distribute(Priced &bill, double total, QStringList *messages);

// Errors (duplicate numbers, positions without price) and warnings.
[[nodiscard]] Issues check(const Priced &bill, const an::Book *book);

} // namespace kc
