// The schedule as MS Project XML. The linear schedule counts calendar days
// from its start date; every exported row is first placed on working days,
// and durations, link lags and totals are then derived from the placed dates.
#include "domains/lkg/files/files.h"
#include "domains/lkg/files/workdays.h"

#include "core/bgnum.h"
#include "core/clock.h"
#include "formats/mspdi.h"

#include <QHash>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lkg::mspwrite {

// The custom task fields, in the order of their definitions.
enum Field : int {
    Text1,
    Text2,
    Text3,
    Text4,
    Text5,
    Text6,
    Text7,
    Text8,
    Text9,
    Text10,
    Flag1,
    Flag2,
    Flag3,
    Number1,
    Number2,
    Number3,
    Number4,
    Number5,
    Number6,
    Number7,
    Number8,
    Number9,
    Number10,
    Text11,
    Text12,
    Text13,
    Text14,
    Text15,
    Text16,
    Text17,
    Text18,
    Text19,
    Text20,
    Text21,
    Text22,
    Text23,
    FieldCount
};

struct FieldRow
{
    const char *name;
    const char *alias;
};

// Indexed by Field, so names and aliases must stay in the order of the enum. A new field needs an
// entry in both at the same place; a missing entry at the end would compile and leave null
// pointers.
constexpr FieldRow kFields[FieldCount] = {
    { "Text1", "Основание" },
    { "Text2", "м-ка" },
    { "Text3", "к-во" },
    { "Text4", "Нвр" },
    { "Text5", "Човеко часове" },
    { "Text6", "Човеко дни" },
    { "Text7", "Хора" },
    { "Text8", "Дни изчислително" },
    { "Text9", "Ресурс хора" },
    { "Text10", "Дни" },
    { "Flag1", "Задача" },
    { "Flag2", "Клон" },
    { "Flag3", "При нужда" },
    { "Number1", "Ч.Ч." },
    { "Number2", "Ч.Д." },
    { "Number3", "Д.И." },
    { "Number4", "Д.Н." },
    { "Number5", "Д.К." },
    { "Number6", "Х.И." },
    { "Number7", "Р.Н." },
    { "Number8", "Р.К." },
    { "Number9", "К.Н." },
    { "Number10", "К.К." },
    { "Text11", "Ден начало" },
    { "Text12", "Ден край" },
    { "Text13", "НКПД" },
    { "Text14", "Специалност" },
    { "Text15", "Механизация" },
    { "Text16", "Материали" },
    { "Text17", "Работници" },
    { "Text18", "Частен резерв" },
    { "Text19", "Пълен резерв" },
    { "Text20", "Ранно начало" },
    { "Text21", "Ранен край" },
    { "Text22", "Късно начало" },
    { "Text23", "Късен край" },
};

// Names, ids (as written) and aliases of the fields, made once.
struct FieldTable
{
    QString name[FieldCount];
    QString id[FieldCount];
    QString alias[FieldCount];
};

const FieldTable &fields()
{
    // Built on the first call and shared afterwards. Definitions and task values take the id from
    // the same table, which is what ties a value to its alias in the file.
    static const FieldTable table = [] {
        FieldTable t;
        for (int f = 0; f < FieldCount; ++f) {
            t.name[f] = QString::fromLatin1(kFields[f].name);
            t.id[f] = QString::number(mspdi::fieldId(t.name[f]));
            t.alias[f] = QString::fromUtf8(kFields[f].alias);
        }
        return t;
    }();
    return table;
}

// Days of the plan as dates from the base date.
class Calendar
{
public:
    Calendar(const Plan &plan, QDate base) : m_days(plan), m_base(base) { }

    QDate base() const { return m_base; }
    // Plan days count from 1, so day 1 is the base date itself and day 8 is one week later.
    // dayOf() is the exact reverse.
    QDate dayDate(qint64 day) const { return m_base.addDays(day - 1); }
    qint64 dayOf(QDate d) const { return m_base.daysTo(d) + 1; }
    bool working(QDate d) const { return m_days.working(dayOf(d)); }
    QDate forward(QDate d) const
    {
        // Seven steps cover each weekday once, so a weekly pattern with a working day is sure to
        // be met. The limit ends the loop if there is none.
        for (int i = 0; i < 7 && !working(d); ++i)
            d = d.addDays(1);
        return d;
    }
    QDate back(QDate d) const
    {
        for (int i = 0; i < 7 && !working(d); ++i)
            d = d.addDays(-1);
        return d;
    }
    // Working days from the base date up to the day before d.
    qint64 count(QDate d) const { return m_days.count(m_base.daysTo(d)); }
    // Working days from a to b, both placed on working days.
    qint64 span(QDate a, QDate b) const { return count(b) - count(a) + 1; }

private:
    // Answers in day numbers and day counts, not dates; the methods above convert with the base
    // date.
    files::Workdays m_days;
    QDate m_base;
};

QString startOfDay(QDate d)
{
    return d.toString(Qt::ISODate) + QStringLiteral("T08:00:00");
}

QString endOfDay(QDate d)
{
    return d.toString(Qt::ISODate) + QStringLiteral("T17:00:00");
}

QString hoursText(qint64 hours)
{
    // The shared helper takes minutes, so one working day of 8 hours is passed as 480.
    return mspdi::duration(double(hours) * 60);
}

// A number rounded to two decimals, halves away from zero; whole values
// without a point.
QString twoDecimals(double v)
{
    const double r = bgnum::round(v, 2);
    // General format with 15 digits drops trailing zeros and the binary tail: 12.50 is written as
    // 12.5 and 3.00 as 3.
    return QString::number(r, 'g', 15);
}

