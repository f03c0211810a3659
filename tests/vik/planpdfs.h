#pragma once
// Plan sheets for the water and sewer plan tests, written by QPdfWriter at
// 72 dpi (one unit = one pt, y downward). Need a GUI application object.
#include <QByteArray>
#include <QSizeF>

namespace vikfix {

// "plan.pdf": one A1 landscape page (2384 × 1684) with the pipe, a 1 pt blue
// polyline (200, 300) – (500, 300) – (500, 500); a broken line of 40 pt
// pieces with 10 pt gaps along y 800 from x 200 to 1000; thinner clutter in
// other colours; the words "ПХ29" and "L=41m".
QByteArray planSheet();
// One empty page of that size.
QByteArray blankPage(const QSizeF &size);
// One A3 landscape page covered by a single picture of 2 px per pt.
QByteArray scanSheet();

} // namespace vikfix
