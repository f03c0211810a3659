/*
 * Converts a schedule to a JSON object and back, with one writer and one reader for each kind of
 * record. scheduleToJson starts from the rest-day calendar, adds the scalar fields and then the
 * arrays of records, passing its non-integer numbers through one rounding function.
 * scheduleFromJson runs the other way through small typed getters that replace a wrong type with a
 * default, so malformed input gives a partly default schedule instead of an error. Both sides
 * spell the keys as literals, so a key renamed in a writer must be renamed in its reader too.
 */
#include "domains/tp/schedule/schedulejson.h"

#include "core/bgnum.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace tp {

namespace {

// ---- writing ----

QJsonValue jsOut(double v)
{
    // Tested first because neither the conversion to qint64 nor the rounding below gives a usable
    // result for such a value.
    if (!std::isfinite(v))
        return 0; // JSON holds no infinities or NaN
    if (detail::isWhole(v)) {
        // Rounding must come before the cast, which truncates: 2.9999999999 would otherwise be
        // stored as 2, not 3.
        const double whole = std::round(v);
        // Within 2^53 the value is written as a JSON integer.
        return std::fabs(whole) < 9007199254740992.0 ? QJsonValue(qint64(whole)) : QJsonValue(whole);
    }
    // 1.236 is saved as 1.24, so fractional values can change slightly on the first save and load.
    return bgnum::round(v, 2);
}

QJsonArray linksJson(const QList<ScheduleLink> &links)
{
    QJsonArray out;
    for (const ScheduleLink &l : links) {
        // The link number and uid are alternatives. A link with n equal to 0 points at no numbered
        // task and is identified by its uid; for other links the uid is not stored, and linkFrom
        // gives them uid 0.
        QJsonObject o{{"n", l.n}, {"vid", l.type}, {"lag", jsOut(l.lag)}};
        if (l.n == 0)
            o.insert("uid", l.uid);
        if (l.percent)
            o.insert("procent", true);
        out.append(o);
    }
    return out;
}

// Keys written only when their value is not empty or zero.
void jsPutOptional(QJsonObject &o, const char *key, const QString &value)
{
    if (!value.isEmpty())
        o.insert(QLatin1String(key), value);
}

void jsPutOptional(QJsonObject &o, const char *key, double value)
{
    // The test is on the unrounded value, so 0.001 still writes its key, with the value 0. Loading
    // gives 0 whether the key holds 0 or is absent.
    if (value != 0)
        o.insert(QLatin1String(key), jsOut(value));
}

// A flag that is off leaves no key, which jsBool reads back as false.
void jsPutFlag(QJsonObject &o, const char *key, bool value)
{
    if (value)
        o.insert(QLatin1String(key), true);
}

void putTaskLists(QJsonObject &o, const ScheduleTask &t)
{
    if (!t.resources.isEmpty()) {
        QJsonArray res;
        for (const TaskResource &r : t.resources)
            res.append(QJsonObject{{"ime", r.name}, {"br", jsOut(r.count)}});
        o.insert("resursi", res);
    }
    if (!t.materials.isEmpty())
        o.insert("materiali", QJsonArray::fromStringList(t.materials));
}

QJsonObject taskJson(const ScheduleTask &t)
{
    // These keys are written for every task, even when empty or zero. The parent under "roditel"
    // is output only: taskFrom ignores it, because the tree is rebuilt from "nivo" on loading.
    QJsonObject o{{"n", t.n},           {"uid", t.uid},      {"wbs", t.wbs},
                  {"nivo", t.level},    {"ime", t.name},     {"ot", t.firstDay},
                  {"do", t.lastDay},    {"dni", jsOut(t.days)},
                  {"vrazki", linksJson(t.links)},            {"roditel", t.parent}};
    jsPutFlag(o, "grupa", t.group);
    jsPutFlag(o, "kontrolna", t.milestone);
    jsPutFlag(o, "priNuzhda", t.onDemand);
    jsPutOptional(o, "mka", t.unit);
    jsPutOptional(o, "kvo", t.quantity);
    jsPutOptional(o, "osnovanie", t.basis);
    jsPutOptional(o, "rabotnici", t.workers);
    putTaskLists(o, t);
    jsPutOptional(o, "specialnost", t.speciality);
    jsPutOptional(o, "eksperti", t.experts);
    jsPutOptional(o, "chch", t.manHours);
    jsPutOptional(o, "chd", t.manDays);
    // A negative value means that no field days are set. Zero is a real value and must be written,
    // so jsPutOptional, which drops zeros, cannot be used here.
    if (t.fieldDays >= 0)
        o.insert("poleDni", jsOut(t.fieldDays));
    return o;
}

QJsonObject resourceJson(const ScheduleResource &r)
{
    return {{"ime", r.name},
            {"vid", r.kind},
            {"nai", jsOut(r.peak)},
            {"den", r.peakDay},
            {"izpolzvane", jsOut(r.usage)},
            {"deinosti", r.activities},
            {"ot", r.firstDay},
            {"do", r.lastDay}};
}

QJsonObject noteJson(const ScheduleNote &n)
{
    // Severity is reduced to two words: 0 is an error and any other number a warning. A severity
    // of 2 therefore comes back from noteFrom as 1.
    return {{"vid", n.severity == 0 ? QStringLiteral("error") : QStringLiteral("warning")},
            {"n", n.n},
            {"kod", n.code},
            {"tekst", n.text}};
}

QJsonObject deliveryJson(const ScheduleDelivery &d)
{
    return {{"ime", d.name},           {"mka", d.unit},        {"kvo", jsOut(d.quantity)},
            {"dostavchik", d.supplier}, {"poruchka", d.orderDays}, {"dostavki", d.deliveryCount},
            {"dni", d.deliveryDays},    {"kss", d.kss}};
}

QJsonObject indicatorJson(const ScheduleIndicator &i)
{
    return {{"razdel", i.section}, {"ime", i.name}, {"stoinost", i.value}, {"belezhka", i.note}};
}

// Applies one of the record writers to each item and keeps the list order, which matters for tasks
// because their tree follows from order and level.
template<typename T, typename F>
QJsonArray jsArrayOf(const QList<T> &list, F toJson)
{
    QJsonArray out;
    for (const T &item : list)
        out.append(toJson(item));
    return out;
}

// Builds the object that scheduleToJson goes on to fill, so its two keys sit at the top level of
// the result, not in a nested calendar.
QJsonObject calendarJson(const Schedule &s)
{
    QJsonArray weekdays, dates;
    for (int d : s.restWeekdays)
        weekdays.append(d);
    for (const QDate &d : s.restDates)
        dates.append(d.toString(Qt::ISODate));
    return {{"pochivniDni", weekdays}, {"pochivniDati", dates}};
}

// ---- reading ----

int jsInt(const QJsonValue &v, int fallback = 0)
{
    // JSON has one number type, so isDouble also accepts integers. A number in quotes such as "5"
    // is refused and gives the fallback.
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    // A fraction is refused, not truncated: 2.5 gives the fallback. The range is checked before
    // the cast because converting a double that does not fit in an int is undefined behaviour.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return fallback;
    return int(d);
}

double jsNumber(const QJsonValue &v, double fallback = 0)
{
    return v.isDouble() ? v.toDouble() : fallback;
}

// Numbers do not count as flags: a 1 in the file gives the fallback, not true.
bool jsBool(const QJsonValue &v, bool fallback = false)
{
    return v.isBool() ? v.toBool() : fallback;
}

QString jsText(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

ScheduleLink linkFrom(const QJsonObject &o)
{
    ScheduleLink l;
    l.n = jsInt(o.value("n"));
    // Assigned only for a string, so a link without "vid" keeps the type that ScheduleLink starts
    // with.
    if (o.value("vid").isString())
        l.type = o.value("vid").toString();
    l.lag = jsNumber(o.value("lag"));
    l.uid = jsInt(o.value("uid"));
    l.percent = jsBool(o.value("procent"));
    return l;
}

// Appends to the task's lists, so the task must be freshly made. A missing or non-array value
// yields an empty array, and an element that is not an object yields a record of defaults.
void readTaskLists(ScheduleTask &t, const QJsonObject &o)
{
    for (const QJsonValue &v : o.value("vrazki").toArray())
        t.links.append(linkFrom(v.toObject()));
    for (const QJsonValue &v : o.value("resursi").toArray()) {
        const QJsonObject r = v.toObject();
        t.resources.append({jsText(r.value("ime")), jsNumber(r.value("br"))});
    }
    for (const QJsonValue &v : o.value("materiali").toArray())
        t.materials.append(jsText(v));
}

ScheduleTask taskFrom(const QJsonObject &o)
{
    ScheduleTask t;
    t.n = jsInt(o.value("n"));
    t.uid = jsInt(o.value("uid"));
    t.wbs = jsText(o.value("wbs"));
    // Levels start at 1 and buildTaskTree works from them, so a missing, zero or negative level
    // becomes 1: both "nivo": 0 and "nivo": -3 give a top-level task.
    t.level = std::max(jsInt(o.value("nivo"), 1), 1);
    t.name = jsText(o.value("ime"));
    t.firstDay = jsInt(o.value("ot"));
    t.lastDay = jsInt(o.value("do"));
    t.days = jsNumber(o.value("dni"));
    t.group = jsBool(o.value("grupa"));
    t.milestone = jsBool(o.value("kontrolna"));
    t.onDemand = jsBool(o.value("priNuzhda"));
    t.unit = jsText(o.value("mka"));
    t.quantity = jsNumber(o.value("kvo"));
    t.basis = jsText(o.value("osnovanie"));
    t.workers = jsNumber(o.value("rabotnici"));
    t.speciality = jsText(o.value("specialnost"));
    t.experts = jsText(o.value("eksperti"));
    t.manHours = jsNumber(o.value("chch"));
    t.manDays = jsNumber(o.value("chd"));
    // The key's presence is checked first so that a task without it keeps the initial value of the
    // field instead of becoming 0, which would count as a set value.
    if (o.contains("poleDni"))
        t.fieldDays = jsNumber(o.value("poleDni"));
    readTaskLists(t, o);
    return t;
}

ScheduleResource resourceFrom(const QJsonObject &o)
{
    ScheduleResource r;
    r.name = jsText(o.value("ime"));
    r.kind = jsText(o.value("vid"));
    r.peak = jsNumber(o.value("nai"));
    r.peakDay = jsInt(o.value("den"));
    r.usage = jsNumber(o.value("izpolzvane"));
    r.activities = jsInt(o.value("deinosti"));
    r.firstDay = jsInt(o.value("ot"));
    r.lastDay = jsInt(o.value("do"));
    return r;
}

ScheduleNote noteFrom(const QJsonObject &o)
{
    ScheduleNote n;
    n.severity = jsText(o.value("vid")) == QLatin1String("error") ? 0 : 1;
    n.n = jsInt(o.value("n"));
    n.code = jsText(o.value("kod"));
    n.text = jsText(o.value("tekst"));
    return n;
}

ScheduleDelivery deliveryFrom(const QJsonObject &o)
{
    ScheduleDelivery d;
    d.name = jsText(o.value("ime"));
    d.unit = jsText(o.value("mka"));
    d.quantity = jsNumber(o.value("kvo"));
    d.supplier = jsText(o.value("dostavchik"));
    d.orderDays = jsInt(o.value("poruchka"));
    d.deliveryCount = jsInt(o.value("dostavki"));
    // Here "dni" is text, while in a task and at the top level the same key holds a number. The
    // meaning of a key depends on the object that holds it.
    d.deliveryDays = jsText(o.value("dni"));
    d.kss = jsText(o.value("kss"));
    return d;
}

ScheduleIndicator indicatorFrom(const QJsonObject &o)
{
    return {jsText(o.value("razdel")), jsText(o.value("ime")), jsText(o.value("stoinost")),
            jsText(o.value("belezhka"))};
}

template<typename T, typename F>
QList<T> jsListFrom(const QJsonValue &v, F fromJson)
{
    QList<T> out;
    for (const QJsonValue &item : v.toArray())
        out.append(fromJson(item.toObject()));
    return out;
}

// Appends the rest days without clearing the lists, so it expects a newly created schedule.
void readScalars(Schedule &s, const QJsonObject &o)
{
    s.title = jsText(o.value("zaglavie"));
    s.start = QDate::fromString(jsText(o.value("nachalo")), Qt::ISODate);
    s.days = jsInt(o.value("dni"));
    // Without the key a day counts as 480 minutes, that is 8 hours.
    s.minutesPerDay = jsNumber(o.value("minutiNaDen"), 480);
    s.allDaysWorking = jsBool(o.value("vsichkiDniRabotni"), true);
    s.deadline = jsInt(o.value("srok"));
    for (const QJsonValue &v : o.value("pochivniDni").toArray())
        s.restWeekdays.append(jsInt(v));
    for (const QJsonValue &v : o.value("pochivniDati").toArray())
        s.restDates.append(QDate::fromString(jsText(v), Qt::ISODate));
    // At the top level "rabotnici" is an object of totals, whereas in a task it is a plain number.
    // If it is missing, the lookups below run on an empty object and give zeros.
    const QJsonObject w = o.value("rabotnici").toObject();
    s.peakWorkers = jsNumber(w.value("nai"));
    s.peakWorkersDay = jsInt(w.value("den"));
    s.workerDays = jsNumber(w.value("rabotniciPoDni"));
    s.manHours = jsNumber(w.value("chch"));
    s.manDays = jsNumber(w.value("chd"));
}

} // namespace

QJsonObject scheduleToJson(const Schedule &s)
{
    QJsonObject o = calendarJson(s);
    o.insert("zaglavie", s.title);
    // A schedule without a start date stores an empty string, which readScalars parses back to an
    // invalid date.
    o.insert("nachalo", s.start.isValid() ? s.start.toString(Qt::ISODate) : QString());
    o.insert("dni", s.days);
    o.insert("minutiNaDen", jsOut(s.minutesPerDay));
    o.insert("vsichkiDniRabotni", s.allDaysWorking);
    o.insert("srok", s.deadline);
    o.insert("rabotnici", QJsonObject{{"nai", jsOut(s.peakWorkers)},
                                      {"den", s.peakWorkersDay},
                                      {"rabotniciPoDni", jsOut(s.workerDays)},
                                      {"chch", jsOut(s.manHours)},
                                      {"chd", jsOut(s.manDays)}});
    o.insert("zadachi", jsArrayOf(s.tasks, taskJson));
    o.insert("resursi", jsArrayOf(s.resources, resourceJson));
    o.insert("zabelezhki", jsArrayOf(s.notes, noteJson));
    // Unlike tasks, resources and notes, which are written even as empty arrays, these two lists
    // get a key only when they have items. Loading treats both forms alike.
    if (!s.deliveries.isEmpty())
        o.insert("dostavki", jsArrayOf(s.deliveries, deliveryJson));
    if (!s.indicators.isEmpty())
        o.insert("pokazateli", jsArrayOf(s.indicators, indicatorJson));
    return o;
}

Schedule scheduleFromJson(const QJsonObject &o)
{
    Schedule s;
    readScalars(s, o);
    s.tasks = jsListFrom<ScheduleTask>(o.value("zadachi"), taskFrom);
    // Must follow the loading of the tasks, since it derives the tree from their order and levels.
    buildTaskTree(s);
    s.resources = jsListFrom<ScheduleResource>(o.value("resursi"), resourceFrom);
    // Loaded before the check below, because assigning the list afterwards would discard any note
    // added to it in the meantime.
    s.notes = jsListFrom<ScheduleNote>(o.value("zabelezhki"), noteFrom);
    // A hand-edited file: its out-of-bounds durations and lags are refused
    // with a note naming the task, as on import.
    refuseAbsurdValues(s, 1);
    s.deliveries = jsListFrom<ScheduleDelivery>(o.value("dostavki"), deliveryFrom);
    s.indicators = jsListFrom<ScheduleIndicator>(o.value("pokazateli"), indicatorFrom);
    return s;
}

} // namespace tp
