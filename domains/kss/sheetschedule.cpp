/*
 * Builds a schedule from spreadsheet rows: parseScheduleSheets tries the sheets in turn and
 * parseScheduleTable does the work for one. The table's layout is established first, then rows
 * become tasks, numbers are settled, and completeTasks works out levels, links, start date and day
 * ranges. Tasks and row records are parallel lists, so a step that removes a task has to remove
 * its record too. Most steps change the schedule in place and rely on earlier ones: links are
 * checked against final numbers, and timing uses checked links. Problems that do not stop the
 * import become notes.
 */
#include "domains/kss/sheetschedule.h"

#include "core/bgcount.h"
#include "core/clock.h"
#include "domains/kss/sheetrows.h"
#include "domains/kss/sheettable.h"
#include "formats/doccontent.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace sheetschedule_detail {

using sheet::RowRecord;

const QString &textA()
{
    static const QString t = QStringLiteral("Таблицата не прилича на график: няма ред със заглавия като "
                                            "„Описание/Наименование“, „Дни“, „Ден начало“, „Връзки“.");
    return t;
}

const QString &textB()
{
    static const QString t = QStringLiteral("В таблицата няма продължителност („Дни“), начало и край или колони "
                                            "с дните — не е график, а списък (напр. КСС).");
    return t;
}

void addNote(Schedule &s, const QString &code, const QString &text)
{
    ScheduleNote note;
    note.severity = 1;
    note.code = code;
    note.text = text;
    s.notes.append(note);
}

// Keeps n and uid equal. Links are not touched, so the caller has to clear or remap them.
void renumber(QList<ScheduleTask> &tasks)
{
    for (int i = 0; i < tasks.size(); ++i)
        tasks[i].n = tasks[i].uid = i + 1;
}

// The table's own numbers stay; unnumbered rows follow them, or every task
// is numbered anew when numbers repeat.
void settleNumbers(Schedule &s, const QList<RowRecord> &records, const sheet::Table &table)
{
    QSet<int> seen;
    bool repeat = false;
    int largest = 0;
    for (int i = 0; i < s.tasks.size(); ++i) {
        if (!records.at(i).numbered)
            continue;
        const int n = s.tasks.at(i).n;
        // One repeat is enough to give up the table's numbers, because a link to a number held by
        // two tasks has no single target.
        repeat = repeat || seen.contains(n);
        seen.insert(n);
        largest = qMax(largest, n);
    }
    if (repeat) {
        renumber(s.tasks);
        const bool anyLinks = std::any_of(s.tasks.cbegin(), s.tasks.cend(),
                                          [](const ScheduleTask &t) { return !t.links.isEmpty(); });
        if (anyLinks && !table.linksByRow) {
            for (ScheduleTask &t : s.tasks)
                t.links.clear();
            addNote(s, QStringLiteral("grafik-links"),
                    QStringLiteral("Номерата в колона „№“ се повтарят — връзките не могат да се свържат и са пропуснати."));
        }
        return;
    }
    // No row brought a number of its own, so the positions given by readRows stand.
    if (largest <= 0)
        return;
    // Counting on from the largest number avoids clashes: 1, none, 5, none becomes 1, 6, 5, 7.
    int next = largest;
    for (int i = 0; i < s.tasks.size(); ++i) {
        if (!records.at(i).numbered)
            s.tasks[i].n = s.tasks[i].uid = ++next;
    }
}

// True for "1. Изкопи" but not for "1.1 Изкопи", as white space must follow the first point.
bool numberedName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^\\d+\\.\\s"));
    return re.match(name).hasMatch();
}

