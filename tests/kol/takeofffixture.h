#pragma once
// Generated drawings for the take-off tools: a plan with Cyrillic marks and
// lines of several kinds, a scanned sheet without text, and a page of many
// words.
#include <QByteArray>
#include <QString>

namespace kolfix {

// "plan.pdf": A4 landscape (842 × 595 pt) with
// - a room of 0.7 pt walls from (100, 200) to (383.46, 412.6), drawn from
//   its top left corner to the right (500 × 375 cm at 1:50);
// - a dashed axis of 0.25 pt, x 241.73, y 180…430;
// - a wall stub of 0.5 pt, x 300, y 200…260;
// - five hatching strokes of 0.35 pt above the top wall, y 190…198;
// - the words План, К1, к12, ПК3 and 1:50.
QByteArray takeoffPlan();
// "plan.pdf" as above with the area label "18,50" and the separate word of
// its unit inside the room, left of its middle.
QByteArray takeoffPlanWithArea(const QString &unit = QStringLiteral("m²"));

// The room of "door.pdf" (pt, y downward): 500 × 375 cm inside at 1:50, in a
// 25 cm wall of 0.5 pt face and jamb lines, with a 90 cm door in its bottom
// wall whose leaf and swing are drawn with 0.25 pt lines; the labels 80, 220
// and 260/150, then 2200 and 8, stand below the door.
struct DoorRoom
{
    static constexpr double mpp = 50 * 0.0254 / 72;   // 1:50
    double left = 200;
    double top = 150;
    double width = 5 / mpp;
    double depth = 3.75 / mpp;
    double wall = 0.25 / mpp;
    double doorLeft = 300;
    double door = 0.9 / mpp;
};
QByteArray doorPlan();
// `count` openings (up to 130) on one uncalibrated page: pairs of 10 pt
// jambs of 0.5 pt, 30 pt apart, ten to a row.
QByteArray doorRows(int count);
// "scan.pdf": one A4 landscape page covered by an image, no text.
QByteArray scanSheet();
// One A4 landscape page of `count` words "w1", "w2" … in rows.
QByteArray wordGrid(int count);

} // namespace kolfix