QString quantityText(double v)
{
    // Unlike twoDecimals() this does not round, so a quantity of 2.345 keeps its third decimal.
    return v == 0 ? QStringLiteral("0") : QString::number(v, 'g', 15);
}

QString manHoursText(double v)
{
    // The number is padded on the left to six characters, so 8 hours become two spaces and 8.00,
    // while 1234.5 takes seven characters and is not cut.
    return QString::asprintf("%6.2f", v) + QStringLiteral(" ч.ч.");
}

QString manDaysText(double v)
{
    return QString::asprintf("%6.2f", v) + QStringLiteral(" ч.д.");
}

QString daysText(qint64 n)
{
    return QStringLiteral("%1 дни").arg(n);
}

QString dayText(qint64 n)
{
    return QStringLiteral("%1 ден").arg(n);
}

// These are the rows that carry dates of their own. Branches take theirs from the work rows below
// them.
bool isWork(const Row &r)
{
    return r.kind == RowKind::Activity || r.kind == RowKind::Milestone;
}

// An exported row placed on the calendar.
struct Placed
{
    // Also serves as the mark of export: it stays 0 for rows left out, and linksOf() skips links
    // to them.
    int uid = 0;
    QString wbs;
    QDate start;
    QDate finish;
    // Length in working hours, 8 for each working day from start to finish; a milestone keeps 0.
    qint64 hours = 0;
    // Workers times hours, the effort that MS Project sees. It differs from the labour below: 3
    // workers over 2 days give 48 hours here, while 10 units with norm 1.6 give 16 man-hours.
    qint64 work = 0;
    double manHours = 0;
    double manDays = 0;
};

// A link as written, with its lag in working days.
struct WrittenLink
{
    int predecessorUid = 0;
    LinkType type = LinkType::FS;
    qint64 lag = 0;
};

class Writer
{
public:
    // The plan and the author are held by reference and must outlive the writer. Without a valid
    // start date the days are counted from today, so the dates in the file then depend on the day
    // of the export.
    Writer(const Plan &plan, const QString &author, QByteArray *out)
        : m_plan(plan), m_author(author),
          m_cal(plan, plan.startDate.isValid() ? plan.startDate : zclock::now().date()), m_w(out)
    { }

    void write();

private:
    void prepare();
    void placeRows();
    QString notes() const;
    QList<WrittenLink> linksOf(int index) const;

    // For free text from the plan or the caller, which goes through xmlText() first. raw() is for
    // constants and values formatted here; the stream writer escapes markup in both.
    void text(const QString &name, const QString &value)
    {
        m_w.writeTextElement(name, files::xmlText(value));
    }
    void raw(const QString &name, const QString &value) { m_w.writeTextElement(name, value); }
    void attribute(Field f, const QString &value);

    void header();
    void definitions();
    void weekDays(int working);
    void calendars();
    void projectTask();
    void rowTask(int index);
    void taskHead(int uid, const QString &name, bool summary, const QString &wbs, int level);
    void taskMiddle(const QString &start, const QString &finish, qint64 hours, qint64 work,
        bool milestone, bool summary, const QString &critical);
    void resources();
    void assignments();

    const Plan &m_plan;
    const QString &m_author;
    Calendar m_cal;
    QXmlStreamWriter m_w;
    QString m_now;
    QString m_title;

    QHash<int, int> m_byNumber; // row number → first index
    std::vector<int> m_exported; // indexes of the exported rows, in order
    std::vector<Placed> m_placed; // by row index; uid 0: not exported
    QStringList m_dropped; // branches left out, by description
    // Has the same index as the plan's rows, not as the exported ones.
    QList<CpmRow> m_cpm;
    Stats m_stats;
    // Earliest start and latest finish of the placed activities and milestones, or the base date
    // twice when there are none.
    QDate m_projectStart;
    QDate m_projectFinish;
    // Sum of the activities' work. It is written for the project task and the resource, and equals
    // the sum of the assignments.
    qint64 m_totalWork = 0;
};

void Writer::prepare()
{
    m_now = zclock::nowIso();
    m_title = m_plan.object.isEmpty() ? QStringLiteral("Линеен календарен график") : m_plan.object;
    const int n = int(m_plan.rows.size());
    m_byNumber.reserve(n);
    // Runs backwards because a later insert replaces an earlier one: if two rows share a number,
    // the first row in the plan is the one that links find.
    for (int i = n - 1; i >= 0; --i)
        m_byNumber.insert(m_plan.rows.at(i).number, i);
    m_placed.assign(size_t(n), Placed());
    for (int i = 0; i < n; ++i) {
        const Row &r = m_plan.rows.at(i);
        bool take = isWork(r);
        // A branch with no activity or milestone below it has nothing to take dates from, so it
        // gets no task. Its description is kept for the project notes.
        if (r.kind == RowKind::Branch) {
            const QList<int> below = m_plan.children(i);
            take = std::any_of(
                below.cbegin(), below.cend(), [&](int c) { return isWork(m_plan.rows.at(c)); });
            if (!take)
                m_dropped << r.description;
        }
        if (take)
            m_exported.push_back(i);
    }
    // UID, ID and the outline: one counter per level.
    QList<int> counters; // counters[l - 1] for level l; 0: none
    for (size_t k = 0; k < m_exported.size(); ++k) {
        const int i = m_exported[k];
        Placed &p = m_placed[size_t(i)];
        // Numbers run from 1 in export order; 0 belongs to the project summary task.
        p.uid = int(k) + 1;
        // A level below 1 leaves the outline number empty and the counters as they are.
        const int level = m_plan.rows.at(i).level;
        if (level < 1)
            continue;
        // Levels that were jumped over count as 0, so a level 3 row right after the first level 1
        // row gets 1.0.1.
        if (counters.size() < level)
            counters.resize(level, 0);
        counters[level - 1] += 1;
        // Cutting the deeper counters makes numbering start again under the next parent: levels 1,
        // 2, 2, 1, 2 give 1, 1.1, 1.2, 2, 2.1.
        counters.resize(level);
        QStringList parts;
        parts.reserve(level);
        for (int c : std::as_const(counters))
            parts << QString::number(c);
        p.wbs = parts.join(QLatin1Char('.'));
    }
    // Needs the export list and fills the dates the tasks and lags are derived from. The critical
    // path and statistics after it work on the plan's own days, not on the placed dates.
    placeRows();
    m_cpm = cpm(m_plan);
    m_stats = stats(m_plan);
}

