// Benchmark of the schedule imports on large files. Generated files:
//   mspdi_realistic_25000 — an MS Project XML export of 25 000 tasks as MS
//     Project writes it: the project header, extended attribute definitions,
//     a project calendar with holidays and a calendar per resource, tasks with
//     the usual fields, predecessor links, extended attribute values and a
//     baseline, 300 resources and an assignment with timephased data for
//     three tasks in four (about 100 MB);
//   mspdi_lean_50000, mspdi_lean_100000 — tasks with the fields the importers
//     read (outline, name, dates, duration, one link) and nothing else;
//   zm7_realistic_25000, zm7_lean_100000 — ZM7 schedule documents (.zmgantt)
//     of as many activities in groups: with norms, machines, materials,
//     splits, links and the fields ZM7 keeps besides, or with the fields the
//     importer reads (name, code, unit, quantity, workers, norm, one link).
// Each file is read by tp::readScheduleFile (the proposal's importer) and,
// for MS Project XML, by tp::g5::cheti (the schedule reader's source), each
// read in a fresh child process so that its peak resident size is its own.
// The baseline is a bare QXmlStreamReader pass over the same file from disk
// (every token read, nothing kept), measured in the same run. Prints per file
// and reader, as name value unit baseline ratio: the time against the bare
// pass, the peak against the bare pass, and the peak against the file's size
// (the import should stay below four times the file). Times are medians of
// three runs (`bench_scheduleimport [runs]`); the peak is that of the median
// run. `bench_scheduleimport --write DIR` only writes the files into DIR.
#include "bench/childrun.h"
#include "domains/tp/schedule/reader/read.h"
#include "domains/tp/schedule/scheduleload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Appends to a file through a buffer of about a megabyte, so that the
// generating process stays small.
class Out
{
public:
    // A path that can't be opened leaves m_ok false. Nothing throws: later appends are taken in
    // and dropped at each flush, and ok() reports the failure at the end.
    explicit Out(const QString &path) : m_file(path) { m_ok = m_file.open(QIODevice::WriteOnly); }
    // The result of this last flush is lost, so a generator has to ask ok() after its last append;
    // by then the buffer is empty and nothing is left to write here.
    ~Out() { flush(); }

    Out &operator<<(const QByteArray &text)
    {
        m_buffer += text;
        // The test comes after the append, so the buffer can pass 1 048 576 bytes by the length of
        // one piece before it is written out.
        if (m_buffer.size() > (1 << 20))
            flush();
        return *this;
    }
    Out &operator<<(const char *text) { return *this << QByteArray(text); }
    // <name>value</name>
    void el(const char *name, const QByteArray &value)
    {
        *this << "<" << name << ">" << value << "</" << name << ">";
    }
    // An int argument, a literal 0 included, lands here, as widening to qint64 beats the
    // conversion to QByteArray. Neither form of el escapes its text, so a value must not contain &
    // or <.
    void el(const char *name, qint64 value) { el(name, QByteArray::number(value)); }
    // Writes out what is still buffered before it answers, so true means that every append since
    // the opening was accepted by the file. It belongs after the closing tag of the root element.
    [[nodiscard]] bool ok() { return flush(); }

private:
    bool flush()
    {
        // A short write and an error (-1) both differ from the buffer's size and turn m_ok false.
        // It is not set back to true, so one failed write stops all later ones.
        if (m_ok && !m_buffer.isEmpty())
            m_ok = m_file.write(m_buffer) == m_buffer.size();
        // Cleared after a failure too; otherwise the buffer would keep growing to the size of the
        // whole document.
        m_buffer.clear();
        return m_ok;
    }

    QFile m_file;
    QByteArray m_buffer;
    bool m_ok = false;
};

// Day 1 of the generated MSPDI schedules, a Monday; their task dates are counted from here, and
// the 08:00 carries over to each start.
const QDateTime kStart(QDate(2024, 3, 4), QTime(8, 0));

QByteArray iso(const QDateTime &t)
{
    // For a local time Qt::ISODate writes no zone offset: 2024-03-04T08:00:00. The text is plain
    // ASCII, so toLatin1 loses nothing.
    return t.toString(Qt::ISODate).toLatin1();
}

// A repeatable GUID made from n, so that two runs write the same bytes. guid(1000000) gives
// 1a2b3c4d-4240-4e5f-8a9b-0000000f4240: the second group holds the low 16 bits and the last one
// all of n. Different n give different GUIDs; callers add offsets such as 200000 or 500000 to keep
// kinds of objects apart.
QByteArray guid(qint64 n)
{
    return QByteArray::number(0x1a2b3c4d, 16) + "-" + QByteArray::number(n % 65536, 16).rightJustified(4, '0')
        + "-4e5f-8a9b-" + QByteArray::number(n, 16).rightJustified(12, '0');
}

// A working day's task of `days` days from day `first`: start 08:00, finish 17:00.
QDateTime startOf(int first)
{
    // Days count from 1, so startOf(1) is kStart itself. These are calendar days: weekends and the
    // calendar's holidays are not skipped.
    return kStart.addDays(first - 1);
}

