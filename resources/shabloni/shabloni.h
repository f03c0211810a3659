#pragma once
#include <QString>

namespace shabloni {

// The resource path of the built-in Word template of the proposal.
QString builtinTemplatePath();

} // namespace shabloni
