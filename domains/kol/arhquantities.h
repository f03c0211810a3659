#pragma once
// Quantities of the architecture book: one markup measured from its points,
// its sheet's metres per point, its sizes and slope; its short text; and the
// totals by group, kind and unit with openings deducted and amounts by level.
#include "domains/kol/books.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kol {

struct ArhQ
{
    double length = 0;    // m; a line's includes its slope
    double area = 0;      // m²
    double perimeter = 0; // m, in plan
    double volume = 0;    // m³
    double edgeArea = 0;  // m², edging of an area layer
    int count = 0;        // pieces
    double sizeArea = 0;  // m², width × height × count
    double quantity = 0;  // in the method's unit
};

struct ArhTotal
{
    QString group; // key
    QString kind;  // trimmed
    QString unit;
    double gross = 0;
    double openings = 0;
    double net = 0;
    double volume = 0;
    double edgeArea = 0;
    double sizeArea = 0;
    int itemCount = 0;
    QList<QPair<QString, double>> byLevel; // net per trimmed level, first use first
};

// The polyline from the first point to the last, not closed, in points.
double arhDrawnLength(const QPolygonF &points);
// The markup at that many metres per point of its sheet (0 when it has
// none: only counts are measured then).
ArhQ compute(const ArhItem &item, double mpp);
// The "Количество" text of the markup.
QString quantityText(const ArhItem &item, const ArhQ &q);
// Groups in table order; within one, kinds and units in the order of first use.
QList<ArhTotal> arhTotals(const ArhBook &book);
// Volume, edging and area by size, each when above 0, joined by "; ".
QString arhExtra(const ArhTotal &total);
// The decimals of a total's numbers: 0 for pieces, 2 for metres, else 3.
int unitDecimals(const QString &unit);

} // namespace kol
