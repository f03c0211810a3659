#pragma once
#include <QString>

namespace zap {

// A value on one line, as the inquiry and its offer form show it: line breaks
// become spaces, white space simplified.
[[nodiscard]] QString oneLine(QString text);

} // namespace zap
