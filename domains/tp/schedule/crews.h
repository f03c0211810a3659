#pragma once
#include "domains/kss/schedule.h"

#include <QList>
#include <QString>
#include <QStringList>

// Crews and key experts of schedule tasks read from their free texts, the
// file name of a group's crew table, and the groups that stand for the work
// fronts. Pure functions; their patterns are compiled once on first use.
namespace tp {

// The trades of a crew text, one per line or between semicolons, each with
// the head count after a dash ("Бетонджии – 4 души" → Бетонджии, 4); count 0
// when none is given. Entries are not merged.
[[nodiscard]] QList<TaskResource> crewList(const QString &text);

// The distinct names of an experts text in the order first met, without the
// "(ключов експерт)" note and without lone dashes.
[[nodiscard]] QStringList expertList(const QString &text);

// "sastav-<wbs>.json" for a numeric outline code, else "sastav-n<number>.json".
[[nodiscard]] QString crewTableFile(const ScheduleTask &task);

// Indexes of the level-2 groups (else the level-1 groups) under which an
// activity has a quantity or a bill position.
[[nodiscard]] QList<int> frontGroups(const Schedule &schedule);

} // namespace tp
