#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The technical proposal's schedule: plain value records, the look-ups by
// number, outline code and name, the task tree, the working-day calendar,
// completion with resources and per-day loads, scheduling by links and the
// check. Day numbers are 1-based calendar days counted from `start` (day 1 is
// the start date); a last day is inclusive; a duration is in working days when
// the calendar has rest days. Every function here is pure or works in place on
// the schedule passed; none keeps state between calls.
namespace tp {

// Per-day lists are sized by day numbers; a day number beyond this (100
// years) is cut to it so that a stray value cannot exhaust memory.
inline constexpr int kMaxScheduleDay = 36500;
// Bounds of the values a schedule file gives: a task's duration (0 up to a
// hundred years of days) and a link's lag (± as many days, or ± this many per
// cent). A value beyond them, or not a finite number, is refused for its task
// or link with a note, never cut silently.
inline constexpr double kMaxDurationDays = kMaxScheduleDay;
inline constexpr double kMaxLagDays = kMaxScheduleDay;
inline constexpr double kMaxLagPercent = 1000;

// A link to a predecessor task.
struct ScheduleLink
{
    int n = 0;                     // predecessor's number; 0: `uid` names it
    int uid = 0;                   // the source's unique id of the predecessor
    QString type = QStringLiteral("FS"); // "FS", "SS", "FF" or "SF"
    double lag = 0;                // days, or per cent when `percent` is set
    bool percent = false;

    friend bool operator==(const ScheduleLink &, const ScheduleLink &) = default;
};

// A machine or other resource of one task.
struct TaskResource
{
    QString name;
    double count = 0; // units working on each day of the task

    friend bool operator==(const TaskResource &, const TaskResource &) = default;
};

struct ScheduleTask
{
    int n = 0;
    int uid = 0;
    QString wbs;
    int level = 1;
    QString name;
    bool group = false;
    bool milestone = false;
    int firstDay = 0;
    int lastDay = 0;
    double days = 0;
    QList<ScheduleLink> links;
    QString unit;
    double quantity = 0;
    QString basis;
    double workers = 0;
    bool onDemand = false;             // machines work only every seventh working day
    bool workersFromResources = false; // `workers` is final (summed by the importer)
    QList<TaskResource> resources;
    QStringList materials;
    QString speciality;
    QString experts;
    double manHours = 0;
    double manDays = 0;
    double fieldDays = -1; // the source's own "Дни" field; −1: none
    int parent = -1;       // index of the parent group in `tasks`
    QList<int> children;   // indexes of the direct members

    friend bool operator==(const ScheduleTask &, const ScheduleTask &) = default;
};

// A resource total over the schedule (one per distinct name).
struct ScheduleResource
{
    QString name;
    QString kind; // "труд", "механизация" or "материал"
    double peak = 0;
    int peakDay = 0;
    double usage = 0; // units × days
    int activities = 0;
    int firstDay = 0;
    int lastDay = 0;

    friend bool operator==(const ScheduleResource &, const ScheduleResource &) = default;
};

struct ScheduleDelivery
{
    QString name;
    QString unit;
    double quantity = 0;
    QString supplier;
    int orderDays = 0;
    int deliveryCount = 0;
    QString deliveryDays;
    QString kss;

    friend bool operator==(const ScheduleDelivery &, const ScheduleDelivery &) = default;
};

struct ScheduleIndicator
{
    QString section;
    QString name;
    QString value;
    QString note;

    friend bool operator==(const ScheduleIndicator &, const ScheduleIndicator &) = default;
};

// An import remark or a finding of the check.
struct ScheduleNote
{
    int severity = 1; // 0 error, 1 warning
    int n = 0;        // task number; 0: the schedule as a whole
    QString code;
    QString text;

