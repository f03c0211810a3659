/*
 * Turns a schedule into three plain-text listings: its rows, its work grouped by kind, and its
 * labour and resource totals. Each public function at the end collects finished lines in a list
 * and joins them, while the helpers before them build one head, row or entry each. The listing of
 * kinds takes two passes, since a kind's total must be known before its first line is written. The
 * schedule is only read, and tasks are handled by their index in its task list.
 */
#include "domains/tp/schedule/schedulereading.h"
#include "core/bgcount.h"

#include "domains/kss/numbers.h"
#include "domains/kss/schedulewording.h"

#include <QHash>
#include <QStringList>

namespace schedulereading_detail {

using tp::Schedule;
using tp::ScheduleTask;

const QString kDot = QStringLiteral(" · ");
const QString kDash = QStringLiteral(" — ");
const QString kAngle = QStringLiteral(" › ");

// The bracketed figure comes from t.days and is not worked out from the range, because the two can
// differ. A six-day activity starting on a Monday in a Monday-to-Friday schedule covers calendar
// days 1 to 8 but keeps 6 as its duration.
QString spanText(const ScheduleTask &t)
{
    return QStringLiteral("%1 (%2)").arg(tp::dayRange(t.firstDay, t.lastDay), tp::daysText(t.days));
}

QString wholeHead(const Schedule &s)
{
    // Milestones stay in the activity count here, as only groups are subtracted. The count in the
    // listing of work kinds leaves milestones out, so the two can differ for one schedule.
    int groups = 0;
    for (const ScheduleTask &t : s.tasks)
        groups += t.group ? 1 : 0;
    const QString start = s.start.isValid() ? s.start.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" г.")
                                            : QString();
    // All five values go into a single arg() call, so a "%2" inside the title stays as text
    // instead of being replaced by the start date.
    return QStringLiteral("Линеен календарен график „%1“ · ден 1 = %2 · срок %3 · %4, %5.")
        .arg(s.title, start, bgnum::counted(s.days, QStringLiteral("ден"), QStringLiteral("дни")), bgnum::counted(s.tasks.size() - groups, QStringLiteral("дейност"), QStringLiteral("дейности")),
             bgnum::counted(groups, QStringLiteral("група"), QStringLiteral("групи")));
}

QString groupHead(const Schedule &s, int index)
{
    const ScheduleTask &g = s.tasks.at(index);
    const QStringList path = s.path(index);
    const QString within = path.isEmpty() ? QString() : QStringLiteral(" · в ") + path.join(kAngle);
    return QStringLiteral("Група %1 „%2“").arg(g.wbs, g.name) + kDash + spanText(g) + within;
}

QString taskLine(const ScheduleTask &t)
{
    if (t.group)
        return QStringLiteral("▸ %1 %2").arg(t.wbs, t.name) + kDash + spanText(t);
    QStringList fields{QStringLiteral("№ %1").arg(t.n), t.wbs};
    const QString quantity = tp::quantityText(t);
    fields << (quantity.isEmpty() ? t.name : t.name + kDash + quantity);
    // A milestone shows one day instead of a span.
    fields << (t.milestone ? QStringLiteral("контролна точка, ден %1").arg(t.lastDay) : spanText(t));
    // From here on a field without a value is left out, not written blank, so its place in the row
    // is not fixed. Links, crew and basis therefore carry their own label.
    if (!t.links.isEmpty()) {
        QStringList links;
        for (const tp::ScheduleLink &l : t.links)
            links << tp::linkText(l);
        fields << QStringLiteral("връзки ") + links.join(QStringLiteral("; "));
    }
    const QString resources = tp::resourcesText(t);
    if (!resources.isEmpty())
        fields << resources;
    if (!t.speciality.isEmpty())
        fields << QStringLiteral("състав: ") + t.speciality;
    if (!t.basis.isEmpty())
        fields << QStringLiteral("основание ") + t.basis;
    return fields.join(kDot);
}

