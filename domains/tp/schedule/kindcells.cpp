/*
 * Builds the pieces from which the schedule tables are put together: day and number texts, row
 * shapes, expert names and machinery rows. The machinery rows first gather which tasks use which
 * machine and only then write, so rows are grouped by machine rather than by activity. They are
 * appended, with their count, to what the caller passes in, which lets one table grow over several
 * stages.
 */
#include "domains/tp/schedule/kindcells.h"

#include "domains/tp/schedule/crews.h"
#include "domains/resources/resourceclasses.h"
#include "domains/tp/schedule/scheduletables.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// Decided by count and name together: an entry without a positive count is dropped even when its
// name passes.
bool isMachineEntry(const TaskResource &r)
{
    return r.count > 0 && !isWorkforceName(r.name) && !g5::eOfisTehnika(r.name);
}

// Adds up the entries with exactly this name: 2 in one and 1 in another give 3.
double machineCount(const ScheduleTask &task, const QString &name)
{
    double sum = 0;
    for (const TaskResource &r : task.resources) {
        if (r.name == name)
            sum += r.count;
    }
    return sum;
}

// Machine names in the order first met, each with the tasks that use it.
struct MachineUse
{
    // Parallel lists: names[k] is used by tasks[k], so both grow in the same step.
    QStringList names;
    QList<QList<int>> tasks;
};

MachineUse collectMachines(const Schedule &schedule, const QList<int> &taskIndexes)
{
    MachineUse use;
    for (int i : taskIndexes) {
        if (i < 0 || i >= schedule.tasks.size() || schedule.tasks.at(i).group)
            continue;
        for (const TaskResource &r : schedule.tasks.at(i).resources) {
            if (!isMachineEntry(r))
                continue;
            qsizetype k = use.names.indexOf(r.name);
            if (k < 0) {
                use.names.append(r.name);
                use.tasks.append(QList<int>());
                k = use.names.size() - 1;
            }
            // A task naming the same machine twice is listed once, with the sum.
            if (!use.tasks[k].contains(i))
                use.tasks[k].append(i);
        }
    }
    return use;
}

} // namespace

QString nameWithDays(const ScheduleTask &task)
{
    // Looks only for the opening of a note, a bracket with "ден" or "дни" and a digit, so "(дни
    // 12–20)" and "(ден 7)" both prevent a second one.
    static const QRegularExpression dayNote(QStringLiteral("\\((?:ден|дни)\\s*\\d"));
    if (dayNote.match(task.name).hasMatch())
        return task.name;
    const QString days = task.firstDay < task.lastDay
                             ? QStringLiteral("дни %1–%2").arg(task.firstDay).arg(task.lastDay)
                             : QStringLiteral("ден %1").arg(task.lastDay);
    return QStringLiteral("%1 (%2)").arg(task.name, days);
}

QString rangeText(int first, int last)
{
    if (first < last)
        return QStringLiteral("%1–%2").arg(first).arg(last);
    return QString::number(last);
}

QString numberRunsText(QList<int> numbers)
{
    // The run search needs sorted distinct numbers: in 4, 4, 5 the repeated 4 would break the run.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList pieces;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        // Widened to 64 bits so that adding 1 to the largest int cannot overflow.
        while (j + 1 < numbers.size() && qint64(numbers.at(j + 1)) == qint64(numbers.at(j)) + 1)
            ++j;
        // A difference of 2 means three numbers: 1, 2, 4, 5, 6 becomes "1, 2, 4–6", the pair
        // staying apart.
        if (j - i >= 2) {
            pieces.append(QStringLiteral("%1–%2").arg(numbers.at(i)).arg(numbers.at(j)));
        } else {
            for (qsizetype k = i; k <= j; ++k)
                pieces.append(QString::number(numbers.at(k)));
        }
        i = j + 1;
    }
    return pieces.join(QStringLiteral(", "));
}

// A pair is joined here too, unlike in numberRunsText: days 3, 4 and 9 give "3–4; 9". The set has
// no order of its own, so it is sorted first.
QString dayRunsText(const QSet<int> &days)
{
    QList<int> sorted(days.begin(), days.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList pieces;
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype j = i;
        while (j + 1 < sorted.size() && qint64(sorted.at(j + 1)) == qint64(sorted.at(j)) + 1)
            ++j;
        pieces.append(rangeText(sorted.at(i), sorted.at(j)));
        i = j + 1;
    }
    return pieces.join(QStringLiteral("; "));
}

QString peakDaysText(const DayLoad &load)
{
    QSet<int> days;
    if (load.perDay.size() > 1 && load.peak > 0) {
        // The index in perDay is the day number, and the search starts at day 1, passing over
        // position 0. Loads are doubles, so the peak is matched within a tiny tolerance, not by
        // equality.
        for (int d = 1; d < load.perDay.size(); ++d) {
            if (std::fabs(load.perDay.at(d) - load.peak) < 1e-9)
                days.insert(d);
        }
    }
    return (days.size() == 1 ? QStringLiteral("ден ") : QStringLiteral("дни ")) + dayRunsText(days);
}

QJsonObject groupRow(const QJsonArray &cells)
{
    QJsonObject row;
    row.insert(QStringLiteral("kletki"), cells);
    row.insert(QStringLiteral("grupa"), true);
    return row;
}

QJsonArray paddedRow(const QString &text, int cellCount)
{
    QJsonArray row{text};
    for (int i = 1; i < cellCount; ++i)
        row.append(QString());
    return row;
}

void appendPairRow(QJsonArray &rows, const QString &label, const QString &value)
{
    rows.append(QJsonArray{label, value});
}

// False when both or neither are technical managers, so the stable sort in expertNames leaves such
// names in the order first met.
bool technicalManagerFirst(const QString &a, const QString &b)
{
    static const QString phrase = QStringLiteral("технически ръководител");
    return a.contains(phrase, Qt::CaseInsensitive) && !b.contains(phrase, Qt::CaseInsensitive);
}

QStringList expertNames(const QList<ScheduleTask> &tasks)
{
    QStringList names;
    for (const ScheduleTask &t : tasks) {
        if (t.group)
            continue;
        for (const QString &name : expertList(t.experts)) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    std::stable_sort(names.begin(), names.end(), technicalManagerFirst);
    return names;
}

QString findExpert(const QStringList &names, const QString &pattern)
{
    // Unicode properties let \w and \b treat Cyrillic letters as word characters.
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
    for (const QString &name : names) {
        if (re.match(name).hasMatch())
            return name;
    }
    return {};
}

void machineryRows(const Schedule &schedule, QJsonArray &rows, int &rowCount, int stage,
                   const QList<int> &taskIndexes)
{
    const MachineUse use = collectMachines(schedule, taskIndexes);
    // Leaving before the group row keeps a stage without machines from showing as a bare heading.
    if (use.names.isEmpty())
        return;
    if (stage >= 0 && stage < schedule.tasks.size())
        rows.append(groupRow(paddedRow(nameWithDays(schedule.tasks.at(stage)), 5)));
    for (qsizetype k = 0; k < use.names.size(); ++k) {
        bool first = true;
        for (int i : use.tasks.at(k)) {
            const ScheduleTask &t = schedule.tasks.at(i);
            // The name stands only in a machine's first row, the following ones carry a ditto
            // mark. The group row above is not counted in rowCount.
            const QString label = first ? use.names.at(k) : QStringLiteral("〃");
            rows.append(QJsonArray{label, numberCell(machineCount(t, use.names.at(k))), t.n, t.name,
                                   rangeText(t.firstDay, t.lastDay)});
            ++rowCount;
            first = false;
        }
    }
}

} // namespace tp
