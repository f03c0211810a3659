#include "domains/tp/schedule/msprojectxml.h"

#include "domains/resources/resourceclasses.h"
#include "domains/tp/schedule/msprojectcalendar.h"
#include "domains/kss/numbers.h"
#include "domains/tp/chapters/xmltree.h"

#include <QBuffer>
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

// FieldID → value of a task's extended attributes, in the file's order.
using RawFields = QList<std::pair<QString, QString>>;

// What a task still waits for once its element is read: the duration and
// the lags need the minutes per day, the resources the assignments after the
// tasks, and the extended attributes their aliases when those came later.
struct Deferred
{
    double hours = 0;            // the duration as written, in hours
    int format = 0;              // its DurationFormat
    bool fieldsPending = false;  // `fields` still to be named by the aliases
    RawFields fields;
    RawFields fallbacks; // the attributes applyFallbacks reads, by alias
};

// A project summary row, applied once the project's own values are known.
struct SummaryRow
{
    QString name;
    QString start;
    RawFields fields; // values as written, their lines not joined
};

// The lists of the document read record by record.
enum class List { None, Tasks, Resources, Assignments, Aliases };

// The reading of one document: the lists come as records while the document
// is read, the project's own values from its tree once it is read whole.
struct Reading : XmlRecordSink
{
    bool startsRecord(const XmlTree &tree, const std::vector<int> &open, int records, QStringView name) override;
    void recordRead(const XmlTree &record) override;

    const XmlTree *t = nullptr; // the document without its lists' records, once read
    int root = 0;
    Schedule s;
    Calendars cal;
    QDateTime projectStart;
    QHash<QString, QString> aliases; // FieldID → alias, lower case
    QHash<int, Resource> resources;
    QHash<int, QList<Assignment>> assignments;
    QHash<int, ScheduleTask> assigned; // task uid → the fields its assignments give
    QList<TaskDates> dates;
    std::vector<Deferred> deferred; // one per task of s.tasks
    std::vector<char> lagElapsed;   // one per link of s.tasks in order: the lag in elapsed time
    QList<SummaryRow> summaries;
    int inactive = 0;
    List list = List::None;   // the list of the record being read
    bool aliasesKnown = false; // the (first) alias list was read before the tasks
    bool hasTask = false;      // the first task list holds a task
    XmlTextPool texts;         // units and specialities, shared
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

// Reads the document: its lists record by record into `r`, the rest into
// `tree`; false with the message on failure.
bool readDocument(QIODevice *device, Reading &r, XmlTree &tree, QString *message)
{
    XmlTreeReader reader(device, kMaxMsProjectXmlBytes);
    reader.setSkipped({QStringLiteral("TimephasedData"), QStringLiteral("Baseline")});
    reader.setRecordSink(&r);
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
    if (!r.hasTask) {
        *message = QStringLiteral("Графикът няма дейности.");
        return false;
    }
    return true;
}

void readProjectValues(Reading &r)
{
    const XmlTree &t = *r.t;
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
    const int l = r.t->child(r.root, list);
    return l < 0 ? QList<int>() : r.t->children(l, item);
}

void readCalendars(Reading &r)
{
    r.cal.tree = r.t;
    for (int c : listOf(r, u"Calendars", u"Calendar"))
        r.cal.byUid.insert(r.t->childText(c, u"UID"), c);
    const int calendarUid = r.t->child(r.root, u"CalendarUID");
    if (calendarUid >= 0)
        r.cal.project = r.cal.byUid.value(r.t->nodes[size_t(calendarUid)].text.trimmed(), -1);
    readRestDays(r.cal, r.s);
}

void readAlias(Reading &r, const XmlTree &t)
{
    QString alias = t.childText(0, u"Alias");
    if (alias.isEmpty())
        alias = t.childText(0, u"FieldName");
    r.aliases.insert(t.childText(0, u"FieldID"), alias.simplified().toLower());
}

void readResource(Reading &r, const XmlTree &t)
{
    const QString name = t.childText(0, u"Name").simplified();
    if (name.isEmpty() || t.childText(0, u"IsNull") == u"1")
        return;
    const QString type = t.childText(0, u"Type");
    // MS Project writes a cost resource as Type 0 with IsCostResource 1.
    const bool cost = t.childText(0, u"IsCostResource") == u"1";
    r.resources.insert(intOf(t.childText(0, u"UID")), {name, cost ? 2 : type.isEmpty() ? 1 : intOf(type)});
}

void readAssignment(Reading &r, const XmlTree &t)
{
    const QString units = t.childText(0, u"Units");
    r.assignments[intOf(t.childText(0, u"TaskUID"))].append(
        {intOf(t.childText(0, u"ResourceUID")), units.isEmpty() ? 1.0 : decimalOf(units)});
}

// The extended attributes of a task element: FieldID and value.
RawFields rawFields(const XmlTree &t, int task, bool joinLines)
{
    RawFields out;
    for (int a : t.children(task, u"ExtendedAttribute")) {
        const QString value = t.childText(a, u"Value");
        out.append({t.childText(a, u"FieldID"), joinLines ? joinCellLines(value) : value});
    }
    return out;
}

// The task's extended attributes by alias; values on one line.
QHash<QString, QString> taskAttributes(const Reading &r, const XmlTree &t, int task)
{
    QHash<QString, QString> out;
    for (int a : t.children(task, u"ExtendedAttribute")) {
        const QString alias = r.aliases.value(t.childText(a, u"FieldID"));
        if (!alias.isEmpty())
            out.insert(alias, joinCellLines(t.childText(a, u"Value")));
    }
    return out;
}

// The same for fields kept until the aliases were read.
QHash<QString, QString> namedAttributes(const Reading &r, const RawFields &fields)
{
    QHash<QString, QString> out;
    for (const auto &[id, value] : fields) {
        const QString alias = r.aliases.value(id);
        if (!alias.isEmpty())
            out.insert(alias, value);
    }
    return out;
}

// The project summary rows: title, start and deadline of the whole schedule.
void applySummaryRows(Reading &r)
{
    for (const SummaryRow &row : std::as_const(r.summaries)) {
        if (r.s.title.isEmpty())
            r.s.title = row.name;
        if (!r.projectStart.isValid())
            r.projectStart = isoDateTime(row.start);
        for (const auto &[id, value] : row.fields) {
            if (r.aliases.value(id) == u"д.к.") {
                const int v = intOf(value);
                r.s.deadline = v >= 0 ? v : 0;
            }
        }
    }
}

} // namespace xmlread
} // namespace mspx

