#pragma once
#include "domains/kss/schedule.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

// The schedule's tables in the table JSON form that chapters include with
// "{{tablica: file.json}}": one object with "zaglavie" (caption), "koloni"
// (headers), "shirini" (relative widths) and "redove" (rows). A row is an
// array of cells, or a group row {"kletki": [...], "grupa": true}. Pure
// functions of the schedule.
namespace tp {

// A number as a table cell: an integer when the value lies within 1e-9 of a
// whole number, otherwise the value rounded to two decimals.
[[nodiscard]] QJsonValue numberCell(double value);

// The table object of a caption, headers, widths (one per header) and rows.
[[nodiscard]] QJsonObject tableJson(const QString &caption, const QStringList &headers, const QList<int> &widths,
                                    const QJsonArray &rows);

// The technological sequence of all tasks.
[[nodiscard]] QJsonObject sequenceTable(const Schedule &schedule);

// Crews, machinery and key experts of one group and its members; an empty
// object (and *rows 0) for an index outside the tasks.
[[nodiscard]] QJsonObject crewTable(const Schedule &schedule, int group, int *rows = nullptr);

// One stage with its members down to `depth` levels below it (depth < 1: all);
// an empty object (and *rows 0) for an index outside the tasks.
[[nodiscard]] QJsonObject stageTable(const Schedule &schedule, int stage, bool withQuantities, int depth,
                                     int *rows = nullptr);

// The schedule's resource totals.
[[nodiscard]] QJsonObject resourcesTable(const Schedule &schedule);

} // namespace tp
