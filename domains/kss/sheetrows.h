#pragma once
#include "domains/kss/schedule.h"
#include "domains/kss/sheettable.h"

#include <QList>

// Reading the data rows of a spreadsheet schedule into tasks.
namespace tp::sheet {

struct RowsRead
{
    QList<ScheduleTask> tasks;
    QList<RowRecord> records; // one per task, same order
    int zeroDays = 0;         // rows with 0 days and no timing, not imported
};

// Reads the rows from firstRow down until a footer row; `filled` holds per
// row the columns with a coloured fill (may be shorter than the table).
[[nodiscard]] RowsRead readRows(const Table &table, int firstRow, const QList<QList<int>> &filled);

// The links of a links cell: "3, 5КН+2; ред 7" → 3 FS, 5 FS +2, 7 FS.
[[nodiscard]] QList<ScheduleLink> parseLinksCell(const QString &text);

} // namespace tp::sheet
