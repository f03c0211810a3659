/*
 * Gives the time from one shared function slot, or from the system clock while the slot is empty.
 * Guards do not stack: when any of them ends, the slot is emptied.
 */
#include "core/clock.h"

namespace zclock {
namespace {
std::function<QDateTime()> &overrideFn()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime now()
{
    const auto &fn = overrideFn();
    return fn ? fn() : QDateTime::currentDateTime();
}

QString iso(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString nowIso()
{
    return iso(now());
}

Override::Override(std::function<QDateTime()> fn)
{
    set(std::move(fn));
}

Override::~Override()
{
    overrideFn() = nullptr;
}

void Override::set(std::function<QDateTime()> fn)
{
    overrideFn() = std::move(fn);
}

} // namespace zclock
