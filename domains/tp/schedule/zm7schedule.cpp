#include "domains/tp/schedule/zm7schedule.h"

#include "core/clock.h"
#include "domains/tp/chapters/xmltree.h"

#include <QBuffer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tp {

// Helpers in a named namespace: the unity build joins the library's sources.
namespace zm7sched {

// Durations, pauses and day numbers beyond this are cut to it.
constexpr double kMaxDays = 1e9;

// A count of days held to 0..kMaxDays (to ±kMaxDays with `signedDays`);
// NaN from overflowing products gives 0.
double heldDays(double x, bool signedDays = false)
{
    return std::isnan(x) ? 0.0 : std::clamp(x, signedDays ? -kMaxDays : 0.0, kMaxDays);
}

// An activity's identity and its links' predecessors while the document is read.
struct Pending
{
    QString guid;
    int index = 0;
    double span = 0;
    double duration = 0;
    QList<ScheduleLink> links;
    QStringList predecessors; // one per link, in the same order
};

// The reading of one document: the activities come as records while it is
// read, in document order (an activity before its child activities), the
// rest from its tree once it is read whole.
struct Reading : XmlRecordSink
{
    bool startsRecord(const XmlTree &tree, const std::vector<int> &open, int records, QStringView name) override;
    void recordRead(const XmlTree &record) override;

    Schedule s;
    std::vector<Pending> pending; // one per task of s.tasks
    // The activities being read, outermost first: their index in s.tasks and
    // whether a child activity was found in their items.
    std::vector<std::pair<int, bool>> open;
    bool activities = false; // the activity list holds an activity
    XmlTextPool texts;       // units, link types and resource names, shared
};

// The text of the first child with that name: trimmed, empty when nil.
QString textOf(const XmlTree &t, int node, QStringView name)
{
    const int c = t.child(node, name);
    return c < 0 || t.nodes[size_t(c)].nil ? QString() : t.nodes[size_t(c)].text.trimmed();
}

bool numberIf(const QString &text, double *out)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

double numberOf(const XmlTree &t, int node, QStringView name, double fallback = 0)
{
    double v = fallback;
    return numberIf(textOf(t, node, name), &v) ? v : fallback;
}

// The children of the first child named `list`.
QList<int> listOf(const XmlTree &t, int node, QStringView list)
{
    const int l = t.child(node, list);
    return l < 0 ? QList<int>() : t.children(l);
}

bool readTree(QIODevice *device, Reading &r, XmlTree &tree, bool *estimate, QString *message)
{
    XmlTreeReader reader(device, kMaxZm7Bytes);
    reader.setKeptTopLevel({QStringLiteral("InfoModel"), QStringLiteral("Scheduling")});
    reader.setReadNil(true);
    if (!reader.findRoot()) {
        *message = reader.refused() ? QStringLiteral("Грешка в XML: %1").arg(reader.errorText())
                                    : QStringLiteral("Файлът не е XML.");
        return false;
    }
    const QString root = reader.rootName();
    if (root != u"ScheduleDocument" && root != u"EstimatingModel") {
        *message = QStringLiteral("Не е файл на ZM7 (коренът е <%1>).").arg(root);
        return false;
    }
    reader.setRecordSink(&r);
    if (!reader.readRoot()) {
        *message = QStringLiteral("Грешка в XML: %1").arg(reader.errorText());
        return false;
    }
    *estimate = root == u"EstimatingModel";
    tree = reader.takeTree();
    return true;
}

// Whether the first Activities list of the first Scheduling section holds
// anything: an activity read as a record or another element.
bool hasActivities(const XmlTree &t, const Reading &r)
{
    const int scheduling = t.child(0, u"Scheduling");
    if (scheduling < 0 || !t.hasChildren(scheduling))
        return false;
    const int activities = t.child(scheduling, u"Activities");
    return activities >= 0 && (r.activities || t.hasChildren(activities));
}

QString titleOf(const XmlTree &t, bool estimate)
{
    const int info = t.child(0, u"InfoModel");
    for (QStringView name : {u"ObjectName", u"Name", u"Title"}) {
        const QString v = info < 0 ? QString() : textOf(t, info, name);
        if (!v.isEmpty())
            return v;
    }
    return estimate ? QStringLiteral("График към сметката") : QStringLiteral("График");
}

double labourDays(double q, double workers, double normHours)
{
    if (normHours <= 0)
        return 0;
    const double w = std::max(1.0, std::trunc(workers));
    return heldDays(detail::ceilDay(q * normHours / (w * 8)));
}

double machineDays(const XmlTree &t, int a, double q)
{
    const QList<int> machines = listOf(t, a, u"MachineAllocations");
    if (machines.isEmpty())
        return q * numberOf(t, a, u"MechanizationNormShifts");
    double most = 0;
    for (int m : machines) {
        const double c = std::max(1.0, std::trunc(numberOf(t, m, u"Count")));
        most = std::max(most, q * numberOf(t, m, u"Norm") / c);
    }
    return most;
}

// The working duration of a non-group activity by its duration source.
double durationOf(const XmlTree &t, int a, const ScheduleTask &task, bool *milestone)
{
    const QString source = textOf(t, a, u"DurationSource");
    const double labour = labourDays(task.quantity, task.workers, numberOf(t, a, u"LaborNormHours"));
    const double machines = heldDays(detail::ceilDay(machineDays(t, a, task.quantity)));
    *milestone = false;
    if (source == u"Manual") {
        double d = 1;
        if (!numberIf(textOf(t, a, u"ManualDurationDays"), &d) || d < 0)
            d = 1;
        *milestone = d == 0;
        return d; // out of bounds: refused in refuseAbsurd
    }
    if (source == u"Labor")
        return std::max(labour, 1.0);
    if (source == u"Mechanization")
        return std::max(machines, 1.0);
    return std::max({labour, machines, 1.0});
}

} // namespace zm7sched

