// The key team kinds: the responsibility matrix, the experts' engagement
// and the crews of the work fronts.
#include "domains/tp/schedule/crews.h"
#include "domains/tp/schedule/kindcells.h"
#include "domains/tp/schedule/kindtables.h"
#include "domains/kss/bill.h"
#include "domains/kss/numbers.h"
#include "domains/tp/schedule/scheduletables.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tp {

namespace {

const QString &teamAbsent()
{
    static const QString dash = QStringLiteral("–");
    return dash;
}

void teamCount(int *rows, int count)
{
    if (rows)
        *rows = count;
}

// The patterns are case-sensitive and written in lower case, so the text must be lower-cased
// before matching, as responsibleExpert() does.
QRegularExpression lowerNamePattern(const char *pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

const QRegularExpression &surveyWork()
{
    static const QRegularExpression re = lowerNamePattern("трасиран|геодез|заснемане|репер");
    return re;
}

const QRegularExpression &electricalWork()
{
    // "kv" must stand free of letters, so "20kv" matches. The Cyrillic "кв" needs a digit before
    // it and neither a letter nor a full stop after it, which keeps out square metres: "20 кв"
    // matches, "20 кв.м" does not.
    static const QRegularExpression re = lowerNamePattern(
        "кабел|електр|заземл|(?<!\\p{L})kv(?!\\p{L})|\\d\\s*кв(?!\\p{L})(?!\\.)|кенотрон|трафопост|осветл");
    return re;
}

const QRegularExpression &qualityWork()
{
    // The short word is bounded on both sides, so "проба" and "проби" match but "пробиване" does
    // not.
    static const QRegularExpression re = lowerNamePattern(
        "изпитван|(?<!\\p{L})проб(?:а|и)(?!\\p{L})|лаборатор|входящ контрол|доставки|контрол на качеството");
    return re;
}

const QRegularExpression &safetyWork()
{
    static const QRegularExpression re =
        lowerNamePattern("збут|вобд|безопасн|пожарна безопасност|противопожарн");
    return re;
}

// A quantity or a bill position marks work that can be measured; in the matrix this turns the mark
// of a non-responsible expert from "У" into "К".
bool isMeasured(const ScheduleTask &t)
{
    return t.quantity != 0 || !kssIdFromBasis(t.basis).isEmpty();
}

// Yields two leading cells and then one per entry of `experts`, in that order, which must be the
// order of the column headings. For columns A, B, C and a measured activity with experts A and B,
// A being responsible, the marks are О, К, –.
QJsonArray matrixRow(const ScheduleTask &t, const QStringList &experts)
{
    const QStringList own = expertList(t.experts);
    const QString responsible = responsibleExpert(t);
    QJsonArray cells{nameWithDays(t), t.n};
    for (const QString &e : experts) {
        if (!own.contains(e))
            cells.append(teamAbsent());
        else if (e == responsible)
            cells.append(QStringLiteral("О"));
        else
            cells.append(isMeasured(t) ? QStringLiteral("К") : QStringLiteral("У"));
    }
    return cells;
}

// The nearest task at or above `index` whose level is at most `level`; −1
// when the walk passes the top.
int ancestorAtLevel(const Schedule &schedule, int index, int level)
{
    int i = index;
    // The step limit ends the walk even if parent links form a loop. `index` itself must be below
    // the task count, as the upper bound is tested only for parents.
    for (qsizetype steps = 0; i >= 0 && steps <= schedule.tasks.size(); ++steps) {
        if (schedule.tasks.at(i).level <= level)
            return i;
        i = schedule.tasks.at(i).parent;
        if (i >= schedule.tasks.size())
            return -1;
    }
    return -1;
}

QString sectionOf(const Schedule &schedule, int index)
{
    // Level 2 is tried first so that the nearest part names the section, then level 1. An activity
    // that is itself at level 2 stops the first search on itself, is rejected as no group, and the
    // second search finds its stage.
    for (int level : {2, 1}) {
        const int i = ancestorAtLevel(schedule, index, level);
        if (i >= 0 && schedule.tasks.at(i).level == level && schedule.tasks.at(i).group)
            return schedule.tasks.at(i).name;
    }
    return QStringLiteral("Други");
}

QJsonArray engagementRow(const Schedule &schedule, const QString &expert)
{
    int count = 0;
    QStringList sections;
    // Runs parallel to `sections`: entry k holds the activity numbers of section k, so both lists
    // must grow together. Sections are matched by name, so equal names share one entry.
    QList<QList<int>> numbers;
    QSet<int> days;
    for (int i = 0; i < schedule.tasks.size(); ++i) {
        const ScheduleTask &t = schedule.tasks.at(i);
        if (t.group || !expertList(t.experts).contains(expert))
            continue;
        ++count;
        const QString section = sectionOf(schedule, i);
        qsizetype k = sections.indexOf(section);
        if (k < 0) {
            sections.append(section);
            numbers.append(QList<int>());
            k = sections.size() - 1;
        }
        numbers[k].append(t.n);
        // Days go into a set, so overlapping activities count a shared day once: days 1–5 and 4–8
        // give 8 days, not 10. Clamping to the schedule's limits bounds the loop for extreme
        // dates.
        for (int d = std::max(1, t.firstDay); d <= std::min(t.lastDay, kMaxScheduleDay); ++d)
            days.insert(d);
    }
    QStringList parts;
    for (qsizetype k = 0; k < sections.size(); ++k)
        parts.append(QStringLiteral("%1: № %2").arg(sections.at(k), numberRunsText(numbers.at(k))));
    return QJsonArray{expert, count, parts.join(QStringLiteral("; ")), dayRunsText(days), int(days.size())};
}

// What the activities of one work front use.
struct FrontCrew
{
    QList<int> numbers;
    QStringList specialities;
    // Largest head count in a single activity, parallel to `specialities`; 0 when no activity gave
    // a count.
    QList<double> maxima;
    QStringList experts;
    // Activity numbers per expert, parallel to `experts`.
    QList<QList<int>> expertNumbers;
};

void addActivity(FrontCrew &crew, const ScheduleTask &t)
{
    crew.numbers.append(t.n);
    for (const TaskResource &entry : crewList(t.speciality)) {
        qsizetype k = crew.specialities.indexOf(entry.name);
        if (k < 0) {
            crew.specialities.append(entry.name);
            crew.maxima.append(0);
            k = crew.specialities.size() - 1;
        }
        // The maximum is taken, not the sum, as the column promises: 4 workers in one activity and
        // 6 in another give 6.
        crew.maxima[k] = std::max(crew.maxima.at(k), entry.count);
    }
    for (const QString &e : expertList(t.experts)) {
        qsizetype k = crew.experts.indexOf(e);
        if (k < 0) {
            crew.experts.append(e);
            crew.expertNumbers.append(QList<int>());
            k = crew.experts.size() - 1;
        }
        crew.expertNumbers[k].append(t.n);
    }
}

// A technical manager leads when the front has one, the last listed if there are several.
// Otherwise the expert with the most activities leads, and the strict comparison gives a tie to
// the earlier one: counts of 3, 5, 5 pick the second. Empty when the front has no experts.
QString frontLeader(const FrontCrew &crew)
{
    for (qsizetype k = crew.experts.size() - 1; k >= 0; --k) {
        if (crew.experts.at(k).contains(QStringLiteral("технически ръководител"), Qt::CaseInsensitive))
            return crew.experts.at(k);
    }
    qsizetype best = -1;
    for (qsizetype k = 0; k < crew.experts.size(); ++k) {
        if (best < 0 || crew.expertNumbers.at(k).size() > crew.expertNumbers.at(best).size())
            best = k;
    }
    return best < 0 ? QString() : crew.experts.at(best);
}

QJsonArray brigadeRow(const ScheduleTask &g, const FrontCrew &crew)
{
    QStringList specialities;
    for (qsizetype k = 0; k < crew.specialities.size(); ++k) {
        const double max = crew.maxima.at(k);
        specialities.append(max > 0 ? QStringLiteral("%1 – %2").arg(crew.specialities.at(k), formatNumber(max))
                                    : crew.specialities.at(k));
    }
    const QString leader = frontLeader(crew);
    QStringList controllers;
    for (qsizetype k = 0; k < crew.experts.size(); ++k) {
        if (crew.experts.at(k) != leader)
            controllers.append(QStringLiteral("%1 (№ %2)").arg(crew.experts.at(k),
                                                               numberRunsText(crew.expertNumbers.at(k))));
    }
    // The numbers come from the activities, but the day range is the group's own.
    const QString activities =
        QStringLiteral("№ %1 / дни %2").arg(numberRunsText(crew.numbers), rangeText(g.firstDay, g.lastDay));
    return QJsonArray{QStringLiteral("Бригада „%1“").arg(g.name),
                      specialities.isEmpty() ? teamAbsent() : specialities.join(QStringLiteral("; ")), activities,
                      leader.isEmpty() ? teamAbsent() : leader,
                      controllers.isEmpty() ? teamAbsent() : controllers.join(QStringLiteral("; "))};
}

} // namespace

// Tries the fields of work in a fixed order and stops at the first that yields an expert. A field
// that matches but has no such expert on the activity falls through to the next: "Заснемане на
// кабел" goes to the surveyor if there is one, else to the electrical expert. The technical
// manager and then the first listed expert close the chain.
QString responsibleExpert(const ScheduleTask &task)
{
    const QStringList own = expertList(task.experts);
    if (own.isEmpty())
        return {};
    const QString lname = task.name.toLower();
    const QString lspec = task.speciality.toLower();
    QString found;
    if (surveyWork().match(lname).hasMatch())
        found = findExpert(own, QStringLiteral("геодез"));
    // The speciality counts here too, so electricians on an activity suffice even when its name
    // mentions nothing electrical.
    if (found.isEmpty() && (electricalWork().match(lname).hasMatch() || lspec.contains(QStringLiteral("електро"))))
        found = findExpert(own, QStringLiteral("електр"));
    if (found.isEmpty() && qualityWork().match(lname).hasMatch())
        found = findExpert(own, QStringLiteral("качеств"));
    if (found.isEmpty() && safetyWork().match(lname).hasMatch())
        found = findExpert(own, QStringLiteral("безопасни условия|збут"));
    if (found.isEmpty())
        found = findExpert(own, QStringLiteral("технически ръководител"));
    return found.isEmpty() ? own.first() : found;
}

QJsonObject responsibilityMatrix(const Schedule &schedule, int *rows)
{
    const QStringList experts = expertNames(schedule.tasks);
    // Without experts the matrix would have no columns to mark, so it counts as having no data.
    if (experts.isEmpty()) {
        teamCount(rows, 0);
        return {};
    }
    QJsonArray body;
    int count = 0;
    for (const ScheduleTask &t : schedule.tasks) {
        if (t.group) {
            // Headings deeper than level 2 are left out, yet their activities are still listed.
            // The padding gives a heading as many cells as a matrixRow() result.
            if (t.level <= 2)
                body.append(groupRow(paddedRow(nameWithDays(t), 2 + int(experts.size()))));
            continue;
        }
        body.append(matrixRow(t, experts));
        ++count;
    }
    teamCount(rows, count);
    QList<int> widths{40, 8};
    // The 52 parts left beside 40 and 8 are shared equally, rounded down, with a floor of 6: 4
    // experts get 13 each, while 10 would get 5 and are raised to 6, so the widths then sum to
    // 108.
    for (qsizetype k = 0; k < experts.size(); ++k)
        widths.append(std::max(6, int(52 / experts.size())));
    return tableJson(QStringLiteral("Матрица на отговорностите на ключовия екип по дейностите от графика "
                                    "(О – отговаря; К – контролира; У – участва; – – не участва)"),
                     QStringList{QStringLiteral("Дейност / група дейности"), QStringLiteral("№ от графика")} + experts,
                     widths, body);
}

QJsonObject expertEngagementTable(const Schedule &schedule, int *rows)
{
    QJsonArray body;
    for (const QString &expert : expertNames(schedule.tasks))
        body.append(engagementRow(schedule, expert));
    teamCount(rows, int(body.size()));
    return tableJson(QStringLiteral("Ангажираност на ключовите експерти по линейния календарен график"),
                     {QStringLiteral("Експерт"), QStringLiteral("Брой дейности"),
                      QStringLiteral("№ на дейностите от графика (по етапи и части)"), QStringLiteral("Дни по графика"),
                      QStringLiteral("Брой дни")},
                     {22, 9, 45, 16, 8}, body);
}

QJsonObject brigadeTable(const Schedule &schedule, int *rows)
{
    QJsonArray body;
    for (int g : frontGroups(schedule)) {
        // A fresh crew for each front keeps maxima and expert numbers from carrying over to the
        // next one.
        FrontCrew crew;
        for (int i : schedule.descendants(g)) {
            if (!schedule.tasks.at(i).group)
                addActivity(crew, schedule.tasks.at(i));
        }
        // A front whose descendants are all groups gets no row and is not counted.
        if (!crew.numbers.isEmpty())
            body.append(brigadeRow(schedule.tasks.at(g), crew));
    }
    teamCount(rows, int(body.size()));
    return tableJson(
        QStringLiteral("Бригади и звена на изпълнителския състав – дейности по графика, ръководство и контрол"),
        {QStringLiteral("Бригада / звено"), QStringLiteral("Специалности по графика (най-голям брой в една дейност)"),
         QStringLiteral("Дейности № / дни"), QStringLiteral("Ръководи"), QStringLiteral("Контролират")},
        {18, 30, 14, 14, 24}, body);
}

} // namespace tp