// Sections and works get levels when the table states none of its own.
void levelHeadings(Schedule &s, const QList<RowRecord> &records, bool hierarchy)
{
    bool used = false;
    // Headings count only if at least one is directly followed by an ordinary row; otherwise the
    // levels stay as read.
    for (int i = 1; i < records.size() && !used; ++i)
        used = records.at(i - 1).heading && !records.at(i).heading;
    if (!used)
        return;
    bool upper = false;
    bool lower = false;
    for (int i = 0; i < records.size(); ++i) {
        if (!records.at(i).heading)
            continue;
        const bool numbered = numberedName(s.tasks.at(i).name);
        upper = upper || (records.at(i).leftOrRoman && !numbered);
        lower = lower || !records.at(i).leftOrRoman || numbered;
    }
    // Two grades need both kinds of heading: one with a Roman number or a name from the left, and
    // one that is unnumbered or named like "1. Покрив". The first gets level 1, the second 2, and
    // works go one below the latest heading. With one grade, headings are 1 and works 2.
    const bool twoGrades = upper && lower && !hierarchy;
    int current = 1;
    for (int i = 0; i < records.size(); ++i) {
        ScheduleTask &t = s.tasks[i];
        if (records.at(i).heading) {
            current = !twoGrades ? 1 : (records.at(i).leftOrRoman && !numberedName(t.name) ? 1 : 2);
            t.level = current;
        } else {
            // With a hierarchy the works keep their own relative levels and only move one down to
            // make room for the headings.
            t.level = hierarchy ? t.level + 1 : (twoGrades ? current + 1 : 2);
        }
    }
}

// How many links fit the day numbers when their numbers are indexes into
// the tasks counted from `base`.
int fittingLinks(const QList<ScheduleTask> &tasks, int base)
{
    int fits = 0;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        for (const ScheduleLink &l : tasks.at(i).links) {
            const qsizetype b = qsizetype(l.n) - base;
            if (b < 0 || b >= tasks.size() || b == i)
                continue;
            const ScheduleTask &t = tasks.at(i);
            if (tasks.at(b).lastDay >= 1 && t.firstDay >= 1 && t.firstDay >= tasks.at(b).lastDay)
                ++fits;
        }
    }
    return fits;
}

// Links counted from 0 in a table without a № column.
void zeroBasedLinks(Schedule &s, QList<RowRecord> &records, const sheet::Table &table)
{
    if (table.has(sheet::Number) || table.linksByRow || s.tasks.size() <= 2)
        return;
    // Counting from 0 has to fit strictly more links than counting from 1; a tie, including no day
    // numbers at all, leaves the links alone.
    if (fittingLinks(s.tasks, 0) <= fittingLinks(s.tasks, 1))
        return;
    // A first task that is the only one on level 1 stands for the whole schedule. It becomes the
    // title and the others move up one level.
    bool summary = s.tasks.first().level == 1;
    for (int i = 1; i < s.tasks.size() && summary; ++i)
        summary = s.tasks.at(i).level >= 2;
    if (summary) {
        s.title = s.tasks.first().name;
        s.tasks.removeFirst();
        records.removeFirst();
        for (ScheduleTask &t : s.tasks)
            t.level -= 1;
    }
    renumber(s.tasks);
    for (ScheduleTask &t : s.tasks) {
        for (ScheduleLink &l : t.links) {
            // Removing the summary already shifts the numbering: index 2 was the third row and is
            // now task 2. If nothing was removed, index 2 is task 3, so 1 is added.
            if (!summary)
                l.n += 1;
            l.uid = l.n;
        }
    }
}

// Links given as row numbers become the numbers of the tasks of those rows.
void rowNumberLinks(Schedule &s, const QList<RowRecord> &records)
{
    QHash<int, int> byRow;
    for (int i = 0; i < records.size(); ++i)
        byRow.insert(records.at(i).row, s.tasks.at(i).n);
    for (ScheduleTask &t : s.tasks) {
        // Rows that gave no task map to 0 and their links are removed here without a note, before
        // checkLinks counts the dangling ones.
        for (ScheduleLink &l : t.links)
            l.n = byRow.value(l.n, 0);
        t.links.removeIf([](const ScheduleLink &l) { return l.n == 0; });
    }
}

} // namespace sheetschedule_detail