namespace zm7sched {

void readWork(Reading &r, const XmlTree &t, int a, ScheduleTask &task, Pending &p)
{
    bool milestone = false;
    const double duration = durationOf(t, a, task, &milestone);
    task.milestone = milestone;
    double pauses = 0;
    for (int split : listOf(t, a, u"Splits")) {
        if (numberOf(t, split, u"After") < duration)
            pauses += numberOf(t, split, u"Gap");
    }
    p.duration = duration;
    p.span = heldDays(duration + pauses, true);
    task.manHours = numberOf(t, a, u"LaborNormHours") * task.quantity;
    task.manDays = task.manHours / 8;
    for (int m : listOf(t, a, u"MachineAllocations"))
        task.resources.append({r.texts.shared(textOf(t, m, u"Name")), std::max(1.0, numberOf(t, m, u"Count", 1))});
    for (int m : listOf(t, a, u"MaterialAllocations"))
        task.materials.append(r.texts.shared(textOf(t, m, u"Name")));
}

void readLinks(Reading &r, const XmlTree &t, int a, Pending &p)
{
    for (int l : listOf(t, a, u"Links")) {
        ScheduleLink link;
        const QString type = textOf(t, l, u"LinkType");
        link.type = type.isEmpty() ? QStringLiteral("FS") : r.texts.shared(type);
        link.lag = numberOf(t, l, u"Lag");
        p.links.append(link);
        p.predecessors.append(textOf(t, l, u"PredecessorGuid"));
    }
    QSet<QString> seen(p.predecessors.cbegin(), p.predecessors.cend());
    for (int e : listOf(t, a, u"Predecessors")) {
        const QString guid = t.nodes[size_t(e)].nil ? QString() : t.nodes[size_t(e)].text.trimmed();
        if (seen.contains(guid))
            continue;
        seen.insert(guid);
        p.links.append(ScheduleLink{});
        p.predecessors.append(guid);
    }
}

// Fills the activity s.tasks[index], its number and level set when it
// began, from its element; `nested`: child activities were read from its items.
void readActivity(Reading &r, const XmlTree &t, int index, bool nested)
{
    const int a = 0;
    ScheduleTask &task = r.s.tasks[index];
    task.name = textOf(t, a, u"NameOverride");
    if (task.name.isEmpty())
        task.name = textOf(t, a, u"ActivityName");
    task.basis = textOf(t, a, u"Code");
    task.unit = r.texts.shared(textOf(t, a, u"RowDimension"));
    const bool overridden = !textOf(t, a, u"QuantityOverride").isEmpty();
    task.quantity = std::fabs(numberOf(t, a, overridden ? u"QuantityOverride" : u"Quantity"));
    task.workers = numberOf(t, a, u"Workers");
    const int items = t.child(a, u"Items");
    const bool hasItems = nested || (items >= 0 && t.hasChildren(items));
    task.group = textOf(t, a, u"IsBranch") == u"true" || hasItems;
    Pending &p = r.pending[size_t(index)];
    p.guid = textOf(t, a, u"Guid");
    if (!task.group)
        readWork(r, t, a, task, p);
    readLinks(r, t, a, p);
}

// The activities are the ScheduleActivityModel children of the first
// Activities list of the first Scheduling section and, one level down each
// time, of the first Items of an activity.
bool Reading::startsRecord(const XmlTree &tree, const std::vector<int> &open, int records, QStringView name)
{
    if (name != u"ScheduleActivityModel")
        return false;
    const auto is = [&tree](int node, int parent, QStringView n) {
        return tree.nodes[size_t(node)].name == n && tree.child(parent, n) == node;
    };
    if (records == 0 ? !(open.size() == 3 && is(open[1], 0, u"Scheduling") && is(open[2], open[1], u"Activities"))
                     : !(open.size() == 2 && is(open[1], 0, u"Items")))
        return false;
    if (this->open.empty())
        activities = true;
    else
        this->open.back().second = true;
    ScheduleTask task;
    task.n = task.uid = int(s.tasks.size()) + 1;
    task.level = records + 1;
    Pending p;
    p.index = int(s.tasks.size());
    this->open.push_back({p.index, false});
    s.tasks.append(std::move(task));
    pending.push_back(std::move(p));
    return true;
}

void Reading::recordRead(const XmlTree &record)
{
    const auto [index, nested] = open.back();
    open.pop_back();
    readActivity(*this, record, index, nested);
}

// Durations and lags out of bounds refused, each with a note: such an
// activity takes one day, such a link is dropped.
void refuseAbsurd(Reading &r)
{
    for (Pending &p : r.pending) {
        const ScheduleTask &t = r.s.tasks.at(p.index);
        if (!t.group && (!saneDuration(p.duration) || !saneDuration(p.span))) {
            r.s.notes.append(refusedDurationNote(t, saneDuration(p.duration) ? p.span : p.duration, 1));
            p.duration = p.span = 1;
        }
        for (qsizetype i = p.links.size() - 1; i >= 0; --i) {
            if (saneLag(p.links.at(i)))
                continue;
            r.s.notes.append(refusedLagNote(t, p.links.at(i)));
            p.links.removeAt(i);
            p.predecessors.removeAt(i);
        }
    }
}

// Links go to the activity with the predecessor's Guid (the later one of
// two with the same Guid); the number of links dropped.
int resolveLinks(Reading &r)
{
    QHash<QString, int> byGuid;
    for (const Pending &p : r.pending) {
        if (!p.guid.isEmpty())
            byGuid.insert(p.guid, p.index);
    }
    int dropped = 0;
    for (const Pending &p : r.pending) {
        for (qsizetype i = 0; i < p.links.size(); ++i) {
            const auto target = byGuid.constFind(p.predecessors.at(i));
            if (target == byGuid.constEnd()) {
                ++dropped;
                continue;
            }
            ScheduleLink link = p.links.at(i);
            link.n = link.uid = r.s.tasks.at(*target).n;
            r.s.tasks[p.index].links.append(link);
        }
    }
    return dropped;
}

// Splits occupy the calendar: days run over the span while scheduling, and
// each task keeps its working duration afterwards.
void scheduleDays(Reading &r)
{
    for (const Pending &p : r.pending) {
        ScheduleTask &t = r.s.tasks[p.index];
        t.days = t.group ? 0 : p.span;
    }
    scheduleByLinks(r.s);
    for (const Pending &p : r.pending) {
        ScheduleTask &t = r.s.tasks[p.index];
        if (!t.group)
            t.days = p.duration;
    }
}

} // namespace zm7sched

