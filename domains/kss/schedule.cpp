/*
 * Answers questions about a schedule held as a flat list of tasks in document order, where the
 * level of each task alone defines the hierarchy. buildTaskTree turns the levels into parent and
 * child indexes and marks parents as groups, so the counts of activities, groups and milestones
 * depend on it having run; descendants and path read the levels directly. Separate checks refuse
 * out-of-range durations and lags and leave a note for each refusal.
 */
#include "domains/kss/schedule.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tp {

namespace detail {

// Rounds up to whole days after dropping noise beyond nine decimals: 3.0000000001 gives 3, not 4,
// while 3.2 still gives 4.
double ceilDay(double x)
{
    return std::ceil(std::round(x * 1e9) / 1e9);
}

bool isWhole(double x)
{
    return std::fabs(x - std::round(x)) < 1e-9;
}

} // namespace detail

namespace {

const QRegularExpression &taskMarkerRe()
{
    static const QRegularExpression re(QStringLiteral("⟦[^⟧]*⟧"));
    return re;
}

const QRegularExpression &taskQuoteRe()
{
    static const QRegularExpression re(QStringLiteral("[„“”\"'«»*]"));
    return re;
}

const QRegularExpression &taskNumberKeyRe()
{
    static const QRegularExpression re(QStringLiteral("^(?:№|#|N)\\s*(\\d+)$"));
    return re;
}

// The only member of a list of matches; −1 for none or several.
int onlyMatch(const QList<int> &list)
{
    return list.size() == 1 ? list.first() : -1;
}

// Both sides are normalized before comparing. Exact matches win over partial ones, and an
// ambiguous result is reported as −1 instead of picking the first.
int findByName(const Schedule &s, const QString &key)
{
    const QString norm = normTaskName(key);
    QList<int> exact, partial, partialGroups;
    for (int i = 0; i < s.tasks.size(); ++i) {
        const QString name = normTaskName(s.tasks.at(i).name);
        if (name == norm) {
            exact.append(i);
        } else if (name.contains(norm)) {
            partial.append(i);
            if (s.tasks.at(i).group)
                partialGroups.append(i);
        }
    }
    // Several exact matches end the search with −1; partial matches are not tried then.
    if (!exact.isEmpty())
        return onlyMatch(exact);
    // A group among the partial matches is preferred to plain tasks, so a fragment found in one
    // group and three of its activities still resolves to the group.
    if (!partialGroups.isEmpty())
        return onlyMatch(partialGroups);
    return onlyMatch(partial);
}

} // namespace

// Maps a task's number n to its position in the list; with duplicate numbers the first one wins.
int Schedule::indexOf(int n) const
{
    for (int i = 0; i < tasks.size(); ++i) {
        if (tasks.at(i).n == n)
            return i;
    }
    return -1;
}

// Tries the key as a wbs code, then as a marked number such as "№ 5", then as a name. A bare "5"
// is thus never taken for a task number.
int Schedule::find(const QString &keyText) const
{
    QString key = keyText.trimmed();
    // "1.2." has to match the wbs "1.2".
    while (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < tasks.size(); ++i) {
        if (tasks.at(i).wbs == key)
            return i;
    }
    const QRegularExpressionMatch m = taskNumberKeyRe().match(key);
    if (m.hasMatch()) {
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        // A marked number ends the search here even if no task has it; one too large for int is
        // looked up as 0.
        return indexOf(ok ? n : 0);
    }
    return findByName(*this, key);
}

QList<int> Schedule::descendants(int index) const
{
    QList<int> out;
    if (index < 0 || index >= tasks.size())
        return out;
    const int level = tasks.at(index).level;
    // Descendants directly follow their ancestor, so the first task at the same or a smaller level
    // ends the run. This holds only while the list stays in document order.
    for (int i = index + 1; i < tasks.size() && tasks.at(i).level > level; ++i)
        out.append(i);
    return out;
}

QStringList Schedule::path(int index) const
{
    QStringList out;
    if (index < 0 || index >= tasks.size())
        return out;
    // Walking back, each task of a smaller level than all seen so far is the
    // next ancestor up: the same tree that buildTaskTree makes from the levels.
    int level = tasks.at(index).level;
    for (int i = index - 1; i >= 0 && level > 1; --i) {
        if (tasks.at(i).level < level) {
            out.prepend(tasks.at(i).name);
            level = tasks.at(i).level;
        }
    }
    return out;
}

int Schedule::activities() const
{
    return int(std::count_if(tasks.cbegin(), tasks.cend(), [](const ScheduleTask &t) { return !t.group; }));
}

int Schedule::groups() const
{
    return int(tasks.size()) - activities();
}

int Schedule::milestones() const
{
    return int(std::count_if(tasks.cbegin(), tasks.cend(),
                             [](const ScheduleTask &t) { return t.milestone && !t.group; }));
}

// Day 1 is the start date itself, hence the −1 below. Without a valid start no day can be tied to
// a weekday or date, so each counts as working.
bool Schedule::workingDay(int day) const
{
    if (allDaysWorking || !start.isValid())
        return true;
    const QDate date = start.addDays(qint64(day) - 1);
    return !restWeekdays.contains(date.dayOfWeek()) && !restDates.contains(date);
}