namespace sheetschedule_detail {

struct Split
{
    // A reference, so the set must outlive the search; splitJoinedNumber holds both for a single
    // call.
    const QSet<int> &numbers;
    int limit = 0;
    QList<int> parts;
    QList<int> best;
};

// Every split of the rest of the digits, keeping the one with the fewest
// parts (the first found among equals: shorter prefixes are tried first).
void splitRest(Split &sp, QStringView rest)
{
    if (rest.isEmpty()) {
        // A single part would be the unknown number itself, so at least two are required.
        if (sp.parts.size() >= 2 && (sp.best.isEmpty() || sp.parts.size() < sp.best.size()))
            sp.best = sp.parts;
        return;
    }
    // No task number is written with a leading zero, so this branch cannot lead to a split.
    if (rest.startsWith(u'0'))
        return;
    // The remaining digits need at least one more part, so this branch can at best equal the split
    // already found.
    if (!sp.best.isEmpty() && sp.parts.size() + 1 >= sp.best.size())
        return; // cannot beat the split found
    for (qsizetype len = 1; len <= 4 && len <= rest.size(); ++len) {
        const int d = rest.left(len).toInt();
        // Parts must be existing numbers below the limit and strictly rising. With limit 120 and
        // tasks 1 to 130, "98100" fails as 9, 81, 00 and succeeds as 98, 100.
        if (!sp.numbers.contains(d) || d >= sp.limit || (!sp.parts.isEmpty() && d <= sp.parts.last()))
            continue;
        sp.parts.append(d);
        splitRest(sp, rest.mid(len));
        sp.parts.removeLast();
    }
}

// Links to numbers that no task has: split when glued, else dropped.
void checkLinks(Schedule &s)
{
    QSet<int> numbers;
    for (const ScheduleTask &t : s.tasks)
        numbers.insert(t.n);
    int joined = 0;
    int dangling = 0;
    for (ScheduleTask &t : s.tasks) {
        QList<ScheduleLink> kept;
        for (const ScheduleLink &l : t.links) {
            if (numbers.contains(l.n)) {
                kept.append(l);
                continue;
            }
            // The task's own number is the limit, so a glued link is split only into tasks
            // numbered before it.
            const QList<int> parts =
                l.n > 0 ? sheet::splitJoinedNumber(QString::number(l.n), t.n, numbers) : QList<int>();
            for (int part : parts) {
                // Each part inherits the type and lag of the glued link.
                ScheduleLink copy = l;
                copy.n = copy.uid = part;
                kept.append(copy);
            }
            // Counts links as written, not the parts they were split into.
            ++(parts.isEmpty() ? dangling : joined);
        }
        t.links = kept;
    }
    if (joined > 0) {
        addNote(s, QStringLiteral("grafik-links-joined"),
                QStringLiteral("%1 връзки бяха слепени в едно число (напр. „98,100“ → 98100) — разделени са на номерата.")
                    .arg(joined));
    }
    if (dangling > 0) {
        addNote(s, QStringLiteral("grafik-links"),
                QStringLiteral("%1 връзки сочат към несъществуващ № — пропуснати са.").arg(dangling));
    }
}

// The day number of a date, held to the schedule's day range.
int dayOf(QDate start, QDate date)
{
    const qint64 limit = kMaxScheduleDay;
    // The start date itself is day 1, so three days later is day 4, and earlier dates give 0 or
    // less. The clamp is applied in 64 bits, before the value is narrowed to int.
    return int(std::clamp<qint64>(start.daysTo(date) + 1, -limit, limit));
}

// Dates win over day numbers; tasks without a range get durations.
// Returns whether some task lacks timing.
bool dayNumbers(Schedule &s, const QList<RowRecord> &records)
{
    bool lacking = false;
    for (int i = 0; i < s.tasks.size(); ++i) {
        ScheduleTask &t = s.tasks[i];
        const RowRecord &r = records.at(i);
        if (r.start.isValid())
            t.firstDay = dayOf(s.start, r.start);
        if (r.finish.isValid())
            t.lastDay = dayOf(s.start, r.finish);
        // Groups take dates but are not given a duration, and a group without a range does not
        // make the schedule count as lacking timing.
        if (t.group)
            continue;
        const bool ranged = t.firstDay >= 1 && t.lastDay >= t.firstDay;
        // A negative duration means that none was given. Days 3 to 7 then give 5, and a task
        // without a range gets 1.
        if (t.days < 0)
            t.days = ranged ? t.lastDay - t.firstDay + 1 : 1;
        t.milestone = t.days == 0;
        lacking = lacking || !ranged;
    }
    return lacking;
}

// Lets scheduleByLinks time the whole schedule, then writes the ranges stated in the table back
// over its result. They are remembered by index, so the order of the tasks must not change in
// between.
void timingByLinks(Schedule &s)
{
    QHash<int, std::pair<int, int>> stated;
    for (int i = 0; i < s.tasks.size(); ++i) {
        const ScheduleTask &t = s.tasks.at(i);
        if (t.firstDay >= 1 && t.lastDay >= t.firstDay)
            stated.insert(i, {t.firstDay, t.lastDay});
    }
    scheduleByLinks(s);
    for (auto it = stated.cbegin(); it != stated.cend(); ++it) {
        s.tasks[it.key()].firstDay = it.value().first;
        s.tasks[it.key()].lastDay = it.value().second;
    }
    const bool anyLinks =
        std::any_of(s.tasks.cbegin(), s.tasks.cend(), [](const ScheduleTask &t) { return !t.links.isEmpty(); });
    if (!anyLinks) {
        addNote(s, QStringLiteral("grafik-no-timing"),
                QStringLiteral("Някои дейности нямат начало и край, а в графика няма връзки — те започват от ден 1. "
                               "Проверете таблицата."));
    }
}

void completeTasks(Schedule &s, QList<RowRecord> &records, const sheet::Table &table)
{
    // Levels come first because zeroBasedLinks uses them to recognise a summary task. Both
    // conversions of link numbers have to precede checkLinks, which would otherwise drop valid
    // links as dangling.
    levelHeadings(s, records, table.hierarchy);
    zeroBasedLinks(s, records, table);
    if (table.linksByRow)
        rowNumberLinks(s, records);
    checkLinks(s);
    // The earliest start date becomes day 1 of the schedule; without any date that is today.
    for (const RowRecord &r : records) {
        if (r.start.isValid() && (!s.start.isValid() || r.start < s.start))
            s.start = r.start;
    }
    if (!s.start.isValid())
        s.start = zclock::now().date();
    // A task is a group when the next one lies deeper. This needs the final levels and must be set
    // before dayNumbers, which treats groups differently.
    for (int i = 0; i < s.tasks.size(); ++i)
        s.tasks[i].group = i + 1 < s.tasks.size() && s.tasks.at(i + 1).level > s.tasks.at(i).level;
    if (dayNumbers(s, records))
        timingByLinks(s);
}

// Outline codes 1, 1.1, 1.2, 2 … from the levels.
void outlineCodes(Schedule &s)
{
    QList<int> counters;
    for (ScheduleTask &t : s.tasks) {
        const int level = qBound(1, t.level, 1000);
        // A skipped level is filled with zeros: level 3 directly after task 1 gives 1.0.1. Going
        // back up drops the deeper counters, so the next branch starts again from 1.
        while (counters.size() < level)
            counters.append(0);
        while (counters.size() > level)
            counters.removeLast();
        ++counters.last();
        QStringList parts;
        for (int c : counters)
            parts.append(QString::number(c));
        t.wbs = parts.join(QLatin1Char('.'));
    }
}

// Steps 2 to 9: the table facts; false (and *error) when it is no schedule.
bool readTableFacts(sheet::Table &table, QString *error)
{
    // The header must be found first, as the column checks below depend on it. The table is filled
    // in place.
    if (table.rows.isEmpty() || !sheet::findHeader(table)) {
        if (error)
            *error = textA();
        return false;
    }
    sheet::findDayGrid(table);
    // One source of timing is enough: a duration column, start and finish together, or a day grid.
    if (!table.has(sheet::Days) && !(table.has(sheet::Start) && table.has(sheet::Finish)) && table.gridDays == 0) {
        if (error)
            *error = textB();
        return false;
    }
    sheet::setLinksByRow(table);
    sheet::prescan(table, qMax(table.headerRow, table.gridRow) + 1);
    return true;
}

} // namespace sheetschedule_detail

