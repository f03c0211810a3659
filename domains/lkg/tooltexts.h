#pragma once
#include <QString>

// The descriptions of the schedule tools, word for word.
namespace lkg::texts {

[[nodiscard]] QString buildDescription();
[[nodiscard]] QString editDescription();
[[nodiscard]] QString checkDescription();
[[nodiscard]] QString methodDescription();

} // namespace lkg::texts