// One kind of work: the first activity's name and unit, the summed
// quantity and the activities in the order met.
struct WorkKind
{
    QString name;
    QString unit;
    // Stays 0 when no activity has a quantity, and appendKind then prints no total.
    double total = 0;
    // Holds indexes into the schedule's tasks, not the task numbers shown to the reader.
    QList<int> tasks;
};

QString countText(int activities)
{
    return bgnum::counted(activities, QStringLiteral("дейност"), QStringLiteral("дейности"));
}

// The names of the task's ancestors at the front level or deeper, top down.
QString frontPath(const Schedule &s, int index, int frontLevel)
{
    QStringList names;
    // Climbs from the parent to the top and ends at the first parent index outside the list, such
    // as -1. Prepending turns the climb into top-down order. With frontLevel 2, ancestors at
    // levels 1, 2 and 3 give only the names at levels 2 and 3.
    for (int p = s.tasks.at(index).parent; p >= 0 && p < s.tasks.size(); p = s.tasks.at(p).parent) {
        if (s.tasks.at(p).level >= frontLevel)
            names.prepend(s.tasks.at(p).name);
    }
    return names.join(kAngle);
}

// Adds to *activities without resetting it, so the caller must start it at 0.
QList<WorkKind> gatherKinds(const Schedule &s, const QList<int> &range, int *activities)
{
    QList<WorkKind> kinds;
    // Maps a key to a position in `kinds`. A position stays valid when the list grows, and the
    // list itself keeps the kinds in the order first met.
    QHash<QString, int> byKey;
    for (int i : range) {
        const ScheduleTask &t = s.tasks.at(i);
        if (t.group || t.milestone)
            continue;
        ++*activities;
        // A trailing full stop or comma does not make another kind either.
        const QString key = tp::normTaskName(tp::trimEndPunctuation(t.name)) + QLatin1Char('|') + t.unit;
        auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            found = byKey.insert(key, kinds.size());
            kinds.append({t.name, t.unit, 0, {}});
        }
        // Quantities of 10 and 5 for "Изкоп" and "Изкоп." in the same unit end as one kind with
        // total 15 and two tasks. The same name in another unit has a different key and starts its
        // own kind, so totals never mix units.
        WorkKind &kind = kinds[found.value()];
        kind.total += t.quantity;
        kind.tasks.append(i);
    }
    return kinds;
}

void appendKind(QStringList &lines, const Schedule &s, const WorkKind &kind, int frontLevel)
{
    QString quantity;
    // Quantities that cancel out are treated like missing ones: no total is printed.
    if (kind.total != 0)
        quantity = kind.unit.isEmpty() ? tp::formatNumber(kind.total)
                                       : tp::formatNumber(kind.total) + QLatin1Char(' ') + kind.unit;
    const QString name = tp::trimEndPunctuation(kind.name);
    // A kind met once fits on one line with its number and days. Otherwise a line with the total
    // is followed by an indented row per activity.
    if (kind.tasks.size() == 1) {
        const ScheduleTask &t = s.tasks.at(kind.tasks.first());
        lines << QStringLiteral("- %1%2 (№ %3, %4)")
                     .arg(name, quantity.isEmpty() ? QString() : QStringLiteral(" – ") + quantity)
                     .arg(t.n)
                     .arg(tp::dayRange(t.firstDay, t.lastDay));
        return;
    }
    lines << QStringLiteral("- %1 – %2%3:")
                 .arg(name, quantity.isEmpty() ? QString() : QStringLiteral("общо %1 в ").arg(quantity),
                      countText(kind.tasks.size()));
    for (int i : kind.tasks) {
        const ScheduleTask &t = s.tasks.at(i);
        const QString path = frontPath(s, i, frontLevel);
        const QString own = tp::quantityText(t);
        lines << QStringLiteral("  - № %1%2%3 · %4")
                     .arg(t.n)
                     .arg(path.isEmpty() ? QString() : QLatin1Char(' ') + path,
                          own.isEmpty() ? QString() : QStringLiteral(" – ") + own,
                          tp::dayRange(t.firstDay, t.lastDay));
    }
}

