#pragma once
#include "domains/resources/schedulereadermodel.h"
#include "domains/tp/schedule/reader/legend.h"

#include <QString>
#include <QStringList>

// Sentence building blocks of the schedule description: a link said as a
// clause, the detail sentences of one task, the choice of wording by task
// number and the small text functions every sentence passes through. Pure
// functions; the patterns are compiled once and safe on any thread.
namespace tp::g5 {

// Index 0 … m − 1 of the wording for task `n`: (⌊n / 3⌋ + 7n + k) mod m,
// never negative. Neighbouring tasks mostly get different wordings.
[[nodiscard]] int variant(int n, int k, int m);

// The text as a finished sentence: runs of spaces collapsed, trimmed, first
// letter raised, a full stop added unless it ends in ".", "!" or "?". A text
// of spaces only stays empty.
[[nodiscard]] QString izrechenie(const QString &text);

// "1 дейност", "25 дейности", "2,5 работници": the singular only for exactly 1.
[[nodiscard]] QString broiTxt(double count, const QString &singular, const QString &plural);

// "a, b и c" with `separator` between the first items; empty items are skipped.
[[nodiscard]] QString izbroi(const QStringList &items, const QString &separator);

// The trimmed text with the first letter lowered when its first word is an
// ordinary capitalised word ("Технически ръководител"); "КСС", "ВиК" stay.
[[nodiscard]] QString malkaBukva(const QString &text);

// One link of a task as a clause without capital letter or full stop. An
// event (`sabitie`) uses "настъпва …"; an activity says the link as fixed
// when its days meet the link exactly (or `naslednik` is null), otherwise as
// a lower bound. `vednaga` picks "веднага" over "непосредствено".
[[nodiscard]] QString vrazkaIzrechenie(const Vrazka &vrazka, const ZadachiPoNomer &poNomer, bool sabitie,
                                       bool vednaga, const Zadacha *naslednik);

// The finished sentences on the task's quantity or basis, workers, machinery
// and experts, worded by task number `n`.
[[nodiscard]] QStringList podrobnosti(const Zadacha &zadacha, int n);

} // namespace tp::g5