namespace zm7sched {

// The calendar day number of working day k (Monday to Friday) counted from
// `start`, itself a working day.
int calendarDay(QDate start, int k)
{
    const qint64 p = start.dayOfWeek() - 1 + qint64(k) - 1;
    const qint64 offset = p / 5 * 7 + p % 5 - (start.dayOfWeek() - 1);
    return int(std::clamp<qint64>(offset + 1, 1, qint64(kMaxDays)));
}

// Monday-to-Friday dates among days first..last (both included) from `start`.
int workingDaysBetween(QDate start, int first, int last)
{
    first = std::max(first, 1);
    if (last < first)
        return 0;
    // Weekdays before day d: full weeks count five, the rest one by one.
    const auto before = [start](qint64 d) {
        const qint64 weeks = (d - 1) / 7;
        qint64 n = weeks * 5;
        for (qint64 i = weeks * 7; i < d - 1; ++i)
            n += start.addDays(i).dayOfWeek() <= 5 ? 1 : 0;
        return n;
    };
    return int(before(qint64(last) + 1) - before(first));
}

QDate startDate(const XmlTree &t)
{
    const int scheduling = t.child(0, u"Scheduling");
    const QDate d = QDate::fromString(textOf(t, scheduling, u"StartDate").left(10), Qt::ISODate);
    return d.isValid() ? d : zclock::now().date();
}

void toCalendarDays(Schedule &s)
{
    while (s.start.dayOfWeek() > 5)
        s.start = s.start.addDays(1);
    for (ScheduleTask &t : s.tasks) {
        if (t.group)
            continue;
        if (t.firstDay > 0)
            t.firstDay = calendarDay(s.start, t.firstDay);
        if (t.lastDay > 0)
            t.lastDay = calendarDay(s.start, t.lastDay);
    }
    s.allDaysWorking = false;
    s.restWeekdays = {6, 7};
}

// Outline codes from the levels: 1, 1.1, 1.2, 2 …
void setOutlineCodes(Schedule &s)
{
    QList<int> counters;
    for (ScheduleTask &t : s.tasks) {
        const int level = std::max(1, t.level);
        counters.resize(level);
        ++counters.last();
        QStringList parts;
        for (int c : counters)
            parts.append(QString::number(c));
        t.wbs = parts.join(QLatin1Char('.'));
    }
}

} // namespace zm7sched

