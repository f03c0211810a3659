/*
 * Turns the data of a read project into display text and answers date questions from its
 * calendars. A calendar asks its exceptions about a day, and an exception expands its recurrence
 * into date ranges to answer. The text functions build on one another: number formatting serves
 * durations, both serve link texts, and link texts serve the predecessor list. Apart from constant
 * lookup tables nothing is kept between calls, so each result depends on the arguments and objects
 * given.
 */
#include "formats/mpptext.h"
#include "formats/mpptables.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace mpp {

namespace {

// Scanning a recurring exception stops after this many days (about forty years).
constexpr int kMaxScannedDays = 14640;

// Qt numbers Monday 1 to Sunday 7, so the remainder turns Sunday into 0 and leaves the other days
// alone. The result indexes the working week and picks the bit in a weekday mask.
int textWeekDay(QDate date)
{
    return date.dayOfWeek() % 7; // Sunday 0 … Saturday 6
}

// Whether the day at offset i from the exception's first date recurs.
bool textRecurs(const CalendarException &e, QDate day, qint64 i)
{
    // A period of 0 or less counts as 1, which keeps the remainders below from dividing by zero.
    const int period = qMax(1, e.period);
    switch (e.recurrence) {
    case 2:
        return day.day() == e.day && day.month() == e.month;
    case 4: {
        // Calendar months since the first date's month, across year ends: November 2023 to
        // February 2024 is 12 + 2 - 11 = 3, which a period of 3 accepts. A month that lacks the
        // wanted day gets no match.
        const int months = (day.year() - e.from.year()) * 12 + day.month() - e.from.month();
        return day.day() == e.day && months % period == 0;
    }
    case 6: {
        // Weeks turn over on Sunday, not seven days after the first date. From a Wednesday (3),
        // offset 3 is Saturday in week (3 + 3) / 7 = 0, and offset 4 is Sunday in week 1.
        const qint64 week = (i + textWeekDay(e.from)) / 7;
        return week % period == 0 && (e.weekdays & (1 << textWeekDay(day)));
    }
    case 7:
        return i % period == 0;
    default:
        return false;
    }
}

} // namespace

// Walks the span day by day, keeps the days that recur and joins neighbours, so the ranges come
// out in ascending order with gaps between them. Invalid or reversed bounds give an empty list.
QList<std::pair<QDate, QDate>> CalendarException::dates(int maxRanges) const
{
    QList<std::pair<QDate, QDate>> ranges;
    if (!from.isValid() || !to.isValid() || to < from)
        return ranges;
    if (recurrence == 3 || recurrence == 5)
        return ranges;
    // A span without gaps is returned whole and unscanned, so neither maxRanges, the occurrence
    // count nor the day limit shortens it.
    if (recurrence <= 1 || (recurrence == 7 && period <= 1)) {
        ranges.append({ from, to });
        return ranges;
    }
    const qint64 last = qMin<qint64>(from.daysTo(to), kMaxScannedDays);
    int accepted = 0;
    for (qint64 i = 0; i <= last; ++i) {
        // The occurrence limit counts accepted days, not ranges, and a value below 1 means no
        // limit.
        if (ranges.size() >= maxRanges || (occurrences >= 1 && accepted >= occurrences))
            break;
        const QDate day = from.addDays(i);
        if (!textRecurs(*this, day, i))
            continue;
        ++accepted;
        // A day right after the last range extends it: Monday, Tuesday and Thursday become two
        // ranges, Monday to Tuesday and Thursday alone.
        if (!ranges.isEmpty() && ranges.last().second.addDays(1) == day)
            ranges.last().second = day;
        else
            ranges.append({ day, day });
    }
    return ranges;
}

bool CalendarException::applies(QDate date) const
{
    if (!date.isValid() || !from.isValid() || !to.isValid() || date < from || date > to)
        return false;
    for (const auto &[first, lastDay] : dates(4000)) {
        if (first <= date && date <= lastDay)
            return true;
    }
    return false;
}

// The first exception in list order that covers the date decides, so reordering the list can
// change the answer. Without one, this calendar's own weekday flag counts and no base calendar is
// consulted. An invalid date gives false.
bool Calendar::workingOn(QDate date) const
{
    for (const CalendarException &e : exceptions) {
        if (e.applies(date))
            return e.working;
    }
    return date.isValid() && working[size_t(textWeekDay(date))];
}

