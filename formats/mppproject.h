#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>

class CfbFile;

// A schedule read from a Microsoft Project file (.mpp, .mpt). Units: minutes
// for durations, work, slack and lags; the project's currency for costs;
// 0–100 for percentages; fractions for assignment and maximum units.
namespace mpp {

struct Link
{
    int predecessorUid = 0;
    int successorUid = 0;
    QString type = QStringLiteral("FS"); // FS, SS, FF or SF
    double lag = 0;
    QString lagUnits;
    int lagFormat = 7;
    int lagRaw = 0; // tenths of a minute (of a percent for % units)
};

struct Task
{
    int uid = 0; // 0 is the project summary task
    int id = 0;
    QString name;
    int outlineLevel = 0;
    QString wbs;
    bool summary = false;
    bool milestone = false;
    bool critical = false;
    bool active = true;
    bool manual = false;
    bool isNull = false; // a blank row of the sheet: only uid and id are set
    int type = 0;        // 0 fixed units, 1 fixed duration, 2 fixed work
    double totalSlack = 0;
    QDateTime start;
    QDateTime finish;
    QDateTime scheduledStart;  // manual tasks: the dates the schedule computed
    QDateTime scheduledFinish;
    QDateTime actualStart;
    QDateTime actualFinish;
    QDateTime baselineStart;
    QDateTime baselineFinish;
    QDateTime constraintDate;
    QDateTime deadline;
    int constraintType = 0;
    double duration = 0;
    QString durationUnits;
    bool estimated = false;
    double percentComplete = 0;
    double work = 0;
    double cost = 0;
    double fixedCost = 0;
    int priority = 500;
    int calendarUid = -1;
    QString notes;
    QHash<QString, QString> textFields;  // "Text1" … "Text30"
    QHash<QString, double> numberFields; // "Number1" … "Number20"
    QStringList resourceNames;
    QList<Link> predecessors;
    QByteArray fixedMeta;
    QByteArray fixed2Meta;
    double row = 0; // position of the row as stored in the file
};

struct Resource
{
    int uid = 0;
    int id = 0;
    QString name;
    QString initials;
    QString group;
    int type = 0; // 0 work, 1 material, 2 cost
    QString materialLabel;
    double maxUnits = 0;
    double standardRate = 0;
    double cost = 0;
    double work = 0;
    QString notes;
};

struct Assignment
{
    int uid = 0;
    int taskUid = 0;
    int resourceUid = -1;
    double units = 0;
    double work = 0;
    double cost = 0;
    QDateTime start;
    QDateTime finish;
};

struct CalendarException
{
    QDate from;
    QDate to;
    bool working = false;
    QString name;
    int recurrence = 1; // 0/1 single, 2 yearly, 3/5 positional, 4 monthly, 6 weekly, 7 daily
    int period = 1;
    int weekdays = 0; // bit 0 Sunday … bit 6 Saturday
    int day = 0;
    int month = 0;
    int occurrences = 0; // 0 for no limit

    // The days covered, as ranges of first and last day (both inclusive) in
    // ascending order, adjacent days merged, at most maxRanges of them.
    QList<std::pair<QDate, QDate>> dates(int maxRanges) const;
    bool applies(QDate date) const;
};

struct Calendar
{
    int uid = 0;
    QString name;
    int baseUid = -1;     // -1 for a base calendar
    int resourceUid = -1; // -1 for a base calendar
    std::array<bool, 7> working {false, true, true, true, true, true, false}; // Sunday first
    std::array<bool, 7> inherited {};
    QList<CalendarException> exceptions;
    bool hasWorkWeeks = false;

    // The first exception that covers the date decides; else the week day's
    // flag. (Named apart from the `working` flags above.)
    bool workingOn(QDate date) const;
};

struct Project
{
    bool ok = false;
    QString error;
    QString format;
    QString application;
    QString title;
    QString author;
    QString company;
    QString subject;
    QString manager;
    QDateTime start;
    QDateTime finish;
    QDateTime statusDate;
    QDateTime currentDate;
    QDateTime created;
    QDateTime lastSaved;
    QString currencySymbol;
    QString calendarName;
    double minutesPerDay = 480;
    double minutesPerWeek = 2400;
    double daysPerMonth = 20;
    int defaultStart = 480;
    int defaultFinish = 1020;
    QHash<QString, QString> fieldAliases;
    QHash<QString, QString> fieldFormulas;
    QList<Task> tasks;
    QList<Resource> resources;
    QList<Assignment> assignments;
    QList<Calendar> calendars;
    QStringList warnings;
    int renumbered = 0;

    // The first task (blank rows passed over) or resource with the unique id.
    const Task *taskByUid(int uid) const;
    const Resource *resourceByUid(int uid) const;
};

// Reads a project file whole (compound files above 300 MB are refused).
[[nodiscard]] Project read(const QString &path);
// The same for a compound file held in memory.
[[nodiscard]] Project readData(const QByteArray &data);
// The reading of an opened compound file, shared by both entry points.
[[nodiscard]] Project readCompound(const CfbFile &file);

} // namespace mpp
