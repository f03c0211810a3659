/*
 * Turns a parsed schedule into the JSON tables that chapters include. The table builders gather
 * rows as cell arrays and hand them, with a caption and a column list, through tableObject to
 * tableJson, which sets the object's keys. Cells are matched to columns by position alone, so a
 * change to a column list needs the same change in the function that makes its cells. Durations,
 * quantities and worker counts pass through numberCell, and task groups become group rows. The two
 * builders that take a task index check it first and report how many rows they made.
 */
#include "domains/tp/schedule/scheduletables.h"

#include "domains/tp/schedule/kindcells.h"
#include "domains/kss/bill.h"
#include "domains/kss/schedulewording.h"

#include <QJsonArray>
#include <QStringList>

#include <cmath>

namespace tp {

namespace {

// Marks a value that does not apply in the crew and resources tables.
const QString &notApplicable()
{
    static const QString dash = QStringLiteral("—");
    return dash;
}

// Header and width stay together here, so a column added or removed cannot shift one list against
// the other.
struct TableColumn
{
    QString header;
    // A share relative to the other columns, not a unit of length.
    int width = 0;
};

QJsonObject tableObject(const QString &caption, const QList<TableColumn> &columns, const QJsonArray &rows)
{
    QStringList headers;
    QList<int> widths;
    for (const TableColumn &c : columns) {
        headers.append(c.header);
        widths.append(c.width);
    }
    return tableJson(caption, headers, widths, rows);
}

// The callers' `rows` argument defaults to null, so the count is written only when it was asked
// for.
void setRows(int *rows, int value)
{
    if (rows)
        *rows = value;
}

// Both forms carry the same cells; only the group flag decides whether they are wrapped as a group
// row.
QJsonValue taskTableRow(const ScheduleTask &task, const QJsonArray &cells)
{
    return task.group ? QJsonValue(groupRow(cells)) : QJsonValue(cells);
}

// One task with a speciality is enough to give the whole table the extra column.
bool anySpeciality(const Schedule &schedule)
{
    for (const ScheduleTask &t : schedule.tasks) {
        if (!t.speciality.isEmpty())
            return true;
    }
    return false;
}

// A task without links gives an empty cell, because joining an empty list yields an empty string.
QString linksText(const ScheduleTask &task)
{
    QStringList parts;
    for (const ScheduleLink &l : task.links)
        parts.append(linkText(l));
    return parts.join(QStringLiteral("; "));
}

// The order must follow the columns of sequenceTable, and `withSpeciality` must be the value used
// there: eight cells without it, nine with it.
QJsonArray sequenceCells(const ScheduleTask &t, bool withSpeciality)
{
    QJsonArray cells{t.n, t.name, numberCell(t.days), linksText(t), t.firstDay, t.lastDay};
    // Groups and tasks without workers get a blank cell instead of 0. The explicit QJsonValue
    // gives both branches one type.
    cells.append(t.group || t.workers <= 0 ? QJsonValue(QString()) : numberCell(t.workers));
    cells.append(t.group ? QString() : machinesText(t));
    if (withSpeciality)
        cells.append(t.group ? QString() : t.speciality);
    return cells;
}

// "Насип (поз. 7 – 40 м3)", "Насип (поз. 7)", "Насип (40 м3)" or "Насип".
QString crewActivityName(const ScheduleTask &t)
{
    const QString position = kssIdFromBasis(t.basis);
    const QString quantity = quantityText(t);
    if (position.isEmpty() && quantity.isEmpty())
        return t.name;
    QString inner = position.isEmpty() ? QString() : QStringLiteral("поз. %1").arg(position);
    // The sum binds tighter than the conditional, so the dash is added only after a position:
    // "поз. 7" grows to "поз. 7 – 40 м3", while a quantity alone stays "40 м3".
    if (!quantity.isEmpty())
        inner += position.isEmpty() ? quantity : QStringLiteral(" – ") + quantity;
    // Both texts go in through one arg call, so a "%2" inside a task name is not replaced by the
    // bracket text.
    return QStringLiteral("%1 (%2)").arg(t.name, inner);
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? notApplicable() : text;
}

QJsonValue crewRow(const ScheduleTask &t)
{
    // The three blanks keep a group at six cells, so its days still fall under the last header.
    if (t.group)
        return groupRow(QJsonArray{t.n, t.name, QString(), QString(), QString(), dayRange(t.firstDay, t.lastDay)});
    // A named speciality wins over the bare worker count, which is used only as a fallback; with
    // neither, the cell becomes a dash.
    QString crew = t.speciality;
    if (crew.isEmpty() && t.workers > 0)
        crew = QStringLiteral("работници – %1").arg(formatNumber(t.workers));
    const QString days = QStringLiteral("%1 (%2)").arg(dayRange(t.firstDay, t.lastDay), daysText(t.days));
    return QJsonArray{t.n, crewActivityName(t), orDash(crew), orDash(machinesText(t)), orDash(t.experts), days};
}

// Gives six cells, or eight with quantities. The same flag must go to stageColumns, or the cells
// slide under the wrong headers.
QJsonArray stageCells(const ScheduleTask &t, bool withQuantities)
{
    QJsonArray cells{t.n, t.name};
    if (withQuantities) {
        cells.append(t.group ? QString() : t.unit);
        // A quantity of 0 means that none was given, so the cell is blank.
        cells.append(t.group || t.quantity == 0 ? QJsonValue(QString()) : numberCell(t.quantity));
    }
    cells.append(t.firstDay);
    cells.append(t.lastDay);
    cells.append(numberCell(t.days));
    cells.append(t.group ? QString() : resourcesText(t));
    return cells;
}

// Both variants add up to 100. The two quantity columns need 6 + 9 = 15, taken from the activity
// (40 to 34), the resources (29 to 22) and one from each of the two day columns.
QList<TableColumn> stageColumns(bool withQuantities)
{
    if (!withQuantities) {
        return {{QStringLiteral("№"), 6}, {QStringLiteral("Дейност"), 40}, {QStringLiteral("Начало, ден"), 9},
                {QStringLiteral("Край, ден"), 9}, {QStringLiteral("Дни"), 7}, {QStringLiteral("Ресурси"), 29}};
    }
    return {{QStringLiteral("№"), 6},           {QStringLiteral("Дейност"), 34},   {QStringLiteral("М-ка"), 6},
            {QStringLiteral("К-во"), 9},        {QStringLiteral("Начало, ден"), 8}, {QStringLiteral("Край, ден"), 8},
            {QStringLiteral("Дни"), 7},         {QStringLiteral("Ресурси"), 22}};
}

} // namespace

QJsonValue numberCell(double value)
{
    // JSON has no form for NaN or infinity, so such a value becomes 0.
    if (!std::isfinite(value))
        return 0;
    // The bound keeps the cast well inside the range of qint64. Rounding before the cast matters:
    // 2.9999999999 counts as whole and must give 3, where a bare cast would give 2.
    if (detail::isWhole(value) && std::fabs(value) < 1e15)
        return static_cast<qint64>(std::round(value));
    // For example, 2.347 becomes 234.7, then 235, then 2.35.
    return std::round(value * 100) / 100;
}

// Headers and widths are paired by index and their lengths are not compared here, so the caller
// must pass lists of equal length.
QJsonObject tableJson(const QString &caption, const QStringList &headers, const QList<int> &widths,
                      const QJsonArray &rows)
{
    QJsonArray widthCells;
    for (int w : widths)
        widthCells.append(w);
    QJsonObject table;
    table.insert(QStringLiteral("zaglavie"), caption);
    table.insert(QStringLiteral("koloni"), QJsonArray::fromStringList(headers));
    table.insert(QStringLiteral("shirini"), widthCells);
    table.insert(QStringLiteral("redove"), rows);
    return table;
}

QJsonObject sequenceTable(const Schedule &schedule)
{
    const bool withSpeciality = anySpeciality(schedule);
    QList<TableColumn> columns{{QStringLiteral("№"), 5},           {QStringLiteral("Вид дейност"), 33},
                               {QStringLiteral("Продълж., дни"), 8}, {QStringLiteral("Връзки"), 12},
                               {QStringLiteral("Начало, ден"), 7},   {QStringLiteral("Край, ден"), 7},
                               {QStringLiteral("Работници"), 8},     {QStringLiteral("Механизация и оборудване"), 20}};
    // The widths then add up to 116 instead of 100, which works because they are relative.
    if (withSpeciality)
        columns.append({QStringLiteral("Изпълнителски състав"), 16});
    QJsonArray rows;
    for (const ScheduleTask &t : schedule.tasks)
        rows.append(taskTableRow(t, sequenceCells(t, withSpeciality)));
    return tableObject(
        QStringLiteral("Технологична последователност и взаимна обвързаност на дейностите (по линейния календарен график)"),
        columns, rows);
}

QJsonObject crewTable(const Schedule &schedule, int group, int *rows)
{
    // The check comes before the list is indexed, since QList::at requires a valid index. The
    // count is reset too, so a caller's old value does not survive.
    if (group < 0 || group >= schedule.tasks.size()) {
        setRows(rows, 0);
        return {};
    }
    const ScheduleTask &g = schedule.tasks.at(group);
    QJsonArray body;
    // The chosen task heads the table as a group row whatever its own flag says.
    body.append(groupRow(QJsonArray{g.n, g.name, QString(), QString(), QString(), dayRange(g.firstDay, g.lastDay)}));
    for (int i : schedule.descendants(group))
        body.append(crewRow(schedule.tasks.at(i)));
    // The heading row is included, so a group with three members reports 4.
    setRows(rows, int(body.size()));
    const QList<TableColumn> columns{{QStringLiteral("№"), 5},
                                     {QStringLiteral("Дейност (позиция по КСС)"), 30},
                                     {QStringLiteral("Изпълнителски състав"), 18},
                                     {QStringLiteral("Механизация"), 18},
                                     {QStringLiteral("Ключови експерти"), 17},
                                     {QStringLiteral("Дни"), 12}};
    return tableObject(QStringLiteral("Изпълнителски състав, механизация и ключови експерти – %1").arg(g.name),
                       columns, body);
}

QJsonObject stageTable(const Schedule &schedule, int stage, bool withQuantities, int depth, int *rows)
{
    if (stage < 0 || stage >= schedule.tasks.size()) {
        setRows(rows, 0);
        return {};
    }
    const ScheduleTask &s = schedule.tasks.at(stage);
    QJsonArray body;
    body.append(taskTableRow(s, stageCells(s, withQuantities)));
    for (int i : schedule.descendants(stage)) {
        const ScheduleTask &t = schedule.tasks.at(i);
        // Depth is measured from the stage, not from the top of the schedule: a stage on level 1
        // with depth 2 keeps levels 2 and 3. The count below is taken after this filter.
        if (depth < 1 || t.level <= s.level + depth)
            body.append(taskTableRow(t, stageCells(t, withQuantities)));
    }
    setRows(rows, int(body.size()));
    const QString caption =
        QStringLiteral("%1 – %2 (%3)").arg(s.name, dayRange(s.firstDay, s.lastDay), daysText(s.days));
    return tableObject(caption, stageColumns(withQuantities), body);
}

QJsonObject resourcesTable(const Schedule &schedule)
{
    QJsonArray body;
    for (const ScheduleResource &r : schedule.resources) {
        // Materials get a dash for the peak and for the count multiplied by days; other kinds show
        // numbers. The kind is compared as exact text.
        const bool material = r.kind == QStringLiteral("материал");
        body.append(QJsonArray{r.name, r.kind, material ? QJsonValue(notApplicable()) : numberCell(r.peak),
                               dayRange(r.firstDay, r.lastDay), r.activities,
                               material ? QJsonValue(notApplicable()) : numberCell(r.usage)});
    }
    const QList<TableColumn> columns{{QStringLiteral("Ресурс"), 34},  {QStringLiteral("Вид"), 13},
                                     {QStringLiteral("Най-много едновременно"), 13},
                                     {QStringLiteral("Период"), 15}, {QStringLiteral("Дейности"), 10},
                                     {QStringLiteral("Бройки × дни"), 15}};
    return tableObject(QStringLiteral("Ресурси по линейния календарен график"), columns, body);
}

} // namespace tp
