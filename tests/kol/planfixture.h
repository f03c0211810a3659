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
    bool dashed = false;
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
// A QPdfWriter page (A4 portrait, 72 dpi) of 21 horizontal lines from x 100
// to 500 at y 100, 110 … 300 and the labels "HEA 200" (baseline from
// (100, 450)) and "PL 10" (from (350, 450)) in 12 pt.
QByteArray steelLabelPlan();
// An A3 landscape timber sheet, lines 1 pt wide: a pair 6 pt apart along
// y 97…103 from x 100 to 400, uncovered pairs at y 200…206 from x 150 to 270
// and at y 300…306 from x 500 to 650, a dashed pair at y 250…256 and
// hatching of 0.25 pt lines 6 pt apart at 45° in 700…900 × 150…350.
QByteArray membersPlan();
// An A3 landscape page of 100 pairs 6 pt apart and 30…79 pt long, 1 pt wide.
QByteArray manyMembersPlan();

} // namespace kolfix