namespace mspx {
namespace xmlread {

// The hours of an MSPDI duration ("PT12H30M0S", "P2DT4H"; a day is 24
// hours); 0 when it does not read.
double durationHours(const QString &text)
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
    return hours;
}

double durationDays(double hours, int format, double minutesPerDay)
{
    return roundedDays(isElapsedFormat(format) ? hours / 24 : hours * 60 / minutesPerDay);
}

// A link as written; a lag that is not in per cent stays in minutes, and
// whether they are elapsed ones, until the minutes per day are known.
ScheduleLink readLink(const XmlTree &t, int e, bool *elapsed)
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
    *elapsed = isElapsedFormat(format);
    if (format == 19 || format == 20 || format == 51 || format == 52) {
        link.percent = true;
        link.lag = roundedDays(minutes);
    } else {
        link.lag = minutes;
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

// The attributes that applyFallbacks reads, kept past the task's element
// (a flat list: a hash of its own would cost kilobytes a task).
RawFields fallbacksOf(const QHash<QString, QString> &a)
{
    RawFields out;
    for (const char *alias :
         {"ключови специалисти", "ключови експерти", "ръководен състав", "хора", "работници", "механизация"}) {
        const auto at = a.constFind(QString::fromUtf8(alias));
        if (at != a.constEnd())
            out.append({at.key(), at.value()});
    }
    return out;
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
    if (!r.assignments.contains(task.uid)) {
        // none: the fields as a task without assignments has them
    } else if (cached != r.assigned.constEnd()) {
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

// The task element's own fields; what needs the rest of the document waits
// in r.deferred.
void readTask(Reading &r, const XmlTree &t, int e)
{
    ScheduleTask task;
    Deferred later;
    task.uid = intOf(t.childText(e, u"UID"));
    task.n = intOf(t.childText(e, u"ID"));
    task.wbs = t.childText(e, u"OutlineNumber");
    if (task.wbs.isEmpty())
        task.wbs = t.childText(e, u"WBS");
    task.level = std::max(1, intOf(t.childText(e, u"OutlineLevel")));
    task.name = t.childText(e, u"Name").simplified();
    task.group = t.childText(e, u"Summary") == u"1";
    task.milestone = t.childText(e, u"Milestone") == u"1";
    later.hours = durationHours(t.childText(e, u"Duration"));
    later.format = intOf(t.childText(e, u"DurationFormat"));
    for (int l : t.children(e, u"PredecessorLink")) {
        bool elapsed = false;
        task.links.append(readLink(t, l, &elapsed));
        r.lagElapsed.push_back(elapsed);
    }
    TaskDates dates{isoDateTime(t.childText(e, u"Start")), isoDateTime(t.childText(e, u"Finish")), 0, 0};
    if (r.aliasesKnown) {
        const QHash<QString, QString> attributes = taskAttributes(r, t, e);
        applyAttributes(task, dates, attributes);
        task.unit = r.texts.shared(task.unit);
        task.speciality = r.texts.shared(task.speciality);
        later.fallbacks = fallbacksOf(attributes);
    } else {
        later.fieldsPending = true;
        later.fields = rawFields(t, e, true);
    }
    r.s.tasks.append(std::move(task));
    r.dates.append(dates);
    r.deferred.push_back(std::move(later));
}

void readTaskRecord(Reading &r, const XmlTree &t)
{
    if (t.childText(0, u"IsNull") == u"1")
        return;
    if (intOf(t.childText(0, u"UID")) == 0 || intOf(t.childText(0, u"OutlineLevel")) == 0)
        r.summaries.append({t.childText(0, u"Name").simplified(), t.childText(0, u"Start"), rawFields(t, 0, false)});
    else if (t.childText(0, u"Active") == u"0")
        ++r.inactive;
    else
        readTask(r, t, 0);
}

// The tasks' durations, lags, late attributes, resources and fallbacks, now
// that the whole document is read.
void completeTasks(Reading &r)
{
    const double minutesPerDay = r.s.minutesPerDay;
    size_t link = 0;
    for (qsizetype i = 0; i < r.s.tasks.size(); ++i) {
        ScheduleTask &task = r.s.tasks[i];
        Deferred &later = r.deferred[size_t(i)];
        task.days = durationDays(later.hours, later.format, minutesPerDay);
        for (ScheduleLink &l : task.links) {
            if (!l.percent)
                l.lag = roundedDays(l.lag / (r.lagElapsed[link] ? 1440 : minutesPerDay));
            ++link;
        }
        if (later.fieldsPending) {
            const QHash<QString, QString> attributes = namedAttributes(r, later.fields);
            applyAttributes(task, r.dates[i], attributes);
            task.unit = r.texts.shared(task.unit);
            task.speciality = r.texts.shared(task.speciality);
            later.fallbacks = fallbacksOf(attributes);
        }
        applyAssignments(r, task);
        QHash<QString, QString> fallbacks;
        for (const auto &[alias, value] : std::as_const(later.fallbacks))
            fallbacks.insert(alias, value);
        applyFallbacks(task, fallbacks);
    }
    r.deferred = {};
    r.lagElapsed = {};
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

namespace mspx::xmlread {

// The root's first list of each kind is read, its items one record each; the
// items of a later list of the same name are records passed over.
bool Reading::startsRecord(const XmlTree &tree, const std::vector<int> &open, int records, QStringView name)
{
    if (records > 0 || open.size() != 2 || tree.nodes.front().name != u"Project")
        return false;
    struct Row
    {
        QStringView list;
        QStringView item;
        List kind;
    };
    static constexpr Row kRows[] = {
        {u"Tasks", u"Task", List::Tasks},
        {u"Resources", u"Resource", List::Resources},
        {u"Assignments", u"Assignment", List::Assignments},
        {u"ExtendedAttributes", u"ExtendedAttribute", List::Aliases},
    };
    const QString &listName = tree.nodes[size_t(open.back())].name;
    for (const Row &row : kRows) {
        if (listName != row.list || name != row.item)
            continue;
        list = tree.child(0, row.list) == open.back() ? row.kind : List::None;
        if (list == List::Tasks) {
            hasTask = true;
            // The first alias list, when there is one, lies before this one and is read.
            aliasesKnown = aliasesKnown || tree.child(0, u"ExtendedAttributes") >= 0;
        }
        return true;
    }
    return false;
}

void Reading::recordRead(const XmlTree &record)
{
    switch (list) {
    case List::Tasks:
        readTaskRecord(*this, record);
        break;
    case List::Resources:
        readResource(*this, record);
        break;
    case List::Assignments:
        readAssignment(*this, record);
        break;
    case List::Aliases:
        readAlias(*this, record);
        break;
    case List::None:
        break;
    }
    list = List::None;
}

} // namespace mspx::xmlread

Schedule parseMsProjectXml(QIODevice *device, QString *error)
{
    using namespace mspx::xmlread;
    Reading r;
    XmlTree tree;
    QString message;
    if (!readDocument(device, r, tree, &message)) {
        if (error)
            *error = message;
        return {};
    }
    r.t = &tree;
    readProjectValues(r);
    readCalendars(r);
    applySummaryRows(r);
    completeTasks(r);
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

Schedule parseMsProjectXml(const QByteArray &xml, QString *error)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    return parseMsProjectXml(&buffer, error);
}

} // namespace tp
