#pragma once
#include "domains/kss/schedule.h"

#include <QString>
#include <QStringList>

class OrderStore;

// The places that chapters written before the schedule keep for a schedule
// table ("{{tablica: ⟦ГРАФИК: …⟧}}"), each with the table of the stored
// schedule that fits it. Only reads.
namespace tp {

// One line per place, in the order of the store's documents and their lines:
// "<document>, ред <line>: „<hint>“ → {{tablica: <file>}}", the hint cut to
// 90 characters; the whole sequence table for a hint about the whole
// schedule, else the stage table of the level-1 group whose name shares the
// most words with the hint, else "таблица на етап (schedule_table)". Only
// the proposal's chapters and base chapters are searched.
[[nodiscard]] QStringList schedulePlaceholders(const OrderStore *store, const QString &orderId,
                                               const Schedule &schedule);

} // namespace tp
