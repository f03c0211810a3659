#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QList>
#include <QString>
#include <QStringList>

// The links notation of schedule cells: predecessor numbers, each optionally
// with a type and a lag ("5", "5FS+2", "3НН-1 седмица; 7"). Pure functions;
// the patterns are compiled once and safe on any thread.
namespace tp::g5 {

// The raw links of one cell, in the order written; none for a blank cell.
// An item that does not parse is skipped and, when `warnings` is given,
// reported once with `rowLabel` after the quoted item.
[[nodiscard]] QList<SurovaVrazka> parseVrazki(const QString &text, const QString &rowLabel,
                                              QStringList *warnings);

// One finished link in the international notation: "5", "5SS",
// "5FS+2 дни", "5FF-1 ден".
[[nodiscard]] QString tekstVrazka(const Vrazka &vrazka);

} // namespace tp::g5