void Writer::placeRows()
{
    bool any = false;
    for (int i : m_exported) {
        const Row &r = m_plan.rows.at(i);
        Placed &p = m_placed[size_t(i)];
        if (r.kind == RowKind::Milestone) {
            // A milestone sits at the end of its day, so a day off moves it back to the last
            // working day before it.
            p.start = p.finish = m_cal.back(m_cal.dayDate(r.end));
        } else if (r.kind == RowKind::Activity) {
            p.start = m_cal.forward(m_cal.dayDate(r.start));
            // Start moves forward and finish back, which can cross: with a five-day week an
            // activity on Saturday and Sunday would start on Monday and finish on the Friday
            // before. The maximum turns that into one day, Monday.
            p.finish = std::max(p.start, m_cal.back(m_cal.dayDate(r.end)));
            // With day 1 on a Monday and a five-day week, days 4 to 8 are Thursday to Monday. The
            // counts before them are 3 and 5, so the span is 5 - 3 + 1 = 3 days, or 24 hours.
            p.hours = m_cal.span(p.start, p.finish) * 8;
            p.manHours = r.hasQuantity && r.hasNorm ? r.quantity * r.norm : 0;
            // One eighth, for a man-day of 8 hours.
            p.manDays = p.manHours * 0.125;
            // Staff rows and rows without workers carry no work. attribute Text9 and assignments()
            // test the same condition; if they differed, the task work would no longer match its
            // assignment.
            p.work = !r.itr && r.workers >= 1 ? qint64(r.workers) * p.hours : 0;
        } else {
            continue;
        }
        m_projectStart = any ? std::min(m_projectStart, p.start) : p.start;
        m_projectFinish = any ? std::max(m_projectFinish, p.finish) : p.finish;
        m_totalWork += p.work;
        any = true;
    }
    if (!any)
        m_projectStart = m_projectFinish = m_cal.base();
    // A second pass, because a branch stands before its rows in the plan and they must all be
    // placed before their dates can be merged.
    for (int i : m_exported) {
        if (m_plan.rows.at(i).kind != RowKind::Branch)
            continue;
        Placed &b = m_placed[size_t(i)];
        bool first = true;
        for (int c : m_plan.children(i)) {
            // Nested branches are passed over, so their sums are not added a second time on top of
            // their rows.
            if (!isWork(m_plan.rows.at(c)))
                continue;
            const Placed &p = m_placed[size_t(c)];
            b.start = first ? p.start : std::min(b.start, p.start);
            b.finish = first ? p.finish : std::max(b.finish, p.finish);
            b.manHours += p.manHours;
            b.manDays += p.manDays;
            b.work += p.work;
            first = false;
        }
        // Both dates are set here, since prepare() exports a branch only if it has an activity or
        // milestone below it. The length counts the working days between the outer dates, gaps
        // included.
        b.hours = m_cal.span(b.start, b.finish) * 8;
    }
}

QString Writer::notes() const
{
    const Stats &s = m_stats;
    QString t = QStringLiteral(
        "ДИАГРАМА НА РАБОТНАТА РЪКА — ИЗХОДНИ ДАННИ (Resource Graph: Работна ръка)\n");
    t += QStringLiteral("R_макс = %1 раб.   Σ трудоемкост = %2 ч.д. (%3 ч.ч.)\n")
             .arg(QString::number(s.peakWorkers), QString::asprintf("%.2f", s.labourDays),
                 QString::asprintf("%.2f", s.labourHours));
    t += QStringLiteral("T_о (срок) = %1 кал. дни   R_ср = Σ работници по дни / T_о = %2 раб.\n")
             .arg(QString::number(m_plan.term), QString::asprintf("%.2f", s.averageWorkers));
    t += QStringLiteral("Дни с работна ръка над средната линия: %1\n").arg(s.daysAboveAverage);
    t += QStringLiteral("К1 = R_ср / R_макс = %1\n").arg(QString::asprintf("%.2f", s.k1));
    t += QStringLiteral("К2 = (дни над средната) / T_о = %1\n")
             .arg(QString::asprintf("%.2f", s.k2));
    t += QStringLiteral(
        "Критерий за рационалност: K ≥ 0,5 (по-близо до 1 = по-равномерно натоварване).");
    // Branches without a task in the file appear nowhere else in it, so this line is what keeps
    // them visible to the reader.
    if (!m_dropped.isEmpty())
        t += QStringLiteral("\nИнформативно (не е част от оферирания срок): ")
            + m_dropped.join(QStringLiteral("; "));
    return t;
}

