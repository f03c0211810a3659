#pragma once
// The order of stage labels: by the first number in the label, "без етап"
// after every other label, the rest as plain text.
#include <QString>

namespace vik {

// True when stage a sorts before stage b; meant for a stable sort.
bool stageLess(const QString &a, const QString &b);

} // namespace vik
