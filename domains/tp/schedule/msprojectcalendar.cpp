#include "domains/tp/schedule/msprojectcalendar.h"

#include <QSet>
#include <QTime>

#include <algorithm>
#include <vector>

namespace tp::mspx {

// Helpers in a named namespace: the unity build joins the library's sources.
namespace cal {

constexpr int kMaxBaseCalendars = 5;
constexpr int kMaxRestPeriodDays = 370;
constexpr int kMaxRestSearch = 400;
// Rest dates kept in all: a hostile calendar of many long exceptions must not
// exhaust memory; a hundred years of dates is more than any schedule uses.
constexpr int kMaxRestDates = kMaxScheduleDay;

QDate isoDate(const QString &text)
{
    return QDateTime::fromString(text.trimmed(), Qt::ISODate).date();
}

int intOf(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// The next calendar by the trimmed BaseCalendarUID, or −1.
int baseOf(const Calendars &c, int calendar)
{
    const QString uid = c.tree->childText(calendar, u"BaseCalendarUID");
    if (uid.isEmpty() || uid == u"-1")
        return -1;
    return c.byUid.value(uid, -1);
}

bool anyNotWorking(const XmlTree &t, int list, QStringView item)
{
    if (list < 0)
        return false;
    for (int e : t.children(list, item)) {
        if (t.childText(e, u"DayWorking") == u"0")
            return true;
    }
    return false;
}

bool hasWorkingWeekday(const XmlTree &t, int weekDays)
{
    if (weekDays < 0)
        return false;
    for (int d : t.children(weekDays, u"WeekDay")) {
        const int type = intOf(t.childText(d, u"DayType"));
        if (type >= 1 && type <= 7 && t.childText(d, u"DayWorking") == u"1")
            return true;
    }
    return false;
}

// Whether the calendar makes every day a working day; a calendar naming a
// working weekday of its own is judged without its base.
bool worksEveryDay(const Calendars &c, int calendar, int depth)
{
    for (;;) {
        if (calendar < 0 || depth > kMaxBaseCalendars || !c.tree->hasChildren(calendar))
            return true;
        const int weekDays = c.tree->child(calendar, u"WeekDays");
        const int exceptions = c.tree->child(calendar, u"Exceptions");
        if (anyNotWorking(*c.tree, weekDays, u"WeekDay") || anyNotWorking(*c.tree, exceptions, u"Exception"))
            return false;
        const QString base = c.tree->childText(calendar, u"BaseCalendarUID");
        if (hasWorkingWeekday(*c.tree, weekDays) || base.isEmpty() || base == u"-1")
            return true;
        calendar = c.byUid.value(base, -1);
        ++depth;
    }
}

// The dates of the element's first TimePeriod, at most 370 of them.
void addRestPeriod(const XmlTree &t, int element, QList<QDate> &dates)
{
    const int period = t.child(element, u"TimePeriod");
    if (period < 0)
        return;
    const QDate from = isoDate(t.childText(period, u"FromDate"));
    const QDate to = isoDate(t.childText(period, u"ToDate"));
    if (!from.isValid() || !to.isValid() || from > to)
        return;
    for (int i = 0; i < kMaxRestPeriodDays && from.addDays(i) <= to && dates.size() < kMaxRestDates; ++i)
        dates.append(from.addDays(i));
}

void addCalendarRestDays(const Calendars &c, int calendar, bool decided[8], Schedule &s)
{
    const XmlTree &t = *c.tree;
    const int weekDays = t.child(calendar, u"WeekDays");
    for (int d : weekDays < 0 ? QList<int>() : t.children(weekDays, u"WeekDay")) {
        const int type = intOf(t.childText(d, u"DayType"));
        const bool rest = t.childText(d, u"DayWorking") == u"0";
        if (type >= 1 && type <= 7) {
            if (decided[type])
                continue;
            decided[type] = true;
            const int weekday = type == 1 ? 7 : type - 1;
            if (rest && !s.restWeekdays.contains(weekday))
                s.restWeekdays.append(weekday);
        } else if (type == 0 && rest) {
            addRestPeriod(t, d, s.restDates);
        }
    }
    const int exceptions = t.child(calendar, u"Exceptions");
    for (int e : exceptions < 0 ? QList<int>() : t.children(exceptions, u"Exception")) {
        if (t.childText(e, u"DayWorking") == u"0")
            addRestPeriod(t, e, s.restDates);
    }
}

// For every day up to the largest exported day: the nearest working day
// forward and backward, worked out once so that each task's look-up is
// constant whatever runs of rest days the calendar holds.
struct RestDays
{
    std::vector<int> next; // next[k]: first working day ≥ k, or past the end
    std::vector<int> prev; // prev[k]: last working day in 2..k, or 1
    bool valid = false;
};

RestDays restDays(const Schedule &s, const QList<TaskDates> &dates)
{
    RestDays r;
    r.valid = s.start.isValid();
    if (!r.valid)
        return r;
    int maxDay = 2;
    for (const TaskDates &d : dates)
        maxDay = std::max({maxDay, d.a, d.b});
    const int end = maxDay + kMaxRestSearch + 1;
    const QSet<QDate> restDates(s.restDates.cbegin(), s.restDates.cend());
    std::vector<char> rest(size_t(end) + 1, 0);
    for (int k = 1; k <= end; ++k) {
        const QDate d = s.start.addDays(k - 1);
        rest[size_t(k)] = s.restWeekdays.contains(d.dayOfWeek()) || restDates.contains(d);
    }
    r.next.assign(size_t(end) + 2, end + 1);
    for (int k = end; k >= 1; --k)
        r.next[size_t(k)] = rest[size_t(k)] ? r.next[size_t(k) + 1] : k;
    r.prev.assign(size_t(end) + 1, 1);
    for (int k = 2; k <= end; ++k)
        r.prev[size_t(k)] = rest[size_t(k)] ? r.prev[size_t(k) - 1] : k;
    return r;
}

// The exported first day moved forward off rest days, as the export did.
int adjustedFirst(const RestDays &r, int a)
{
    return r.valid ? std::min(r.next[size_t(a)], a + kMaxRestSearch) : a;
}

// The exported last day moved back off rest days, never below day 1.
int adjustedLast(const RestDays &r, int b)
{
    return r.valid && b >= 2 ? r.prev[size_t(b)] : b;
}

void restoreExportedDays(const RestDays &s, ScheduleTask &t, const TaskDates &d)
{
    if (t.group || d.a < 1 || d.b < 1)
        return;
    const int first = adjustedFirst(s, d.a);
    const int last = adjustedLast(s, d.b);
    if (t.milestone) {
        if (t.lastDay == last)
            t.firstDay = t.lastDay = d.b;
    } else if (t.firstDay == first && t.lastDay == std::max(first, last)) {
        t.firstDay = d.a;
        t.lastDay = d.b;
    }
}

} // namespace cal

using namespace cal;

int clockMinutes(const QString &text, int fallback)
{
    const QTime time = QTime::fromString(text.trimmed().left(8), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? time.hour() * 60 + time.minute() : fallback;
}

void readRestDays(const Calendars &c, Schedule &s)
{
    s.allDaysWorking = worksEveryDay(c, c.project, 0);
    s.restWeekdays.clear();
    s.restDates.clear();
    if (s.allDaysWorking)
        return;
    bool decided[8] = {};
    int calendar = c.project;
    for (int i = 0; calendar >= 0 && i <= kMaxBaseCalendars; ++i) {
        addCalendarRestDays(c, calendar, decided, s);
        calendar = baseOf(c, calendar);
    }
}

int dayNumber(const Calendars &c, QDate start, const QDateTime &at, bool finish)
{
    if (!at.isValid() || !start.isValid())
        return 0;
    QDate d = at.date();
    const int m = at.time().hour() * 60 + at.time().minute();
    if (finish && m <= c.dayStart)
        d = d.addDays(-1);
    else if (!finish && m >= c.dayEnd)
        d = d.addDays(1);
    return int(std::clamp<qint64>(start.daysTo(d) + 1, -kMaxScheduleDay, kMaxScheduleDay));
}

void setTaskDays(const Calendars &c, Schedule &s, const QList<TaskDates> &dates)
{
    const RestDays rest = s.allDaysWorking ? RestDays() : restDays(s, dates);
    for (qsizetype i = 0; i < s.tasks.size() && i < dates.size(); ++i) {
        ScheduleTask &t = s.tasks[i];
        const TaskDates &d = dates.at(i);
        if (t.milestone) {
            t.firstDay = t.lastDay = std::max(1, dayNumber(c, s.start, d.finish, true));
            t.days = 0;
        } else {
            t.firstDay = std::max(1, dayNumber(c, s.start, d.start, false));
            t.lastDay = std::max(t.firstDay, dayNumber(c, s.start, d.finish, true));
        }
        if (!s.allDaysWorking)
            restoreExportedDays(rest, t, d);
    }
}

} // namespace tp::mspx
