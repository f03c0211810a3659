#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QList>
#include <QString>
#include <QStringList>

// The schedule checked against itself and the proposal's rules
// ("proverka-grafik.txt"): summary rows with data, broken links, dates that
// break a link, hanging activities, fractional crews, start–finish links,
// weather-sensitive work in winter, a last day other than the deadline. The
// schedule is never changed and the check never fails. Safe on any thread.
namespace tp::g5 {

// One group of findings: its title and its items in the order found.
struct ProverkaGrupa
{
    QString zaglavie;
    QStringList stavki;

    friend bool operator==(const ProverkaGrupa &, const ProverkaGrupa &) = default;
};

// The non-empty groups in their fixed order. `informacia`, when given,
// receives the activities without workers and machinery (notes, not findings).
[[nodiscard]] QList<ProverkaGrupa> proverka(const Grafik &grafik, QStringList *informacia = nullptr);

// The findings as a plain-text report ending in one line feed.
[[nodiscard]] QString proverkaTekst(const Grafik &grafik);

// "№ 5 „Кофраж“", or the quoted shortened name alone for an unnumbered row.
[[nodiscard]] QString etiketZadacha(const Zadacha &zadacha);

} // namespace tp::g5
