#include "app/wiring.h"

#include "agent/ordertools/ordertools.h"
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "domains/akt/documents.h"
#include "domains/akt/tools.h"
#include "domains/an/document.h"
#include "domains/an/loader.h"
#include "domains/an/tools.h"
#include "domains/base/scope.h"
#include "domains/base/tools.h"
#include "domains/det/drawing.h"
#include "domains/det/tools.h"
#include "domains/dg/document.h"
#include "domains/dg/tool.h"
#include "domains/fak/documents.h"
#include "domains/fak/invoicetools.h"
#include "domains/kc/compare.h"
#include "domains/kc/comparetool.h"
#include "domains/kc/document.h"
#include "domains/kc/tools.h"
#include "domains/kol/documents.h"
#include "domains/kol/toolfamily.h"
#include "domains/ing/plan.h"
#include "domains/ing/tools.h"
#include "domains/lkg/document.h"
#include "domains/lkg/files/files.h"
#include "domains/lkg/tools.h"
#include "domains/raz/costtools.h"
#include "domains/raz/document.h"
#include "domains/seq/document.h"
#include "domains/seq/tool.h"
#include "domains/skan/document.h"
#include "domains/skan/tool.h"
#include "domains/smetki/pricetools.h"
#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/knowledge/library.h"
#include "domains/tp/knowledge/cardimages.h"
#include "domains/tp/knowledge/cardcatalogue.h"
#include "domains/tp/knowledge/corpus.h"
#include "domains/tp/orderhooks.h"
#include "domains/tp/checks/fullcheck.h"
#include "domains/tp/schedule/techcards.h"
#include "domains/tp/documentkinds.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/tools.h"
#include "domains/xl/document.h"
#include "domains/xl/tools.h"
#include "domains/tp/knowledge/varianttexts.h"
#include "domains/vik/document.h"
#include "domains/vik/tools.h"
#include "domains/sgl/document.h"
#include "domains/sgl/tools.h"
#include "domains/zap/figuresources.h"
#include "domains/zap/inquiry.h"
#include "domains/zap/inquirytool.h"
#include "folders/foldertools.h"
#include "folders/registry.h"
#include "formats/orderreader.h"
#include "formats/readmpp/readmpptool.h"
#include "llm/usagelog.h"
#include "models/appsettings.h"
#include "models/basemodel.h"
#include "models/tpbridge.h"
#include "models/chatengine.h"
#include "models/chatstore.h"
#include "models/exporters.h"
#include "models/exportresult.h"
#include "models/ordersmodel.h"
#include "models/providersettings.h"
#include "models/usagestats.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace wiring {

namespace {

// The document kinds, one registration a line, in the program's fixed order:
// a type lookup answers with the first kind that owns an id, and an order's
// documents are listed in this order. A kind not built yet is left out;
// when it is built it takes its place here.
const std::function<void(OrderStore &)> kDocumentKinds[] = {
    [](OrderStore &store) { store.addType(new ParamsDocument(tp::paramsRecognisers())); },
    tp::addDocumentKinds,  // tp/iziskvania, tp/karta, tp/grafik, tp/glava-NN, tp/analiz, tp/osnova-NN
    an::addDocumentKinds,  // ksa
    lkg::addDocumentTypes, // lkg
    kc::addDocumentKinds,  // ksc
    cmp::addDocumentKinds, // srv
    dg::addDocumentKinds,  // lkd
    seq::addDocumentKinds, // ptg
    kol::addDocumentKinds, // kol, kola, kold, kolm
    vik::addDocumentKinds, // vik
    sgl::addDocumentKinds, // sglobka/NAME
    skan::addDocumentKinds, // skanpdf/NAME
    zap::addDocumentKinds, // zapitvane/NAME
    akt::addDocumentKinds, // akt-danni, akt/FORM-NN
    det::addDocumentKinds, // chertezh/NAME
    fak::addDocumentKinds, // fak
    raz::addDocumentKinds, // raz
    ing::addDocumentTypes, // ing
    xl::addDocumentKinds,  // tablica/NAME
};

// save_file's exporter: the orders model's exporters over the chat's store.
QVariantMap saveFileExport(const OrderStore *store, const QString &orderId, const QString &what,
                           const QString &format, const QString &path)
{
    ResultExporters exporters(store);
    return exportResult(exporters, orderId, what, format, path);
}

// What the proposal tools read of the settings, computed at each call.
tp::ToolHooks proposalToolHooks()
{
    tp::ToolHooks hooks;
    hooks.libraryRoot = [] { return AppSettings::instance()->techDbFolder(); };
    hooks.imageRoots = [] { return OrdersModel::imageRoots(); };
    hooks.wordTemplate = [] { return AppSettings::instance()->wordTemplateData(); };
    // The order's linear schedule, written as MS Project XML for the import
    // to read back (with no author).
    hooks.linearSchedule = [](const OrderStore *store, const QString &orderId) {
        int version = 0;
        lkg::Plan plan = lkg::loadPlan(store, orderId, &version);
        return tp::LinearScheduleExport{version, [plan = std::move(plan)](const QString &path, QString *error) {
                                            return lkg::writeFile(path, lkg::mspXml(plan, QString()), error);
                                        }};
    };
    // The cards of insert_block name the materials of the order's analyses.
    hooks.cardAnalyses = [](const OrderStore *store, const QString &orderId) -> std::shared_ptr<void> {
        struct Open
        {
            an::Sourced analyses;
            std::optional<tp::CardAnalysesScope> scope;
        };
        auto open = std::make_shared<Open>();
        open->analyses = an::loadOrderAnalyses(store, orderId);
        open->scope.emplace(&open->analyses.book, open->analyses.source);
        return open;
    };
    return hooks;
}

} // namespace