// Blank rows are passed over. The pointer refers into the project's own task list, so it holds
// only while that list stays unchanged.
const Task *Project::taskByUid(int uid) const
{
    for (const Task &t : tasks) {
        if (t.uid == uid && !t.isNull)
            return &t;
    }
    return nullptr;
}

const Resource *Project::resourceByUid(int uid) const
{
    for (const Resource &r : resources) {
        if (r.uid == uid)
            return &r;
    }
    return nullptr;
}

QString unitsName(const QString &units)
{
    static const QHash<QString, QString> names = {
        { QStringLiteral("m"), QStringLiteral("мин") },
        { QStringLiteral("h"), QStringLiteral("ч") },
        { QStringLiteral("d"), QStringLiteral("д") },
        { QStringLiteral("w"), QStringLiteral("сед") },
        { QStringLiteral("mo"), QStringLiteral("мес") },
        { QStringLiteral("em"), QStringLiteral("кал. мин") },
        { QStringLiteral("eh"), QStringLiteral("кал. ч") },
        { QStringLiteral("ed"), QStringLiteral("кал. д") },
        { QStringLiteral("ew"), QStringLiteral("кал. сед") },
        { QStringLiteral("emo"), QStringLiteral("кал. мес") },
        { QStringLiteral("%"), QStringLiteral("%") },
        { QStringLiteral("e%"), QStringLiteral("%") },
    };
    return names.value(units, QStringLiteral("д"));
}

double durationValue(double minutes, const QString &units, const Project &project)
{
    double size = project.minutesPerDay;
    // Elapsed units use round-the-clock lengths: a day is 24 * 60 = 1440 minutes and a month 30
    // such days, 43200. Working units follow the project, so 960 minutes at 480 a day are 2 days.
    if (units == QLatin1String("m") || units == QLatin1String("em"))
        size = 1;
    else if (units == QLatin1String("h") || units == QLatin1String("eh"))
        size = 60;
    else if (units == QLatin1String("w"))
        size = project.minutesPerWeek;
    else if (units == QLatin1String("mo"))
        size = project.minutesPerDay * project.daysPerMonth;
    else if (units == QLatin1String("ed"))
        size = 1440;
    else if (units == QLatin1String("ew"))
        size = 10080;
    else if (units == QLatin1String("emo"))
        size = 43200;
    return size > 0 ? minutes / size : 0;
}

QString durationText(double minutes, const QString &units, bool estimated, const Project &project)
{
    return QStringLiteral("%1 %2%3").arg(numberText(durationValue(minutes, units, project), 2),
        unitsName(units), estimated ? QStringLiteral("?") : QString());
}