namespace sheet {

// The result is in rising order, and empty when the digits cannot be split.
QList<int> splitJoinedNumber(const QString &digits, int limit, const QSet<int> &taskNumbers)
{
    sheetschedule_detail::Split sp{taskNumbers, limit, {}, {}};
    sheetschedule_detail::splitRest(sp, digits);
    return sp.best;
}

} // namespace sheet

Schedule parseScheduleTable(const QList<QStringList> &rows, const QString &name, QString *error,
                            const QList<QList<int>> &filled)
{
    using namespace sheetschedule_detail;
    Schedule s;
    s.title = name;
    sheet::Table table(rows);
    // On failure the schedule carries a title but no tasks, and parseScheduleSheets recognises it
    // by that.
    if (!readTableFacts(table, error))
        return s;
    // Data begin below the header or the day grid, whichever ends lower; prescan was given the
    // same first row.
    sheet::RowsRead read = sheet::readRows(table, qMax(table.headerRow, table.gridRow) + 1, filled);
    s.tasks = read.tasks;
    settleNumbers(s, read.records, table);
    refuseAbsurdValues(s, -1);
    if (read.zeroDays > 0) {
        addNote(s, QStringLiteral("grafik-zero"),
                QStringLiteral("%1 с 0 дни (неизпълнявани позиции) не са внесени.")
                    .arg(bgnum::counted(read.zeroDays, QStringLiteral("ред"), QStringLiteral("реда"))));
    }
    if (s.tasks.isEmpty()) {
        if (error)
            *error = QStringLiteral("Графикът няма дейности.");
        return s;
    }
    completeTasks(s, read.records, table);
    sheet::readTitleBlock(table, s);
    // Codes are built only now because completeTasks may change levels or remove the first task.
    outlineCodes(s);
    finishSchedule(s);
    return s;
}