void wireOrderStore(OrderStore &store)
{
    for (const auto &addKind : kDocumentKinds)
        addKind(store);
    store.setInputReader(formats::orderInputReader());
    // The whole checks of the proposal reach the analyses through this.
    tp::installCheckAnalyses(tp::analysisAccess());
    // The inquiries' figures come from the order's montages and drawings.
    zap::installFiguraSources(std::make_shared<zap::FiguraSources>());
}

OrdersModel *ordersModel()
{
    static OrdersModel *model = [] {
        OrdersModelDeps deps{OrderStore::defaultRoot(), &wireOrderStore, folders::Registry::instance()};
        deps.openLater = true;
        auto *made = new OrdersModel(deps);
        QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
        // The views read their chapters again once card pictures are searched.
        tp::setCardImagesReady([made] { made->cardImagesReady(); });
        return made;
    }();
    return model;
}

TpBridge *tpBridge()
{
    static TpBridge *bridge = [] {
        // Made when a view first asks for a document: a store not open yet
        // is waited for.
        TpBridgeDeps deps;
        deps.store = ordersModel()->store();
        deps.imageRoots = &OrdersModel::imageRoots;
        // The index is asked only when a map names a library record.
        deps.baseRecordExists = [](qint64 id) {
            return BaseModel::instance()->index()->record(id).has_value();
        };
        auto *made = new TpBridge(std::move(deps));
        QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
        return made;
    }();
    return bridge;
}

ToolTable toolTable()
{
    ToolTable table;
    ordertools::addRows(table, tp::proposalReading());
    folders::addToolRows(table, &saveFileExport);
    an::addToolRows(table);
    kc::addToolRows(table);
    smetki::addToolRows(table);
    cmp::addToolRows(table);
    ing::addToolRows(table);
    zap::addToolRows(table);
    base::addToolRows(table, [] { return BaseModel::instance()->index(); });
    kol::addToolRows(table);
    tp::addToolRows(table, [] { return BaseModel::instance()->index(); }, proposalToolHooks());
    lkg::addToolRows(table);
    dg::addToolRows(table);
    seq::addToolRows(table);
    mpp::addToolRows(table);
    akt::addToolRows(table);
    det::addToolRows(table);
    fak::addToolRows(table);
    raz::addToolRows(table);
    xl::addToolRows(table);
    skan::addToolRows(table);
    sgl::addToolRows(table);
    vik::addToolRows(table);
    return table;
}

LlmProvider::Factory providerFactory()
{
    return &LlmProvider::create;
}

ChatEngine *chatEngine(OrdersModel *orders)
{
    // One registry, lock table and executor shared by every loop of the run.
    struct Engine
    {
        ToolRegistry registry;
        DocumentLocks locks;
        ToolExecutor executor{&registry, &locks};
        ChatEngine *engine = nullptr;
        explicit Engine(OrdersModel *orders)
        {
            toolTable().registerAll(registry);
            // The knowledge base reads the technical-solutions index.
            tp::installBaseAccess(BaseModel::instance()->index());
            tp::setKatalogRoots([] { return OrdersModel::imageRoots(); });
            ChatEngine::Deps deps;
            deps.store = orders->isOpen() ? orders->store() : nullptr;
            // A chat that needs the orders before they are open waits for them.
            deps.storeNeeded = [orders] { (void)orders->store(); };
            deps.executor = &executor;
            deps.chatsDir = ChatStore::defaultDir();
            deps.providers = providerFactory();
            deps.settings = AppSettings::instance();
            engine = new ChatEngine(deps);
            // Every tool run sees the library scope of its order, read from
            // the open store.
            const auto withStore = [orders, chats = engine] {
                OrderStore *store = orders->store();
                base::setScopeProvider(tp::biblioteka::scopeProvider(store, folders::Registry::instance()));
                chats->setOrderStore(store);
            };
            if (orders->isOpen())
                withStore();
            else
                QObject::connect(orders, &OrdersModel::opened, engine, withStore);
            // 4 s after start the variant corpus of the technical-solutions
            // folder is built on the pool, so that the first selection finds it.
            QTimer::singleShot(4000, engine, [] {
                const QString root = AppSettings::instance()->techDbFolder();
                if (root.isEmpty() || !QFileInfo(root).isDir())
                    return;
                QThreadPool::globalInstance()->start(
                    [root] { tp::varianti::prepare(tp::varianti::baziVKorena(root)); });
            });
        }
    };
    static Engine engine(orders);
    return engine.engine;
}

UsageStats *usageStats(ChatEngine *chats)
{
    static UsageStats *stats = [chats] {
        UsageStats::Names names;
        names.chatTitle = [chats](const QString &chat) { return chats ? chats->titleOf(chat) : QString(); };
        names.providerName = [](const QString &provider) {
            const ProviderSettings *p = AppSettings::instance()->provider(provider);
            return p ? p->name() : QString();
        };
        names.modelName = [](const QString &provider, const QString &model) {
            const ProviderSettings *p = AppSettings::instance()->provider(provider);
            return p ? p->findModel(model).name : QString();
        };
        auto *made = new UsageStats(UsageLog::instance(), names);
        QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
        return made;
    }();
    return stats;
}

} // namespace wiring
