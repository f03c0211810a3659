#pragma once
#include "domains/kss/schedule.h"

#include <QString>

class OrderStore;

// Storing an imported schedule in the order's schedule folder: the schedule
// in its two JSON forms, every table, text and picture that chapters
// include, the manifest "opis.json", and the overview document "tp/grafik".
namespace tp {

// Writes the folder's new file set into a temporary sibling folder and, only
// when every file was written, moves it into the schedule folder, removing
// the files of the previous set that the new one does not have (files that
// no import writes stay), and then writes a new version of "tp/grafik". The
// move and the document are one step: when a file cannot be moved or the
// document cannot be written, the previous set is put back whole.
// Tables asked for after the previous import are made again from the new
// schedule, or listed in "dropped" when their group is gone. `source` is the
// source's name as the user knows it, `label` how texts name it, `by` the
// author; `sourcePath` is the file read, whose suffix decides whether the
// schedule reader reads it itself. On failure nothing of the previous set
// changes and *error (null allowed) is "Няма такава поръчка." or "Не са
// записани: " with every failure. Emits the store's orderChanged.
[[nodiscard]] bool storeSchedule(OrderStore *store, const QString &orderId, const Schedule &schedule,
                                 const QString &source, const QString &label, const QString &by,
                                 QString *error, const QString &sourcePath);

} // namespace tp
