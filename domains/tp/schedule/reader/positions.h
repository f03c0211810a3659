#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QString>

#include <optional>

// The Markdown skeleton of the "Позиция N" blocks of a proposal chapter,
// taken from the schedule. Safe on any thread.
namespace tp::g5 {

// One block per numbered activity or event of the stage `grupa` (or of the
// numbers `ot` to `doNomer`): a heading of `nivo` number signs, the line of
// duration, days, experts, workers and machinery, and the "⟦ОПИСАНИЕ⟧"
// marker, after a comment naming the selection. Empty, with the reason in
// *greshka when given, when nothing is selected.
[[nodiscard]] QString poziciiMd(const Grafik &grafik, const QString &grupa, std::optional<int> ot,
                                std::optional<int> doNomer, int nivo, QString *greshka = nullptr);

} // namespace tp::g5
