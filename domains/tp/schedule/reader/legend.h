#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QHash>
#include <QString>

// The legend of the link notation ("legenda.md"): what the links column
// means, the lag and its calendar, the link kinds with examples taken from
// the schedule, and the link-type pictures. Pure functions; safe on any thread.
namespace tp::g5 {

// Tasks by number; for a number used twice the later task.
using ZadachiPoNomer = QHash<int, const Zadacha *>;
[[nodiscard]] ZadachiPoNomer zadachiPoNomer(const Grafik &grafik);

// The legend as Markdown ending in one line feed. `grafik` may be null (the
// examples then come from the fixed table); `prefix` goes in front of every
// picture's file name.
[[nodiscard]] QString legenda(const Grafik *grafik, const QString &prefix);

// Whether the days of `zadacha` and of its predecessor meet the link exactly.
[[nodiscard]] bool vrazkaSpazena(const Vrazka &vrazka, const Zadacha &zadacha, const ZadachiPoNomer &poNomer);

// The name with its white space collapsed, shortened to at most n characters
// at a word boundary, without a dangling bracket or quote, ending in "…".
[[nodiscard]] QString sakratiIme(const QString &name, int n);

} // namespace tp::g5
