/*
 * Turns the bill items of one card group into the lines that describe how their work front runs.
 * Items lead to activities, these to their nearest common ancestor, and that to a front group,
 * which decides whether a crew table is written. The activities are completed and sorted before
 * the figures are taken, so the list and the box speak of the same set. The caller's set of shown
 * fronts links successive calls: the first block of a front takes its table, later ones go
 * without.
 */
#include "domains/tp/schedule/front.h"
#include "core/bgcount.h"

#include "domains/tp/schedule/crews.h"
#include "domains/kss/bill.h"
#include "domains/kss/schedulewording.h"

#include <algorithm>

namespace tp {

namespace {

// Turns a parent index outside the task list into -1, the value at which each upward walk below
// stops.
int frontParentOf(const Schedule &schedule, int index)
{
    const int p = schedule.tasks.at(index).parent;
    return p >= 0 && p < schedule.tasks.size() ? p : -1;
}

// Whether `candidate` stands on the parent chain of `task` (the task itself
// excluded). The walk is bounded so that a broken tree cannot loop.
bool frontIsAncestor(const Schedule &schedule, int candidate, int task)
{
    int p = frontParentOf(schedule, task);
    for (qsizetype steps = 0; p >= 0 && steps <= schedule.tasks.size(); ++steps) {
        if (p == candidate)
            return true;
        p = frontParentOf(schedule, p);
    }
    return false;
}

int frontCommonAncestor(const Schedule &schedule, const QList<int> &activities)
{
    int candidate = frontParentOf(schedule, activities.first());
    for (qsizetype steps = 0; candidate >= 0 && steps <= schedule.tasks.size(); ++steps) {
        const bool onAll = std::all_of(activities.begin(), activities.end(),
                                       [&](int a) { return frontIsAncestor(schedule, candidate, a); });
        if (onAll)
            return candidate;
        candidate = frontParentOf(schedule, candidate);
    }
    return -1;
}

// The ancestor itself counts, then its parents. Since the walk only goes up, activities spread
// over two fronts of one level, whose common ancestor lies above both, give -1 and so no table.
int frontGroupOf(const Schedule &schedule, int ancestor, const QList<int> &frontGroups)
{
    int g = ancestor;
    for (qsizetype steps = 0; g >= 0 && steps <= schedule.tasks.size(); ++steps) {
        if (frontGroups.contains(g))
            return g;
        g = frontParentOf(schedule, g);
    }
    return -1;
}

// The front's figures over its activities.
struct FrontFigures
{
    // Starts high so that the first activity's day replaces it in std::min.
    int firstDay = 1073741824;
    int lastDay = 0;
    QStringList machines;
    QStringList experts;
};

FrontFigures frontFiguresOf(const Schedule &schedule, const QList<int> &activities)
{
    FrontFigures f;
    for (const int a : activities) {
        const ScheduleTask &t = schedule.tasks.at(a);
        f.firstDay = std::min(f.firstDay, t.firstDay);
        f.lastDay = std::max(f.lastDay, t.lastDay);
        for (const TaskResource &r : t.resources) {
            if (!f.machines.contains(r.name))
                f.machines.append(r.name);
        }
        for (const QString &e : expertList(t.experts)) {
            if (!f.experts.contains(e))
                f.experts.append(e);
        }
    }
    return f;
}

// Several items may point to the same activity, which is then taken once. An item whose index is
// outside the schedule adds no activity but is still listed among the positions and in the marker.
QList<int> frontActivitiesOf(const QList<CardItem> &items, const QList<int> &groupItems, const Schedule &schedule)
{
    QList<int> out;
    for (const int i : groupItems) {
        const int t = items.at(i).task;
        if (t >= 0 && t < schedule.tasks.size() && !out.contains(t))
            out.append(t);
    }
    return out;
}

// The activities under the common ancestor that carry no bill position.
void addFreeActivities(const Schedule &schedule, int ancestor, QList<int> &activities)
{
    for (const int d : schedule.descendants(ancestor)) {
        const ScheduleTask &t = schedule.tasks.at(d);
        if (!t.group && kssIdFromBasis(t.basis).isEmpty() && !activities.contains(d))
            activities.append(d);
    }
}

QString frontMarkerLine(const QList<CardItem> &items, const QList<int> &groupItems)
{
    QList<QString> numbers;
    for (const int i : groupItems)
        numbers.append(cardKey(items.at(i)));
    return QStringLiteral("⟦ФРОНТ %1: организацията на фронта за ТОЗИ обект — участъците (захватките) и посоката, "
                          "достъпът, временните депа и пътища, отводняването, връзките между позициите по графика, "
                          "технологичните прекъсвания и атмосферните ограничения; схемата от проекта (снимка)⟧")
        .arg(numberRange(numbers));
}

// The leading number counts the lines, the one after "№" is the activity's own: the second line
// may begin "2. Кофраж (поз. 14) – дейност № 9". The many-argument arg fills its places in one
// pass, so a "%1" inside a task name stays as text.
void frontSequenceLines(const Schedule &schedule, const QList<int> &activities, const FrontFigures &f, QStringList &lines)
{
    lines << QString()
          << QStringLiteral("**Последователност на фронта по линейния календарен график (%1):**")
                 .arg(dayRange(f.firstDay, f.lastDay));
    int k = 0;
    for (const int a : activities) {
        const ScheduleTask &t = schedule.tasks.at(a);
        const QString kss = kssIdFromBasis(t.basis);
        lines << QStringLiteral("%1. %2%3 – дейност № %4, %5.")
                     .arg(QString::number(++k), t.name,
                          kss.isEmpty() ? QString() : QStringLiteral(" (поз. %1)").arg(kss),
                          QString::number(t.n), taskSpanText(t));
    }
}

// The closing ":::" ends the box opened by "::: каре"; machines and experts get a line only when
// there are some.
void frontBoxLines(const FrontFigures &f, qsizetype count, QStringList &lines)
{
    lines << QString() << QStringLiteral("::: каре Специфика на фронта")
          << QStringLiteral("Продължителност на фронта: %1 – %2 по графика.")
                 .arg(dayRange(f.firstDay, f.lastDay), bgnum::counted(count, QStringLiteral("дейност"), QStringLiteral("дейности")));
    if (!f.machines.isEmpty())
        lines << QStringLiteral("Механизация: %1.").arg(f.machines.join(QStringLiteral("; ")));
    if (!f.experts.isEmpty())
        lines << QStringLiteral("Ключови експерти: %1.").arg(f.experts.join(QStringLiteral("; ")));
    lines << QStringLiteral(":::");
}

} // namespace

QStringList frontBlockLines(const QList<CardItem> &items, const QList<int> &groupItems, const QString &group,
                            const Schedule *schedule, const QList<int> &frontGroups, QSet<int> *shownFronts)
{
    if (!schedule)
        return {};
    QList<int> activities = frontActivitiesOf(items, groupItems, *schedule);
    if (activities.isEmpty())
        return {};
    const int ancestor = frontCommonAncestor(*schedule, activities);
    const int front = ancestor >= 0 ? frontGroupOf(*schedule, ancestor, frontGroups) : -1;
    const bool writeTable = front >= 0 && !shownFronts->contains(front);
    // Only the block that carries the table takes in activities without a bill position, so a
    // later block of the same front does not repeat them. Under a level-1 ancestor this would draw
    // in such activities from its whole branch, which the level test prevents.
    if (writeTable && schedule->tasks.at(ancestor).level >= 2)
        addFreeActivities(*schedule, ancestor, activities);
    // Comes after the additions, so that they too stand by first day and then by schedule number.
    std::stable_sort(activities.begin(), activities.end(), [&](int a, int b) {
        const ScheduleTask &ta = schedule->tasks.at(a);
        const ScheduleTask &tb = schedule->tasks.at(b);
        return ta.firstDay != tb.firstDay ? ta.firstDay < tb.firstDay : ta.n < tb.n;
    });
    const FrontFigures figures = frontFiguresOf(*schedule, activities);

    QString label = kssPartLabel(group);
    if (!label.isEmpty())
        label[0] = label.at(0).toUpper();
    QStringList lines;
    lines << QString() << QStringLiteral("#### %1 – организация на фронта и последователност").arg(label)
          << QStringLiteral("Отнася се за позиции:");
    for (const int i : groupItems) {
        const CardItem &item = items.at(i);
        lines << QStringLiteral("- %1%2").arg(item.name, cardQuantityText(item.quantity, item.unit, item.hasQuantity));
    }
    frontSequenceLines(*schedule, activities, figures, lines);
    if (writeTable) {
        // The file is named after the front group, not the common ancestor, which may lie deeper:
        // ancestor 2.1.3 in front 2.1 gives sastav-2.1.json.
        lines << QString() << QStringLiteral("{{tablica: %1}}").arg(crewTableFile(schedule->tasks.at(front)));
        shownFronts->insert(front);
    }
    frontBoxLines(figures, activities.size(), lines);
    lines << QString() << frontMarkerLine(items, groupItems);
    return lines;
}

} // namespace tp