QDateTime finishOf(int first, int days)
{
    // The last day is included, hence the second - 1: day 15 with 3 days runs from 18 March 08:00
    // to 20 March 17:00. A length below 1 counts as 1, so the finish can't fall before the start.
    return QDateTime(kStart.date().addDays(first - 1 + std::max(days, 1) - 1), QTime(17, 0));
}

QByteArray hours(int h)
{
    // An ISO 8601 duration kept in hours, not folded into days: 24 gives PT24H0M0S. Callers pass
    // days * 8, which agrees with the 480 MinutesPerDay in the headers.
    return "PT" + QByteArray::number(h) + "H0M0S";
}

// The custom fields this program's own export uses, as MS Project keeps them.
const char *const kAliases[] = {"основание", "м-ка", "к-во", "специалност", "ч.ч.", "ч.д.",
                                "д.н.", "д.к.", "хора", "механизация", "материали", "при нужда"};
// Taken from the array, so the definitions in the header follow a new alias by themselves. The
// values array in realisticTask has to grow with it by hand.
constexpr int kAliasCount = int(sizeof kAliases / sizeof *kAliases);

qint64 fieldId(int i)
{
    // The header's definitions and the tasks' values both get their identifier here, which is what
    // ties a value to its alias. The last one, i = 11, is 188743764.
    return 188743731 + 3 * i;
}

// Indexed by the resource number modulo 8 in calendars() and resources(). That 8 is written out
// there, so a change in length must be made in both places and in kResourceTypes.
const char *const kResourceNames[] = {"Работник", "Бригада зидари", "Технически ръководител", "Багер",
                                      "Автокран", "Бетон В25", "Арматура", "Тухли"};
// Runs parallel to kResourceNames: the first five entries have type 1, the three building
// materials at the end type 0. assignment() relies on the same boundary at index 5.
const int kResourceTypes[] = {1, 1, 1, 1, 1, 0, 0, 0};
constexpr int kResources = 300;

// Opens the Project element and leaves it open; the caller appends the other sections and the
// closing tag.
void projectHeader(Out &o, const char *title, int tasks)
{
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Project xmlns=\"http://schemas.microsoft.com/project\">";
    o.el("SaveVersion", 14);
    o.el("BuildNumber", "16.0.5416.1000");
    o.el("Name", "grafik.xml");
    o.el("Title", title);
    o.el("Subject", "");
    o.el("Author", "Инж. Иванов");
    o.el("Company", "Строител ООД");
    o.el("CreationDate", iso(kStart.addDays(-30)));
    o.el("LastSaved", iso(kStart.addDays(-1)));
    o.el("ScheduleFromStart", 1);
    o.el("StartDate", iso(kStart));
    // Whole division: 25 000 tasks give 1250 + 30 = 1280 days. Tasks begin no later than day 400
    // and last at most 20 days, so they all end before this date.
    o.el("FinishDate", iso(kStart.addDays(tasks / 20 + 30)));
    for (const char *f : {"FYStartDate", "CriticalSlackLimit", "CurrencyDigits"})
        o.el(f, 1);
    o.el("CurrencySymbol", "лв.");
    o.el("CurrencyCode", "BGN");
    o.el("CurrencySymbolPosition", 3);
    o.el("CalendarUID", 1);
    o.el("DefaultStartTime", "08:00:00");
    o.el("DefaultFinishTime", "17:00:00");
    o.el("MinutesPerDay", 480);
    o.el("MinutesPerWeek", 2400);
    o.el("DaysPerMonth", 20);
    for (const char *f : {"DefaultTaskType", "DefaultFixedCostAccrual", "DefaultStandardRate", "DefaultOvertimeRate",
                          "DurationFormat", "WorkFormat", "EditableActualCosts", "HonorConstraints",
                          "InsertedProjectsLikeSummary", "MultipleCriticalPaths", "NewTasksEffortDriven",
                          "NewTasksEstimated", "SplitsInProgressTasks", "SpreadActualCost", "SpreadPercentComplete",
                          "TaskUpdatesResource", "FiscalYearStart", "WeekStartDay", "MoveCompletedEndsBack",
                          "MoveRemainingStartsBack", "MoveRemainingStartsForward", "MoveCompletedEndsForward",
                          "BaselineForEarnedValue", "AutoAddNewResourcesAndTasks", "MicrosoftProjectServerURL",
                          "Autolink", "NewTaskStartDate", "NewTasksAreManual", "DefaultTaskEVMethod",
                          "ProjectExternallyEdited", "ActualsInSync", "RemoveFileProperties", "AdminProject",
                          "UpdateManuallyScheduledTasksWhenEditingLinks", "KeepTaskOnNearestWorkingTimeWhenMadeAutoScheduled"})
        o.el(f, 0);
    o.el("CurrentDate", iso(kStart));
    o.el("ExtendedCreationDate", iso(kStart.addDays(-30)));
    o << "<ExtendedAttributes>";
    for (int i = 0; i < kAliasCount; ++i) {
        o << "<ExtendedAttribute>";
        o.el("FieldID", fieldId(i));
        o.el("FieldName", "Text" + QByteArray::number(i + 1));
        o.el("Alias", kAliases[i]);
        o.el("Guid", guid(900000 + i));
        o.el("SecondaryPID", 255869000 + i);
        o.el("SecondaryGuid", guid(910000 + i));
        o << "</ExtendedAttribute>";
    }
    o << "</ExtendedAttributes>";
}

