#pragma once
// Quantities of the timber book: pieces, length, area and volume of one
// markup with the unit its estimate row counts in, its short text, and the
// totals by group and kind with a breakdown by level.
#include "domains/kol/books.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kol {

struct WoodQ
{
    int pieces = 0;
    double length = 0;    // m
    double area = 0;      // m²
    double perimeter = 0; // m, boarding only
    double volume = 0;    // m³
    double edgeArea = 0;  // m², boarding only
    double quantity = 0;  // in unit
    double drawn = 0;     // m, member only: the polyline along the slope
    QString unit;         // "m³", "m²" or "m"
};

struct WoodTotal
{
    QString group; // key
    QString kind;  // trimmed
    int pieces = 0;
    double length = 0;
    double area = 0;
    double volume = 0;
    int itemCount = 0;
    bool allBoards = true;
    // Per trimmed level, first use first: areas while all are boardings,
    // else volumes.
    QList<QPair<QString, double>> byLevel;
};

// The markup at that many metres per point of its sheet (0: nothing measured).
WoodQ compute(const WoodItem &item, double mpp);
// The "Количество" text of the markup.
QString quantityText(const WoodItem &item, const WoodQ &q);
// Groups in table order; within one, trimmed kinds in the order of first use.
QList<WoodTotal> woodTotals(const WoodBook &book);

} // namespace kol
