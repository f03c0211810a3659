/*
 * Writes a read project as an MS Project XML document into one byte array. The entry point at the
 * end runs the section writers one after the other on a shared XML writer, so the order of calls
 * is the order of the document. The list of custom fields is built once and given both to the
 * section that declares them and to the tasks that hold values for them. Assignments refer to
 * tasks and resources by UID, and units, link types and resource types are recoded on the way out.
 */
#include "formats/mppxml.h"
#include "formats/mpptext.h"
#include "formats/mspdi.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace mpp {

namespace {

// Twelve significant digits write whole numbers up to that length in full, which UIDs and the
// nine-digit field ids rely on; a precision below nine would turn those ids into exponent form.
// The decimal mark is a point in any locale.
QString xmlNumber(double value)
{
    return QString::number(value, 'g', 12);
}

QString xmlFlag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Splits minutes since midnight into a clock time with two digits per part: 510 gives 510 / 60 = 8
// and 510 % 60 = 30, so 08:30:00.
QString xmlTimeOfDay(int minutes)
{
    return QStringLiteral("%1:%2:00")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// An estimated duration is marked by adding 32 to the code of its unit: "d" is 7, estimated 39. An
// unknown unit falls back to the code of days, just as unitsName falls back to the word for days.
int xmlDurationFormat(const QString &units, bool estimated)
{
    static const QHash<QString, int> codes = {
        { QStringLiteral("m"), 3 },
        { QStringLiteral("em"), 4 },
        { QStringLiteral("h"), 5 },
        { QStringLiteral("eh"), 6 },
        { QStringLiteral("d"), 7 },
        { QStringLiteral("ed"), 8 },
        { QStringLiteral("w"), 9 },
        { QStringLiteral("ew"), 10 },
        { QStringLiteral("mo"), 11 },
        { QStringLiteral("emo"), 12 },
        { QStringLiteral("%"), 19 },
        { QStringLiteral("e%"), 20 },
    };
    return codes.value(units, 7) + (estimated ? 32 : 0);
}

// The position in the list is the code that gets written, from FF as 0 to SS as 3, so the order
// must stay as it is. A type not in the list gives -1.
int xmlLinkType(const QString &type)
{
    static const QStringList types = { QStringLiteral("FF"), QStringLiteral("FS"),
        QStringLiteral("SF"), QStringLiteral("SS") };
    return int(types.indexOf(type));
}

// Writes the pieces of one document.
class XmlOut
{
public:
    // The writer appends straight to the caller's array, which must outlive this object.
    explicit XmlOut(QByteArray *out) : w(out) { }

    void text(const QString &name, const QString &value) { w.writeTextElement(name, value); }
    void textIfSet(const QString &name, const QString &value)
    {
        if (!value.isEmpty())
            w.writeTextElement(name, value);
    }
    void number(const QString &name, double value) { w.writeTextElement(name, xmlNumber(value)); }
    void flag(const QString &name, bool value) { w.writeTextElement(name, xmlFlag(value)); }
    // An invalid date writes no element at all, so callers pass optional dates without testing
    // them. The text carries no time zone offset.
    void date(const QString &name, const QDateTime &value)
    {
        if (value.isValid())
            w.writeTextElement(name, value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    }
    void duration(const QString &name, double minutes)
    {
        w.writeTextElement(name, mspdi::duration(minutes));
    }
    void start(const QString &name) { w.writeStartElement(name); }
    void end() { w.writeEndElement(); }

    // Public because toMsProjectXml hands the writer itself to the mspdi functions that begin and
    // end the document.
    QXmlStreamWriter w;
};

// The project calendar: the first base calendar, or the last one named as the project's.
std::optional<int> xmlProjectCalendar(const Project &p)
{
    std::optional<int> uid;
    for (const Calendar &c : p.calendars) {
        // A negative baseUid marks a base calendar. The first one found is a fallback, which a
        // later one bearing the project's calendar name replaces. With no base calendar the result
        // stays empty and the header leaves out CalendarUID.
        if (c.baseUid < 0 && (!uid || c.name == p.calendarName))
            uid = c.uid;
    }
    return uid;
}

void xmlHeader(XmlOut &x, const Project &p)
{
    x.text(QStringLiteral("SaveVersion"), QStringLiteral("14"));
    x.textIfSet(QStringLiteral("Title"), p.title);
    x.textIfSet(QStringLiteral("Subject"), p.subject);
    x.textIfSet(QStringLiteral("Author"), p.author);
    x.textIfSet(QStringLiteral("Company"), p.company);
    x.textIfSet(QStringLiteral("Manager"), p.manager);
    x.date(QStringLiteral("CreationDate"), p.created);
    x.date(QStringLiteral("LastSaved"), p.lastSaved);
    x.date(QStringLiteral("StartDate"), p.start);
    x.date(QStringLiteral("FinishDate"), p.finish);
    x.date(QStringLiteral("CurrentDate"), p.currentDate);
    x.date(QStringLiteral("StatusDate"), p.statusDate);
    x.text(QStringLiteral("DefaultStartTime"), xmlTimeOfDay(p.defaultStart));
    x.text(QStringLiteral("DefaultFinishTime"), xmlTimeOfDay(p.defaultFinish));
    x.number(QStringLiteral("MinutesPerDay"), p.minutesPerDay);
    x.number(QStringLiteral("MinutesPerWeek"), p.minutesPerWeek);
    x.number(QStringLiteral("DaysPerMonth"), p.daysPerMonth);
    x.textIfSet(QStringLiteral("CurrencySymbol"), p.currencySymbol);
    if (const std::optional<int> uid = xmlProjectCalendar(p))
        x.number(QStringLiteral("CalendarUID"), *uid);
}

// Custom fields with a field id, without repeats, by ascending id.
QStringList xmlCustomFields(const Project &p)
{
    QStringList names;
    QSet<QString> seen;
    const auto add = [&](const QString &name) {
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    };
    // Aliases are gathered as well as task values, so a renamed field is declared even when no
    // task uses it.
    for (auto it = p.fieldAliases.cbegin(); it != p.fieldAliases.cend(); ++it)
        add(it.key());
    for (const Task &t : p.tasks) {
        for (auto it = t.textFields.cbegin(); it != t.textFields.cend(); ++it)
            add(it.key());
        for (auto it = t.numberFields.cbegin(); it != t.numberFields.cend(); ++it)
            add(it.key());
    }
    // Names without a known id are dropped here, so the functions that receive this list need no
    // check for an id of 0.
    names.removeIf([](const QString &name) { return mspdi::fieldId(name) == 0; });
    std::stable_sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return mspdi::fieldId(a) < mspdi::fieldId(b); });
    return names;
}

// The alias is left out when the project has none for the field. Task values refer back to these
// entries by the same FieldID.
void xmlExtendedAttributes(XmlOut &x, const Project &p, const QStringList &fields)
{
    x.start(QStringLiteral("ExtendedAttributes"));
    for (const QString &name : fields) {
        x.start(QStringLiteral("ExtendedAttribute"));
        x.number(QStringLiteral("FieldID"), mspdi::fieldId(name));
        x.text(QStringLiteral("FieldName"), name);
        x.textIfSet(QStringLiteral("Alias"), p.fieldAliases.value(name));
        x.end();
    }
    x.end();
}

// A working exception over days that the week already works changes nothing.
bool xmlAlreadyWorking(const Calendar &c, QDate first, QDate last)
{
    const qint64 days = qMin<qint64>(first.daysTo(last), 6); // a week shows every week day
    for (qint64 i = 0; i <= days; ++i) {
        if (!c.working[size_t(first.addDays(i).dayOfWeek() % 7)])
            return false;
    }
    return true;
}

// Recurrences are written out as plain dated ranges, one Exception element per range and at most
// 2000 for each stored exception.
void xmlExceptions(XmlOut &x, const Calendar &c)
{
    if (c.exceptions.isEmpty())
        return;
    x.start(QStringLiteral("Exceptions"));
    for (const CalendarException &e : c.exceptions) {
        for (const auto &[first, last] : e.dates(2000)) {
            if (e.working && xmlAlreadyWorking(c, first, last))
                continue;
            x.start(QStringLiteral("Exception"));
            x.start(QStringLiteral("TimePeriod"));
            x.date(QStringLiteral("FromDate"), QDateTime(first, QTime(0, 0)));
            // The range includes its last day, so it runs to 23:59 there. A one-day exception has
            // the same date in both elements.
            x.date(QStringLiteral("ToDate"), QDateTime(last, QTime(23, 59)));
            x.end();
            x.flag(QStringLiteral("DayWorking"), e.working);
            x.end();
        }
    }
    x.end();
}

void xmlCalendars(XmlOut &x, const Project &p)
{
    x.start(QStringLiteral("Calendars"));
    for (const Calendar &c : p.calendars) {
        x.start(QStringLiteral("Calendar"));
        x.number(QStringLiteral("UID"), c.uid);
        x.text(QStringLiteral("Name"), c.name);
        x.flag(QStringLiteral("IsBaseCalendar"), c.baseUid < 0);
        x.number(QStringLiteral("BaseCalendarUID"), c.baseUid);
        x.start(QStringLiteral("WeekDays"));
        for (size_t day = 0; day < 7; ++day) {
            // Days marked as inherited are left out, so the document does not state them as
            // settings of this calendar.
            if (c.inherited[day])
                continue;
            x.start(QStringLiteral("WeekDay"));
            // The arrays count Sunday as 0, while DayType counts it as 1 and goes up to 7 for
            // Saturday.
            x.number(QStringLiteral("DayType"), double(day + 1));
            x.flag(QStringLiteral("DayWorking"), c.working[day]);
            x.end();
        }
        x.end();
        xmlExceptions(x, c);
        x.end();
    }
    x.end();
}

// `outline` is the task's outline number, which also stands for its WBS code
// when the file stores none (as MS Project shows it).
void xmlTaskFields(XmlOut &x, const Task &t, const QString &outline)
{
    x.text(QStringLiteral("Name"), t.name);
    x.text(QStringLiteral("IsNull"), QStringLiteral("0"));
    x.flag(QStringLiteral("Active"), t.active);
    x.flag(QStringLiteral("Manual"), t.manual);
    x.number(QStringLiteral("Type"), t.type);
    x.textIfSet(QStringLiteral("WBS"), t.wbs.isEmpty() ? outline : t.wbs);
    x.textIfSet(QStringLiteral("OutlineNumber"), outline);
    x.number(QStringLiteral("OutlineLevel"), t.outlineLevel);
    x.number(QStringLiteral("Priority"), t.priority);
    x.date(QStringLiteral("Start"), t.start);
    x.date(QStringLiteral("Finish"), t.finish);
    x.duration(QStringLiteral("Duration"), t.duration);
    // The estimate is stated twice, inside this code and in the Estimated flag below, and both
    // must come from the same member to agree.
    x.number(QStringLiteral("DurationFormat"), xmlDurationFormat(t.durationUnits, t.estimated));
    x.duration(QStringLiteral("Work"), t.work);
    x.flag(QStringLiteral("Estimated"), t.estimated);
    x.flag(QStringLiteral("Milestone"), t.milestone);
    x.flag(QStringLiteral("Summary"), t.summary);
    x.flag(QStringLiteral("Critical"), t.critical);
    x.number(QStringLiteral("Cost"), t.cost);
    x.number(QStringLiteral("FixedCost"), t.fixedCost);
    x.number(QStringLiteral("PercentComplete"), t.percentComplete);
    x.date(QStringLiteral("ActualStart"), t.actualStart);
    x.date(QStringLiteral("ActualFinish"), t.actualFinish);
    x.number(QStringLiteral("ConstraintType"), t.constraintType);
    x.date(QStringLiteral("ConstraintDate"), t.constraintDate);
    x.date(QStringLiteral("Deadline"), t.deadline);
    x.number(QStringLiteral("CalendarUID"), t.calendarUid);
    x.textIfSet(QStringLiteral("Notes"), t.notes);
}

void xmlTaskLinksAndValues(XmlOut &x, const Task &t, const QStringList &fields)
{
    for (const Link &l : t.predecessors) {
        x.start(QStringLiteral("PredecessorLink"));
        x.number(QStringLiteral("PredecessorUID"), l.predecessorUid);
        x.number(QStringLiteral("Type"), xmlLinkType(l.type));
        x.text(QStringLiteral("CrossProject"), QStringLiteral("0"));
        // The lag goes out unconverted, in the tenths that linkText divides by 10, together with
        // the format code stored beside it.
        x.number(QStringLiteral("LinkLag"), l.lagRaw);
        x.number(QStringLiteral("LagFormat"), l.lagFormat);
        x.end();
    }
    for (const QString &name : fields) {
        QString value;
        // A text value takes priority over a number under the same name, and even an empty text
        // hides the number. Empty values are skipped below, while a number 0 becomes "0" and is
        // written.
        const auto text = t.textFields.constFind(name);
        if (text != t.textFields.constEnd())
            value = text.value();
        else if (t.numberFields.contains(name))
            value = xmlNumber(t.numberFields.value(name));
        if (value.isEmpty())
            continue;
        x.start(QStringLiteral("ExtendedAttribute"));
        x.number(QStringLiteral("FieldID"), mspdi::fieldId(name));
        x.text(QStringLiteral("Value"), value);
        x.end();
    }
    // One valid date is enough for the element, since date() leaves out the other by itself.
    if (t.baselineStart.isValid() || t.baselineFinish.isValid()) {
        x.start(QStringLiteral("Baseline"));
        x.text(QStringLiteral("Number"), QStringLiteral("0"));
        x.date(QStringLiteral("Start"), t.baselineStart);
        x.date(QStringLiteral("Finish"), t.baselineFinish);
        x.end();
    }
}

void xmlTasks(XmlOut &x, const Project &p, const QStringList &fields)
{
    x.start(QStringLiteral("Tasks"));
    // A number depends on the rows before it, so the whole list is computed in one pass. It has
    // one entry per task, blank rows included, which keeps the lookup by i in range and in step.
    const QStringList outline = outlineNumbers(p);
    for (qsizetype i = 0; i < p.tasks.size(); ++i) {
        const Task &t = p.tasks.at(i);
        x.start(QStringLiteral("Task"));
        x.number(QStringLiteral("UID"), t.uid);
        x.number(QStringLiteral("ID"), t.id);
        // A blank row keeps its place in the list with its UID, ID and this flag alone; it gets no
        // fields, links or values.
        if (t.isNull) {
            x.text(QStringLiteral("IsNull"), QStringLiteral("1"));
        } else {
            xmlTaskFields(x, t, outline.at(i));
            xmlTaskLinksAndValues(x, t, fields);
        }
        x.end();
    }
    x.end();
}

void xmlResources(XmlOut &x, const Project &p)
{
    x.start(QStringLiteral("Resources"));
    for (const Resource &r : p.resources) {
        x.start(QStringLiteral("Resource"));
        x.number(QStringLiteral("UID"), r.uid);
        x.number(QStringLiteral("ID"), r.id);
        x.text(QStringLiteral("Name"), r.name);
        // The two numberings differ: stored 0 becomes 1, stored 1 becomes 0, and any other value
        // becomes 2.
        x.number(QStringLiteral("Type"), r.type == 0 ? 1 : r.type == 1 ? 0 : 2);
        x.text(QStringLiteral("IsNull"), QStringLiteral("0"));
        x.textIfSet(QStringLiteral("Initials"), r.initials);
        x.textIfSet(QStringLiteral("Group"), r.group);
        x.textIfSet(QStringLiteral("MaterialLabel"), r.materialLabel);
        x.number(QStringLiteral("MaxUnits"), r.maxUnits);
        x.number(QStringLiteral("StandardRate"), r.standardRate);
        x.number(QStringLiteral("Cost"), r.cost);
        x.duration(QStringLiteral("Work"), r.work);
        x.end();
    }
    x.end();
}

void xmlAssignments(XmlOut &x, const Project &p)
{
    x.start(QStringLiteral("Assignments"));
    for (const Assignment &a : p.assignments) {
        x.start(QStringLiteral("Assignment"));
        x.number(QStringLiteral("UID"), a.uid);
        x.number(QStringLiteral("TaskUID"), a.taskUid);
        x.number(QStringLiteral("ResourceUID"), a.resourceUid);
        x.number(QStringLiteral("Units"), a.units);
        x.duration(QStringLiteral("Work"), a.work);
        x.number(QStringLiteral("Cost"), a.cost);
        x.date(QStringLiteral("Start"), a.start);
        x.date(QStringLiteral("Finish"), a.finish);
        x.end();
    }
    x.end();
}

} // namespace

QByteArray toMsProjectXml(const Project &project)
{
    // Declared before the writer that points to it, so it is also destroyed after it.
    QByteArray out;
    XmlOut x(&out);
    mspdi::beginProject(x.w);
    xmlHeader(x, project);
    // Both the declarations and the task values must use this one list; with separate lists a task
    // could carry a value for a field that was not declared.
    const QStringList fields = xmlCustomFields(project);
    xmlExtendedAttributes(x, project, fields);
    xmlCalendars(x, project);
    xmlTasks(x, project, fields);
    xmlResources(x, project);
    xmlAssignments(x, project);
    mspdi::endProject(x.w);
    return out;
}

} // namespace mpp