void weekDays(Out &o)
{
    o << "<WeekDays>";
    for (int d = 1; d <= 7; ++d) {
        o << "<WeekDay>";
        o.el("DayType", d);
        // Days 1 and 7 are Sunday and Saturday in this format. The five others get two periods of
        // four hours, which makes the 480 minutes a day and 2400 a week that the header states.
        const bool works = d != 1 && d != 7;
        o.el("DayWorking", works ? 1 : 0);
        if (works) {
            o << "<WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00</ToTime></WorkingTime>"
                 "<WorkingTime><FromTime>13:00:00</FromTime><ToTime>17:00:00</ToTime></WorkingTime></WorkingTimes>";
        }
        o << "</WeekDay>";
    }
    o << "</WeekDays>";
}

void calendars(Out &o)
{
    o << "<Calendars><Calendar>";
    o.el("UID", 1);
    o.el("GUID", guid(1));
    o.el("Name", "Стандартен");
    o.el("IsBaseCalendar", 1);
    o.el("IsBaselineCalendar", 0);
    o.el("BaseCalendarUID", -1);
    weekDays(o);
    o << "<Exceptions>";
    // One day off every 30 days, from the project's first day to 690 days after it, each covering
    // a single date from 00:00 to 23:59.
    for (int e = 0; e < 24; ++e) {
        const QDate day = kStart.date().addDays(e * 30);
        o << "<Exception><EnteredByOccurrences>0</EnteredByOccurrences><TimePeriod>";
        o.el("FromDate", iso(QDateTime(day, QTime(0, 0))));
        o.el("ToDate", iso(QDateTime(day, QTime(23, 59))));
        o << "</TimePeriod><Occurrences>1</Occurrences>";
        o.el("Name", "Празник " + QByteArray::number(e + 1));
        o << "<Type>1</Type><DayWorking>0</DayWorking></Exception>";
    }
    o << "</Exceptions></Calendar>";
    for (int r = 1; r <= kResources; ++r) {
        o << "<Calendar>";
        // Calendars 101 to 400, clear of the project calendar's 1. resources() points at them by
        // the same 100 + r, so the two must change together.
        o.el("UID", 100 + r);
        o.el("GUID", guid(100 + r));
        // The names repeat every eight calendars; only the UID tells them apart.
        o.el("Name", kResourceNames[r % 8]);
        o.el("IsBaseCalendar", 0);
        o.el("IsBaselineCalendar", 0);
        o.el("BaseCalendarUID", 1);
        o << "</Calendar>";
    }
    o << "</Calendars>";
}

