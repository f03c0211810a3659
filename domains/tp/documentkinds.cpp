/*
 * Creates the proposal's six document type objects and hands them to the store in a fixed order,
 * keeping no pointer to them itself.
 */
#include "domains/tp/documentkinds.h"

#include "domains/tp/assembly/bidanalysisdocument.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

namespace tp {

void addDocumentKinds(OrderStore &store)
{
    store.addType(new TpRequirementsDocument);
    store.addType(new TpMapDocument);
    store.addType(new TpScheduleDocument);
    store.addType(new TpChapterDocument);
    store.addType(new TpAnalysisDocument);
    store.addType(new TpBaseChapterDocument);
}

} // namespace tp
