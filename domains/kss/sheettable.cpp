/*
 * Learns the layout of a table before its data rows are read, and keeps the result in the Table
 * that the functions fill in turn. findHeader has to come first, since it sets the width, header
 * row and column map the others index with. After it, findDayGrid seeks day numbers at or just
 * below the header, setLinksByRow reads the wording of the links header, and prescan goes through
 * the data rows for indents and dotted numbers. readTitleBlock uses the lines above the header and
 * writes to the Schedule instead. A header is recognised by an ordered rule list, in which the
 * first hit decides.
 */
#include "domains/kss/sheettable.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp::sheet {

namespace sheettable_detail {

enum class Test { Equals, Begins, Contains };

// The tests of one rule are alternatives: a single one that passes gives the column its kind.
struct Rule
{
    Column kind;
    QList<std::pair<Test, QString>> tests;
};

// The column names in the order they are tested; the first that applies wins.
const QList<Rule> &rules()
{
    using enum Test;
    const auto eq = [](const char *s) { return std::make_pair(Equals, QString::fromUtf8(s)); };
    const auto begins = [](const char *s) { return std::make_pair(Begins, QString::fromUtf8(s)); };
    const auto has = [](const char *s) { return std::make_pair(Contains, QString::fromUtf8(s)); };
    static const QList<Rule> list{
        {Number, {eq("№"), eq("no"), eq("no."), eq("n"), eq("id"), eq("номер"), eq("№ по ред"), eq("ред"), begins("№ ")}},
        {Level, {eq("level"), eq("ниво"), eq("outline level")}},
        {Experts, {has("ключови експерти"), begins("управленски"), begins("ръководен състав"), begins("ключов експерт")}},
        {Materials, {begins("материали"), begins("материални ресурси"), begins("влагани материали")}},
        {Name, {begins("описание"), begins("наименование"), begins("дейност"), begins("вид работ"), begins("вид на дейност"),
                begins("вид на работ"), begins("вид смр"), begins("task name"), begins("name")}},
        {Unit, {eq("м-ка"), eq("мярка"), eq("ед. мярка"), eq("ед.мярка"), eq("ед."), eq("мерна единица"), eq("м\u2011ка"),
                begins("ед. м"), begins("единица")}},
        {Quantity, {eq("к-во"), eq("кол-во"), eq("количество"), eq("к\u2011во")}},
        {Norm, {eq("нвр"), eq("норма"), eq("норма за време"), begins("нвр "), begins("нвр(")}},
        {ManHours, {eq("общо ч.ч."), eq("ч.ч."), eq("човеко часове"), eq("чч"), eq("ч.ч"), begins("ч.ч. общо"),
                    begins("общо ч.ч"), begins("ч.ч. (")}},
        {ManDays, {eq("ч.д."), eq("човеко дни"), eq("чд"), eq("ч.д")}},
        {WorkerList, {begins("работници, заети"), begins("изпълнителски персонал"), begins("работна ръка"),
                      begins("специалист /"), begins("специалист/"), begins("специалисти /"), begins("квалификация")}},
        {WorkerCount, {begins("хора"), begins("брой хора"), begins("работници"), begins("брой работници")}},
        {Machines, {begins("механизация"), begins("машини"), begins("използвана механизация")}},
        {Specialities, {begins("специалисти"), begins("специалност"), begins("изпълнителски състав")}},
        {Days, {eq("дни"), eq("бр.дни"), eq("бр. дни"), eq("брой дни"), eq("продължителност"), eq("продължителност (дни)"),
                eq("duration"), eq("времетраене")}},
        {Start, {begins("ден начало"), begins("начало"), begins("start"), begins("начален ден")}},
        {Finish, {begins("ден край"), begins("край"), begins("finish"), begins("краен ден")}},
        {Links, {begins("връзки"), begins("последователност"), begins("предш"), begins("predecessors"), begins("зависимост"),
                 begins("предходна"), begins("предхождаща")}},
    };
    return list;
}

bool passes(const std::pair<Test, QString> &test, const QString &text)
{
    switch (test.first) {
    case Test::Equals:
        return text == test.second;
    case Test::Begins:
        return text.startsWith(test.second);
    case Test::Contains:
        return text.contains(test.second);
    }
    return false;
}

// A basis column, unless it is an occupation-code column.
bool isBasis(const QString &text)
{
    static const QStringList prefixes{QStringLiteral("основание"), QStringLiteral("сметна норма"),
                                      QStringLiteral("шифър"), QStringLiteral("код")};
    for (const QString &p : prefixes) {
        // The first prefix found settles the answer: "код по нкпд" begins with "код" yet gives
        // false, and as no later rule fits it either, that column stays unmapped.
        if (text.startsWith(p))
            return !text.contains(QStringLiteral("нкпд"));
    }
    return false;
}

// `recognised` counts the kinds mapped; `ownText` counts those among them whose text stands in the
// row itself and was not borrowed from a row above.
struct HeaderCandidate
{
    std::array<int, ColumnCount> columns {};
    int recognised = 0;
    int ownText = 0;
};

HeaderCandidate tryHeaderRow(const Table &table, int row)
{
    HeaderCandidate c;
    c.columns.fill(-1);
    for (int col = 0; col < table.width; ++col) {
        QString text = headerText(table, row, col).toLower();
        text.remove(QLatin1Char(':'));
        const int kind = columnKind(text);
        // The leftmost column of a kind keeps it; a later column with the same meaning is ignored
        // and not counted.
        if (kind < 0 || c.columns[kind] >= 0)
            continue;
        c.columns[kind] = col;
        ++c.recognised;
        if (!table.cell(row, col).simplified().isEmpty())
            ++c.ownText;
    }
    return c;
}

// Length of the run of day numbers that starts at a cell reading "1".
int dayRun(const Table &table, int row, int first)
{
    // `expected` is the next day number and `length` the cells taken so far. The cells 1 to 31
    // followed by 1, 2 and a blank give 33: the second "1" is accepted because `expected` is 32 by
    // then.
    int length = 1;
    int expected = 2;
    for (int col = first + 1; col < table.width; ++col) {
        const QString t = table.cell(row, col).trimmed();
        if (t == QString::number(expected)) {
            ++expected;
        } else if (t == QLatin1String("1") && expected >= 28) {
            expected = 2; // a new month after at least 27 days
        } else {
            break;
        }
        ++length;
    }
    return length;
}

const QRegularExpression &wbsRe()
{
    // Needs at least two numeric parts: "1.2" and "1.2.3." match, "1." and "12" do not.
    static const QRegularExpression re(QStringLiteral("^\\d+(\\.\\d+)+\\.?$"));
    return re;
}

} // namespace sheettable_detail

