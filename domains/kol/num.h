#pragma once
// Number texts of the quantity books and drawing answers: decimal comma,
// trailing zeros cut, no grouping; and their reader.
#include <QPolygonF>
#include <QString>

namespace kol {

// Fixed notation with that many decimals; with decimals > 0 trailing zeros
// and then a trailing comma are cut; "-0" becomes "0"; a non-finite value
// gives bgnum::noValue().
QString num(double value, int decimals);
// Reads a finite number written with a comma or a point; blanks, no-break
// spaces and the minus sign U+2212 are accepted. On failure *out is left alone.
[[nodiscard]] bool parseNum(const QString &text, double *out);
// "x y; x y; …", each coordinate with two decimals.
QString formatPolygon(const QPolygonF &polygon);
// Reads "x y; x y; …" (empty parts between ";" dropped); true when every part
// is two numbers and there is at least one point. A part that does not read
// leaves *out alone; a text without parts stores an empty polygon.
[[nodiscard]] bool parsePolygon(const QString &text, QPolygonF *out);

} // namespace kol
