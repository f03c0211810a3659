#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The linear calendar schedule of an order held in memory: parameters, rows
// with their links, and the small operations every schedule tool uses on
// them. Plain values throughout; nothing here keeps state between calls.
//
// Days are whole numbers counted from day 1 (the start date); 0 means not
// scheduled, and a row occupies the days start … end inclusive.
namespace lkg {

// Whole numbers read from texts are held to ±kMaxDays (a hundred years), so
// that per-day lists stay small whatever a text says.
inline constexpr int kMaxDays = 36500;

enum class RowKind : int { Branch = 0, Activity = 1, Milestone = 2, OutsideTerm = 3 };
enum class LinkType : int { FS = 0, SS = 1, FF = 2, SF = 3 };

// A link held by the successor row; `row` is the predecessor's number.
struct Link
{
    int row = 0;
    LinkType type = LinkType::FS;
    int lag = 0;

    friend bool operator==(const Link &, const Link &) = default;
};

struct Params
{
    QString object;
    int term = 0;
    QDate startDate;
    int workDays = 7;
    QString framing = QStringLiteral("akt2");
    bool normsFromAnalyses = false;
    int designDays = 0;
};

struct Row
{
    int number = 0;
    int level = 1;
    RowKind kind = RowKind::Activity;
    bool framework = false;
    bool itr = false;
    bool wholeTerm = false;
    bool fromAnalysis = false;
    QString resources;
    QString specialists;
    QString description;
    QString unit;
    double quantity = 0;
    bool hasQuantity = false;
    int workers = 0;
    int days = 0;
    int start = 0;
    int end = 0;
    QList<Link> links;
    QString basis;
    QString kssPosition;
    double norm = 0;
    bool hasNorm = false;
    QString nkpd;
    QString materials;

    friend bool operator==(const Row &, const Row &) = default;
};

struct Plan
{
    QString object;
    int term = 0;
    QDate startDate;
    int workDays = 7;
    QString framing = QStringLiteral("akt2");
    bool normsFromAnalyses = false;
    int designDays = 0;
    QList<Row> rows;
    QStringList errors; // messages of the last parse

    Plan() = default;
    explicit Plan(const Params &p);

    // Index of the first row with that number, or -1.
    [[nodiscard]] int indexOf(int number) const;
    // The first row with that number, or null.
    [[nodiscard]] const Row *row(int number) const;
    // Indexes of the whole subtree of the row at `index` (a valid index).
    [[nodiscard]] QList<int> children(int index) const;
    // Numbers the rows 1 … n and rewrites the links; links to no row go.
    void renumber();

    friend bool operator==(const Plan &, const Plan &) = default;
};

struct Stats
{
    int term = 0;
    int finish = 0;
    int peakWorkers = 0;
    double labourHours = 0;
    double labourDays = 0;
    double averageWorkers = 0;
    int daysAboveAverage = 0;
    double k1 = 0;
    double k2 = 0;
    QList<int> workersPerDay; // index 0 unused; days 1 … horizon
};

// Critical-path values of one row.
struct CpmRow
{
    int earlyStart = 0;
    int earlyFinish = 0;
    int lateStart = 0;
    int lateFinish = 0;
    int freeFloat = 0;
    int totalFloat = 0;

    friend bool operator==(const CpmRow &, const CpmRow &) = default;
};

struct CheckResult
{
    QStringList errors;
    QStringList warnings;
};

// --- numbers and links ---------------------------------------------------

// Fixed decimals, or the shortest form that reads back when decimals < 0;
// decimal comma, no grouping; bgnum::noValue() for a non-finite value.
[[nodiscard]] QString num(double value, int decimals);
// Reads a number with a decimal comma or point; spaces are dropped.
[[nodiscard]] bool parseNumber(const QString &text, double *out);
// A number read from a text, rounded half away from zero and held to ±kMaxDays.
[[nodiscard]] bool parseInt(const QString &text, int *out);

[[nodiscard]] QString linkText(const Link &link);
[[nodiscard]] QString linksText(const QList<Link> &links);
// Reads a "Връзки" cell; on the first bad part gives its message and false,
// keeping the links read before it.
[[nodiscard]] bool parseLinks(const QString &text, QList<Link> *out, QString *error);

// --- rows and calendar ---------------------------------------------------

// The staff rule: a row worked by technical or managing staff alone counts no workers.
void workersOnly(Row &row);
// Gives every branch row the span of its subtree.
void rollup(Plan &plan);
[[nodiscard]] bool workingDay(const Plan &plan, int day);
// The first Monday after the date (a Monday gives the next one).
[[nodiscard]] QDate nextMonday(const QDate &date);
[[nodiscard]] Stats stats(const Plan &plan);

// --- links in time -------------------------------------------------------

// Row indexes with every row after the rows it links to; *cycle tells
// whether the links form a cycle (then the list means nothing).
[[nodiscard]] QList<int> topoOrder(const Plan &plan, bool *cycle);
// One entry per row, at the row's index; all zeros on a cycle.
[[nodiscard]] QList<CpmRow> cpm(const Plan &plan);
// Start and end days from the links, then the roll-up; nothing on a cycle.
void scheduleByLinks(Plan &plan);
[[nodiscard]] int daysFromLabor(const Row &row);
// Fits the whole plan into its term (design, opening, main works, closing,
// final milestone, whole-term rows); nothing without a term or rows.
void autoPlan(Plan &plan);

// --- check, text form, report ----------------------------------------------

[[nodiscard]] CheckResult check(const Plan &plan);

// Column titles of the activities table.
[[nodiscard]] const QStringList &columns();
[[nodiscard]] Plan parse(const QString &text);
// The "Хора" cell of every row as written, in the order parse reads the rows:
// parse counts no workers on a staff or non-task row, a view shows them.
[[nodiscard]] QList<int> writtenWorkers(const QString &text);
// The basis of a bill position's row, "КСС поз. 12.3"; a number with a blank
// goes in quotes („1 а“), so that reading the text gives it back whole.
[[nodiscard]] QString kssBasis(const QString &position);
[[nodiscard]] QString render(const Plan &plan);
[[nodiscard]] QString reportText(const Plan &plan);

} // namespace lkg