// Writes one task whose every figure follows from uid, so the file is the same each time. The
// dates are not worked out from the predecessor links. For uid 30 in groups of 25: first day 211,
// 4 days, work 4 * 8 * 3 = 96 hours.
void realisticTask(Out &o, int uid, int groupSize)
{
    // The first of every groupSize tasks is the summary row: with 25 these are 1, 26, 51 and so
    // on. They come before their members, as the outline depends on document order.
    const bool group = uid % groupSize == 1;
    const int level = group ? 1 : 2;
    // Between 1 and 400. As 7 and 400 share no factor, 400 tasks in a row begin on 400 different
    // days. realisticMspdi repeats this formula and the next one for the assignments, so a change
    // here must be made there as well.
    const int first = 1 + (uid * 7) % 400;
    const int days = group ? 20 : 1 + uid % 9;
    const QByteArray work = hours(days * 8 * (1 + uid % 4));
    o << "<Task>";
    o.el("UID", uid);
    o.el("GUID", guid(uid));
    o.el("ID", uid);
    o.el("Name", (group ? "Етап " : "Изпълнение на СМР позиция ") + QByteArray::number(uid));
    o.el("Active", 1);
    o.el("Manual", 0);
    o.el("Type", 0);
    o.el("IsNull", 0);
    o.el("CreateDate", iso(kStart.addDays(-30)));
    const QByteArray outline = group ? QByteArray::number(uid / groupSize + 1)
                                     : QByteArray::number(uid / groupSize + 1) + "." + QByteArray::number(uid % groupSize);
    o.el("WBS", outline);
    o.el("OutlineNumber", outline);
    o.el("OutlineLevel", level);
    o.el("Priority", 500);
    o.el("Start", iso(startOf(first)));
    o.el("Finish", iso(finishOf(first, days)));
    o.el("Duration", hours(days * 8));
    o.el("DurationFormat", 7);
    o.el("Work", work);
    o.el("ResumeValid", 0);
    o.el("EffortDriven", 0);
    o.el("Recurring", 0);
    o.el("OverAllocated", 0);
    o.el("Estimated", 0);
    o.el("Milestone", 0);
    o.el("Summary", group ? 1 : 0);
    o.el("DisplayAsSummary", 0);
    o.el("Critical", uid % 3 == 0 ? 1 : 0);
    o.el("IsSubproject", 0);
    o.el("IsSubprojectReadOnly", 0);
    o.el("ExternalTask", 0);
    for (const char *f : {"EarlyStart", "LateStart"})
        o.el(f, iso(startOf(first)));
    for (const char *f : {"EarlyFinish", "LateFinish"})
        o.el(f, iso(finishOf(first, days)));
    for (const char *f : {"StartVariance", "FinishVariance", "WorkVariance", "FreeSlack", "TotalSlack", "StartSlack",
                          "FinishSlack", "FixedCost"})
        o.el(f, "0");
    o.el("FixedCostAccrual", 3);
    o.el("PercentComplete", 0);
    o.el("PercentWorkComplete", 0);
    // The two zeros are digits put after the number, so uid 30 gives 1280 and then 128000. The
    // remaining cost and the baseline cost below use the same expression and stay equal to it.
    o.el("Cost", QByteArray::number(1250 + uid % 9000) + "00");
    o.el("OvertimeCost", 0);
    o.el("OvertimeWork", "PT0H0M0S");
    o.el("ActualDuration", "PT0H0M0S");
    o.el("ActualCost", 0);
    o.el("ActualOvertimeCost", 0);
    o.el("ActualWork", "PT0H0M0S");
    o.el("ActualOvertimeWork", "PT0H0M0S");
    o.el("RegularWork", work);
    // Equal to the full duration, in keeping with the zero percent complete and the zero actual
    // figures.
    o.el("RemainingDuration", hours(days * 8));
    o.el("RemainingCost", QByteArray::number(1250 + uid % 9000) + "00");
    o.el("RemainingWork", work);
    o.el("RemainingOvertimeCost", 0);
    o.el("RemainingOvertimeWork", "PT0H0M0S");
    o.el("ACWP", "0.00");
    o.el("CV", "0.00");
    o.el("ConstraintType", 0);
    o.el("CalendarUID", -1);
    o.el("LevelAssignments", 1);
    o.el("LevelingCanSplit", 1);
    o.el("LevelingDelay", 0);
    o.el("LevelingDelayFormat", 8);
    o.el("IgnoreResourceCalendar", 0);
    o.el("HideBar", 0);
    o.el("Rollup", 0);
    o.el("BCWS", "0.00");
    o.el("BCWP", "0.00");
    o.el("PhysicalPercentComplete", 0);
    o.el("EarnedValueMethod", 0);
    if (!group) {
        // Even tasks get one link and odd ones two. Task 27 is linked to 26, its own summary row,
        // finish to start, and to 25, start to start with a lag.
        for (int l = 1; l <= 1 + uid % 2; ++l) {
            // Identifiers below 1 are left out: 0 is the project's own summary task, and there is
            // nothing below it.
            if (uid - l < 1)
                continue;
            o << "<PredecessorLink>";
            o.el("PredecessorUID", uid - l);
            o.el("Type", l == 1 ? 1 : 3);
            o.el("CrossProject", 0);
            // The lag is counted in tenths of a minute, so 4800 is 480 minutes, one working day by
            // the header's MinutesPerDay.
            o.el("LinkLag", l == 1 ? 0 : 4800);
            o.el("LagFormat", 7);
            o << "</PredecessorLink>";
        }
    }
    o.el("IsPublished", 1);
    o.el("CommitmentType", 0);
    if (!group) {
        // One value per entry of kAliases, in the same order; with fewer values the loop below
        // would read past the end. For uid 30 the days in slots 6 and 7 are 210 and 214: the first
        // is counted from zero, so their difference is the 4 days. Slot 4 holds 4 * 32 = 128, the
        // 4 of slot 8 times 8 hours a day.
        const QByteArray values[] = {"т. " + QByteArray::number(uid / groupSize + 1) + "." + QByteArray::number(uid % groupSize) + " от КСС",
                                     "м3", QByteArray::number(10 + uid % 500) + ",5", QByteArray(),
                                     QByteArray::number(days * 32), QByteArray(),
                                     QByteArray::number(first - 1), QByteArray::number(first + days - 1),
                                     QByteArray::number(4), "Багер — 1 бр.", QByteArray(), QByteArray()};
        for (int i = 0; i < kAliasCount; ++i) {
            // An empty value is left out altogether instead of written as an empty element, so a
            // task carries eight of the twelve attributes.
            if (values[i].isEmpty())
                continue;
            o << "<ExtendedAttribute>";
            o.el("FieldID", fieldId(i));
            o.el("Value", values[i]);
            o << "</ExtendedAttribute>";
        }
    }
    // Repeats the task's own dates, work and cost, which agrees with the zero variances written
    // above.
    o << "<Baseline>";
    o.el("Number", 0);
    o.el("Interim", 0);
    o.el("Start", iso(startOf(first)));
    o.el("Finish", iso(finishOf(first, days)));
    o.el("Duration", hours(days * 8));
    o.el("DurationFormat", 7);
    o.el("EstimatedDuration", 0);
    o.el("Work", work);
    o.el("Cost", QByteArray::number(1250 + uid % 9000) + "00");
    o.el("BCWS", "0.00");
    o.el("BCWP", "0.00");
    o << "</Baseline>";
    o << "</Task>";
}

