#include "app/wiring.h"

#include "agent/ordertools/ordertools.h"
#include "domains/an/document.h"
#include "domains/an/tools.h"
#include "domains/lkg/document.h"
#include "domains/tp/orderhooks.h"
#include "formats/orderreader.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

namespace wiring {

void wireOrderStore(OrderStore &store)
{
    store.addType(new ParamsDocument(tp::paramsRecognisers()));
    an::addDocumentKinds(store);
    lkg::addDocumentTypes(store);
    store.setInputReader(formats::orderInputReader());
}

ToolTable toolTable()
{
    ToolTable table;
    ordertools::addRows(table);
    an::addToolRows(table);
    return table;
}

LlmProvider::Factory providerFactory()
{
    return &LlmProvider::create;
}

} // namespace wiring