QList<WrittenLink> Writer::linksOf(int index) const
{
    const Row &s = m_plan.rows.at(index);
    const Placed &sp = m_placed[size_t(index)];
    QList<WrittenLink> out;
    for (const Link &l : s.links) {
        const int p = m_byNumber.value(l.row, -1);
        // Covers both a link to a number that is not in the plan and one to a row that was not
        // exported. Such a link is left out, as its predecessor has no task to refer to.
        if (p < 0 || m_placed[size_t(p)].uid == 0)
            continue;
        const Placed &pp = m_placed[size_t(p)];
        // Lags are measured between the placed dates and not copied from the plan, because moving
        // rows off days in which nobody works changes the distance. A negative lag means an
        // overlap.
        qint64 lag = 0;
        switch (l.type) {
        case LinkType::FS:
            // Friday to the next Monday in a five-day week gives 5 - 4 - 1 = 0, and a start on
            // that Thursday already gives 3 - 4 - 1 = -2. A milestone stands at the end of its
            // day, where the same sum would give -1 for a predecessor finishing that day, so 0 is
            // written for it.
            lag = s.kind == RowKind::Milestone ? 0
                                               : m_cal.count(sp.start) - m_cal.count(pp.finish) - 1;
            break;
        case LinkType::SS:
            lag = m_cal.count(sp.start) - m_cal.count(pp.start);
            break;
        case LinkType::FF:
            lag = m_cal.count(sp.finish) - m_cal.count(pp.finish);
            break;
        case LinkType::SF:
            // The finish is at the end of a day and the predecessor's start at the beginning of
            // one, hence the added day: finishing on Friday before a Monday start gives 4 + 1 - 5
            // = 0.
            lag = m_cal.count(sp.finish) + 1 - m_cal.count(pp.start);
            break;
        }
        out.append({ pp.uid, l.type, lag });
    }
    return out;
}

void Writer::attribute(Field f, const QString &value)
{
    // Empty values write no element, so callers pass optional texts of the row without testing
    // them first.
    if (value.isEmpty())
        return;
    m_w.writeStartElement(QStringLiteral("ExtendedAttribute"));
    raw(QStringLiteral("FieldID"), fields().id[f]);
    text(QStringLiteral("Value"), value);
    m_w.writeEndElement();
}

