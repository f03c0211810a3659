#pragma once
#include "domains/kss/schedule.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct DocSheet;

// Reading a schedule laid out as a table: one sheet of a workbook or a CSV
// table, with columns found by their Bulgarian (or English) header names,
// day numbers, start and finish days or dates, a grid of days drawn as
// filled cells, and links.
namespace tp {

// The schedule of the table. `name` is the initial title; `filled` holds per
// row the 0-based columns of the cells with a solid coloured fill (may be
// shorter than `rows`, or empty). A table that is no schedule, or that gives
// no task, yields a schedule without tasks and the Bulgarian reason in
// *error (which is written only then). Repairs are warning notes.
[[nodiscard]] Schedule parseScheduleTable(const QList<QStringList> &rows, const QString &name, QString *error,
                                          const QList<QList<int>> &filled = {});

// The schedule of the first sheet of a workbook that reads as one, titled
// `name`; *sheetName (when given) names that sheet. Leading empty rows that
// the reader left out are put back, so that row numbers count from the
// sheet's top. When no sheet reads as a schedule: an empty schedule, and in
// *error the first sheet's reason ("Таблицата е празна." when none gave one).
[[nodiscard]] Schedule parseScheduleSheets(const QList<DocSheet> &sheets, const QString &name,
                                           QString *error = nullptr, QString *sheetName = nullptr);

// True when the file's suffix, in lower case, is one of the tables a
// schedule is read from: xlsx, xls, csv.
[[nodiscard]] bool isScheduleTableFile(const QString &path);

namespace sheet {
// Splits a number that a spreadsheet glued from several link numbers
// ("98100" → 98, 100): rising task numbers below `limit`, the split with
// the fewest parts; empty when there is none of at least two parts.
[[nodiscard]] QList<int> splitJoinedNumber(const QString &digits, int limit, const QSet<int> &taskNumbers);
} // namespace sheet

} // namespace tp
