#pragma once
#include "domains/smetki/library.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kc {
struct Position;
}

// The library price of one position of the priced bill: the rows chosen as
// the same work become one unit price (one price per object, from its newest
// estimate; a rule between the objects), written with a basis that says
// where it comes from. Prices that differ too widely are held back and
// described for the model instead.
namespace smetki {

// The state of one pricing call, shared by every position it prices.
struct PriceRun
{
    const Library *library = nullptr; // the order's merged library; read only
    int notWritten = 0;               // positions held back by the spread guard
    QStringList spreadBlocks;         // one block per held-back position, at most 25
    QStringList warnings;             // notes that do not stop a price
    double coef = 1;                  // the call's common multiplier of prices
    QStringList kept;                 // "№ (source)": estimate written, unit price kept
    int applied = 0;                  // positions that got a library estimate
};

// Prices the position from the rows (each once, at least one). rule:
// "median" (also empty or unknown), "latest", "min", "max"; decision: empty,
// "reviewed" or "user"; note already simplified; factor > 0 converts the
// rows' unit to the position's (1: the same unit). False when the spread
// guard held the position back; the position is then unchanged.
[[nodiscard]] bool priceFromRows(PriceRun &run, kc::Position &position, const QList<const Entry *> &rows,
                                 const QString &rule, const QString &decision, const QString &note,
                                 double factor);

// Writes the price (euros per unit of the position, before the call's
// multiplier) with the basis text. A manual or analysis unit price stays; the
// estimate and basis are written all the same.
void setLibraryPrice(PriceRun &run, kc::Position &position, const QString &text, double price);

} // namespace smetki
