#pragma once
#include "orders/paramsdocument.h"

namespace tp {

// The proposal domain's recognisers of the choices in the order parameters
// ("Източник на ТП", "Вид на ТП", "Одобрения на ТП", "Стил на ТП").
ParamsRecognisers paramsRecognisers();

} // namespace tp
