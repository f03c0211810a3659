// The kind list, the dispatch by id and the kinds about stages,
// specialities, machinery and resources per activity.
#include "domains/tp/schedule/kindtables.h"

#include "domains/tp/schedule/crews.h"
#include "domains/tp/schedule/kindcells.h"
#include "domains/kss/bill.h"
#include "domains/tp/schedule/scheduletables.h"
#include "domains/kss/schedulewording.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <numeric>

namespace tp {

namespace {

using KindBuilder = QJsonObject (*)(const Schedule &, int *);

// One table kind. All builders share one signature, so the dispatch needs no case per kind.
struct KindEntry
{
    QString id;
    QString title;
    KindBuilder build = nullptr;
};

// The single source for ids, titles and builders: what scheduleTableKinds lists, scheduleKindTable
// can build, and the ids come out in this order. The list is made on first use and lives on, which
// keeps the pointers from kindEntry valid.
const QList<KindEntry> &kindEntries()
{
    static const QList<KindEntry> entries{
        {QStringLiteral("etapi"), QStringLiteral("Етапите – дни, продължителност и съдържание"), stageKindTable},
        {QStringLiteral("specialnosti"), QStringLiteral("Изпълнителският състав по специалности"), specialityTable},
        {QStringLiteral("mehanizacia"), QStringLiteral("Механизацията по етапи и дейности"), machineryTable},
        {QStringLiteral("resursi-dejnosti"), QStringLiteral("Ресурсите по дейности"), activityResourcesTable},
        {QStringLiteral("matrica"), QStringLiteral("Матрицата на отговорностите на ключовия екип"),
         responsibilityMatrix},
        {QStringLiteral("eksperti"), QStringLiteral("Ангажираността на ключовите експерти"), expertEngagementTable},
        {QStringLiteral("brigadi"), QStringLiteral("Бригадите и звената"), brigadeTable},
        {QStringLiteral("dostavki"), QStringLiteral("Графикът на доставките на материалите"), deliveryTable},
        {QStringLiteral("pokazateli"), QStringLiteral("Показателите на графика"), indicatorTable},
        {QStringLiteral("obobshteni"), QStringLiteral("Обобщените показатели (листът от ЛКГ)"),
         summaryIndicatorTable},
    };
    return entries;
}

// Compares the id exactly, case included; an unknown one gives null, which both callers test.
const KindEntry *kindEntry(const QString &id)
{
    for (const KindEntry &e : kindEntries()) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

void storeCount(int *rows, int count)
{
    if (rows)
        *rows = count;
}

bool isStage(const ScheduleTask &t)
{
    return t.group && t.level == 1;
}

// "Изкопи (дни 1–4); Обратен насип (дейности № 2–4, 6)".
QString stageContent(const Schedule &schedule, const QList<int> &members)
{
    // Numbers come from activities at any depth, names only from level 2. A level-3 activity thus
    // shows as a number alone, while a level-2 group shows as a name with its days.
    QList<int> numbers;
    QStringList parts;
    for (int i : members) {
        const ScheduleTask &t = schedule.tasks.at(i);
        if (!t.group)
            numbers.append(t.n);
        if (t.level == 2)
            parts.append(t.group ? nameWithDays(t) : t.name);
    }
    QString content = parts.join(QStringLiteral("; "));
    // The bracket closes the whole text and covers the whole stage, not just the last name before
    // it: in the example above, 2–4 and 6 may include activities of "Изкопи".
    if (!numbers.isEmpty()) {
        const QString word = numbers.size() == 1 ? QStringLiteral("дейност") : QStringLiteral("дейности");
        content += QStringLiteral(" (%1 № %2)").arg(word, numberRunsText(numbers));
    }
    return content;
}

// The maximum is the largest head count in one activity, not a sum: 4 in activity 2 and 6 in
// activity 5 give 6, with both activities in refs.
struct SpecialityUse
{
    QString name;
    double max = 0;
    QStringList refs;
};

QList<SpecialityUse> collectSpecialities(const Schedule &schedule)
{
    QList<SpecialityUse> uses;
    for (const ScheduleTask &t : schedule.tasks) {
        if (t.group)
            continue;
        const QString position = kssIdFromBasis(t.basis);
        const QString ref = position.isEmpty() ? QStringLiteral("№ %1").arg(t.n)
                                               : QStringLiteral("№ %1 (поз. %2)").arg(QString::number(t.n), position);
        for (const TaskResource &entry : crewList(t.speciality)) {
            auto it = std::find_if(uses.begin(), uses.end(),
                                   [&](const SpecialityUse &u) { return u.name == entry.name; });
            // insert returns the new element's place; the old iterator cannot be relied on once
            // the list has grown.
            if (it == uses.end())
                it = uses.insert(uses.end(), SpecialityUse{entry.name, 0, {}});
            it->max = std::max(it->max, entry.count);
            it->refs.append(ref);
        }
    }
    return uses;
}

// Gives a plain array for an activity and a group row object for a group, which is why it returns
// a QJsonValue. Both hold seven cells in the column order of activityResourcesTable; a group's
// name stands in the fourth, under the description.
QJsonValue activityResourcesRow(const ScheduleTask &t)
{
    static const QString dash = QStringLiteral("–");
    if (t.group) {
        QJsonArray cells{QString(), QString(), QString(), nameWithDays(t), QString(), QString(), QString()};
        return groupRow(cells);
    }
    QString crew = t.speciality;
    // Without a speciality text the worker number stands in, 5 giving "работници – 5"; without
    // that too the cell gets a dash.
    if (crew.isEmpty())
        crew = t.workers > 0 ? QStringLiteral("работници – %1").arg(formatNumber(t.workers)) : dash;
    const QString machines = machinesText(t);
    const QStringList experts = expertList(t.experts);
    // A quantity of 0 leaves its cell blank, while an activity without machines or experts text
    // gets a dash there.
    return QJsonArray{crew,
                      machines.isEmpty() ? dash : machines,
                      t.n,
                      t.name,
                      t.unit,
                      t.quantity != 0 ? numberCell(t.quantity) : QJsonValue(QString()),
                      t.experts.isEmpty() ? dash : experts.join(QStringLiteral("; "))};
}

} // namespace

QStringList scheduleTableKinds()
{
    QStringList ids;
    for (const KindEntry &e : kindEntries())
        ids.append(e.id);
    return ids;
}

QString scheduleKindTitle(const QString &id)
{
    const KindEntry *e = kindEntry(id);
    return e ? e->title : QString();
}

// The builder counts into a local, so the row number is known even when the caller passes null.
// That number decides the result: an unknown id and a table with headings but no counted rows both
// give an empty object, with 0 stored.
QJsonObject scheduleKindTable(const Schedule &schedule, const QString &id, int *rows)
{
    int count = 0;
    QJsonObject table;
    if (const KindEntry *e = kindEntry(id))
        table = e->build(schedule, &count);
    storeCount(rows, count);
    return count >= 1 ? table : QJsonObject();
}

QJsonObject stageKindTable(const Schedule &schedule, int *rows)
{
    QJsonArray body;
    for (int i = 0; i < schedule.tasks.size(); ++i) {
        const ScheduleTask &s = schedule.tasks.at(i);
        if (!isStage(s))
            continue;
        body.append(QJsonArray{s.name, rangeText(s.firstDay, s.lastDay), daysText(s.days),
                               stageContent(schedule, schedule.descendants(i))});
    }
    storeCount(rows, int(body.size()));
    // Headings, numbers and row cells go together by position, four of each; the numbers add up to
    // 100, as in the other tables here.
    return tableJson(QStringLiteral("Етапи на изпълнение – дни, продължителност и съдържание"),
                     {QStringLiteral("Етап / група дейности"), QStringLiteral("Дни"),
                      QStringLiteral("Продължителност"),
                      QStringLiteral("Съдържание (дейности от линейния календарен график)")},
                     {22, 9, 12, 57}, body);
}

QJsonObject specialityTable(const Schedule &schedule, int *rows)
{
    QJsonArray body;
    for (const SpecialityUse &u : collectSpecialities(schedule)) {
        // A speciality that came without a head count throughout has a maximum of 0 and gets a
        // blank cell.
        body.append(QJsonArray{u.name, u.max > 0 ? numberCell(u.max) : QJsonValue(QString()),
                               u.refs.join(QStringLiteral("; "))});
    }
    storeCount(rows, int(body.size()));
    return tableJson(
        QStringLiteral("Изпълнителски състав – специалност, най-голям брой в една дейност и дейностите по графика"),
        {QStringLiteral("Специалност (по графика)"), QStringLiteral("Макс. брой"),
         QStringLiteral("Дейности – № по графика (поз. по КСС)")},
        {30, 10, 60}, body);
}

QJsonObject machineryTable(const Schedule &schedule, int *rows)
{
    QJsonArray body;
    int count = 0;
    // Set by a stage even when it has no machines, so the run over all tasks below is kept for
    // schedules without a single stage.
    bool anyStage = false;
    for (int i = 0; i < schedule.tasks.size(); ++i) {
        if (!isStage(schedule.tasks.at(i)))
            continue;
        anyStage = true;
        machineryRows(schedule, body, count, i, schedule.descendants(i));
    }
    if (!anyStage && !schedule.tasks.isEmpty()) {
        // Holds the indexes 0 to size − 1; groups among them are skipped while the machines are
        // collected. Stage -1 leaves out the group row.
        QList<int> all(schedule.tasks.size());
        std::iota(all.begin(), all.end(), 0);
        machineryRows(schedule, body, count, -1, all);
    }
    // Counts pairs of machine and activity, not body.size(), which would include the stages' group
    // rows: one machine in three activities of a stage counts 3.
    storeCount(rows, count);
    return tableJson(
        QStringLiteral("Механизация по видове работи – наименование и брой по линейния календарен график"),
        {QStringLiteral("Механизация (наименование по графика)"), QStringLiteral("Брой"), QStringLiteral("№"),
         QStringLiteral("Дейност (наименование по графика)"), QStringLiteral("Дни")},
        {28, 7, 6, 49, 10}, body);
}

QJsonObject activityResourcesTable(const Schedule &schedule, int *rows)
{
    QJsonArray body;
    int count = 0;
    // Groups are written but not counted, so a schedule made of groups alone gives 0 and
    // scheduleKindTable returns an empty object for it.
    for (const ScheduleTask &t : schedule.tasks) {
        body.append(activityResourcesRow(t));
        if (!t.group)
            ++count;
    }
    storeCount(rows, count);
    return tableJson(
        QStringLiteral("Ресурси по дейности – изпълнителски състав, механизация и ключови експерти"),
        {QStringLiteral("Спец."), QStringLiteral("Мех."), QStringLiteral("№"), QStringLiteral("Описание"),
         QStringLiteral("м-ка"), QStringLiteral("к-во"), QStringLiteral("Ключови експерти")},
        {17, 17, 5, 30, 6, 8, 17}, body);
}

} // namespace tp
