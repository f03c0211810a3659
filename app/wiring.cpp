#include "app/wiring.h"

#include "agent/ordertools/ordertools.h"
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "domains/an/document.h"
#include "domains/an/tools.h"
#include "domains/base/tools.h"
#include "domains/lkg/document.h"
#include "domains/tp/orderhooks.h"
#include "formats/orderreader.h"
#include "models/appsettings.h"
#include "models/basemodel.h"
#include "models/chatengine.h"
#include "models/chatstore.h"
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
    base::addToolRows(table, [] { return BaseModel::instance()->index(); });
    return table;
}

LlmProvider::Factory providerFactory()
{
    return &LlmProvider::create;
}

ChatEngine *chatEngine(OrderStore &store)
{
    // One registry, lock table and executor shared by every loop of the run.
    struct Engine
    {
        ToolRegistry registry;
        DocumentLocks locks;
        ToolExecutor executor{&registry, &locks};
        ChatEngine *engine = nullptr;
        explicit Engine(OrderStore &store)
        {
            toolTable().registerAll(registry);
            ChatEngine::Deps deps;
            deps.store = &store;
            deps.executor = &executor;
            deps.chatsDir = ChatStore::defaultDir();
            deps.providers = providerFactory();
            deps.settings = AppSettings::instance();
            engine = new ChatEngine(deps);
        }
    };
    static Engine engine(store);
    return engine.engine;
}

} // namespace wiring