QString Table::cell(int row, int column) const
{
    // A column kind that was not found is stored as -1, so this test also makes cell(row, kind)
    // empty for missing columns.
    if (row < 0 || row >= rows.size() || column < 0)
        return QString();
    const QStringList &r = rows.at(row);
    return column < r.size() ? r.at(column) : QString();
}

int columnKind(const QString &text)
{
    if (text.isEmpty())
        return -1;
    for (const sheettable_detail::Rule &rule : sheettable_detail::rules()) {
        // Basis has no entry in rules(), since its exception cannot be written as a test. Hooking
        // it to the Experts entry puts it after Number and Level and before the rest.
        if (rule.kind == Experts && sheettable_detail::isBasis(text))
            return Basis; // the basis rule stands before the experts rule
        for (const auto &test : rule.tests) {
            if (sheettable_detail::passes(test, text))
                return rule.kind;
        }
    }
    return -1;
}

QString headerText(const Table &table, int row, int column)
{
    // A caption that spans several rows usually has its text in the top one, hence the look
    // upwards; row 6 is searched from 6 to 2.
    for (int r = row; r >= 0 && r >= row - 4; --r) {
        const QString t = table.cell(r, column).simplified();
        if (!t.isEmpty())
            return t;
    }
    return QString();
}

bool findHeader(Table &table)
{
    table.width = 0;
    for (const QStringList &r : table.rows)
        table.width = qMax(table.width, int(qMin<qsizetype>(r.size(), 1 << 20)));
    int best = 0;
    const int candidates = int(qMin<qsizetype>(table.rows.size(), kHeaderRows));
    for (int row = 0; row < candidates; ++row) {
        const sheettable_detail::HeaderCandidate c = sheettable_detail::tryHeaderRow(table, row);
        // The own-text condition keeps out a blank row below the header, which would otherwise
        // borrow every caption from above. On equal counts the upper row stays, because the
        // comparison below is strict.
        const bool qualifies = c.columns[Name] >= 0 && c.ownText >= 2 && c.recognised >= 3;
        if (qualifies && c.recognised > best) {
            best = c.recognised;
            table.headerRow = row;
            table.columns = c.columns;
        }
    }
    return table.headerRow >= 0;
}

