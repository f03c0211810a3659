#pragma once
#include "domains/kss/schedule.h"

#include <QJsonArray>
#include <QList>
#include <QString>

// The overview document "tp/grafik" of an imported schedule: a summary box,
// the check's result and the include lines of every table and text of the
// schedule folder, grouped in sections. Pure function.
namespace tp {

// The overview of `schedule` with its check `notes`, the manifest's table
// list "tablici" and diagram list "diagrami", the source's name (its suffix
// names the kind of file) and the number of positions in pozicii.md. Ends in
// one line feed.
[[nodiscard]] QString scheduleDocumentText(const Schedule &schedule, const QList<ScheduleNote> &notes,
                                           const QJsonArray &tables, const QString &source, int positions,
                                           const QJsonArray &diagrams);

} // namespace tp
