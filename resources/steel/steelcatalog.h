#pragma once
#include <QString>

namespace steelres {

// The resource path of the built-in steel catalogue. It is compiled into the
// program and never read from a folder, so its masses cannot be changed by
// editing a file.
QString catalogPath();

} // namespace steelres