QString numberText(double value, int decimals)
{
    QString text = QString::number(value, 'f', qMax(0, decimals));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative such as -0.001 rounds to -0.00, which the trimming above cuts to -0.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString linkText(const Link &link, const Project &project)
{
    if (link.lagRaw == 0 && link.type == QLatin1String("FS"))
        return {};
    QString text = link.type;
    if (link.lagRaw == 0)
        return text;
    const bool percent
        = link.lagUnits == QLatin1String("%") || link.lagUnits == QLatin1String("e%");
    // The raw lag counts tenths, of a minute or of a percent: 9600 is 960 minutes, 2 days at 480 a
    // day, and 500 is 50%.
    double value = link.lagRaw / 10.0;
    if (!percent)
        value = durationValue(value, link.lagUnits, project);
    text += value < 0 ? QChar(0x2212) : QChar(u'+');
    text += numberText(std::abs(value), 2);
    text += percent ? QStringLiteral("%") : QStringLiteral(" ") + unitsName(link.lagUnits);
    return text;
}

QString predecessorsText(const Task &task, const Project &project)
{
    QStringList items;
    for (const Link &link : task.predecessors) {
        // Links are stored by uid but shown by row id. A link whose task is not found, or is a
        // blank row, is left out.
        if (const Task *before = project.taskByUid(link.predecessorUid))
            items << QString::number(before->id) + linkText(link, project);
    }
    return items.join(QStringLiteral("; "));
}

QString constraintName(int value)
{
    static const char *const names[] = {
        "възможно най-рано",
        "възможно най-късно",
        "да започне на",
        "да завърши на",
        "да започне не по-рано от",
        "да започне не по-късно от",
        "да завърши не по-рано от",
        "да завърши не по-късно от",
    };
    if (value < 0 || value > 7)
        return QString::number(value);
    return QString::fromUtf8(names[value]);
}

QString typeName(int value)
{
    if (value == 1)
        return QStringLiteral("постоянна продължителност");
    if (value == 2)
        return QStringLiteral("постоянна работа");
    return QStringLiteral("постоянни единици");
}

QString kindText(const Task &task)
{
    if (task.summary)
        return QStringLiteral("обобщаваща");
    return task.milestone ? QStringLiteral("етап") : QStringLiteral("задача");
}

int customFieldId(const QString &name)
{
    static const QHash<QString, int> offsets = [] {
        QHash<QString, int> h;
        for (const auto &[field, offset] : customFieldTable())
            h.insert(field, offset);
        return h;
    }();
    constexpr int base = 188743680;
    const auto it = offsets.constFind(name);
    if (it != offsets.constEnd())
        return base + it.value();
    if (!name.startsWith(QLatin1String("Flag")))
        return 0;
    const QString digits = name.mid(4);
    bool fits = !digits.isEmpty();
    // Digits are checked one by one because toInt alone would also accept a sign or surrounding
    // spaces, as in "Flag+5".
    for (const QChar c : digits)
        fits = fits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const int n = fits ? digits.toInt(&fits, 10) : 0;
    if (!fits || n < 1 || n > 20)
        return 0;
    // Flag ids lie in two separate blocks: Flag10 is 188743761, while Flag11 opens the second at
    // 188743972.
    return n <= 10 ? 188743751 + n : 188743961 + n;
}

QString fieldTitle(const Project &project, const QString &name)
{
    const QString alias = project.fieldAliases.value(name);
    return alias.isEmpty() ? name : alias;
}

QStringList usedCustomFields(const Project &project)
{
    QSet<QString> used;
    for (const Task &t : project.tasks) {
        for (auto it = t.textFields.cbegin(); it != t.textFields.cend(); ++it)
            used.insert(it.key());
        for (auto it = t.numberFields.cbegin(); it != t.numberFields.cend(); ++it)
            used.insert(it.key());
    }
    QStringList out;
    for (const auto &[field, offset] : customFieldTable()) {
        if (used.contains(field))
            out << field;
    }
    return out;
}

// The list gets exactly one entry per row, blank rows included, so a caller can index it by task
// position.
QStringList outlineNumbers(const Project &project)
{
    QStringList out;
    QList<int> counts;      // the running number at each level from 1
    QStringList prefixes;   // the outline number of the last task at each level
    int previous = 0;
    for (const Task &t : project.tasks) {
        if (t.isNull) {
            out << QString();
            continue;
        }
        if (t.outlineLevel <= 0) {
            out << QStringLiteral("0");
            // The next task can then lie at level 1 at most, but the count of level 1 carries on.
            previous = 0;
            continue;
        }
        // A task lies at most one level below the task before it.
        const int level = qMin(t.outlineLevel, previous + 1);
        // Cutting the lists to this level drops the deeper counters, so numbering restarts under
        // each new parent. Levels 1, 2, 2, 1, 2 give 1, 1.1, 1.2, 2, 2.1.
        counts.resize(level);
        prefixes.resize(level);
        ++counts[level - 1];
        const QString number = QString::number(counts.at(level - 1));
        prefixes[level - 1] = level == 1 ? number : prefixes.at(level - 2) + QLatin1Char('.') + number;
        out << prefixes.at(level - 1);
        previous = level;
    }
    return out;
}

QString dateText(const QDateTime &dateTime, const Project &project, bool finish)
{
    if (!dateTime.isValid())
        return {};
    const QTime time = dateTime.time();
    const int minutes = time.hour() * 60 + time.minute();
    const int usual = finish ? project.defaultFinish : project.defaultStart;
    return dateTime.toString(
        minutes == usual ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace mpp