QString normTaskName(const QString &name)
{
    QString s = name;
    s.remove(taskMarkerRe());
    s.remove(taskQuoteRe());
    return s.simplified().toLower();
}

void buildTaskTree(Schedule &schedule)
{
    QList<ScheduleTask> &tasks = schedule.tasks;
    QList<int> stack;
    for (int i = 0; i < tasks.size(); ++i) {
        tasks[i].children.clear();
        // Drops tasks that cannot be the parent. With levels 1, 2, 3, 2 the fourth task removes
        // the third and second, leaving the first as its parent.
        while (!stack.isEmpty() && tasks.at(stack.last()).level >= tasks.at(i).level)
            stack.removeLast();
        tasks[i].parent = stack.isEmpty() ? -1 : stack.last();
        if (!stack.isEmpty())
            tasks[stack.last()].children.append(i);
        stack.append(i);
    }
    // The flag is only ever set: a task already marked as a group stays one even without children.
    for (ScheduleTask &t : tasks) {
        if (!t.children.isEmpty())
            t.group = true;
    }
}

QList<int> workingDaysOf(const Schedule &schedule, const ScheduleTask &task, int lastDay)
{
    QList<int> out;
    const int from = std::max(task.firstDay, 1);
    // The range is clamped at both ends, which also bounds the loop; a range that ends before it
    // starts gives an empty list.
    const int to = std::min({task.lastDay, lastDay, kMaxScheduleDay});
    int worked = 0;
    for (int day = from; day <= to; ++day) {
        if (!schedule.workingDay(day))
            continue;
        // An on-demand task takes the first working day of its range and then every seventh one:
        // the 1st, 8th, 15th. Rest days don't advance the count.
        if (!task.onDemand || worked % 7 == 0)
            out.append(day);
        ++worked;
    }
    return out;
}

namespace {

// A value of a refused field: in exponent form when it is long.
QString refusedValue(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("не е число");
    return QString::number(v, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Both limits are inclusive. A negative value fails here, although refuseAbsurdValues lets it pass
// as "none given".
bool saneDuration(double days)
{
    return std::isfinite(days) && days >= 0 && days <= kMaxDurationDays;
}

bool saneLag(const ScheduleLink &link)
{
    return std::isfinite(link.lag) && std::fabs(link.lag) <= (link.percent ? kMaxLagPercent : kMaxLagDays);
}

// A negative keptDays means that no replacement duration exists, and the text then says the task's
// own start and end are used.
ScheduleNote refusedDurationNote(const ScheduleTask &task, double days, double keptDays)
{
    return {1, task.n, QStringLiteral("grafik-value"),
            QStringLiteral("Дейност №%1 „%2“: продължителността (%3) е извън 0…36 500 дни — не е приета, "
                           "дейността е внесена %4. Проверете реда във файла.")
                .arg(QString::number(task.n), task.name,
                     std::isfinite(days) ? refusedValue(days) + QStringLiteral(" дни") : refusedValue(days),
                     keptDays < 0 ? QStringLiteral("по началото и края си (без тях — с 1 ден)")
                                  : QStringLiteral("с %1 %2").arg(refusedValue(keptDays),
                                                                  keptDays == 1 ? QStringLiteral("ден") : QStringLiteral("дни")))};
}

ScheduleNote refusedLagNote(const ScheduleTask &task, const ScheduleLink &link)
{
    const QString bound = link.percent ? QStringLiteral("±1000 %") : QStringLiteral("±36 500 дни");
    const QString lag = std::isfinite(link.lag)
        ? QStringLiteral("със закъснение %1%2 е извън %3")
              .arg(refusedValue(link.lag), link.percent ? QStringLiteral(" %") : QStringLiteral(" дни"), bound)
        : QStringLiteral("със закъснение, което не е число");
    return {1, task.n, QStringLiteral("grafik-value"),
            QStringLiteral("Дейност №%1 „%2“: връзка %3 %4 — връзката не е внесена. Проверете реда във файла.")
                .arg(QString::number(task.n), task.name, link.type, lag)};
}

// Durations are checked for non-group tasks only, links for groups as well.
void refuseAbsurdValues(Schedule &schedule, double keptDays)
{
    for (ScheduleTask &t : schedule.tasks) {
        // A negative duration is each reader's own mark of "none given".
        if (!t.group && (!std::isfinite(t.days) || t.days > kMaxDurationDays)) {
            // The note must be made before the value is overwritten, since it quotes the refused
            // duration.
            schedule.notes.append(refusedDurationNote(t, t.days, keptDays));
            t.days = keptDays;
        }
        // Going backwards keeps the indexes still to be visited valid after removeAt; the notes of
        // one task therefore come in reverse link order.
        for (qsizetype i = t.links.size() - 1; i >= 0; --i) {
            if (saneLag(t.links.at(i)))
                continue;
            schedule.notes.append(refusedLagNote(t, t.links.at(i)));
            t.links.removeAt(i);
        }
    }
}

} // namespace tp
