#pragma once
#include <QString>

namespace naredbi {

// The resource folder of the act and protocol form templates of Ordinance
// No. 3 (one file "obr-NN.txt" per form).
QString formTemplatesRoot();

} // namespace naredbi
