#pragma once
#include "domains/kss/schedule.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Small builders shared by the schedule kind tables: recurring cell texts,
// row shapes, the key experts in table order and the machinery rows.
// Pure functions; none fails.
namespace tp {

// The task's name with its days, "Кофражни работи (дни 12–20)" or
// "… (ден 7)", unless the name already carries a "(ден N" / "(дни N" note.
[[nodiscard]] QString nameWithDays(const ScheduleTask &task);

// "first–last" when first < last, else the last number alone.
[[nodiscard]] QString rangeText(int first, int last);

// Sorted distinct numbers, runs of three or more as "a–b", joined with ", ".
[[nodiscard]] QString numberRunsText(QList<int> numbers);

// Sorted days, each run of consecutive days as rangeText, joined with "; ".
[[nodiscard]] QString dayRunsText(const QSet<int> &days);

// "ден N" or "дни …" of the days on which the load reaches its peak.
[[nodiscard]] QString peakDaysText(const DayLoad &load);

// The group row {"kletki": cells, "grupa": true}.
[[nodiscard]] QJsonObject groupRow(const QJsonArray &cells);

// The text followed by empty cells up to `cellCount` cells.
[[nodiscard]] QJsonArray paddedRow(const QString &text, int cellCount);

// Appends the row [label, value].
void appendPairRow(QJsonArray &rows, const QString &label, const QString &value);

// Whether `a` sorts before `b`: a technical manager before anyone else.
[[nodiscard]] bool technicalManagerFirst(const QString &a, const QString &b);

// The distinct key experts of the activities, technical managers first,
// otherwise in the order first met.
[[nodiscard]] QStringList expertNames(const QList<ScheduleTask> &tasks);

// The first name that the pattern matches (case ignored), or an empty text.
[[nodiscard]] QString findExpert(const QStringList &names, const QString &pattern);

// Appends the machinery rows of one stage (its index, or −1 without stages)
// over the given tasks, preceded by the stage's group row, and adds the
// number of machine rows to rowCount. Nothing when no machine is found.
void machineryRows(const Schedule &schedule, QJsonArray &rows, int &rowCount, int stage,
                   const QList<int> &taskIndexes);

} // namespace tp
