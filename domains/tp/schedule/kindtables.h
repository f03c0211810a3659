#pragma once
#include "domains/kss/schedule.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The ten whole-schedule table kinds offered to the proposal's chapters, in
// the table JSON form of scheduletables.h. Every builder writes its number of
// data rows (group rows never count) to *rows when rows is not null. Absent
// values are written "–". Pure functions of the schedule.
namespace tp {

// "etapi", "specialnosti", "mehanizacia", "resursi-dejnosti", "matrica",
// "eksperti", "brigadi", "dostavki", "pokazateli", "obobshteni".
[[nodiscard]] QStringList scheduleTableKinds();

// The manifest title of a kind; empty for any other id.
[[nodiscard]] QString scheduleKindTitle(const QString &id);

// The table of a kind by its id (exact comparison); an empty object and a
// row count of 0 when the id is unknown or the kind has no data rows.
[[nodiscard]] QJsonObject scheduleKindTable(const Schedule &schedule, const QString &id, int *rows = nullptr);

// The four kinds about stages, specialities, machinery and resources per activity.
[[nodiscard]] QJsonObject stageKindTable(const Schedule &schedule, int *rows);
[[nodiscard]] QJsonObject specialityTable(const Schedule &schedule, int *rows);
[[nodiscard]] QJsonObject machineryTable(const Schedule &schedule, int *rows);
[[nodiscard]] QJsonObject activityResourcesTable(const Schedule &schedule, int *rows);

// Key team: the responsibility matrix, the experts' engagement, the crews.
[[nodiscard]] QJsonObject responsibilityMatrix(const Schedule &schedule, int *rows);
[[nodiscard]] QJsonObject expertEngagementTable(const Schedule &schedule, int *rows);
[[nodiscard]] QJsonObject brigadeTable(const Schedule &schedule, int *rows);

// The responsible expert of an activity among its own experts; empty when it has none.
[[nodiscard]] QString responsibleExpert(const ScheduleTask &task);

// Deliveries of materials, the schedule's indicators, the indicators sheet.
[[nodiscard]] QJsonObject deliveryTable(const Schedule &schedule, int *rows);
[[nodiscard]] QJsonObject indicatorTable(const Schedule &schedule, int *rows);
[[nodiscard]] QJsonObject summaryIndicatorTable(const Schedule &schedule, int *rows);

} // namespace tp
