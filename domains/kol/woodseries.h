#pragma once
// The geometry of timber markups: the members a series lays at its step
// across its field, cut by the field's contour and openings; the field area,
// the number of member positions, a polyline's drawn length, the points the
// quantities export writes and the test of a member's written length. The
// steel book uses the same functions for its series and members.
#include "domains/kol/books.h"

#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <utility>

namespace kol {

// One member of a series: its axis from the lower to the higher end along
// the member direction, and its length in metres along the slope.
struct SeriesMember
{
    QLineF line;
    double length = 0;
};

// The members by position and, within one, along the member axis; empty
// when the series cannot be laid out or takes more than 4999 steps.
QList<SeriesMember> seriesMembers(const WoodItem &item, double mpp);
// The number of position lines, counted without laying them out; -1 when
// the series cannot be laid out.
int seriesPositions(const WoodItem &item, double mpp);
// The field in m², openings deducted, along the slope.
double seriesFieldArea(const WoodItem &item, double mpp);
// The open polyline in metres: (along the slope, in plan).
std::pair<double, double> drawnLength(const WoodItem &item, double mpp);
// A two-point member with a written length becomes a line of that length
// about the drawn midpoint; anything else keeps its points.
QPolygonF exportPoints(const WoodItem &item, double mpp);
// The drawn length of a member differs from its written one by more than
// 5 cm and 3 %.
bool labelMismatch(const WoodItem &item, double mpp);

// The item's slope factor; 1 when the slope does not read.
double slopeFactor(const WoodItem &item);

} // namespace kol