// Resources 1 to 300; the assignments refer to these UIDs, and each resource to the calendar that
// calendars() wrote for it.
void resources(Out &o)
{
    o << "<Resources>";
    for (int r = 1; r <= kResources; ++r) {
        const int kind = r % 8;
        o << "<Resource>";
        o.el("UID", r);
        o.el("GUID", guid(200000 + r));
        o.el("ID", r);
        // The first seven keep the bare name and the others get their number after it, so no two
        // resources share a name: 1 is the plain second entry, 9 the same with " 9".
        o.el("Name", QByteArray(kResourceNames[kind]) + (r < 8 ? QByteArray() : " " + QByteArray::number(r)));
        o.el("Type", kResourceTypes[kind]);
        o.el("IsNull", 0);
        o.el("Initials", "Р");
        o.el("WorkGroup", 0);
        o.el("MaxUnits", "1.00");
        o.el("PeakUnits", "1.00");
        o.el("OverAllocated", 0);
        o.el("CanLevel", 1);
        o.el("AccrueAt", 3);
        for (const char *f : {"Work", "RegularWork", "OvertimeWork", "ActualWork", "RemainingWork",
                              "ActualOvertimeWork", "RemainingOvertimeWork"})
            o.el(f, "PT0H0M0S");
        o.el("PercentWorkComplete", 0);
        o.el("StandardRate", 12);
        o.el("StandardRateFormat", 2);
        o.el("Cost", 0);
        o.el("OvertimeRate", 0);
        o.el("OvertimeRateFormat", 2);
        for (const char *f : {"OvertimeCost", "CostPerUse", "ActualCost", "ActualOvertimeCost", "RemainingCost",
                              "RemainingOvertimeCost", "WorkVariance", "CostVariance", "SV", "CV", "ACWP"})
            o.el(f, 0);
        o.el("CalendarUID", 100 + r);
        o.el("BCWS", 0);
        o.el("BCWP", 0);
        o.el("IsGeneric", 0);
        o.el("IsInactive", 0);
        o.el("IsEnterprise", 0);
        o.el("BookingType", 0);
        o.el("CreationDate", iso(kStart.addDays(-30)));
        o.el("IsCostResource", 0);
        o.el("IsBudget", 0);
        o << "</Resource>";
    }
    o << "</Resources>";
}

void assignment(Out &o, int uid, int task, int resource, int first, int days)
{
    const QByteArray work = hours(days * 8);
    o << "<Assignment>";
    o.el("UID", uid);
    o.el("GUID", guid(500000 + uid));
    o.el("TaskUID", task);
    o.el("ResourceUID", resource);
    o.el("PercentWorkComplete", 0);
    o.el("Confirmed", 0);
    o.el("Cost", 9600);
    o.el("Delay", 0);
    o.el("Finish", iso(finishOf(first, days)));
    o.el("HasFixedRateUnits", 1);
    o.el("FixedMaterial", 0);
    o.el("Milestone", 0);
    o.el("OverAllocated", 0);
    o.el("OvertimeCost", 0);
    o.el("OvertimeWork", "PT0H0M0S");
    o.el("RegularWork", work);
    o.el("RemainingCost", 9600);
    o.el("RemainingWork", work);
    o.el("Start", iso(startOf(first)));
    o.el("StartVariance", 0);
    // Remainders 0 to 4 are the entries of type 1 in kResourceTypes and get two units, the
    // materials one.
    o.el("Units", resource % 8 < 5 ? "2" : "1");
    o.el("Work", work);
    o.el("WorkContour", 0);
    o.el("BCWS", "0.00");
    o.el("BCWP", "0.00");
    o.el("BookingType", 0);
    o.el("CreationDate", iso(kStart.addDays(-30)));
    // A single period that spans the whole assignment and holds all its work, not one entry per
    // day. Its UID is that of the assignment.
    o << "<TimephasedData>";
    o.el("Type", 1);
    o.el("UID", uid);
    o.el("Start", iso(startOf(first)));
    o.el("Finish", iso(finishOf(first, days)));
    o.el("Unit", 2);
    o.el("Value", work);
    o << "</TimephasedData>";
    o << "</Assignment>";
}