namespace sheetschedule_detail {

// The rows as the sheet holds them from its first row: the reader leaves out
// leading empty rows, and row numbers count from the sheet's top. A header
// lies within the first twenty rows, so more padding would change nothing.
void padSheet(const DocSheet &sheet, QList<QStringList> *rows, QList<QList<int>> *filled)
{
    // Both lists get the same padding, so a row and its fills keep one index. An offset of 3 puts
    // the first stored row at index 3, which is row 4 of the sheet.
    const int pad = qBound(0, sheet.rowOffset, 20);
    rows->reserve(pad + sheet.rows.size());
    for (int i = 0; i < pad; ++i) {
        rows->append(QStringList());
        filled->append(QList<int>());
    }
    rows->append(sheet.rows);
    filled->append(sheet.filledCells);
}

} // namespace sheetschedule_detail

Schedule parseScheduleSheets(const QList<DocSheet> &sheets, const QString &name, QString *error,
                             QString *sheetName)
{
    using sheetschedule_detail::padSheet;
    QString firstError;
    for (const DocSheet &sheet : sheets) {
        QList<QStringList> rows;
        QList<QList<int>> filled;
        padSheet(sheet, &rows, &filled);
        QString sheetError;
        Schedule s = parseScheduleTable(rows, name, &sheetError, filled);
        // The first sheet that yields tasks wins, and later ones are not read. If none does, the
        // caller gets the first message collected, and sheetName is left untouched.
        if (s.tasks.isEmpty()) {
            if (firstError.isEmpty())
                firstError = sheetError;
            continue;
        }
        if (sheetName)
            *sheetName = sheet.name;
        return s;
    }
    if (error)
        *error = firstError.isEmpty() ? QStringLiteral("Таблицата е празна.") : firstError;
    return Schedule();
}

// Judges by the last suffix alone, in any case of letters; the file is not opened.
bool isScheduleTableFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"xlsx" || suffix == u"xls" || suffix == u"csv";
}

} // namespace tp
