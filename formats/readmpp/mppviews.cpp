/*
 * Turns a read project into Bulgarian text: each view builds one string of rows and lines and
 * returns it in a ToolResult with a short detail beside it. The helpers in the unnamed namespace
 * format single cells, rows and calendar lines, and the views put them together. taskHeader and
 * taskRow define one table layout, which the structure part of the summary reuses with no custom
 * columns and cuts to its first seven. The project is read through const references, so a shared
 * cached project stays unchanged.
 */
#include "formats/readmpp/mppviews.h"

#include "core/bgcount.h"
#include "formats/mppdocument.h"
#include "formats/mpptext.h"

#include <QSet>

#include <algorithm>

namespace mpp {
namespace {

constexpr int kPageRows = 100;
constexpr int kStructureRows = 60;
// Applies to each calendar separately; calendarText sums up the remainder in one closing line.
constexpr int kMaxExceptions = 80;

// Monday first, Sunday last; indexes count from Sunday as 0.
constexpr int kWeekOrder[7] = {1, 2, 3, 4, 5, 6, 0};

// The index counts from Sunday as 0. A day outside 0 to 6 gives an empty string, because value()
// checks the range.
QString dayName(int day)
{
    static const QStringList kNames = {
        QStringLiteral("нд"), QStringLiteral("пн"), QStringLiteral("вт"), QStringLiteral("ср"),
        QStringLiteral("чт"), QStringLiteral("пт"), QStringLiteral("сб"),
    };
    return kNames.value(day);
}

QString dayText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Cuts the row just before its count-th separator: "a | b | c" with count 2 finds separators at 1
// and 5, and left(5) gives "a | b". A row with fewer separators comes back whole.
QString firstColumns(const QString &row, int count)
{
    const QString sep = QStringLiteral(" | ");
    qsizetype at = -1;
    for (int i = 0; i < count; ++i) {
        at = row.indexOf(sep, at + 1);
        if (at < 0)
            return row;
    }
    return row.left(at);
}

// Text values win over numbers. A task without the field gives an empty string, so its cell stays
// in place and later columns do not shift; simplified() removes line breaks that would split the
// table row.
QString customValue(const Task &task, const QString &field)
{
    const auto text = task.textFields.constFind(field);
    if (text != task.textFields.constEnd())
        return text->simplified();
    const auto number = task.numberFields.constFind(field);
    if (number != task.numberFields.constEnd())
        return numberText(*number, 4);
    return {};
}

// Entered and computed custom columns, and the flag columns, of the summary.
QString customColumns(const Project &project)
{
    QStringList entered, computed;
    // A field is listed once, as computed if the project has a formula for it and as entered
    // otherwise. The id follows in brackets only where the title differs from it.
    for (const QString &field : usedCustomFields(project)) {
        const QString title = fieldTitle(project, field);
        const QString entry =
            title == field ? title : QStringLiteral("%1 (%2)").arg(title, field);
        (project.fieldFormulas.contains(field) ? computed : entered).append(entry);
    }
    QString out;
    if (!entered.isEmpty())
        out += QStringLiteral("Колони на файла с въведени данни: %1.\n").arg(entered.join(u"; "));
    if (!computed.isEmpty())
        out += QStringLiteral("Колони, сметнати от MS Project по формула (стойностите са от "
                              "последния запис): %1.\n")
                   .arg(computed.join(u"; "));
    QStringList fields = project.fieldAliases.keys();
    std::sort(fields.begin(), fields.end()); // the alias table has no order of its own
    QStringList flags;
    for (const QString &field : std::as_const(fields)) {
        // Flags are found through the alias table alone, so a flag column without an alias is not
        // listed, and one with an alias is listed whether or not a task sets it.
        if (field.startsWith(QLatin1String("Flag")))
            flags.append(QStringLiteral("%1 (%2)").arg(project.fieldAliases.value(field), field));
    }
    if (!flags.isEmpty())
        out += QStringLiteral("Колони-флагове (не се четат): %1.\n").arg(flags.join(u"; "));
    return out;
}

// Below the first level only summary tasks count; at level 1 and above ordinary tasks are let in
// too, so a flat schedule still has a structure to show.
bool inStructure(const Task &task, int depth)
{
    return isRealTask(task) && task.outlineLevel <= depth
        && (task.summary || task.outlineLevel <= 1);
}

// The deepest outline level, up to 6, whose summary tasks fit in 60 rows.
int structureDepth(const Project &project)
{
    // The count for a depth includes all shallower levels, so it can only grow with depth and the
    // loop may stop at the first level that does not fit. With 20, 45 and 70 rows at depths 2, 3
    // and 4 the result is 3.
    const auto count = [&project](int depth) {
        return std::count_if(project.tasks.cbegin(), project.tasks.cend(),
                             [depth](const Task &t) { return inStructure(t, depth); });
    };
    if (count(2) > kStructureRows)
        return 1;
    int depth = 2;
    for (int d = 3; d <= 6 && count(d) <= kStructureRows; ++d)
        depth = d;
    return depth;
}

QString structure(const Project &project)
{
    // The header and the rows must be cut to the same number of columns. Seven keeps everything
    // from the row number to the finish date.
    const int depth = structureDepth(project);
    QString out = QStringLiteral("Структура (обобщаващите задачи до ниво %1):\n%2\n")
                      .arg(QString::number(depth), firstColumns(taskHeader(project, {}), 7));
    int rows = 0;
    for (const Task &t : project.tasks) {
        // Rows can be lost here only at depth 1, which structureDepth returns without checking
        // that it fits; a greater depth is chosen only when its rows are within the limit.
        if (rows >= kStructureRows)
            break;
        if (!inStructure(t, depth))
            continue;
        out += firstColumns(taskRow(project, t, {}), 7) + QLatin1Char('\n');
        ++rows;
    }
    return out;
}

// Bit d stands for day d, with Sunday in bit 0. The value 34 has bits 1 and 5 set and gives "пн,
// пт"; walking kWeekOrder puts Sunday last.
QString weekdaysOf(int bits)
{
    QStringList days;
    for (const int d : kWeekOrder) {
        if (bits & (1 << d))
            days.append(dayName(d));
    }
    return days.join(u", ");
}

// Returns a suffix for exceptionLine, empty when there is nothing to add to the dates.
QString recurrenceText(const CalendarException &e)
{
    switch (e.recurrence) {
    // Day and month are padded to two digits: day 5 of month 1 reads "05.01".
    case 2:
        return QStringLiteral(" — всяка година на %1.%2")
            .arg(e.day, 2, 10, QLatin1Char('0'))
            .arg(e.month, 2, 10, QLatin1Char('0'));
    case 4: return QStringLiteral(" — всеки месец на %1-о число").arg(e.day);
    // The ordinal appears from a period of 2 on: 2 gives "всяка 2-а седмица", while 0 or 1 gives
    // plain "всяка седмица".
    case 6:
        return QStringLiteral(" — всяка %1седмица в %2")
            .arg(e.period >= 2 ? QStringLiteral("%1-а ").arg(e.period) : QString(),
                 weekdaysOf(e.weekdays));
    // A period below 2 adds no text, which leaves the date range to speak for itself.
    case 7: return e.period >= 2 ? QStringLiteral(" — през %1 дни").arg(e.period) : QString();
    case 3:
    case 5: return QStringLiteral(" — повтарящо се по ден от седмицата в месеца (не е приложено)");
    default: return {};
    }
}

// The end date is printed only when it differs from the start, so a one-day exception shows a
// single date. All five parts go into one arg call, so a "%" sequence in the name is not taken for
// a placeholder.
QString exceptionLine(const CalendarException &e)
{
    return QStringLiteral("  %1 %2%3%4%5\n")
        .arg(e.working ? QStringLiteral("работно:") : QStringLiteral("неработно:"),
             dayText(e.from),
             e.to != e.from ? QStringLiteral(" – ") + dayText(e.to) : QString(),
             recurrenceText(e),
             e.name.isEmpty() ? QString() : QStringLiteral(" („%1“)").arg(e.name));
}

QString calendarText(const Calendar &c)
{
    QStringList working, off;
    // c.working is indexed from Sunday as 0, like dayName; kWeekOrder changes only the order of
    // listing.
    for (const int d : kWeekOrder)
        (c.working[size_t(d)] ? working : off).append(dayName(d));
    QString out = QStringLiteral("- „%1“: работни дни %2%3\n")
                      .arg(c.name, working.join(u", "),
                           off.isEmpty() ? QStringLiteral(" (всички)")
                                         : QStringLiteral("; почивни ") + off.join(u", "));
    // With 95 exceptions, 80 lines are printed and the closing line reports 15 more.
    const qsizetype shown = std::min<qsizetype>(c.exceptions.size(), kMaxExceptions);
    for (qsizetype i = 0; i < shown; ++i)
        out += exceptionLine(c.exceptions[i]);
    if (c.exceptions.size() > kMaxExceptions)
        out += QStringLiteral("  … и още %1 изключения\n").arg(c.exceptions.size() - kMaxExceptions);
    return out;
}

// The fourth column depends on the type: for type 0 it is maxUnits as a percentage, so 1.5 reads
// "150%", and for the others the material label. The task count and unit sum come from
// resourcesView.
QString resourceRow(const Resource &r, int tasks, double units)
{
    const QString kind = r.type == 1 ? QStringLiteral("материал")
        : r.type == 2               ? QStringLiteral("разход")
                                    : QStringLiteral("труд");
    const QString limit =
        r.type == 0 ? numberText(r.maxUnits * 100, 2) + QLatin1Char('%') : r.materialLabel;
    return QStringList{QString::number(r.id), r.name, kind, limit, r.group,
                       QString::number(tasks), numberText(units, 2)}
        .join(u" | ");
}

} // namespace

// The division rounds up, so 250 rows make 3 pages; a request for page 9 then shows page 3, with
// first 200 and count 50. No rows give 0 pages but still page 1, with count 0, so callers can loop
// over the slice without a special case.
PageSlice pageSlice(int rows, int requested)
{
    PageSlice s;
    s.pages = (rows + kPageRows - 1) / kPageRows;
    s.shown = std::max(1, std::min(requested, s.pages));
    s.first = (s.shown - 1) * kPageRows;
    s.count = std::clamp(rows - s.first, 0, kPageRows);
    return s;
}

// Both numbers must be 0 for a task to be ruled out as the project summary; one of them alone is
// not enough.
bool isRealTask(const Task &task)
{
    return !task.isNull && (task.uid != 0 || task.id != 0);
}

// The titles must stay in the order of the cells in taskRow, and the first seven in the place that
// structure expects.
QString taskHeader(const Project &project, const QStringList &columns)
{
    QString out = QStringLiteral("№ | ниво | име | вид | продължителност | начало | край | % | "
                                 "предшественици | ресурси | критична | резерв");
    for (const QString &field : columns)
        out += QStringLiteral(" | ") + fieldTitle(project, field);
    return out;
}

QString taskRow(const Project &project, const Task &task, const QStringList &columns)
{
    QString kind = kindText(task);
    if (task.manual)
        kind += QStringLiteral(", ръчна");
    if (!task.active)
        kind += QStringLiteral(", неактивна");
    // Summary tasks leave the critical and slack cells empty instead of dropping them, which keeps
    // later columns under their titles.
    QStringList cells{
        QString::number(task.id),
        QString::number(task.outlineLevel),
        task.name.simplified(),
        kind,
        durationText(task.duration, task.durationUnits, task.estimated, project),
        dateText(task.start, project, false),
        dateText(task.finish, project, true),
        numberText(task.percentComplete, 2),
        predecessorsText(task, project),
        task.resourceNames.join(u"; "),
        task.summary ? QString() : task.critical ? QStringLiteral("да") : QStringLiteral("не"),
        task.summary ? QString()
                     : durationText(task.totalSlack, QStringLiteral("d"), false, project),
    };
    // Same list and order as in taskHeader; callers must pass both functions the same columns.
    for (const QString &field : columns)
        cells.append(customValue(task, field));
    return cells.join(u" | ");
}

ToolResult summaryView(const Project &project, const QString &name)
{
    QString text = QStringLiteral("График „%1“ (MS Project):\n").arg(name);
    const DocContent doc = toDocument(project);
    // The project facts are taken from the first sheet of the document form, as label and value.
    // value() gives an empty string for a row that is too short.
    if (!doc.sheets.isEmpty()) {
        for (const QStringList &row : doc.sheets.first().rows)
            text += QStringLiteral("- %1: %2\n").arg(row.value(0), row.value(1));
    }
    text += customColumns(project);
    text += structure(project);
    text += QStringLiteral("Задачите — what: tasks (с филтри: from/to, under, level, name, only, "
                           "period_from/period_to, resource; columns — колоните на файла).");
    // Counts all real tasks, not just those the structure had room for.
    const auto tasks = std::count_if(project.tasks.cbegin(), project.tasks.cend(), isRealTask);
    ToolResult r;
    r.text = text;
    r.detail = QStringLiteral("%1 · %2 – %3")
                   .arg(bgnum::counted(tasks, QStringLiteral("задача"), QStringLiteral("задачи")), dayText(project.start.date()),
                        dayText(project.finish.date()));
    return r;
}

ToolResult calendarsView(const Project &project, const QString &name)
{
    QString text = QStringLiteral("Календарите на „%1“ (календар на проекта: „%2“):\n")
                       .arg(name, project.calendarName);
    int listed = 0, resourceCalendars = 0;
    for (const Calendar &c : project.calendars) {
        // Calendars based on another one are not printed in full: those tied to a resource are
        // only counted, the rest are passed over.
        if (c.baseUid >= 0 && c.resourceUid > 0)
            ++resourceCalendars;
        if (c.baseUid >= 0 || c.name.trimmed().isEmpty())
            continue;
        text += calendarText(c);
        ++listed;
    }
    if (resourceCalendars > 0)
        text += QStringLiteral("Календари на ресурси (наследяват основния): %1.\n")
                    .arg(resourceCalendars);
    ToolResult r;
    r.text = text;
    r.detail = QStringLiteral("%1 календара").arg(listed);
    return r;
}

ToolResult resourcesView(const Project &project, const QString &name, int page)
{
    // A resource's entry starts at zero when its first assignment is met. Summing once up front
    // avoids a pass over all assignments for each row.
    QHash<int, std::pair<int, double>> byResource; // assignments and their units
    for (const Assignment &a : project.assignments) {
        auto &sum = byResource[a.resourceUid];
        ++sum.first;
        sum.second += a.units;
    }
    const int total = int(project.resources.size());
    const PageSlice slice = pageSlice(total, page);
    QStringList rows;
    for (int i = slice.first; i < slice.first + slice.count; ++i) {
        const Resource &res = project.resources[i];
        // A resource without assignments is missing from the hash, and value() then gives 0 tasks
        // and 0 units.
        const auto sum = byResource.value(res.uid);
        rows.append(resourceRow(res, sum.first, sum.second));
    }
    ToolResult r;
    // One arg call fills all four places, so "%" sequences in the file or resource names are not
    // replaced by later values.
    r.text = QStringLiteral("Ресурсите на „%1“ — %2%3:\n№ | име | вид | макс. единици / мярка | "
                            "група | задачи | сбор единици по задачите\n%4")
                 .arg(name, QString::number(total),
                      slice.pages >= 2 ? QStringLiteral(" (страница %1 от %2)")
                                             .arg(slice.shown)
                                             .arg(slice.pages)
                                       : QString(),
                      rows.join(u'\n'));
    r.detail = QStringLiteral("%1 ресурса").arg(total);
    return r;
}

} // namespace mpp