void findDayGrid(Table &table)
{
    // The day numbers may share the header row or stand up to two rows under it.
    for (int row = table.headerRow; row <= table.headerRow + 2 && row < table.rows.size(); ++row) {
        for (int col = 0; col < table.width; ++col) {
            if (table.cell(row, col).trimmed() != QLatin1String("1"))
                continue;
            const int length = sheettable_detail::dayRun(table, row, col);
            // Runs under five days are not taken as a grid; among the others the longest wins, and
            // the first found on a tie.
            if (length >= 5 && length > table.gridDays) {
                table.gridRow = row;
                table.gridFirst = col;
                table.gridDays = length;
            }
            // A run starting inside this one ends where it ends: shorter.
            col += length - 1;
        }
    }
}

void setLinksByRow(Table &table)
{
    if (!table.has(Links))
        return;
    // "ред" must stand as a whole word: "предш. ред" matches, while "предходна", which has the
    // same letters inside it, does not.
    static const QRegularExpression re(QStringLiteral("(?<!\\p{L})ред(?!\\p{L})"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    table.linksByRow = re.match(headerText(table, table.headerRow, table.columns[Links]).toLower()).hasMatch();
}

int indentOf(const QString &cell)
{
    // Counts characters, so a tab ends the indent and a cell of blanks alone gives its full
    // length.
    int n = 0;
    while (n < cell.size() && (cell.at(n) == QLatin1Char(' ') || cell.at(n) == QChar(0x00A0)))
        ++n;
    return n;
}

void prescan(Table &table, int firstDataRow)
{
    for (int row = firstDataRow; row < table.rows.size(); ++row) {
        const QString name = table.cell(row, Name);
        if (name.trimmed().isEmpty())
            continue;
        const int indent = indentOf(name);
        if (!table.indents.contains(indent))
            table.indents.append(indent);
        if (!table.wbs && sheettable_detail::wbsRe().match(table.cell(row, Number).trimmed()).hasMatch())
            table.wbs = true;
    }
    // Sorted in ascending order, an indent's place in the list is its depth rank, with the
    // shallowest at 0.
    std::sort(table.indents.begin(), table.indents.end());
    // One indent shared by all names shows no nesting, however deep it is; two different ones,
    // such as 0 and 3, do.
    table.hierarchy = table.has(Level) || table.wbs || table.indents.size() >= 2;
}

void readTitleBlock(const Table &table, Schedule &schedule)
{
    static const QRegularExpression deadlineRe(
        QStringLiteral("Срок за изпълнение[^:]*:\\s*(\\d+)\\s*календарни дни"));
    static const QRegularExpression startRe(
        QStringLiteral("начало\\s*(\\d{2}\\.\\d{2}\\.\\d{4})\\s*\u00B7\\s*режим\\s*([56])\\s*дни"));
    for (int row = 0; row < table.headerRow; ++row) {
        // Joining the cells lets a pattern match a phrase that is split over neighbouring columns.
        const QString line = table.rows.at(row).join(QLatin1Char(' '));
        QRegularExpressionMatch m = deadlineRe.match(line);
        if (m.hasMatch()) {
            bool ok = false;
            const int days = m.captured(1).toInt(&ok);
            // A number too large for int gives 0. When several lines match, the last one decides.
            schedule.deadline = ok ? days : 0;
        }
        m = startRe.match(line);
        if (!m.hasMatch())
            continue;
        const QDate start = QDate::fromString(m.captured(1), QStringLiteral("dd.MM.yyyy"));
        // The pattern checks digits alone, so an impossible day such as the 31st of February is
        // caught here and the line changes nothing.
        if (!start.isValid())
            continue;
        schedule.start = start;
        schedule.allDaysWorking = false;
        // Qt counts weekdays from Monday as 1: a five-day week rests on 6 and 7, a six-day week on
        // 7.
        schedule.restWeekdays = m.captured(2) == QLatin1String("5") ? QList<int>{6, 7} : QList<int>{7};
    }
}

} // namespace tp::sheet