// Writes the sections in turn: header, calendars, tasks, resources, assignments. They refer to
// each other only by numbers that each function works out anew, so nothing is kept in memory
// between them.
bool realisticMspdi(const QString &path, int tasks)
{
    Out o(path);
    constexpr int kGroup = 25;
    projectHeader(o, "Многофамилна жилищна сграда", tasks);
    calendars(o);
    // The project's own summary task, at level 0 above the groups; the numbered tasks begin at 1.
    o << "<Tasks><Task><UID>0</UID><ID>0</ID><Name>Многофамилна жилищна сграда</Name><Active>1</Active>"
         "<OutlineNumber>0</OutlineNumber><OutlineLevel>0</OutlineLevel><Summary>1</Summary></Task>";
    for (int uid = 1; uid <= tasks; ++uid)
        realisticTask(o, uid, kGroup);
    o << "</Tasks>";
    resources(o);
    o << "<Assignments>";
    // Counts the assignments written, not the tasks passed, so their UIDs have no gaps. For 25 000
    // tasks there are 18 000: 24 000 rows that are not summaries, less one in four.
    int next = 1;
    for (int uid = 1; uid <= tasks; ++uid) {
        if (uid % kGroup == 1)
            continue;
        // The same formulas as in realisticTask for a row that is not a summary, so that an
        // assignment has the dates of its task.
        const int first = 1 + (uid * 7) % 400;
        const int days = 1 + uid % 9;
        // The resource number goes in steps of three, from 1 to 298, so a hundred of the 300 are
        // used. Task 30 gets resource 91, whose remainder 3 makes it an excavator with two units.
        if (uid % 4 != 3)
            assignment(o, next++, uid, 1 + (uid * 3) % kResources, first, days);
    }
    o << "</Assignments></Project>\n";
    return o.ok();
}

// Only the task fields the importers read, so that nothing is passed over.
bool leanMspdi(const QString &path, int tasks)
{
    Out o(path);
    // Groups of 20 here against 25 in the realistic file, so every twentieth row is a summary.
    constexpr int kGroup = 20;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\">";
    o.el("Title", "График");
    o.el("StartDate", iso(kStart));
    o.el("MinutesPerDay", 480);
    o << "<Tasks>";
    for (int uid = 1; uid <= tasks; ++uid) {
        const bool group = uid % kGroup == 1;
        const int first = 1 + (uid * 7) % 400;
        const int days = group ? 20 : 1 + uid % 9;
        o << "<Task>";
        o.el("UID", uid);
        o.el("ID", uid);
        o.el("Name", "Дейност " + QByteArray::number(uid));
        o.el("Active", 1);
        o.el("OutlineNumber", QByteArray::number(uid / kGroup + 1) + (group ? "" : "." + QByteArray::number(uid % kGroup)));
        o.el("OutlineLevel", group ? 1 : 2);
        o.el("Summary", group ? 1 : 0);
        o.el("Milestone", 0);
        o.el("Start", iso(startOf(first)));
        o.el("Finish", iso(finishOf(first, days)));
        o.el("Duration", hours(days * 8));
        o.el("DurationFormat", 7);
        // Each row that is not a summary follows the one before it, which for the first row of a
        // group is the summary itself. Summaries have no link, so the chain starts anew in each
        // group.
        if (!group) {
            o << "<PredecessorLink>";
            o.el("PredecessorUID", uid - 1);
            o.el("Type", 1);
            o.el("LinkLag", 0);
            o.el("LagFormat", 7);
            o << "</PredecessorLink>";
        }
        o << "</Task>";
    }
    o << "</Tasks></Project>\n";
    return o.ok();
}

