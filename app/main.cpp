#include "app/log.h"
#include "app/platform.h"
#include "app/probe.h"
#include "app/shot.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "domains/akt/forms.h"
#include "models/chatengine.h"
#include "models/appsettings.h"
#include "models/ordersmodel.h"
#include "models/basemodel.h"
#include "models/foldersmodel.h"
#include "models/tphighlighter.h"
#include "models/tpbridge.h"
#include "models/updater.h"
#include "models/usagestats.h"
#include "orders/orderstore.h"
#include "qml/nativesingletons.h"

#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>

#include <thread>

Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

namespace {

// Calls fn once the program's order store is open: at once when it is.
void whenOrdersOpen(const std::function<void()> &fn)
{
    OrdersModel *orders = wiring::ordersModel();
    if (orders->isOpen()) {
        fn();
        return;
    }
    auto *once = new QObject(orders);
    QObject::connect(orders, &OrdersModel::opened, once, [once, fn] {
        once->deleteLater();
        fn();
    });
}

// The probes reach the program's one order store and chat engine.
probe::Deps probeDeps(QQuickWindow *window)
{
    OrderStore *store = wiring::ordersModel()->store();
    ChatEngine *chats = wiring::chatEngine(wiring::ordersModel());
    probe::Deps deps;
    deps.store = store;
    deps.chats.send = [chats](const QString &id, const QString &text, bool autonomous) {
        return chats->send(id, text, autonomous);
    };
    deps.chats.status = [chats](const QString &id) { return chats->status(id); };
    deps.chats.resume = [chats](const QString &id) { chats->resume(id); };
    deps.chats.stop = [chats](const QString &id) { chats->stop(id); };
    QPointer<QQuickWindow> guard(window);
    deps.selectChat = [guard](const QString &id) {
        if (QObject *state = shot::appState(guard))
            QMetaObject::invokeMethod(state, "selectSession", Q_ARG(QVariant, id));
    };
    return deps;
}

probe::StartHooks startHooks()
{
    probe::StartHooks hooks;
    hooks.whenOrdersOpen = &whenOrdersOpen;
    hooks.orderCount = [] { return int(wiring::ordersModel()->store()->orderIds().size()); };
    return hooks;
}

// Qt's own texts (the standard buttons of dialogs) in Bulgarian, from Qt's
// translations (qt6-translations-l10n).
void loadQtTranslation(QGuiApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_bg"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QGuiApplication::installTranslator(translator);
    else
        qCWarning(lcApp, "Qt's Bulgarian translation (qtbase_bg) is not installed");
}

} // namespace

int main(int argc, char *argv[])
{
    const bool shot = qEnvironmentVariableIsSet("ZMO_SHOT");
    const bool hiddenShot = shot && !qEnvironmentVariableIsSet("ZMO_SHOT_VISIBLE");
    platform::prepareEnvironment(hiddenShot);

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ZM Office"));
    QGuiApplication::setOrganizationName(QStringLiteral("ZM"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.1.0.19"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // A screenshot run may take the act form templates from
    // ZMO_REFERENCE_TEXTS/n3, as the developer command does, so that it can
    // show acts of templates of its own.
    if (shot && !qEnvironmentVariableIsEmpty("ZMO_REFERENCE_TEXTS")) {
        const QString n3 = QFileInfo(qEnvironmentVariable("ZMO_REFERENCE_TEXTS")).absoluteFilePath() + QStringLiteral("/n3");
        if (QFileInfo(n3).isDir())
            (void)akt::setTemplateRoot(n3);
    }
    loadQtTranslation(app);
    // The faces of the first frame are there before the window is made; the
    // document faces are registered on a worker while it loads, and are
    // there before the event loop runs (no view that shows them exists yet).
    const QString fontDir = QStringLiteral(":/qt/qml/ZMOffice/fonts");
    startup::registerFonts(fontDir, startup::Fonts::FirstFrame);
    std::thread laterFonts([fontDir] { startup::registerFonts(fontDir, startup::Fonts::Later); });
    QFont font(QStringLiteral("Onest"));
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
    platform::prepareWindows();

    // The native singletons that the QML reaches by name; the log names
    // each one that is missing.
    nativeqml::Singletons singletons;
    singletons.settings = [](QQmlEngine *qml) { return AppSettings::create(qml, qml); };
    singletons.orders = [](QQmlEngine *) -> QObject * { return wiring::ordersModel(); };
    singletons.chats = [](QQmlEngine *) -> QObject * {
        // The one order store of the process is the orders model's.
        ChatEngine *chats = wiring::chatEngine(wiring::ordersModel());
        QJSEngine::setObjectOwnership(chats, QJSEngine::CppOwnership);
        return chats;
    };
    singletons.folders = [](QQmlEngine *qml) -> QObject * { return FoldersModel::create(qml, qml); };
    singletons.usage = [](QQmlEngine *) -> QObject * {
        return wiring::usageStats(wiring::chatEngine(wiring::ordersModel()));
    };
    singletons.tp = [](QQmlEngine *) -> QObject * { return wiring::tpBridge(); };
    singletons.updater = [](QQmlEngine *qml) -> QObject * { return Updater::create(qml, qml); };
    nativeqml::registerSingletons(singletons);
    qmlRegisterSingletonType<BaseModel>("ZMOffice", 1, 0, "Base", &BaseModel::create);
    TpHighlighter::registerQmlType();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The window shows first; the order store opens after its first frame,
    // on a worker thread, and the views fill when it is open.
    startup::Launcher launcher(engine,
        { QUrl(QStringLiteral("qrc:/qt/qml/ZMOffice/Splash.qml")),
            QUrl(QStringLiteral("qrc:/qt/qml/ZMOffice/Main.qml")), hiddenShot, 350,
            [](int code) { QCoreApplication::exit(code); },
            [] { wiring::ordersModel()->openInBackground(); } });
    if (shot || qEnvironmentVariableIsSet("ZMO_NO_SPLASH")) {
        if (QQuickWindow *window = launcher.startAtOnce()) {
            // The automation and the probes act on the orders.
            QPointer<QQuickWindow> guard(window);
            whenOrdersOpen([guard] {
                if (!guard)
                    return;
                shot::schedule(guard);
                probe::schedule(guard, probeDeps(guard));
            });
            if (qEnvironmentVariableIsSet("ZMO_PROBE_START"))
                probe::startProbe(window, startHooks());
        }
    } else {
        launcher.startWithSplash();
    }
    laterFonts.join();
    return app.exec();
}
