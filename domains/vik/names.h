#pragma once
// Pipe designations, stage names and the comparison keys of names that the
// agent copies from drawings.
#include <QString>

namespace vik {

// The nominal diameter in mm of "PE100 Ø110", "DN/OD 160", "ф 90"; 0 when the
// text names none (one digit, or inches).
int pipeDn(const QString &pipe);
// One spelling of a designation: "ф 110" → "Ø110", "dn / od 160" → "DN/OD160".
QString normalizePipe(const QString &pipe);
// "3", "етап 3", "ЕТАП: 3" → "Етап 3"; other texts only simplified.
QString normalizeStage(const QString &stage);
// The stage of quantities without one.
QString noStage();
// Names of counted things compare by this key: case, quotes, look-alike
// diameter signs and blanks around "/" and after "ø" do not matter.
QString nameKey(const QString &name);
// Route and section names: nameKey without any blanks ("Клон 1" = "клон1").
QString routeKey(const QString &name);
// The text as an exact value in a condition of the estimate language, with
// "*" and "?" escaped.
QString queryLiteral(const QString &text);

} // namespace vik
