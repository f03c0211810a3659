#pragma once
#include "agent/ordertools/ordertools.h"
#include "orders/paramsdocument.h"

namespace tp {

// The proposal domain's recognisers of the choices in the order parameters
// ("Източник на ТП", "Вид на ТП", "Одобрения на ТП", "Стил на ТП").
ParamsRecognisers paramsRecognisers();

// What the order tools read of the proposal: a chapter's headings and
// sections, the variant and the style.
ordertools::ProposalReading proposalReading();

} // namespace tp
