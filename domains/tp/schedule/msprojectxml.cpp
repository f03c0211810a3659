#include "domains/tp/schedule/msprojectxml.h"

#include "domains/resources/resourceclasses.h"
#include "domains/tp/schedule/msprojectcalendar.h"
#include "domains/kss/numbers.h"
#include "domains/tp/chapters/xmltree.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace tp {

namespace mspx {

bool isElapsedFormat(int code)
{
    switch (code) {
    case 4: case 6: case 8: case 10: case 12: case 20:
    case 36: case 38: case 40: case 42: case 44: case 52:
        return true;
    default:
        return false;
    }
}

// Helpers in a named namespace: the unity build joins the library's sources.
namespace xmlread {

struct Resource
{
    QString name;
    int type = 1; // 0 material, 1 work, 2 cost
};

struct Assignment
{
    int resource = 0;
    double units = 1;
};

struct Reading
{
    explicit Reading(const XmlTree &tree) : t(tree) {}

    const XmlTree &t;
    int root = 0;
    Schedule s;
    Calendars cal;
    QDateTime projectStart;
    QHash<QString, QString> aliases; // FieldID → alias, lower case
    QHash<int, Resource> resources;
    QHash<int, QList<Assignment>> assignments;
    QHash<int, ScheduleTask> assigned; // task uid → the fields its assignments give
    QList<TaskDates> dates;
    int inactive = 0;
};

int intOf(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

std::optional<int> intIf(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

double decimalOf(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Halves away from zero; a value beyond any schedule is held to ±kMaxScheduleDay.
double round2(double x)
{
    if (!std::isfinite(x))
        return 0;
    x = std::clamp(x, -double(kMaxScheduleDay), double(kMaxScheduleDay));
    return std::round(x * 100) / 100;
}

// The same without the hold, for durations and lags: a value out of bounds
// reaches refuseAbsurdValues, which refuses it with a note.
double roundedDays(double x)
{
    return std::isfinite(x) ? std::round(x * 100) / 100 : x;
}

QDateTime isoDateTime(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

// Reads the document into a tree; false with the message on failure.
bool readTree(const QByteArray &xml, XmlTree &tree, QString *message)
{
    XmlTreeReader reader(xml, kMaxMsProjectXmlBytes);
    reader.setSkipped({QStringLiteral("TimephasedData"), QStringLiteral("Baseline")});
    const bool found = reader.findRoot() && reader.readRoot();
    if (reader.failed()) {
        *message = reader.errorLine() > 0
            ? QStringLiteral("XML не може да се прочете: %1 (ред %2).").arg(reader.errorText()).arg(reader.errorLine())
            : QStringLiteral("XML не може да се прочете: %1.").arg(reader.errorText());
        return false;
    }
    if (!found) {
        *message = QStringLiteral("Файлът е празен или не е XML.");
        return false;
    }
    tree = reader.takeTree();
    if (tree.nodes.front().name != u"Project") {
        *message = QStringLiteral("Това не е график на MS Project (XML) — коренът е „%1“, а не „Project“.")
                       .arg(tree.nodes.front().name);
        return false;
    }
    const int tasks = tree.child(0, u"Tasks");
    if (tasks < 0 || tree.child(tasks, u"Task") < 0) {
        *message = QStringLiteral("Графикът няма дейности.");
        return false;
    }
    return true;
}

void readProjectValues(Reading &r)
{
    const XmlTree &t = r.t;
    r.s.title = t.childText(r.root, u"Title").simplified();
    const double mpd = decimalOf(t.childText(r.root, u"MinutesPerDay"));
    if (mpd > 0)
        r.s.minutesPerDay = mpd;
    r.cal.dayStart = clockMinutes(t.childText(r.root, u"DefaultStartTime"), 480);
    r.cal.dayEnd = clockMinutes(t.childText(r.root, u"DefaultFinishTime"), 1020);
    r.projectStart = isoDateTime(t.childText(r.root, u"StartDate"));
}

// The children named `item` of the root's first `list`.
QList<int> listOf(const Reading &r, QStringView list, QStringView item)
{
    const int l = r.t.child(r.root, list);
    return l < 0 ? QList<int>() : r.t.children(l, item);
}

void readCalendars(Reading &r)
{
    r.cal.tree = &r.t;
    for (int c : listOf(r, u"Calendars", u"Calendar"))
        r.cal.byUid.insert(r.t.childText(c, u"UID"), c);
    const int calendarUid = r.t.child(r.root, u"CalendarUID");
    if (calendarUid >= 0)
        r.cal.project = r.cal.byUid.value(r.t.nodes[size_t(calendarUid)].text.trimmed(), -1);
    readRestDays(r.cal, r.s);
}

void readAliases(Reading &r)
{
    for (int a : listOf(r, u"ExtendedAttributes", u"ExtendedAttribute")) {
        QString alias = r.t.childText(a, u"Alias");
        if (alias.isEmpty())
            alias = r.t.childText(a, u"FieldName");
        r.aliases.insert(r.t.childText(a, u"FieldID"), alias.simplified().toLower());
    }
}

void readResources(Reading &r)
{
    for (int e : listOf(r, u"Resources", u"Resource")) {
        const QString name = r.t.childText(e, u"Name").simplified();
        if (name.isEmpty() || r.t.childText(e, u"IsNull") == u"1")
            continue;
        const QString type = r.t.childText(e, u"Type");
        // MS Project writes a cost resource as Type 0 with IsCostResource 1.
        const bool cost = r.t.childText(e, u"IsCostResource") == u"1";
        r.resources.insert(intOf(r.t.childText(e, u"UID")),
                           {name, cost ? 2 : type.isEmpty() ? 1 : intOf(type)});
    }
    for (int e : listOf(r, u"Assignments", u"Assignment")) {
        const QString units = r.t.childText(e, u"Units");
        r.assignments[intOf(r.t.childText(e, u"TaskUID"))].append(
            {intOf(r.t.childText(e, u"ResourceUID")), units.isEmpty() ? 1.0 : decimalOf(units)});
    }
}

// The task's extended attributes by alias; values on one line.
QHash<QString, QString> taskAttributes(const Reading &r, int task)
{
    QHash<QString, QString> out;
    for (int a : r.t.children(task, u"ExtendedAttribute")) {
        const QString alias = r.aliases.value(r.t.childText(a, u"FieldID"));
        if (!alias.isEmpty())
            out.insert(alias, joinCellLines(r.t.childText(a, u"Value")));
    }
    return out;
}

// The project summary row: title, start and deadline of the whole schedule.
void readSummaryRow(Reading &r, int task)
{
    if (r.s.title.isEmpty())
        r.s.title = r.t.childText(task, u"Name").simplified();
    if (!r.projectStart.isValid())
        r.projectStart = isoDateTime(r.t.childText(task, u"Start"));
    for (int a : r.t.children(task, u"ExtendedAttribute")) {
        if (r.aliases.value(r.t.childText(a, u"FieldID")) == u"д.к.") {
            const int v = intOf(r.t.childText(a, u"Value"));
            r.s.deadline = v >= 0 ? v : 0;
        }
    }
}

} // namespace xmlread
} // namespace mspx

namespace mspx {
namespace xmlread {

double durationDays(const QString &text, int format, double minutesPerDay)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(-)?P(?:\d+(?:\.\d+)?Y)?(?:\d+(?:\.\d+)?M)?(?:(\d+(?:\.\d+)?)D)?)"
        R"((?:T(?:(\d+(?:\.\d+)?)H)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)S)?)?$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return 0;
    double hours = 24 * m.captured(2).toDouble() + m.captured(3).toDouble() + m.captured(4).toDouble() / 60
        + m.captured(5).toDouble() / 3600;
    if (m.capturedLength(1) > 0)
        hours = -hours;
    return roundedDays(isElapsedFormat(format) ? hours / 24 : hours * 60 / minutesPerDay);
}

ScheduleLink readLink(const XmlTree &t, int e, double minutesPerDay)
{
    ScheduleLink link;
    link.uid = intOf(t.childText(e, u"PredecessorUID"));
    const QString type = t.childText(e, u"Type");
    static const QString kTypes[] = {QStringLiteral("FF"), QStringLiteral("FS"), QStringLiteral("SF"),
                                     QStringLiteral("SS")};
    const int code = type.isEmpty() ? 1 : intOf(type);
    link.type = code >= 0 && code <= 3 ? kTypes[code] : QStringLiteral("FS");
    const double minutes = decimalOf(t.childText(e, u"LinkLag")) / 10;
    const int format = intOf(t.childText(e, u"LagFormat"));
    if (format == 19 || format == 20 || format == 51 || format == 52) {
        link.percent = true;
        link.lag = roundedDays(minutes);
    } else {
        link.lag = roundedDays(minutes / (isElapsedFormat(format) ? 1440 : minutesPerDay));
    }
    return link;
}

// An exported day number held to the schedule's range.
int heldDay(int v)
{
    return std::clamp(v, -kMaxScheduleDay, kMaxScheduleDay);
}

void applyAttributes(ScheduleTask &task, TaskDates &dates, const QHash<QString, QString> &a)
{
    const auto text = [&a](const char *alias) { return a.value(QString::fromUtf8(alias)); };
    const auto has = [&a](const char *alias) { return a.contains(QString::fromUtf8(alias)); };
    task.basis = text("основание");
    task.unit = text("м-ка");
    task.quantity = firstNumber(text("к-во"));
    task.speciality = text("специалност");
    task.manHours = firstNumber(has("ч.ч.") ? text("ч.ч.") : text("човеко часове"));
    task.manDays = firstNumber(has("ч.д.") ? text("ч.д.") : text("човеко дни"));
    if (has("дни"))
        task.fieldDays = firstNumber(text("дни"));
    task.onDemand = text("при нужда") == u"1";
    if (has("д.н.") && has("д.к.")) {
        const std::optional<int> first = intIf(text("д.н."));
        dates.a = first ? heldDay(*first) + 1 : 1;
        dates.b = heldDay(intIf(text("д.к.")).value_or(0));
    }
}

// Where the assignments of one task go; the indexes keep many assignments
// linear.
struct Assigned
{
    QSet<QString> materials;
    QHash<QString, qsizetype> machines; // name → index in resources
};

void addAssignment(const Resource &res, double units, ScheduleTask &task, Assigned &seen)
{
    if (res.type == 2)
        return;
    if (res.type == 0) {
        if (!seen.materials.contains(res.name)) {
            seen.materials.insert(res.name);
            task.materials.append(res.name);
        }
    } else if (g5::eRabotnikResurs(res.name)) {
        task.workers += units;
        task.workersFromResources = true;
    } else if (g5::eTehPersonal(res.name, true)) {
        task.experts += (task.experts.isEmpty() ? QString() : QStringLiteral("; ")) + res.name;
    } else if (const auto at = seen.machines.constFind(res.name); at != seen.machines.constEnd()) {
        task.resources[*at].count += units;
    } else {
        seen.machines.insert(res.name, task.resources.size());
        task.resources.append({res.name, units});
    }
}

// The assigned resources of the task, worked out once per task uid: many
// tasks sharing a uid must not walk a long assignment list each.
void applyAssignments(Reading &r, ScheduleTask &task)
{
    const auto cached = r.assigned.constFind(task.uid);
    ScheduleTask from;
    if (cached != r.assigned.constEnd()) {
        from = *cached;
    } else {
        Assigned seen;
        for (const Assignment &a : r.assignments.value(task.uid)) {
            const auto res = r.resources.constFind(a.resource);
            if (res != r.resources.constEnd())
                addAssignment(*res, a.units, from, seen);
        }
        r.assigned.insert(task.uid, from);
    }
    task.workers = from.workers;
    task.workersFromResources = from.workersFromResources;
    task.materials = from.materials;
    task.experts = from.experts;
    task.resources = from.resources;
}

// "Багер — 2 бр.", "Кран [1]" or a bare name with one unit.
TaskResource machineOf(const QString &piece)
{
    static const QRegularExpression dash(QStringLiteral(R"(^(.*?)\s*[-–—]\s*(\d+(?:[.,]\d+)?)\s*бр\.?\s*$)"));
    static const QRegularExpression bracket(QStringLiteral(R"(^(.*?)\s*\[\s*(\d+(?:[.,]\d+)?)\s*\]$)"));
    QRegularExpressionMatch m = dash.match(piece);
    if (!m.hasMatch())
        m = bracket.match(piece);
    if (!m.hasMatch())
        return {piece, 1};
    return {m.captured(1).simplified(), firstNumber(m.captured(2))};
}

void applyFallbacks(ScheduleTask &task, const QHash<QString, QString> &a)
{
    const auto text = [&a](const char *alias) { return a.value(QString::fromUtf8(alias)); };
    for (const char *alias : {"ключови специалисти", "ключови експерти", "ръководен състав"}) {
        const QString v = text(alias);
        if (!v.isEmpty())
            task.experts += (task.experts.isEmpty() ? QString() : QStringLiteral("; ")) + v;
    }
    if (!task.workersFromResources) {
        if (a.contains(QStringLiteral("хора")))
            task.workers = firstNumber(text("хора"));
        else if (a.contains(QStringLiteral("работници")))
            task.workers = firstNumber(text("работници"));
    }
    const QString machines = text("механизация");
    if (task.resources.isEmpty() && !machines.isEmpty()) {
        for (const QString &p : machines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString piece = p.simplified();
            if (!piece.isEmpty())
                task.resources.append(machineOf(piece));
        }
    }
    task.workers = round2(task.workers);
}

void readTask(Reading &r, int e)
{
    const XmlTree &t = r.t;
    ScheduleTask task;
    task.uid = intOf(t.childText(e, u"UID"));
    task.n = intOf(t.childText(e, u"ID"));
    task.wbs = t.childText(e, u"OutlineNumber");
    if (task.wbs.isEmpty())
        task.wbs = t.childText(e, u"WBS");
    task.level = std::max(1, intOf(t.childText(e, u"OutlineLevel")));
    task.name = t.childText(e, u"Name").simplified();
    task.group = t.childText(e, u"Summary") == u"1";
    task.milestone = t.childText(e, u"Milestone") == u"1";
    task.days = durationDays(t.childText(e, u"Duration"), intOf(t.childText(e, u"DurationFormat")),
                             r.s.minutesPerDay);
    for (int l : t.children(e, u"PredecessorLink"))
        task.links.append(readLink(t, l, r.s.minutesPerDay));
    TaskDates dates{isoDateTime(t.childText(e, u"Start")), isoDateTime(t.childText(e, u"Finish")), 0, 0};
    const QHash<QString, QString> attributes = taskAttributes(r, e);
    applyAttributes(task, dates, attributes);
    applyAssignments(r, task);
    applyFallbacks(task, attributes);
    r.s.tasks.append(task);
    r.dates.append(dates);
}

void readTasks(Reading &r)
{
    for (int e : listOf(r, u"Tasks", u"Task")) {
        if (r.t.childText(e, u"IsNull") == u"1")
            continue;
        if (intOf(r.t.childText(e, u"UID")) == 0 || intOf(r.t.childText(e, u"OutlineLevel")) == 0)
            readSummaryRow(r, e);
        else if (r.t.childText(e, u"Active") == u"0")
            ++r.inactive;
        else
            readTask(r, e);
    }
}

// Links point at imported tasks by number; a link to a task that was not
// imported keeps its uid and gets number 0.
void resolveLinks(Schedule &s)
{
    QHash<int, int> numberOf;
    for (const ScheduleTask &t : s.tasks)
        numberOf.insert(t.uid, t.n);
    for (ScheduleTask &t : s.tasks) {
        for (ScheduleLink &l : t.links)
            l.n = numberOf.value(l.uid, 0);
    }
}

void settleStart(Reading &r)
{
    if (!r.projectStart.isValid()) {
        for (const TaskDates &d : r.dates) {
            if (d.start.isValid() && (!r.projectStart.isValid() || d.start < r.projectStart))
                r.projectStart = d.start;
        }
    }
    r.s.start = r.projectStart.isValid() ? r.projectStart.date() : QDate();
}

} // namespace xmlread
} // namespace mspx

Schedule parseMsProjectXml(const QByteArray &xml, QString *error)
{
    using namespace mspx::xmlread;
    XmlTree tree;
    QString message;
    if (!readTree(xml, tree, &message)) {
        if (error)
            *error = message;
        return {};
    }
    Reading r(tree);
    readProjectValues(r);
    readCalendars(r);
    readAliases(r);
    readResources(r);
    readTasks(r);
    if (r.s.tasks.isEmpty()) {
        if (error)
            *error = QStringLiteral("Графикът няма дейности.");
        return {};
    }
    refuseAbsurdValues(r.s, 0);
    resolveLinks(r.s);
    settleStart(r);
    mspx::setTaskDays(r.cal, r.s, r.dates);
    finishSchedule(r.s);
    if (r.inactive > 0) {
        r.s.notes.append({1, 0, QStringLiteral("grafik-inactive"),
                          QStringLiteral("%1 неактивни дейности от графика не са внесени.").arg(r.inactive)});
    }
    return r.s;
}

} // namespace tp