    friend bool operator==(const ScheduleNote &, const ScheduleNote &) = default;
};

struct Schedule
{
    QString title;
    QDate start; // date of day 1; invalid: no calendar
    int days = 0;
    int deadline = 0;
    double minutesPerDay = 480;
    bool allDaysWorking = true;
    QList<int> restWeekdays; // 1 Monday … 7 Sunday
    QList<QDate> restDates;
    QList<ScheduleTask> tasks; // outline order: a group precedes its members
    QList<ScheduleResource> resources;
    double peakWorkers = 0;
    int peakWorkersDay = 0;
    double workerDays = 0;
    double manHours = 0;
    double manDays = 0;
    QList<ScheduleDelivery> deliveries;
    QList<ScheduleIndicator> indicators;
    QList<ScheduleNote> notes;

    // First task with number n, or −1.
    [[nodiscard]] int indexOf(int n) const;
    // A task by outline code ("1.2."), number ("№7", "#7", "N 7") or name;
    // −1 when none or when the key is ambiguous.
    [[nodiscard]] int find(const QString &key) const;
    // The tasks after `index` with a greater level, up to the first that is not.
    [[nodiscard]] QList<int> descendants(int index) const;
    // Names of the task's ancestors from the top level down to its parent.
    [[nodiscard]] QStringList path(int index) const;
    [[nodiscard]] int activities() const;
    [[nodiscard]] int groups() const;
    [[nodiscard]] int milestones() const;
    [[nodiscard]] bool workingDay(int day) const;

    friend bool operator==(const Schedule &, const Schedule &) = default;
};

// Per-day load of workers or machines; index of `perDay` = day number.
struct DayLoad
{
    QList<double> perDay;
    int days = 0;
    double total = 0;
    double peak = 0;
    double average = 0;
    double k1 = 0; // average / peak
    double k2 = 0; // share of days above the average
    int daysAboveAverage = 0;
};

// A name for comparisons: markers ⟦…⟧ and quotes removed, white space
// collapsed, lower case.
[[nodiscard]] QString normTaskName(const QString &name);

// Sets parent, children and group of every task from the levels.
void buildTaskTree(Schedule &schedule);

// The days on which the task works, up to lastDay; an on-demand task only on
// its 1st, 8th, 15th … working day.
[[nodiscard]] QList<int> workingDaysOf(const Schedule &schedule, const ScheduleTask &task, int lastDay);

// Completes a schedule read from a source: workers, task tree, group ranges,
// length, resources with peaks and usage, workforce figures.
void finishSchedule(Schedule &schedule);

// Whether a resource name denotes workforce (workers, crews, staff).
[[nodiscard]] bool isWorkforceName(const QString &name);

[[nodiscard]] DayLoad workerLoad(const Schedule &schedule);
[[nodiscard]] DayLoad machineLoad(const Schedule &schedule);

// Order of the schedule's resources: workforce, machinery, the rest; then by first day.
[[nodiscard]] bool resourceKindLess(const ScheduleResource &a, const ScheduleResource &b);

// Earliest first and last days of every activity from durations and links.
void scheduleByLinks(Schedule &schedule);

// Whether a duration read from a file lies within 0..kMaxDurationDays.
[[nodiscard]] bool saneDuration(double days);
// Whether a link's lag read from a file lies within its bound.
[[nodiscard]] bool saneLag(const ScheduleLink &link);
// The notes of a refused duration (the task keeps `keptDays`) and of a
// refused link; both name the task by number and name.
[[nodiscard]] ScheduleNote refusedDurationNote(const ScheduleTask &task, double days, double keptDays);
[[nodiscard]] ScheduleNote refusedLagNote(const ScheduleTask &task, const ScheduleLink &link);
// Refuses, each with its note, the durations (the task gets `keptDays`) and
// the links of a schedule just read whose values are out of bounds. Groups'
// durations are left to the schedule's own computation.
void refuseAbsurdValues(Schedule &schedule, double keptDays);

// The schedule's own notes followed by the check's findings; `term` is the
// order's term in days (0 or less: none).
[[nodiscard]] QList<ScheduleNote> checkSchedule(const Schedule &schedule, int term);

namespace detail {
// x rounded to 9 decimals, then up to a whole number: 7.0000000001 → 7.
double ceilDay(double x);
// Whether x lies within 1e-9 of a whole number.
bool isWhole(double x);
} // namespace detail

} // namespace tp
