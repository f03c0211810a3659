#pragma once
#include "domains/an/book.h"
#include "domains/kss/bill.h"

#include <QString>
#include <QStringList>

// How an analyses book covers the order's bill of quantities: ordering by
// the bill, numbering by name, and the coverage report shown to the model.
namespace an {

struct Report
{
    int kssPositions = 0;
    QString kssSource;
    QStringList missing;   // bill numbers without an analysis, in bill order
    QStringList extra;     // analysis codes that are no bill number
    QStringList residuals; // analyses whose price misses their target
    QStringList errors;
    QStringList warnings;
    double total = 0; // value of the analysed bill without VAT, €

    // No missing position, no missed target, no error.
    [[nodiscard]] bool complete() const;
    // The report as the model reads it; book is the one it was made from.
    [[nodiscard]] QString text(const Book &book) const;
};

// Puts the analyses into bill order; the others follow in their order.
void sortByKss(Book &book, const tp::Kss &kss);
// Gives analyses whose code is no bill number the number of the position
// with the same name (case, "ё" and white space aside).
void matchToKss(Book &book, const tp::Kss &kss);
[[nodiscard]] Report report(const Book &book, const tp::Kss &kss);

} // namespace an
