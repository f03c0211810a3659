#pragma once
#include "domains/kss/schedule.h"

#include <QJsonObject>

// The schedule's JSON form (the file "schedule.json" of an order's schedule
// folder). Keys are transliterated Bulgarian words and are the only names
// read. Numbers are written whole when within 1e-9 of a whole number, else
// rounded to two decimals.
namespace tp {

[[nodiscard]] QJsonObject scheduleToJson(const Schedule &schedule);

// Never fails: a missing key or a value of another type takes its default.
// The task tree is rebuilt from the levels; nothing else is recomputed.
[[nodiscard]] Schedule scheduleFromJson(const QJsonObject &object);

} // namespace tp