Schedule parseZm7Schedule(QIODevice *device, QString *error)
{
    using namespace zm7sched;
    XmlTree tree;
    Reading r;
    bool estimate = false;
    QString message;
    if (readTree(device, r, tree, &estimate, &message)) {
        if (!hasActivities(tree, r)) {
            message = estimate ? QStringLiteral("Сметката няма график. Отворете я в ZM7, направете графика (раздел "
                                                "„График“) и я запишете като .zm7 — или прикачете графика като .zmgantt.")
                               : QStringLiteral("Графикът няма дейности.");
        } else {
            r.s.title = titleOf(tree, estimate);
            refuseAbsurd(r);
            const int dropped = resolveLinks(r);
            scheduleDays(r);
            r.pending = {};
            r.s.start = startDate(tree);
            const bool workingDays = textOf(tree, tree.child(0, u"Scheduling"), u"CalendarType") == u"WorkingDays";
            if (workingDays)
                toCalendarDays(r.s);
            setOutlineCodes(r.s);
            finishSchedule(r.s);
            if (workingDays) {
                for (ScheduleTask &t : r.s.tasks) {
                    if (t.group)
                        t.days = workingDaysBetween(r.s.start, t.firstDay, t.lastDay);
                }
            }
            if (dropped > 0) {
                r.s.notes.append({1, 0, QStringLiteral("grafik-links"),
                                  QStringLiteral("%1 връзки сочат към редове без идентификатор (стар файл) — "
                                                 "пропуснати са.").arg(dropped)});
            }
            if (workingDays) {
                r.s.notes.append({1, 0, QStringLiteral("grafik-working-days"),
                                  QStringLiteral("Графикът е в работни дни (без събота и неделя) — дните са "
                                                 "превърнати в календарни.")});
            }
            return r.s;
        }
    }
    if (error)
        *error = message;
    return {};
}

Schedule parseZm7Schedule(const QByteArray &xml, QString *error)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    return parseZm7Schedule(&buffer, error);
}

} // namespace tp
