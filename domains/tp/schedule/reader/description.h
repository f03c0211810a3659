#pragma once
#include "domains/resources/schedulereadermodel.h"
#include "domains/tp/schedule/reader/legend.h"

#include <QList>
#include <QString>

#include <optional>

// The schedule described in Bulgarian sentences ("opisanie.md"): the
// deadline and scope, then every group, unnumbered row, event and activity in
// schedule order. Wording varies with the task number only, so the same
// schedule always gives the same text. Pure functions; safe on any thread.
namespace tp::g5 {

// What the paragraphs of one description share; it refers to the schedule
// and must not outlive it.
struct OpisanieKontekst
{
    const Grafik *grafik = nullptr;
    ZadachiPoNomer poNomer;               // for a repeated number the later task
    int srok = 0;                         // the schedule's srok_dni
    int posledenDen = 0;                  // largest of 0, srok and every den_krai
    QList<const Zadacha *> sabitiya;      // the events, in schedule order
};

[[nodiscard]] OpisanieKontekst opisanieKontekst(const Grafik &grafik);

// Average workers per day and workers on the busiest day; both set or both empty.
struct Sastav
{
    std::optional<double> sreden;
    std::optional<double> maksimalen;
};

// The crew of `zadachi` over days `ot` to `doDen`: every task with days and a
// non-zero `hora` (groups and events aside) adds its worker-days to the
// total and its `hora` to each of its days inside the range.
[[nodiscard]] Sastav sastav(const QList<Zadacha> &zadachi, std::optional<int> ot, std::optional<int> doDen);

// "12 работници", "1 работник", "12,5 работници": the average rounded to one
// decimal, an exact half to the even digit.
[[nodiscard]] QString sredenSastavTxt(double sreden);

// The paragraph of one event or activity (may be empty).
[[nodiscard]] QString abzatsZadacha(const Zadacha &zadacha, const OpisanieKontekst &kontekst);

// The whole description as Markdown ending in one line feed; headings of
// groups start at `nivo` number signs plus the group's level.
[[nodiscard]] QString tekstOpisanie(const Grafik &grafik, int nivo);

} // namespace tp::g5
