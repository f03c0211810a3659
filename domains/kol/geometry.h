#pragma once
// Measures and tests of polygons in page points (x right, y down). A polygon
// is closed implicitly; a repeated closing point is dropped first, so both
// forms give the same results. Pure functions: any thread may call them.
#include <QList>
#include <QPointF>
#include <QPolygonF>

namespace kol {

// The polygon without a closing point that repeats the first (fuzzy equality).
QPolygonF openRing(const QPolygonF &polygon);

double polygonArea(const QPolygonF &polygon);           // pt², never negative
double polygonPerimeter(const QPolygonF &polygon);      // pt, closing edge included
bool polygonContains(const QPolygonF &polygon, const QPointF &point); // even-odd rule
double areaWithHoles(const QPolygonF &outline, const QList<QPolygonF> &holes);
double perimeterWithHoles(const QPolygonF &outline, const QList<QPolygonF> &holes);
// At least 3 points, an area of 10⁻⁶ pt² or more and no two edges crossing properly.
bool isSimplePolygon(const QPolygonF &polygon);
// True when the common area exceeds max(tolerance², 10⁻⁴ × the smaller area).
bool polygonsOverlap(const QPolygonF &a, const QPolygonF &b, double tolerance);

} // namespace kol