// Writes one activity element in one of two forms. The lean one ends at the early return below, so
// a field added after that point appears only in the realistic file.
void zm7Activity(Out &o, int n, bool lean)
{
    o << "<ScheduleActivityModel>";
    o.el("Guid", guid(n));
    if (lean) {
        o.el("ActivityName", "Дейност " + QByteArray::number(n));
        o.el("Code", QByteArray::number(n / 25 + 1) + "." + QByteArray::number(n % 25));
        o.el("RowDimension", "м3");
        o.el("Quantity", 10 + n % 500);
        o.el("Workers", 2 + n % 5);
        o.el("LaborNormHours", "1.25");
        o.el("DurationSource", "Labor");
        if (n > 1) {
            o << "<Links><LinkModel>";
            o.el("PredecessorGuid", guid(n - 1));
            o.el("LinkType", "FS");
            o.el("Lag", 0);
            o << "</LinkModel></Links>";
        }
        o << "</ScheduleActivityModel>";
        return;
    }
    o.el("RowGuid", guid(700000 + n));
    o.el("NameOverride", "");
    o.el("ActivityName", "Изпълнение на СМР позиция " + QByteArray::number(n));
    o.el("Code", "т. " + QByteArray::number(n / 25 + 1) + "." + QByteArray::number(n % 25));
    o.el("RowDimension", "м3");
    // A decimal point here, whereas the quantity among the MSPDI attribute values has a decimal
    // comma.
    o.el("Quantity", QByteArray::number(10 + n % 500) + ".5");
    // The xsi prefix is bound on the root element in zm7Schedule; without that declaration a
    // namespace-aware reader stops here with an error.
    o << "<QuantityOverride xsi:nil=\"true\" />";
    o.el("Workers", 2 + n % 5);
    o.el("LaborNormHours", "1.25");
    o.el("MechanizationNormShifts", "0.02");
    o.el("DurationSource", n % 4 == 0 ? "Mechanization" : "Labor");
    o.el("ManualDurationDays", 0);
    o.el("IsBranch", "false");
    o.el("IsExpanded", "true");
    o.el("IsCritical", n % 3 == 0 ? "true" : "false");
    // Five days with both ends counted, from day 1 + n % 400. The late dates repeat the early
    // ones, which agrees with the zero floats below.
    o.el("EarlyStart", 1 + n % 400);
    o.el("EarlyFinish", 5 + n % 400);
    o.el("LateStart", 1 + n % 400);
    o.el("LateFinish", 5 + n % 400);
    o.el("TotalFloat", 0);
    o.el("FreeFloat", 0);
    o.el("PercentComplete", 0);
    o.el("Color", "#FF4472C4");
    o << "<Notes xsi:nil=\"true\" />";
    o << "<MachineAllocations><MachineAllocationModel>";
    o.el("Name", "Багер");
    o.el("Norm", "0.05");
    o.el("Count", 1 + n % 2);
    o.el("Unit", "маш.-ч");
    o << "</MachineAllocationModel></MachineAllocations><MaterialAllocations>";
    // Three materials for every activity, so this block adds many nested elements to the realistic
    // file and none to the lean one.
    for (const char *m : {"Бетон В25", "Арматура N9", "Кофражни платна"}) {
        o << "<MaterialAllocationModel>";
        o.el("Name", m);
        o.el("Unit", "м3");
        o.el("Quantity", QByteArray::number(1 + n % 40));
        o << "</MaterialAllocationModel>";
    }
    o << "</MaterialAllocations>";
    if (n % 10 == 0)
        o << "<Splits><SplitModel><After>2</After><Gap>1</Gap></SplitModel></Splits>";
    o << "<Links>";
    if (n > 1) {
        o << "<LinkModel>";
        o.el("PredecessorGuid", guid(n - 1));
        o.el("LinkType", "FS");
        o.el("Lag", 0);
        o << "</LinkModel>";
    }
    o << "</Links><Predecessors>";
    // The same GUID goes out twice, in the LinkModel with its type and lag and here as a bare
    // string, so the two lists have to be changed together.
    if (n > 1)
        o.el("string", guid(n - 1));
    o << "</Predecessors></ScheduleActivityModel>";
}

bool zm7Schedule(const QString &path, int activities, bool lean)
{
    Out o(path);
    constexpr int kGroup = 25;
    o << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ScheduleDocument "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" FormatVersion=\"3\"><InfoModel>";
    o.el("ObjectName", "Многофамилна жилищна сграда");
    o.el("Investor", "Община");
    o << "</InfoModel><Scheduling>";
    o.el("StartDate", "2025-03-03T00:00:00");
    o.el("CalendarType", "CalendarDays");
    o << "<StatusDate xsi:nil=\"true\" /><Activities>";
    // Counts group rows and activities together. 25 000 therefore means 1000 groups of 24
    // activities each, and 100 000 means 4000 groups.
    int n = 0;
    while (n < activities) {
        o << "<ScheduleActivityModel>";
        // Uses n before it is raised. The offset keeps the groups' GUIDs clear of those of the
        // activities, as long as there are fewer than a million of them.
        o.el("Guid", guid(1000000 + n));
        o.el("ActivityName", "Етап " + QByteArray::number(n / kGroup + 1));
        o.el("IsBranch", "true");
        o << "<Items>";
        ++n;
        // Starts at 1 because the group row has already taken one place of the 25. The second
        // condition cuts the last group short, so the total is exact for a count that is not a
        // multiple of 25.
        for (int i = 1; i < kGroup && n < activities; ++i)
            zm7Activity(o, ++n, lean);
        o << "</Items></ScheduleActivityModel>";
    }
    o << "</Activities></Scheduling><ColumnStates><Column>Име</Column></ColumnStates></ScheduleDocument>\n";
    return o.ok();
}

