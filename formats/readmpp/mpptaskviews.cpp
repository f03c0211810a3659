// The tasks and assignments views of read_mpp: the tasks selected by the
// filters of the call's input, paged 100 rows at a time.
#include "formats/readmpp/mppviews.h"

#include "core/bgcount.h"
#include "formats/mpptext.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <limits>
#include <optional>

namespace mpp {
namespace {

// How many tasks of the shown page are also given as short lines in ToolResult::lines.
constexpr int kCardLines = 12;

// The filters of one call, followed by what they selected. An upper limit that was not given is
// the largest qint64; an empty word list or an invalid date switches its filter off.
struct Selection
{
    qint64 from = 0;
    qint64 to = std::numeric_limits<qint64>::max();
    qint64 levelLimit = std::numeric_limits<qint64>::max();
    QString only;
    QStringList nameWords;
    QStringList resourceWords;
    QDate periodStart;
    QDate periodEnd;
    bool under = false;
    // Stays -1 until the row named by "under" is found.
    qsizetype subtreeTask = -1;
    qsizetype subtreeFirst = 0; // the subtree's index range [first, end)
    qsizetype subtreeEnd = 0;
    // Field ids as usedCustomFields() gives them, not the aliases the caller may have typed.
    QStringList columns;

    QList<qsizetype> selected; // task indexes in list order
    // Counted before the filters, for the "N of M" in the heading.
    int total = 0;             // real tasks
};

// Lower-cases the text and splits it at white space, so "  Нов  Покрив " gives "нов" and "покрив".
// Blank text gives an empty list, which matches everything.
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    return text.toLower().split(kSpace, Qt::SkipEmptyParts);
}

// The first format that fits wins. "2024-03-05", "05.03.2024" and "5.3.2024" all give 5 March
// 2024; a day that does not exist, such as 31.02.2024, gives nothing.
std::optional<QDate> parseDate(const QString &value)
{
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy"),
                                  QStringLiteral("d.M.yyyy")}) {
        const QDate d = QDate::fromString(value, format);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// Reads "period_from" and "period_to"; an error message when one is unreadable.
QString readPeriod(const QJsonObject &input, Selection *s)
{
    for (const auto &[key, target] :
         {std::pair{QStringLiteral("period_from"), &s->periodStart},
          std::pair{QStringLiteral("period_to"), &s->periodEnd}}) {
        // A key that is absent or not a string reads as empty and leaves that end of the period
        // open.
        const QString raw = input.value(key).toString();
        const QString value = raw.trimmed();
        if (value.isEmpty())
            continue;
        const std::optional<QDate> date = parseDate(value);
        if (!date)
            return QStringLiteral("Датата „%1“ не се чете — пиши я като ГГГГ-ММ-ДД.").arg(raw);
        *target = *date;
    }
    return {};
}

// Finds the row and the run of deeper tasks right after it. With outline levels 1, 2, 3, 2, 1 and
// the first row as head, the range is [1, 4): the head itself is outside it, and the next row of
// level 1 ends it.
QString readSubtree(const Project &project, const QJsonObject &input, Selection *s)
{
    if (!input.contains(QStringLiteral("under")))
        return {};
    const qint64 row = input.value(QStringLiteral("under")).toInteger();
    s->under = true;
    // Walks from the end and stops at the first hit, so the last task wins if several share an id.
    for (qsizetype i = project.tasks.size() - 1; i >= 0 && s->subtreeTask < 0; --i) {
        if (!project.tasks[i].isNull && project.tasks[i].id == row)
            s->subtreeTask = i;
    }
    if (s->subtreeTask < 0)
        return QStringLiteral("В графика няма ред № %1.").arg(row);
    const Task &head = project.tasks[s->subtreeTask];
    s->subtreeFirst = s->subtreeTask + 1;
    s->subtreeEnd = s->subtreeFirst;
    // Rows marked isNull do not end the subtree; their outline level is not looked at.
    while (s->subtreeEnd < project.tasks.size()) {
        const Task &t = project.tasks[s->subtreeEnd];
        if (!t.isNull && t.outlineLevel <= head.outlineLevel)
            break;
        ++s->subtreeEnd;
    }
    // A row without subtasks is answered with a message, so that it is not mistaken for filters
    // that matched nothing.
    if (s->subtreeEnd == s->subtreeFirst)
        return QStringLiteral("Ред № %1 „%2“ няма подзадачи.")
            .arg(QString::number(row), head.name.simplified());
    return {};
}

// The first used custom field named by its id or alias, ignoring case.
QString fieldNamed(const Project &project, const QStringList &used, const QString &wanted)
{
    // Id and alias are both tried before moving on, so an earlier field's alias wins over a later
    // field's id.
    for (const QString &field : used) {
        if (field.compare(wanted, Qt::CaseInsensitive) == 0
            || project.fieldAliases.value(field).compare(wanted, Qt::CaseInsensitive) == 0)
            return field;
    }
    return {};
}

QString readColumns(const Project &project, const QJsonObject &input, Selection *s)
{
    // Only used fields can be asked for. Unknown names are collected, not refused one at a time,
    // so that one message lists them all next to the columns that exist.
    const QStringList used = usedCustomFields(project);
    QStringList unknown;
    for (const QJsonValue &v : input.value(QStringLiteral("columns")).toArray()) {
        const QString raw = v.toString();
        const QString wanted = raw.trimmed();
        // "all" replaces what was gathered so far and ends the reading: names after it are not
        // checked, but an unknown one before it still gives the error.
        if (wanted.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            s->columns = used;
            break;
        }
        // Asking for one field by both its id and its alias gives one column.
        const QString field = fieldNamed(project, used, wanted);
        if (field.isEmpty())
            unknown.append(raw);
        else if (!s->columns.contains(field))
            s->columns.append(field);
    }
    if (unknown.isEmpty())
        return {};
    QStringList titles;
    for (const QString &field : used)
        titles.append(fieldTitle(project, field));
    return QStringLiteral("Във файла няма колона %1. Колоните с данни: %2.")
        .arg(unknown.join(u", "), titles.isEmpty() ? QStringLiteral("няма") : titles.join(u"; "));
}

// An empty or unknown value lets each task pass. Summary rows are left out of "critical" even when
// they are marked critical.
bool passesOnly(const Task &t, const QString &only)
{
    if (only == QLatin1String("critical"))
        return t.critical && !t.summary;
    if (only == QLatin1String("milestones"))
        return t.milestone;
    if (only == QLatin1String("summaries"))
        return t.summary;
    if (only == QLatin1String("leaves"))
        return !t.summary;
    return true;
}

// Matches parts of words and minds case, so the caller passes text in lower case like the words
// from wordsOf(). An empty list gives true.
bool containsAll(const QString &text, const QStringList &words)
{
    return std::all_of(words.cbegin(), words.cend(),
                       [&text](const QString &w) { return text.contains(w); });
}

// The filters are joined by "and": the first that fails rejects the task.
bool selects(const Selection &s, const Task &t, qsizetype index)
{
    if (t.id < s.from || t.id > s.to || t.outlineLevel > s.levelLimit)
        return false;
    if (s.under && (index < s.subtreeFirst || index >= s.subtreeEnd))
        return false;
    if (!passesOnly(t, s.only))
        return false;
    // Together with the next test this keeps tasks that overlap the period. For 1 to 31 March, a
    // task from 20 February to 5 March passes, and one that finished on 28 February does not. A
    // task without a finish date fails once a start of the period is given.
    if (s.periodStart.isValid() && (!t.finish.isValid() || t.finish.date() < s.periodStart))
        return false;
    // A task without a start date is not rejected by this end of the period.
    if (s.periodEnd.isValid() && t.start.isValid() && t.start.date() > s.periodEnd)
        return false;
    // The separator keeps a word from matching across two neighbouring names. The words may still
    // come from different resources of the same task.
    return containsAll(t.name.toLower(), s.nameWords)
        && containsAll(t.resourceNames.join(u';').toLower(), s.resourceWords);
}

// Reads the filters and selects the tasks; an error message on failure.
QString select(const Project &project, const QJsonObject &input, Selection *s)
{
    s->from = input.value(QStringLiteral("from")).toInteger(0);
    // Presence is tested for "to" and "level" because a missing value would read as 0 and shut out
    // nearly everything.
    if (input.contains(QStringLiteral("to")))
        s->to = input.value(QStringLiteral("to")).toInteger();
    if (input.contains(QStringLiteral("level")))
        s->levelLimit = input.value(QStringLiteral("level")).toInteger();
    s->only = input.value(QStringLiteral("only")).toString();
    s->nameWords = wordsOf(input.value(QStringLiteral("name")).toString());
    s->resourceWords = wordsOf(input.value(QStringLiteral("resource")).toString());
    // Each reader runs only if the one before it found no error, so the caller gets the first
    // problem alone.
    QString error = readPeriod(input, s);
    if (error.isEmpty())
        error = readSubtree(project, input, s);
    if (error.isEmpty())
        error = readColumns(project, input, s);
    if (!error.isEmpty())
        return error;
    // Going through the tasks by index keeps the selection in list order and lets selects()
    // compare with the subtree range.
    for (qsizetype i = 0; i < project.tasks.size(); ++i) {
        const Task &t = project.tasks[i];
        if (!isRealTask(t))
            continue;
        ++s->total;
        if (selects(*s, t, i))
            s->selected.append(i);
    }
    return {};
}

// Relies on select() having succeeded: only then is subtreeTask a valid index when under is set.
QString headingNote(const Project &project, const Selection &s, const QJsonObject &input)
{
    if (!s.under)
        return {};
    return QStringLiteral(" (под ред № %1 „%2“)")
        .arg(QString::number(input.value(QStringLiteral("under")).toInteger()),
             project.tasks[s.subtreeTask].name.simplified().left(60));
}

ToolResult tasksView(const Project &project, const QString &name, const QJsonObject &input,
                     int page, const Selection &s)
{
    const int count = int(s.selected.size());
    const PageSlice slice = pageSlice(count, page);
    // The values go into one arg() call, which replaces all the markers in a single pass, so a
    // file or task name containing "%1" is left as it is.
    QString text = QStringLiteral("Задачите на „%1“ — %2 от %3%4%5:\n%6\n")
                       .arg(name, QString::number(count), QString::number(s.total),
                            headingNote(project, s, input),
                            slice.pages >= 2 ? QStringLiteral("; страница %1 от %2")
                                                   .arg(slice.shown)
                                                   .arg(slice.pages)
                                             : QString(),
                            taskHeader(project, s.columns));
    ToolResult r;
    // The slice counts positions in the selection, which then lead to the task indexes.
    for (int i = slice.first; i < slice.first + slice.count; ++i) {
        const Task &t = project.tasks[s.selected[i]];
        text += taskRow(project, t, s.columns) + QLatin1Char('\n');
        if (r.lines.size() < kCardLines)
            r.lines.append(QStringLiteral("%1. %2").arg(QString::number(t.id),
                                                        t.name.simplified().left(90)));
    }
    if (count == 0)
        text += QStringLiteral("— няма задачи по този филтър\n");
    if (page < slice.pages)
        text += QStringLiteral("[Продължава — page: %1.]\n").arg(page + 1);
    if (!project.warnings.isEmpty())
        text += QStringLiteral("Бележки за файла: %1\n").arg(project.warnings.join(u' '));
    r.text = text;
    // Counts the whole selection, not just the page shown.
    r.detail = QStringLiteral("%1 от %2").arg(count).arg(bgnum::counted(s.total, QStringLiteral("задача"), QStringLiteral("задачи")));
    return r;
}

ToolResult assignmentsView(const Project &project, const QString &name, int page,
                           const Selection &s)
{
    // The task filters apply here through the uids: an assignment is listed when its task was
    // selected.
    QSet<int> uids;
    for (const qsizetype i : s.selected)
        uids.insert(project.tasks[i].uid);
    QStringList rows;
    for (const Assignment &a : project.assignments) {
        if (!uids.contains(a.taskUid))
            continue;
        const Task *task = project.taskByUid(a.taskUid);
        const Resource *res = project.resourceByUid(a.resourceUid);
        // An assignment whose task or resource cannot be found is left out, and so is not counted
        // in the heading either.
        if (!task || !res)
            continue;
        // The heading gives work in hours, hence the division: 480 becomes 8.
        rows.append(QStringList{QString::number(task->id), task->name.simplified().left(80),
                                res->name, numberText(a.units, 4), numberText(a.work / 60, 2)}
                        .join(u" | "));
    }
    // Paging comes after all rows are built, because their number is known only once the unmatched
    // assignments are dropped. The rows keep the order of project.assignments.
    const PageSlice slice = pageSlice(int(rows.size()), page);
    ToolResult r;
    r.text = QStringLiteral("Назначенията в „%1“ — %2%3:\n№ | задача | ресурс | единици | "
                            "работа, ч\n%4")
                 .arg(name, QString::number(rows.size()),
                      slice.pages >= 2 ? QStringLiteral(" (страница %1 от %2)")
                                             .arg(slice.shown)
                                             .arg(slice.pages)
                                       : QString(),
                      rows.mid(slice.first, slice.count).join(u'\n'));
    r.detail = QStringLiteral("%1 назначения").arg(rows.size());
    return r;
}

} // namespace

// Both views share one selection, so the same input covers the same tasks in each. An unreadable
// filter ends the call with its message before any view is built.
ToolResult taskView(const Project &project, const QString &name, const QJsonObject &input,
                    int page, bool assignments)
{
    Selection s;
    const QString error = select(project, input, &s);
    if (!error.isEmpty())
        return ToolResult::error(error);
    return assignments ? assignmentsView(project, name, page, s)
                       : tasksView(project, name, input, page, s);
}

} // namespace mpp
