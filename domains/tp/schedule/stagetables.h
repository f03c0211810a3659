#pragma once
#include "domains/resources/schedulereadermodel.h"
#include "domains/kss/schedule.h"

#include <QJsonObject>
#include <QString>

class OrderStore;

// The stage table of one group of the stored schedule, the table a chapter
// includes where it describes that stage, and its crew table; their file
// names, and the writing of one such table into the schedule folder with
// its entry in the manifest "opis.json".
namespace tp {

// "etap-<wbs>.json" for an outline code of digits in dot-separated groups
// ("2.1", "1.2.10"); else "etap-n<number>.json" (WBS "1.", "A.2" or empty).
[[nodiscard]] QString stageTableFile(const ScheduleTask &task);

// The stage table of the group at `index`: the reader's table of the group
// whose reader id is the task's number when `reader` has rows and such a
// group (then `nivo` has no effect), else stageTable of the schedule. *rows
// (null allowed) receives the number of rows; an index outside the tasks
// gives an empty object and 0 rows.
[[nodiscard]] QJsonObject stageTableFor(const g5::Grafik &reader, const Schedule &schedule, int index,
                                        bool kss, int nivo, int *rows = nullptr);

// Writes the stage table (`kind` anything but "sastav") or the crew table
// ("sastav") of the group at `index` into the order's schedule folder and
// records it in the manifest's "tablici" as asked for ("poiskana"),
// replacing every entry of the same file (keeping its "etap") or appending
// one. Returns the file name, or an empty text with *error set: "Няма такава
// група в графика." for an unknown order or an index outside the tasks, the
// writer's reason when the table file cannot be written. A manifest that
// cannot be written is not an error. Emits the store's orderChanged.
[[nodiscard]] QString writeStageTable(OrderStore *store, const QString &orderId, const Schedule &schedule,
                                      int index, bool kss, int nivo, int *rows, QString *error,
                                      const QString &kind);

} // namespace tp