QString resourceLine(const tp::ScheduleResource &r)
{
    const QString period = tp::dayRange(r.firstDay, r.lastDay);
    // Materials get only their period and activity count; the peak and usage figures are printed
    // for the other kinds.
    if (r.kind == QStringLiteral("материал"))
        return QStringLiteral("- %1 (материал) – %2, %3").arg(r.name, period, countText(r.activities));
    // Each arg() call fills the lowest placeholders still open: first %1 to %3, then the integer
    // day as %4, then %5 to %7. Moving a call would put values in the wrong places.
    return QStringLiteral("- %1 (%2) – най-много %3 едновременно (ден %4), %5, %6, %7 бройки × дни")
        .arg(r.name, r.kind, tp::formatNumber(r.peak))
        .arg(r.peakDay)
        .arg(period, countText(r.activities), tp::formatNumber(r.usage));
}

} // namespace schedulereading_detail

namespace tp {

using namespace schedulereading_detail;

QString rowsText(const Schedule &schedule, int index)
{
    QStringList lines;
    QList<int> listed;
    int base = 1;
    if (index < 0) {
        lines << wholeHead(schedule);
        for (int i = 0; i < schedule.tasks.size(); ++i)
            listed << i;
    } else {
        lines << groupHead(schedule, index);
        listed = schedule.descendants(index);
        // Indentation is measured from the group's direct members. For a group at level 2 the base
        // is 3, so a level 3 task starts at the margin and a level 4 task gets two spaces.
        base = schedule.tasks.at(index).level + 1;
    }
    lines << QStringLiteral("Редове: ▸ група (WBS, име, дни) · № (по него се четат връзките) · WBS · дейност — "
                            "количество · дни · връзки · ресурси.");
    for (int i : listed) {
        const ScheduleTask &t = schedule.tasks.at(i);
        lines << QString(2 * qMax(0, t.level - base), QLatin1Char(' ')) + schedulereading_detail::taskLine(t);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString workTypesText(const Schedule &schedule, int group)
{
    QList<int> range;
    // For the whole schedule, level 1 names are left out of the front paths. For a group, the
    // paths start just below it, as the head line already names it.
    int frontLevel = 2;
    QString within;
    if (group < 0) {
        for (int i = 0; i < schedule.tasks.size(); ++i)
            range << i;
    } else {
        const ScheduleTask &g = schedule.tasks.at(group);
        range = schedule.descendants(group);
        frontLevel = g.level + 1;
        within = QStringLiteral(" в %1 „%2“").arg(g.wbs, g.name);
    }
    int activities = 0;
    const QList<WorkKind> kinds = gatherKinds(schedule, range, &activities);
    QStringList lines{QStringLiteral("Видове работи%1: %2 вида в %3 (еднаквите дейности по фронтове са събрани).")
                          .arg(within)
                          .arg(kinds.size())
                          .arg(countText(activities))};
    for (const WorkKind &kind : kinds)
        appendKind(lines, schedule, kind, frontLevel);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString resourcesSummary(const Schedule &schedule)
{
    QStringList lines;
    // The workforce and labour lines appear only for positive figures. With no resources either,
    // the result is a lone line feed.
    if (schedule.peakWorkers > 0)
        lines << QStringLiteral("Работна ръка: най-много %1 едновременно (ден %2), средно %3 на ден; "
                                "работници × дни — %4.")
                     .arg(bgnum::counted(formatNumber(schedule.peakWorkers), schedule.peakWorkers,
                                         QStringLiteral("работник"), QStringLiteral("работници")))
                     .arg(schedule.peakWorkersDay)
                     .arg(formatNumber(workerLoad(schedule).average), formatNumber(schedule.workerDays));
    if (schedule.manHours > 0)
        lines << QStringLiteral("Трудоемкост по нормите (полетата „Човеко часове“ / „Човеко дни“): %1 човекочаса "
                                "(%2 човекодни).")
                     .arg(formatNumber(schedule.manHours), formatNumber(schedule.manDays));
    for (const ScheduleResource &r : schedule.resources)
        lines << resourceLine(r);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tp
