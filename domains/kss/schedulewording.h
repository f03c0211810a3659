#pragma once
#include "domains/kss/numbers.h"
#include "domains/kss/schedule.h"

// The Bulgarian wording of the schedule's days, links and resources shared by
// its tables, descriptions, checks and tools. Pure functions.
namespace tp {

// "1 ден" for a value that is the whole number 1, otherwise "N дни".
[[nodiscard]] QString daysText(double days);

// "дни 3 ÷ 7" when first < last, otherwise "ден <last>".
[[nodiscard]] QString dayRange(int first, int last);

// The short link code: "12", "12SS", "12FF-1 ден", "12SS+50%", "12FS+2,5 дни".
[[nodiscard]] QString linkText(const ScheduleLink &link);

// The link in words: "започва 2 дни след края на № 5".
[[nodiscard]] QString linkWords(const ScheduleLink &link);

// "12,5 м3", the bare number without a unit, empty for quantity 0.
[[nodiscard]] QString quantityText(const ScheduleTask &task);

// "Багер – 1 бр.; Самосвал – 2 бр."; empty without resources.
[[nodiscard]] QString machinesText(const ScheduleTask &task);

// "работници – 6; Багер – 1 бр."; empty without workers and machines.
[[nodiscard]] QString resourcesText(const ScheduleTask &task);

// The text without trailing full stops, commas, semicolons and spaces.
[[nodiscard]] QString trimEndPunctuation(QString text);

} // namespace tp
