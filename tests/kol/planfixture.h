#pragma once
// Generated plan drawings: lines in page coordinates (pt, y downward) written
// as a one-page PDF, for the region tests, zmo-dev checks and the benchmark.
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace kolfix {

struct Line
{
    QPointF a;
    QPointF b;
    double width = 0.7;
};

// The four sides of a rectangle.
QList<Line> rectangle(const QRectF &r, double width = 0.7);
// One page of the given size drawing the lines as stroked paths.
QByteArray planPdf(const QSizeF &page, const QList<Line> &lines);
// An A4 page with two rooms, 100…250 and 250…400 × 100…250 pt, walls of
// 0.7 pt and a door 5 pt wide (y 170…175) in the wall between them.
QByteArray twoRoomPlan();
// An A3 landscape roof plan: one field 100…1000 × 100…400 pt, its eaves the
// top side from (100, 100) to (1000, 100).
QByteArray roofPlan();
// An A4 landscape steel plan of `count` horizontal lines 1 pt wide, from
// x 100 to 700 at y 100, 110, 120 …
QByteArray steelPlan(int count = 21);

} // namespace kolfix
