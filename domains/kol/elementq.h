#pragma once
// Quantities of the structural book's elements: area in plan, perimeter,
// volume and the area of the edges ("Обрамчване"), from an outline in page
// points, its openings and its height; and the area in which two outlines,
// each less its openings, cover each other.
#include "domains/kol/books.h"

#include <QList>
#include <QPolygonF>

namespace kol {

struct ElementQ
{
    double area = 0;      // m²
    double perimeter = 0; // m
    double volume = 0;    // m³
    double formwork = 0;  // m², perimeter × height
};

// The element's quantities at that many metres per point; all 0 for a sheet
// that is not calibrated (mpp ≤ 0) or a kind outside the table. Openings
// count only for the kinds that cut them; a negative height counts as 0.
ElementQ compute(const Element &element, double mpp);

// The common area of outline A less its openings and outline B less its
// openings, in square points; exact up to 10⁻⁶ pt of the coordinates.
double overlapArea(const QPolygonF &a, const QList<QPolygonF> &holesA, const QPolygonF &b,
                   const QList<QPolygonF> &holesB);

// One surface of a book's overlap pass: only surfaces of one key are
// compared; an empty key leaves the surface out.
struct SurfaceRef
{
    QString key;
    const QPolygonF *outline = nullptr;
    const QList<QPolygonF> *holes = nullptr;
};
struct SurfaceOverlap
{
    qsizetype a = 0; // indexes into the list, a < b
    qsizetype b = 0;
    double area = 0; // pt²
};
// The pairs of surfaces of one key whose common area exceeds 1 pt² and 0,1 %
// of the smaller one, in order; surfaces whose bounds do not meet are not
// measured.
QList<SurfaceOverlap> overlappingSurfaces(const QList<SurfaceRef> &surfaces);

} // namespace kol
