#pragma once
#include "domains/kss/schedule.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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

namespace sheet {
// Splits a number that a spreadsheet glued from several link numbers
// ("98100" → 98, 100): rising task numbers below `limit`, the split with
// the fewest parts; empty when there is none of at least two parts.
[[nodiscard]] QList<int> splitJoinedNumber(const QString &digits, int limit, const QSet<int> &taskNumbers);
} // namespace sheet

} // namespace tp
