#pragma once
#include "domains/an/book.h"

// Pricing of an analysis, its reconciliation to a target price by labour,
// and the checks of a whole book.
namespace an {

// The price breakdown of one analysis, € per unit, each figure in cents.
struct Computation
{
    double labour = 0;
    double materials = 0;
    double machinery = 0;
    double overheadLabour = 0;
    double overheadMaterials = 0;
    double overheadMachinery = 0;
    double direct = 0;
    double overheads = 0;
    double cost = 0;
    double profit = 0;
    double unitPrice = 0;
    double manHours = 0; // not rounded
};

struct Reconciliation
{
    bool hasTarget = false;
    double target = 0;
    double before = 0;
    double after = 0;
    double factor = 1;
    double difference = 0;
    QString message; // why the target was not met; empty when it was
};

struct Issues
{
    QStringList errors;
    QStringList warnings;
};

// Prices the analysis with the book's parameters and price list. A pass
// over many analyses gives the book's index, made once for it.
[[nodiscard]] Computation compute(const BookIndex &book, const Analysis &analysis);
[[nodiscard]] Computation compute(const Book &book, const Analysis &analysis);
// Scales the labour norms of the analysis so that its unit price meets its
// target; changes nothing else of it.
[[nodiscard]] Reconciliation reconcile(const BookIndex &book, Analysis &analysis);
[[nodiscard]] Reconciliation reconcile(const Book &book, Analysis &analysis);
// Warnings for whole-piece materials used in fractions.
[[nodiscard]] QStringList checkQuantities(const BookIndex &book, const Analysis &analysis);
[[nodiscard]] QStringList checkQuantities(const Book &book, const Analysis &analysis);
// The parse messages and the errors and warnings of the whole book.
[[nodiscard]] Issues check(const Book &book);

} // namespace an
