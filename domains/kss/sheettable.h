#pragma once
#include "domains/kss/schedule.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The facts a spreadsheet schedule reader learns about a table before and
// while it reads the data rows: the column map from the header row, the day
// grid, the numbering flags, and one record per task read.
namespace tp::sheet {

enum Column {
    Number,
    Level,
    Basis,
    Name,
    Unit,
    Quantity,
    Norm,
    ManHours,
    ManDays,
    WorkerCount,
    WorkerList,
    Machines,
    Specialities,
    Experts,
    Materials,
    Days,
    Start,
    Finish,
    Links,
    ColumnCount
};

// Header rows are searched among the table's first rows only.
inline constexpr int kHeaderRows = 20;

struct Table
{
    explicit Table(const QList<QStringList> &rows_) : rows(rows_) { columns.fill(-1); }

    const QList<QStringList> &rows;
    int width = 0;
    int headerRow = -1;
    std::array<int, ColumnCount> columns {};
    int gridRow = -1;
    int gridFirst = -1;
    int gridDays = 0;
    bool linksByRow = false;
    bool wbs = false;
    bool hierarchy = false;
    QList<int> indents;

    // The cell's text; empty beyond the table or its row.
    [[nodiscard]] QString cell(int row, int column) const;
    [[nodiscard]] QString cell(int row, Column kind) const { return cell(row, columns[kind]); }
    [[nodiscard]] bool has(Column kind) const { return columns[kind] >= 0; }
};

// What the completion steps need of the row that gave a task.
struct RowRecord
{
    QDate start;
    QDate finish;
    bool heading = false;
    bool leftOrRoman = false;
    int row = 0; // from 1
    bool numbered = false;
};

// The column kind of a lower-cased header text without colons; -1: none.
[[nodiscard]] int columnKind(const QString &text);
// The cell's simplified text, or the first non-empty one of the four cells
// above it.
[[nodiscard]] QString headerText(const Table &table, int row, int column);

// Sets the width, the header row and the column map; false when no row
// among the first twenty qualifies.
[[nodiscard]] bool findHeader(Table &table);
void findDayGrid(Table &table);
void setLinksByRow(Table &table);
// Indents of the name cells and the WBS flag from the data rows; then the
// hierarchy flag.
void prescan(Table &table, int firstDataRow);
// Deadline, start and working week from the title lines above the header.
void readTitleBlock(const Table &table, Schedule &schedule);

// Leading spaces and no-break spaces of a cell.
[[nodiscard]] int indentOf(const QString &cell);

} // namespace tp::sheet