void Writer::header()
{
    raw(QStringLiteral("SaveVersion"), QStringLiteral("14"));
    raw(QStringLiteral("Name"), QStringLiteral("график.xml"));
    text(QStringLiteral("Title"), m_title);
    text(QStringLiteral("Author"), m_author);
    raw(QStringLiteral("CreationDate"), m_now);
    raw(QStringLiteral("Revision"), QStringLiteral("1"));
    raw(QStringLiteral("LastSaved"), m_now);
    raw(QStringLiteral("ScheduleFromStart"), QStringLiteral("1"));
    const QDate base = m_cal.base();
    raw(QStringLiteral("StartDate"), startOfDay(base));
    // The last day of the term on a working day, never before the start.
    const QDate last = m_cal.back(base.addDays(m_plan.term >= 2 ? m_plan.term - 1 : 0));
    raw(QStringLiteral("FinishDate"), endOfDay(std::max(base, last)));
    // The settings are split into several tables because the file format fixes the order of the
    // elements and computed values stand between them. New entries must go to their place in that
    // order.
    static const char *const kFixed[][2] = {
        { "FYStartDate", "1" },
        { "CriticalSlackLimit", "0" },
        { "CurrencyDigits", "2" },
    };
    for (const auto &row : kFixed)
        raw(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
    // Kept out of the tables, which are read as Latin-1; the euro sign does not exist there and
    // would come out garbled.
    raw(QStringLiteral("CurrencySymbol"), QStringLiteral("€"));
    // Two entries depend on code elsewhere: the calendar with UID 3 is written in calendars(), and
    // 480 minutes a day agree with the 8 hours per day used for durations and lags.
    static const char *const kSettings[][2] = {
        { "CurrencyCode", "EUR" },
        { "CurrencySymbolPosition", "0" },
        { "CalendarUID", "3" },
        { "DefaultStartTime", "08:00:00" },
        { "DefaultFinishTime", "17:00:00" },
        { "MinutesPerDay", "480" },
        { "MinutesPerWeek", "2400" },
        { "DaysPerMonth", "20" },
        { "DefaultTaskType", "0" },
        { "DefaultFixedCostAccrual", "2" },
        { "DurationFormat", "7" },
        { "WorkFormat", "2" },
        { "EditableActualCosts", "0" },
        { "HonorConstraints", "1" },
        { "EarnedValueMethod", "0" },
        { "InsertedProjectsLikeSummary", "0" },
        { "MultipleCriticalPaths", "0" },
        { "NewTasksEffortDriven", "0" },
        { "NewTasksEstimated", "1" },
        { "SplitsInProgressTasks", "1" },
        { "SpreadActualCost", "0" },
        { "SpreadPercentComplete", "0" },
        { "TaskUpdatesResource", "1" },
        { "FiscalYearStart", "0" },
        { "WeekStartDay", "1" },
        { "MoveCompletedEndsBack", "0" },
        { "MoveRemainingStartsBack", "0" },
        { "MoveRemainingStartsForward", "0" },
        { "MoveCompletedEndsForward", "0" },
        { "BaselineForEarnedValue", "0" },
        { "AutoAddNewResourcesAndTasks", "1" },
    };
    for (const auto &row : kSettings)
        raw(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
    raw(QStringLiteral("CurrentDate"), m_now);
    static const char *const kTail[][2] = {
        { "MicrosoftProjectServerURL", "1" },
        { "Autolink", "1" },
        { "NewTaskStartDate", "0" },
        { "NewTasksAreManual", "0" },
        { "DefaultTaskEVMethod", "0" },
        { "ProjectExternallyEdited", "0" },
        { "ActualsInSync", "0" },
        { "RemoveFileProperties", "0" },
        { "AdminProject", "0" },
    };
    for (const auto &row : kTail)
        raw(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
}

void Writer::definitions()
{
    const FieldTable &t = fields();
    m_w.writeStartElement(QStringLiteral("ExtendedAttributes"));
    for (int f = 0; f < FieldCount; ++f) {
        m_w.writeStartElement(QStringLiteral("ExtendedAttribute"));
        raw(QStringLiteral("FieldID"), t.id[f]);
        raw(QStringLiteral("FieldName"), t.name[f]);
        raw(QStringLiteral("Alias"), t.alias[f]);
        m_w.writeEndElement();
    }
    m_w.writeEndElement();
}

// Seven week days from Sunday: Monday to Friday with 5 working days, Monday
// to Saturday with 6, every day with 7.
void Writer::weekDays(int working)
{
    m_w.writeStartElement(QStringLiteral("WeekDays"));
    for (int type = 1; type <= 7; ++type) {
        // The file counts week days from Sunday as 1, while the comparison needs Sunday last. With
        // 6 working days, type 7 becomes 6 and works, and type 1 becomes 7 and is off.
        const int weekday = type == 1 ? 7 : type - 1; // 1 Monday … 7 Sunday
        const bool works = weekday <= working;
        m_w.writeStartElement(QStringLiteral("WeekDay"));
        raw(QStringLiteral("DayType"), QString::number(type));
        raw(QStringLiteral("DayWorking"), works ? QStringLiteral("1") : QStringLiteral("0"));
        if (works) {
            m_w.writeStartElement(QStringLiteral("WorkingTimes"));
            // Two shifts of four hours with a break between them make the 8-hour day, although
            // tasks run from 08:00 to 17:00.
            for (const auto &[from, to] :
                { std::pair<QString, QString> {
                      QStringLiteral("08:00:00"), QStringLiteral("12:00:00") },
                    std::pair<QString, QString> {
                        QStringLiteral("13:00:00"), QStringLiteral("17:00:00") } }) {
                m_w.writeStartElement(QStringLiteral("WorkingTime"));
                raw(QStringLiteral("FromTime"), from);
                raw(QStringLiteral("ToTime"), to);
                m_w.writeEndElement();
            }
            m_w.writeEndElement();
        }
        m_w.writeEndElement();
    }
    m_w.writeEndElement();
}

void Writer::calendars()
{
    // Leaves the Calendar element open so that the week days can be written inside; each use below
    // closes it.
    const auto head = [this](const QString &uid, const QString &name, bool base,
                          const QString &baseUid) {
        m_w.writeStartElement(QStringLiteral("Calendar"));
        raw(QStringLiteral("UID"), uid);
        raw(QStringLiteral("Name"), name);
        raw(QStringLiteral("IsBaseCalendar"), base ? QStringLiteral("1") : QStringLiteral("0"));
        raw(QStringLiteral("IsBaselineCalendar"), QStringLiteral("0"));
        raw(QStringLiteral("BaseCalendarUID"), baseUid);
    };
    m_w.writeStartElement(QStringLiteral("Calendars"));
    head(QStringLiteral("1"), QStringLiteral("Standard"), true, QStringLiteral("-1"));
    weekDays(5);
    m_w.writeEndElement();
    head(QStringLiteral("3"), QStringLiteral("Календар"), true, QStringLiteral("-1"));
    // Without a start date all seven days work. Anything below 6 gives the five-day week. This has
    // to agree with the working days that m_cal uses, since durations and lags are written in that
    // measure and MS Project recalculates with this calendar.
    const int week = m_plan.workDays > 6 || !m_plan.startDate.isValid() ? 7
        : m_plan.workDays == 6                                          ? 6
                                                                        : 5;
    weekDays(week);
    m_w.writeEndElement();
    // The calendar of the one resource. It has no week days of its own and refers to the project
    // calendar as its base.
    head(QStringLiteral("5"), QStringLiteral("Работна ръка"), false, QStringLiteral("3"));
    m_w.writeEndElement();
    m_w.writeEndElement();
}

void Writer::taskHead(int uid, const QString &name, bool summary, const QString &wbs, int level)
{
    // The Task element stays open here and through taskMiddle(); projectTask() and rowTask() close
    // it after adding their own parts.
    m_w.writeStartElement(QStringLiteral("Task"));
    const QString id = QString::number(uid);
    raw(QStringLiteral("UID"), id);
    raw(QStringLiteral("ID"), id);
    text(QStringLiteral("Name"), name);
    raw(QStringLiteral("Active"), QStringLiteral("1"));
    raw(QStringLiteral("Manual"), QStringLiteral("0"));
    raw(QStringLiteral("Type"), summary ? QStringLiteral("1") : QStringLiteral("0"));
    raw(QStringLiteral("IsNull"), QStringLiteral("0"));
    raw(QStringLiteral("WBS"), wbs);
    raw(QStringLiteral("OutlineNumber"), wbs);
    raw(QStringLiteral("OutlineLevel"), QString::number(level));
    raw(QStringLiteral("Priority"), QStringLiteral("500"));
}

void Writer::taskMiddle(const QString &start, const QString &finish, qint64 hours, qint64 work,
    bool milestone, bool summary, const QString &critical)
{
    // Start and finish come in already formatted, because a milestone starts at the end of its day
    // and other rows at the beginning.
    raw(QStringLiteral("Start"), start);
    raw(QStringLiteral("Finish"), finish);
    raw(QStringLiteral("Duration"), hoursText(hours));
    raw(QStringLiteral("DurationFormat"), QStringLiteral("7"));
    raw(QStringLiteral("Work"), hoursText(work));
    for (const QString &name : { QStringLiteral("ResumeValid"), QStringLiteral("EffortDriven"),
             QStringLiteral("Recurring"), QStringLiteral("OverAllocated"),
             QStringLiteral("Estimated") })
        raw(name, QStringLiteral("0"));
    raw(QStringLiteral("Milestone"), milestone ? QStringLiteral("1") : QStringLiteral("0"));
    raw(QStringLiteral("Summary"), summary ? QStringLiteral("1") : QStringLiteral("0"));
    raw(QStringLiteral("Critical"), critical);
    for (const QString &name : { QStringLiteral("IsSubproject"),
             QStringLiteral("IsSubprojectReadOnly"), QStringLiteral("ExternalTask") })
        raw(name, QStringLiteral("0"));
}

void Writer::projectTask()
{
    taskHead(0, m_title, true, QStringLiteral("0"), 0);
    // The duration is in working time between the placed dates, while the day fields further down
    // use the term in calendar days. The two are not meant to match.
    const qint64 hours = m_cal.span(m_projectStart, m_projectFinish) * 8;
    taskMiddle(startOfDay(m_projectStart), endOfDay(m_projectFinish), hours, m_totalWork, false,
        true, QStringLiteral("1"));
    raw(QStringLiteral("FixedCostAccrual"), QStringLiteral("3"));
    raw(QStringLiteral("PercentComplete"), QStringLiteral("0"));
    raw(QStringLiteral("PercentWorkComplete"), QStringLiteral("0"));
    raw(QStringLiteral("RemainingDuration"), hoursText(hours));
    raw(QStringLiteral("ConstraintType"), QStringLiteral("0"));
    raw(QStringLiteral("CalendarUID"), QStringLiteral("-1"));
    raw(QStringLiteral("LevelAssignments"), QStringLiteral("1"));
    raw(QStringLiteral("LevelingCanSplit"), QStringLiteral("1"));
    raw(QStringLiteral("LevelingDelay"), QStringLiteral("0"));
    raw(QStringLiteral("LevelingDelayFormat"), QStringLiteral("8"));
    raw(QStringLiteral("IgnoreResourceCalendar"), QStringLiteral("0"));
    text(QStringLiteral("Notes"), notes());
    for (const QString &name : { QStringLiteral("HideBar"), QStringLiteral("Rollup"),
             QStringLiteral("PhysicalPercentComplete"), QStringLiteral("EarnedValueMethod") })
        raw(name, QStringLiteral("0"));
    const Stats &s = m_stats;
    attribute(Text5, manHoursText(s.labourHours));
    attribute(Text6, manDaysText(s.labourDays));
    // The text field above shows a zero sum, but the number field is left out for it.
    if (s.labourHours != 0)
        attribute(Number1, twoDecimals(s.labourHours));
    if (s.labourDays != 0)
        attribute(Number2, twoDecimals(s.labourDays));
    attribute(Text10, daysText(m_plan.term));
    attribute(Text11, QStringLiteral("1 ден"));
    attribute(Text12, dayText(m_plan.term));
    attribute(Number4, QStringLiteral("0"));
    attribute(Number5, QString::number(m_plan.term));
    attribute(Flag2, QStringLiteral("1"));
    m_w.writeEndElement();
}

void Writer::rowTask(int index)
{
    const Row &r = m_plan.rows.at(index);
    const Placed &p = m_placed[size_t(index)];
    const bool branch = r.kind == RowKind::Branch;
    const bool milestone = r.kind == RowKind::Milestone;
    // Mixing the element and a default object in one conditional yields a temporary copy, which
    // the reference keeps alive to the end of the method. A row without critical path data gets
    // the defaults.
    const CpmRow &c = index < m_cpm.size() ? m_cpm.at(index) : CpmRow();
    taskHead(p.uid, r.description, branch, p.wbs, r.level);
    // With start and finish both at 17:00 of the same day the milestone has no length, in line
    // with its 0 hours.
    const QString start = milestone ? endOfDay(p.start) : startOfDay(p.start);
    const QString finish = endOfDay(p.finish);
    // The float is in the plan's calendar days, so a row is critical here by the schedule's own
    // calculation. Branches are written as not critical.
    const QString critical = branch ? QStringLiteral("0")
        : c.totalFloat == 0         ? QStringLiteral("1")
                                    : QStringLiteral("0");
    taskMiddle(start, finish, p.hours, p.work, milestone, branch, critical);
    QList<WrittenLink> links;
    if (!branch) {
        raw(QStringLiteral("EarlyStart"), start);
        raw(QStringLiteral("EarlyFinish"), finish);
        // Day numbers become offsets from the base date, so late start 8 is seven days after it,
        // and anything below 2 stays on the base date. Days off are then skipped forward for the
        // start and back for the finish, as for the placed dates.
        const QDate lateStart
            = m_cal.forward(m_cal.base().addDays(c.lateStart >= 2 ? c.lateStart - 1 : 0));
        const QDate lateFinish
            = m_cal.back(m_cal.base().addDays(c.lateFinish >= 2 ? c.lateFinish - 1 : 0));
        raw(QStringLiteral("LateStart"), milestone ? endOfDay(lateFinish) : startOfDay(lateStart));
        raw(QStringLiteral("LateFinish"), endOfDay(lateFinish));
        // Filled for activities and milestones; a branch's links are not written.
        links = linksOf(index);
    }
    raw(QStringLiteral("FixedCostAccrual"), QStringLiteral("3"));
    raw(QStringLiteral("PercentComplete"), QStringLiteral("0"));
    raw(QStringLiteral("PercentWorkComplete"), QStringLiteral("0"));
    raw(QStringLiteral("RemainingDuration"), hoursText(p.hours));
    // A row with no predecessor in the file would move to the project start.
    const bool pinned = r.kind == RowKind::Activity && links.isEmpty() && r.start >= 2;
    // Type 4 is "start no earlier than" in MS Project and needs the date below; 0 leaves the row
    // to its links. The test uses the written links, so an activity whose predecessors were all
    // left out is also held. One starting on day 1 needs no hold.
    raw(QStringLiteral("ConstraintType"), pinned ? QStringLiteral("4") : QStringLiteral("0"));
    raw(QStringLiteral("CalendarUID"), QStringLiteral("-1"));
    if (pinned)
        raw(QStringLiteral("ConstraintDate"), startOfDay(p.start));
    raw(QStringLiteral("LevelAssignments"), QStringLiteral("1"));
    raw(QStringLiteral("LevelingCanSplit"), QStringLiteral("1"));
    raw(QStringLiteral("LevelingDelay"), QStringLiteral("0"));
    raw(QStringLiteral("LevelingDelayFormat"), QStringLiteral("8"));
    raw(QStringLiteral("IgnoreResourceCalendar"), QStringLiteral("0"));
    for (const QString &name : { QStringLiteral("HideBar"), QStringLiteral("Rollup"),
             QStringLiteral("PhysicalPercentComplete"), QStringLiteral("EarnedValueMethod") })
        raw(name, QStringLiteral("0"));
    for (const WrittenLink &l : std::as_const(links)) {
        // Indexed by the numeric value of LinkType, so the table depends on the order FS, SS, FF,
        // SF in that enum. The mask keeps the index within the four entries.
        static const QString kType[] = { QStringLiteral("1"), QStringLiteral("3"),
            QStringLiteral("0"), QStringLiteral("2") }; // FS, SS, FF, SF
        m_w.writeStartElement(QStringLiteral("PredecessorLink"));
        raw(QStringLiteral("PredecessorUID"), QString::number(l.predecessorUid));
        raw(QStringLiteral("Type"), kType[int(l.type) & 3]);
        raw(QStringLiteral("CrossProject"), QStringLiteral("0"));
        // Lags are stored in tenths of a minute: one working day is 480 minutes, so 4800. An
        // overlap of two days becomes -9600.
        raw(QStringLiteral("LinkLag"), QString::number(l.lag * 4800));
        raw(QStringLiteral("LagFormat"), QStringLiteral("7"));
        m_w.writeEndElement();
    }
    if (branch) {
        // The branch's days come from its placed dates, turned back into plan days. For days 4 to
        // 8 the length is 5, the start number is 3 and the end number 8, so the two numbers differ
        // by the length.
        const qint64 first = m_cal.dayOf(p.start);
        const qint64 last = m_cal.dayOf(p.finish);
        attribute(Text5, manHoursText(p.manHours));
        attribute(Text6, manDaysText(p.manDays));
        if (p.manHours != 0)
            attribute(Number1, twoDecimals(p.manHours));
        if (p.manDays != 0)
            attribute(Number2, twoDecimals(p.manDays));
        attribute(Text10, daysText(last - first + 1));
        attribute(Text11, dayText(first));
        attribute(Text12, dayText(last));
        attribute(Number4, QString::number(first - 1));
        attribute(Number5, QString::number(last));
        attribute(Flag1, QStringLiteral("1"));
        m_w.writeEndElement();
        return;
    }
    // Days that the given workers need for the labour, rounded up: 7 man-days for 3 workers give 3
    // days. The small subtraction keeps an exact 2 from turning into 3 through a rounding error.
    // Without workers or labour the result is 0 and nothing is divided.
    const int labourDays
        = r.workers != 0 && p.manDays != 0 ? int(std::ceil(p.manDays / r.workers - 1e-9)) : 0;
    attribute(Text1, r.basis);
    attribute(Text2, r.unit);
    if (r.hasQuantity)
        attribute(Text3, quantityText(r.quantity));
    if (r.hasNorm)
        attribute(Text4, twoDecimals(r.norm));
    attribute(Text5, manHoursText(p.manHours));
    attribute(Text6, manDaysText(p.manDays));
    if (r.workers != 0)
        attribute(Text7, QString::number(r.workers));
    attribute(Text8, daysText(labourDays));
    if (labourDays != 0)
        attribute(Number3, QString::number(labourDays));
    if (r.kind == RowKind::Activity && !r.itr && r.workers >= 1)
        attribute(Text9, QStringLiteral("Работна ръка[%1]").arg(r.workers));
    attribute(Text10, milestone ? QStringLiteral("0 дни") : daysText(r.days));
    // A milestone has no length, so its start is written as the day after its end: on day 8 it
    // shows start 9 and end 8, and both numbers below are 8. An activity on days 4 to 8 shows 4
    // and 8, with the numbers 3 and 8.
    attribute(Text11, dayText(milestone ? qint64(r.end) + 1 : r.start));
    attribute(Text12, dayText(r.end));
    attribute(Number4, QString::number(milestone ? qint64(r.end) : qint64(r.start) - 1));
    attribute(Number5, QString::number(r.end));
    // Workers needed on average to fit the labour into the planned days: 12 man-days in 5 days
    // give 2.4. The tests also prevent a division by zero.
    if (p.manDays != 0 && r.days != 0)
        attribute(Number6, twoDecimals(p.manDays / r.days));
    // Start numbers are the day before, like Number4, so early start 4 and early finish 8 are
    // written as 3 and 8 and lie five days apart. The late pair follows the same rule. Widening to
    // 64 bits keeps the subtraction from overflowing.
    attribute(Number7, QString::number(qint64(c.earlyStart) - 1));
    attribute(Number8, QString::number(c.earlyFinish));
    attribute(Number9, QString::number(qint64(c.lateStart) - 1));
    attribute(Number10, QString::number(c.lateFinish));
    attribute(Text13, r.nkpd);
    attribute(Text14, r.specialists);
    attribute(Text15, r.resources);
    attribute(Text16, r.materials);
    if (r.workers != 0)
        attribute(Text17, QStringLiteral("%1 раб.").arg(r.workers));
    attribute(Text18, daysText(c.freeFloat));
    attribute(Text19, daysText(c.totalFloat));
    attribute(Text20, dayText(qint64(c.earlyStart) - 1));
    attribute(Text21, dayText(c.earlyFinish));
    attribute(Text22, dayText(qint64(c.lateStart) - 1));
    attribute(Text23, dayText(c.lateFinish));
    attribute(Flag2, QStringLiteral("1"));
    if (r.wholeTerm)
        attribute(Flag3, QStringLiteral("1"));
    m_w.writeEndElement();
}

void Writer::resources()
{
    // At least one unit is declared even when the plan has no workers at all.
    const QString peak = QString::number(std::max(1, m_stats.peakWorkers));
    const QString work = hoursText(m_totalWork);
    m_w.writeStartElement(QStringLiteral("Resources"));
    m_w.writeStartElement(QStringLiteral("Resource"));
    // assignments() refers to the resource by this UID, and the calendar UID below is the third
    // one from calendars().
    raw(QStringLiteral("UID"), QStringLiteral("2"));
    raw(QStringLiteral("ID"), QStringLiteral("1"));
    raw(QStringLiteral("Name"), QStringLiteral("Работна ръка"));
    raw(QStringLiteral("Type"), QStringLiteral("1"));
    raw(QStringLiteral("IsNull"), QStringLiteral("0"));
    raw(QStringLiteral("Initials"), QStringLiteral("Р"));
    raw(QStringLiteral("WorkGroup"), QStringLiteral("0"));
    raw(QStringLiteral("MaxUnits"), peak);
    raw(QStringLiteral("PeakUnits"), peak);
    raw(QStringLiteral("OverAllocated"), QStringLiteral("0"));
    raw(QStringLiteral("Start"), startOfDay(m_projectStart));
    raw(QStringLiteral("Finish"), endOfDay(m_projectFinish));
    raw(QStringLiteral("CanLevel"), QStringLiteral("0"));
    raw(QStringLiteral("AccrueAt"), QStringLiteral("3"));
    raw(QStringLiteral("Work"), work);
    raw(QStringLiteral("RegularWork"), work);
    raw(QStringLiteral("RemainingWork"), work);
    raw(QStringLiteral("StandardRateFormat"), QStringLiteral("2"));
    raw(QStringLiteral("OvertimeRateFormat"), QStringLiteral("2"));
    raw(QStringLiteral("CalendarUID"), QStringLiteral("5"));
    for (const QString &name :
        { QStringLiteral("IsGeneric"), QStringLiteral("IsInactive"), QStringLiteral("IsEnterprise"),
            QStringLiteral("BookingType"), QStringLiteral("IsBudget") })
        raw(name, QStringLiteral("0"));
    m_w.writeEndElement();
    m_w.writeEndElement();
}

void Writer::assignments()
{
    m_w.writeStartElement(QStringLiteral("Assignments"));
    int uid = 0;
    for (int i : m_exported) {
        const Row &r = m_plan.rows.at(i);
        // The same condition under which placeRows() gives a row work, so each assignment has work
        // and each row with work has an assignment.
        if (r.kind != RowKind::Activity || r.itr || r.workers < 1)
            continue;
        const Placed &p = m_placed[size_t(i)];
        const QString work = hoursText(p.work);
        m_w.writeStartElement(QStringLiteral("Assignment"));
        raw(QStringLiteral("UID"), QString::number(++uid));
        raw(QStringLiteral("TaskUID"), QString::number(p.uid));
        raw(QStringLiteral("ResourceUID"), QStringLiteral("2"));
        raw(QStringLiteral("PercentWorkComplete"), QStringLiteral("0"));
        raw(QStringLiteral("Finish"), endOfDay(p.finish));
        raw(QStringLiteral("HasFixedRateUnits"), QStringLiteral("1"));
        raw(QStringLiteral("FixedMaterial"), QStringLiteral("0"));
        raw(QStringLiteral("LevelingDelayFormat"), QStringLiteral("7"));
        raw(QStringLiteral("RegularWork"), work);
        raw(QStringLiteral("RemainingWork"), work);
        raw(QStringLiteral("Start"), startOfDay(p.start));
        // One unit is one worker, so units times the task's duration give the work: 3 workers for
        // 16 hours make 48.
        raw(QStringLiteral("Units"), QString::number(r.workers));
        raw(QStringLiteral("Work"), work);
        raw(QStringLiteral("WorkContour"), QStringLiteral("0"));
        m_w.writeEndElement();
    }
    m_w.writeEndElement();
}

void Writer::write()
{
    // Has to come first: the title, dates, totals and outline numbers used by the other steps are
    // set in it. The sections after it follow the order that the file format prescribes.
    prepare();
    mspdi::beginProject(m_w);
    header();
    definitions();
    calendars();
    m_w.writeStartElement(QStringLiteral("Tasks"));
    projectTask();
    // The project task is already written, so rows follow in plan order with parents before their
    // children, as the outline levels require.
    for (int i : m_exported)
        rowTask(i);
    m_w.writeEndElement();
    resources();
    assignments();
    mspdi::endProject(m_w);
}

} // namespace lkg::mspwrite

namespace lkg {

QByteArray mspXml(const Plan &plan, const QString &author)
{
    QByteArray out;
    // The writer is a temporary that lives for this statement; its references to the arguments and
    // to the buffer end with it, before the buffer is returned.
    mspwrite::Writer(plan, author, &out).write();
    return out;
}

} // namespace lkg