bool barePass(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Given the device and not its contents, the reader takes the file in by pieces, so the peak
    // of this pass doesn't include the whole document.
    QXmlStreamReader reader(&f);
    // atEnd() also turns true at a parse error, so a malformed file ends the loop; hasError() then
    // tells the two cases apart.
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// One importer under test: name becomes part of each printed figure's name, and read returns
// whether the file gave a schedule.
struct Reader
{
    const char *name;
    std::function<bool(const QString &)> read;
};

// Runs the work in a new child each time and returns the median run whole, so its time and peak
// belong together. runs must be at least 1, which main sees to.
bench::Run measure(int runs, const std::function<bool()> &work)
{
    std::vector<bench::Run> all;
    for (int r = 0; r < runs; ++r) {
        all.push_back(bench::runInChild([&work](QElapsedTimer &t) {
            // Started by the work itself inside the child, so the launch of the process is not in
            // the time.
            t.start();
            return work();
        }));
    }
    return bench::medianRun(all);
}

void print(const QByteArray &name, double value, const char *unit, double baseline)
{
    // The ratio is printed as 0.00 when the baseline is zero, instead of a division by it.
    std::printf("%s %.3f %s %.3f %.2f\n", name.constData(), value, unit, baseline,
                baseline > 0 ? value / baseline : 0.0);
    // Puts each figure out at once, so a long benchmark shows its progress and no figure waits in
    // the buffer when the next child starts.
    std::fflush(stdout);
}

void benchFile(int runs, const char *name, const QString &path, const std::function<bool(const QString &)> &make,
           const std::vector<Reader> &readers)
{
    // The file is generated in a child as well, which keeps the generator's memory out of this
    // process. If it fails, only this file is passed over and main goes on to the next.
    if (!bench::runInChild([&](QElapsedTimer &) { return make(path); }).ok) {
        std::printf("# %s: the file could not be written\n", name);
        return;
    }
    const double fileMiB = double(QFileInfo(path).size()) / (1024 * 1024);
    const bench::Run bare = measure(runs, [&] { return barePass(path); });
    // The bare pass is its own baseline, so this ratio is 1.00; the line is there for the absolute
    // time.
    print(QByteArray(name) + "_bare_read", bare.seconds, "s", bare.seconds);
    print(QByteArray(name) + "_bare_peak_to_file", bare.peakMiB, "MiB", fileMiB);
    for (const Reader &r : readers) {
        const bench::Run run = measure(runs, [&] { return r.read(path); });
        const QByteArray tag = QByteArray(name) + "_" + r.name;
        // The figures are still printed after this note, so a reader of the output has to look for
        // the # line before using them.
        if (!run.ok)
            std::printf("# %s: read no schedule\n", tag.constData());
        print(tag + "_read", run.seconds, "s", bare.seconds);
        print(tag + "_peak", run.peakMiB, "MiB", bare.peakMiB);
        print(tag + "_peak_to_file", run.peakMiB, "MiB", fileMiB);
    }
    // At most one of these large files stays on the disk at a time, and the path is free for the
    // next size, as both lean MSPDI files use lean.xml.
    QFile::remove(path);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // `--write DIR` only writes the files into DIR, for a look at them.
    if (argc > 2 && qstrcmp(argv[1], "--write") == 0) {
        const QString to = QString::fromLocal8Bit(argv[2]);
        // The chain stops at the first file that can't be written and the exit code is 1. DIR has
        // to exist, as opening a file doesn't create its directory.
        return realisticMspdi(to + QStringLiteral("/realistic.xml"), 25000)
                && leanMspdi(to + QStringLiteral("/lean.xml"), 100000)
                && zm7Schedule(to + QStringLiteral("/realistic.zmgantt"), 25000, false)
                && zm7Schedule(to + QStringLiteral("/lean.zmgantt"), 100000, true)
            ? 0
            : 1;
    }
    // atoi gives 0 for text that is not a number, and max turns that and negative counts into one
    // run. Without an argument there are three.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // Removed with what is left in it when main returns, including a file whose generation failed
    // halfway.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const Reader proposal{"import", [](const QString &p) {
                              QString error;
                              // Success means at least one task was read; the error text alone
                              // doesn't decide it and is only shown when there are none.
                              const bool ok = !tp::readScheduleFile(p, &error).tasks.isEmpty();
                              if (!ok)
                                  std::fprintf(stderr, "%s\n", qPrintable(error));
                              return ok;
                          }};
    const Reader reader{"g5", [](const QString &p) {
                            const tp::g5::Grafik g = tp::g5::cheti(p);
                            if (!g.greshka.isEmpty())
                                std::fprintf(stderr, "%s\n", qPrintable(g.greshka));
                            // Judged by an empty greshka and not by the number of tasks, so the
                            // two readers have different tests of success.
                            return g.greshka.isEmpty();
                        }};
    benchFile(runs, "mspdi_realistic_25000", dir.filePath(QStringLiteral("realistic.xml")),
          [](const QString &p) { return realisticMspdi(p, 25000); }, {proposal, reader});
    for (int n : {50000, 100000}) {
        // The temporary name lives until the end of the whole call, so the pointer from
        // constData() stays valid throughout benchFile. The lambda takes n by value.
        benchFile(runs, QByteArray("mspdi_lean_" + QByteArray::number(n)).constData(),
              dir.filePath(QStringLiteral("lean.xml")), [n](const QString &p) { return leanMspdi(p, n); },
              {proposal, reader});
    }
    // Only the proposal's importer reads ZM7 documents here, so these two files have one set of
    // figures besides the bare pass.
    benchFile(runs, "zm7_realistic_25000", dir.filePath(QStringLiteral("realistic.zmgantt")),
          [](const QString &p) { return zm7Schedule(p, 25000, false); }, {proposal});
    benchFile(runs, "zm7_lean_100000", dir.filePath(QStringLiteral("lean.zmgantt")),
          [](const QString &p) { return zm7Schedule(p, 100000, true); }, {proposal});
    return 0;
}
