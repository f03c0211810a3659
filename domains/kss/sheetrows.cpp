/*
 * Walks the data rows of a table and makes a task and a matching record from each row that
 * describes work. readRow finds the name first, since that decides whether the row is skipped,
 * ends the reading or goes on to number, level, fields and timing. What cannot be settled from one
 * row, such as repeated numbers, dates against day numbers or a duration not given, is left in the
 * task and its record for later steps. Link cells are split into pieces and each piece is matched
 * separately.
 */
#include "domains/kss/sheetrows.h"

#include "domains/kss/numbers.h"
#include "domains/kss/sheetcells.h"

#include <QRegularExpression>
#include <QtNumeric>

#include <cmath>

namespace tp::sheet {

namespace sheetrows_detail {

// With Unicode properties on, \s also matches a no-break space and \d the digits of other scripts.
constexpr auto kCi = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression &footerRe()
{
    static const QRegularExpression re(
        QStringLiteral("^(?:средно работници|хистограма|легенда|показатели на равномерност|диаграма на)"), kCi);
    return re;
}

const QRegularExpression &totalsRe()
{
    // The word must stand alone or be followed by one of the listed words, so "Общо:" is a total.
    // The closing lookahead keeps "Общо заваряване" a task, although it begins with "Общо за".
    static const QRegularExpression re(
        QStringLiteral("^(?:общо|всичко)(?:\\s*[:.]?\\s*$|\\s*[:.]?\\s+(?:за|работници|ч\\.?\\s*ч|човеко|машин|"
                       "стойност|без|с\\s+ддс|сума)(?!\\p{L}))"),
        kCi);
    return re;
}

const QRegularExpression &linkRe()
{
    // Group 1 is the number, group 2 the type and group 3 the signed lag: "5КН+2" gives 5, КН and
    // +2. The pattern has no end anchor, so text after these parts is ignored.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:ред|№)?\\s*(\\d+)\\s*(FS|SS|FF|SF|КН|НН|КК|НК)?\\s*([-+]\\s*\\d+(?:[.,]\\d+)?(?:[eE][-+]?\\d+)?)?"),
        kCi);
    return re;
}

// The whole text has to be a number with a decimal point, so "3" and "1.2" pass while "3,5" and
// "1.2.3" do not.
bool isPlainNumber(const QString &text)
{
    bool ok = false;
    (void)text.toDouble(&ok);
    return ok;
}

// Splits a links cell at ";" and at commas; a comma between digits is kept
// when it is the decimal comma of a lag ("7 SS - 1,5").
QStringList linkPieces(const QString &text)
{
    static const QRegularExpression lagEnd(QStringLiteral("[-+]\\s*\\d+$"));
    QStringList pieces;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool betweenDigits = c == QLatin1Char(',') && i > 0 && i + 1 < text.size()
            && text.at(i - 1).isDigit() && text.at(i + 1).isDigit();
        // The text gathered so far decides about a comma between digits: in "3,5" it is "3", so
        // the comma separates two links. In "7 SS - 1,5" it ends in "- 1", a sign and digits, so
        // the comma belongs to the lag.
        if (c == QLatin1Char(';') || (c == QLatin1Char(',') && !(betweenDigits && lagEnd.match(current).hasMatch()))) {
            pieces.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    pieces.append(current);
    pieces.removeIf([](const QString &p) { return p.isEmpty(); });
    return pieces;
}

// Maps the Bulgarian pairs to the Latin ones; a link without a type is finish to start. Upper case
// comes first because linkRe also accepts small letters.
QString linkType(const QString &captured)
{
    const QString t = captured.toUpper();
    if (t.isEmpty() || t == u"КН")
        return QStringLiteral("FS");
    if (t == u"НН")
        return QStringLiteral("SS");
    if (t == u"КК")
        return QStringLiteral("FF");
    if (t == u"НК")
        return QStringLiteral("SF");
    return t;
}

// Reading state of one row.
struct Row
{
    int index = 0;
    QString number; // the trimmed № cell
    ScheduleTask task;
    RowRecord record;
    bool fromLeft = false;
};

// The row's name; from a cell left of the name column when that is empty.
QString rowName(const Table &table, Row &row)
{
    const QString own = table.cell(row.index, Name).trimmed();
    if (!own.isEmpty())
        return own.simplified();
    for (int col = 0; col < table.columns[Name]; ++col) {
        const QString t = table.cell(row.index, col).trimmed();
        // Short texts and plain numbers are passed over, so that a row number or a numeral such as
        // "IV" is not taken for a name.
        if (t.size() >= 4 && !isPlainNumber(t)) {
            row.fromLeft = true;
            return t.simplified();
        }
    }
    return QString();
}

void readNumberAndLevel(const Table &table, Row &row, int tasksSoFar)
{
    bool ok = false;
    // A number with a point is not read as a task number, because 1.2 would be cut to 1 and clash
    // with the real task 1.
    const double v = row.number.contains(QLatin1Char('.')) ? 0 : scheduleCellNumber(row.number, &ok);
    const int number = intPart(v);
    row.record.numbered = ok && number >= 1 && !table.linksByRow && !table.wbs;
    // Without a usable number the task gets its position for now; settleNumbers may replace it.
    row.task.n = row.task.uid = row.record.numbered ? number : tasksSoFar + 1;
    // The sources of the level are tried in order: a level column, the parts of an outline code
    // ("1.2.3" gives 3), then the indent of the name. For the indent the level is its place in
    // table.indents, so with 0, 2, 4 an indent of 2 gives level 2, and an unlisted indent gives 1.
    if (table.has(Level)) {
        row.task.level = qMax(1, intPart(scheduleCellNumber(table.cell(row.index, Level))));
    } else if (table.wbs && !row.number.isEmpty()) {
        row.task.level = qMax(1, int(row.number.split(QLatin1Char('.'), Qt::SkipEmptyParts).size()));
    } else {
        const int indent = row.fromLeft ? 0 : indentOf(table.cell(row.index, Name));
        row.task.level = qMax(1, int(table.indents.indexOf(indent)) + 1);
    }
}

QStringList materialsOf(const QString &cell)
{
    static const QRegularExpression split(QStringLiteral("[;\\n]"));
    static const QRegularExpression none(QStringLiteral("^(?:не се влагат|няма|без материали|[—–-]+$)"), kCi);
    static const QRegularExpression bullet(QStringLiteral("^[-–—•]\\s*"));
    QStringList out;
    for (const QString &piece : cell.split(split, Qt::SkipEmptyParts)) {
        QString item = piece.trimmed();
        // This test runs before the bullet is removed, so a lone "—" is dropped as "no materials"
        // while "- цимент" goes on and becomes "цимент".
        if (none.match(item).hasMatch())
            continue;
        item = item.remove(bullet).simplified();
        if (!item.isEmpty())
            out.append(item);
    }
    return out;
}

// Fills only what the separate count and speciality columns left empty, so it has to run after
// both are read. "Бояджии – 2; Мазачи – 3" gives 5 workers.
void readWorkerList(const QString &cell, ScheduleTask &task)
{
    const QList<TaskResource> entries = parseCountedNames(cell);
    if (entries.isEmpty())
        return;
    QStringList texts;
    double sum = 0;
    for (const TaskResource &e : entries) {
        texts.append(e.count > 0 ? QStringLiteral("%1 – %2 бр.").arg(e.name, formatNumber(e.count)) : e.name);
        sum += e.count;
    }
    if (task.workers <= 0)
        task.workers = sum;
    if (task.speciality.isEmpty())
        task.speciality = texts.join(QStringLiteral("; "));
}

void readMachines(QString cell, ScheduleTask &task)
{
    static const QRegularExpression onDemand(QStringLiteral("\\s*при нужда"), kCi);
    // The words for "when needed" become a flag and are cut out before parsing, otherwise they
    // would end up in a machine's name.
    if (onDemand.match(cell).hasMatch()) {
        task.onDemand = true;
        cell.remove(onDemand);
    }
    task.resources = parseCountedNames(cell);
    task.resources.removeIf([](const TaskResource &r) { return r.name == u"—" || r.name == u"-"; });
}

void readFields(const Table &table, Row &row)
{
    ScheduleTask &t = row.task;
    const int r = row.index;
    t.basis = table.cell(r, Basis).simplified();
    t.unit = table.cell(r, Unit).simplified();
    t.quantity = scheduleCellNumber(table.cell(r, Quantity));
    t.workers = scheduleCellNumber(table.cell(r, WorkerCount));
    t.speciality = joinCellLines(table.cell(r, Specialities));
    t.experts = joinCellLines(table.cell(r, Experts));
    t.materials = materialsOf(table.cell(r, Materials));
    readWorkerList(table.cell(r, WorkerList), t);
    readMachines(table.cell(r, Machines), t);
    // Without a column of its own the labour is derived: a norm of 0.5 and a quantity of 40 give
    // 20 man-hours, and at eight hours a day 2.5 man-days. The quantity must therefore be read
    // before this line, and the man-hours before the man-days.
    t.manHours = table.has(ManHours) ? scheduleCellNumber(table.cell(r, ManHours))
                                     : scheduleCellNumber(table.cell(r, Norm)) * t.quantity;
    t.manDays = table.has(ManDays) ? scheduleCellNumber(table.cell(r, ManDays)) : t.manHours * 0.125;
    t.links = parseLinksCell(table.cell(r, Links));
}

void readTiming(const Table &table, Row &row, const QList<QList<int>> &filled)
{
    const QString start = table.cell(row.index, Start).trimmed();
    const QString finish = table.cell(row.index, Finish).trimmed();
    row.record.start = cellDate(start);
    row.record.finish = cellDate(finish);
    // A cell that is not a date is read as a day number; dates stay in the record until dayNumbers
    // converts them.
    if (!row.record.start.isValid() && !start.isEmpty())
        row.task.firstDay = intPart(scheduleCellNumber(start));
    if (!row.record.finish.isValid() && !finish.isEmpty())
        row.task.lastDay = intPart(scheduleCellNumber(finish));
    if (row.task.firstDay >= 1 || table.gridDays <= 0)
        return;
    const QList<int> fills = filled.value(row.index);
    // A day counts when its grid cell has text or a coloured fill. The first and last such days
    // form the range and gaps between them are ignored: with gridFirst 6, marks in columns 8 and
    // 10 give days 3 to 5.
    for (int day = 1; day <= table.gridDays; ++day) {
        const int col = table.gridFirst + day - 1;
        if (table.cell(row.index, col).trimmed().isEmpty() && !fills.contains(col))
            continue;
        if (row.task.firstDay < 1)
            row.task.firstDay = day;
        row.task.lastDay = day;
    }
}

enum class Outcome { Task, Skip, ZeroDays, End };

Outcome readRow(const Table &table, Row &row, int tasksSoFar, const QList<QList<int>> &filled)
{
    const QString name = rowName(table, row);
    if (name.isEmpty())
        return Outcome::Skip;
    // Footer words count only after a task has been read, so a chart title above the works does
    // not end the reading.
    if (tasksSoFar > 0 && footerRe().match(name).hasMatch())
        return Outcome::End;
    row.number = table.cell(row.index, Number).trimmed();
    // A row that begins like a total but has a plain number in its № cell is kept as a task.
    if (totalsRe().match(name).hasMatch() && !isPlainNumber(row.number))
        return Outcome::Skip;
    row.task.name = name;
    readNumberAndLevel(table, row, tasksSoFar);
    readFields(table, row);
    // The class takes the Cyrillic І beside the Latin I, as the two look the same in a sheet.
    static const QRegularExpression roman(QStringLiteral("^[IVXLCІ]+\\.?$"));
    row.record.leftOrRoman = row.fromLeft || roman.match(row.number).hasMatch();
    row.record.heading = row.record.leftOrRoman;
    // Counted from 1, as a spreadsheet shows its rows, because rowNumberLinks looks links up by
    // this value.
    row.record.row = row.index + 1;
    readTiming(table, row, filled);
    bool hasDays = false;
    const double days = scheduleCellNumber(table.cell(row.index, Days), &hasDays);
    if (hasDays) {
        row.task.days = days;
        // Zero days without any start means the row is not carried out. With a start it stays a
        // task, and dayNumbers makes it a milestone.
        if (!row.record.start.isValid() && days == 0 && row.task.firstDay < 1)
            return Outcome::ZeroDays;
    } else {
        row.task.days = -1; // no duration given
        if (row.task.firstDay < 1 && !row.record.start.isValid() && !row.record.heading)
            row.record.heading = row.number.isEmpty(); // an unnumbered row without timing
    }
    return Outcome::Task;
}

} // namespace sheetrows_detail

QList<ScheduleLink> parseLinksCell(const QString &text)
{
    QList<ScheduleLink> links;
    for (const QString &piece : sheetrows_detail::linkPieces(text)) {
        const QRegularExpressionMatch m = sheetrows_detail::linkRe().match(piece);
        if (!m.hasMatch())
            continue;
        ScheduleLink l;
        bool ok = false;
        l.n = m.captured(1).toInt(&ok);
        // A number too large for int becomes 0, and the link is left for the later checks to
        // judge.
        if (!ok)
            l.n = 0;
        l.type = sheetrows_detail::linkType(m.captured(2));
        static const QRegularExpression spaces(QStringLiteral("\\s"));
        const QString lag = m.captured(3).remove(spaces);
        bool read = lag.isEmpty();
        l.lag = read ? 0.0 : scheduleCellNumber(lag, &read);
        if (!read)
            l.lag = qQNaN(); // "+1e999": refused with a note, never taken as 0
        else if (lag.startsWith(QLatin1Char('-')))
            l.lag = -std::abs(l.lag);
        links.append(l);
    }
    return links;
}

RowsRead readRows(const Table &table, int firstRow, const QList<QList<int>> &filled)
{
    RowsRead out;
    for (int index = firstRow; index < table.rows.size(); ++index) {
        sheetrows_detail::Row row;
        row.index = index;
        const sheetrows_detail::Outcome o = sheetrows_detail::readRow(table, row, int(out.tasks.size()), filled);
        if (o == sheetrows_detail::Outcome::End)
            break;
        if (o == sheetrows_detail::Outcome::ZeroDays)
            ++out.zeroDays;
        if (o != sheetrows_detail::Outcome::Task)
            continue;
        // Task and record are appended together, since later steps pair them by index.
        out.tasks.append(row.task);
        out.records.append(row.record);
    }
    return out;
}

} // namespace tp::sheet
