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

// Tests: the clock gives fn's times while the guard lives; the system clock
// comes back when it goes.
class Override
{
public:
    explicit Override(std::function<QDateTime()> fn);
    ~Override();
    Override(const Override &) = delete;
    Override &operator=(const Override &) = delete;
    // Gives another time from now on.
    void set(std::function<QDateTime()> fn);
};

} // namespace zclock
