#pragma once
// "plan.pdf" of the structural tools: A4 landscape (842 × 595 pt) whose line
// ends lie 1 pt right of the points the tests give, so that snapping shows:
// - a column of 30 × 40 pt given at (200, 300) … (230, 340);
// - a wall beside it given at (240, 300) … (440, 320);
// - a slab given at (100, 100) … (500, 250) with an opening given at
//   (300, 150) … (350, 200).
#include <QByteArray>

namespace kolfix {

QByteArray structurePlan();

} // namespace kolfix
