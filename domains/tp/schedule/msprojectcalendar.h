#pragma once
#include "domains/kss/schedule.h"
#include "domains/tp/chapters/xmltree.h"

#include <QDateTime>
#include <QHash>
#include <QList>

// The calendar side of the MS Project XML import: whether every day works,
// the rest weekdays and dates of the project calendar and its bases, and the
// tasks' day numbers from their dates (with the day numbers of a schedule
// this program exported given back when they agree with the dates).
namespace tp::mspx {

// A task's Start and Finish and its exported day pair (a = "д.н." + 1,
// b = "д.к."; (0, 0) when either is missing).
struct TaskDates
{
    QDateTime start;
    QDateTime finish;
    int a = 0;
    int b = 0;
};

// The project's calendars by trimmed UID and the working day's bounds.
struct Calendars
{
    const XmlTree *tree = nullptr;
    QHash<QString, int> byUid;
    int project = -1; // the project calendar's node, or −1
    int dayStart = 480;
    int dayEnd = 1020;
};

// Minutes after midnight of an "HH:mm:ss" text (cut to 8 characters), or
// `fallback` when it does not read.
[[nodiscard]] int clockMinutes(const QString &text, int fallback);

// Sets allDaysWorking, restWeekdays and restDates from the project calendar.
void readRestDays(const Calendars &calendars, Schedule &schedule);

// The day number of a date-time counted from schedule.start; 0 when either
// is invalid.
[[nodiscard]] int dayNumber(const Calendars &calendars, QDate start, const QDateTime &at, bool finish);

// Sets every task's first and last day from its dates (days 0 for
// milestones) and restores exported day numbers that agree with them.
void setTaskDays(const Calendars &calendars, Schedule &schedule, const QList<TaskDates> &dates);

} // namespace tp::mspx
