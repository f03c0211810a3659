#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

// The one source of "now" for stored times, so that tests can fix the time.
namespace zclock {

QDateTime now();
// Local time as "yyyy-MM-ddTHH:mm:ss" (no fraction, no offset).
QString nowIso();
QString iso(const QDateTime &t);

// Tests: replace the clock; an empty function restores the system clock.
void setOverride(std::function<QDateTime()> fn);

} // namespace zclock
