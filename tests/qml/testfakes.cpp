#include "testfakes.h"

#include "qml/nativesingletons.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

namespace testfakes {

namespace {

nativeqml::Factory fake(const QString &path)
{
    return [path](QQmlEngine *engine) -> QObject * {
        QQmlComponent component(engine, QUrl::fromLocalFile(path));
        QObject *object = component.create();
        if (!object)
            qFatal("%s", qPrintable(component.errorString()));
        // Made for this engine and deleted with it.
        QJSEngine::setObjectOwnership(object, QJSEngine::JavaScriptOwnership);
        return object;
    };
}

} // namespace

void registerAll(const QString &fakesDir)
{
    // Once a process: test classes that share an executable each ask.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    nativeqml::registerSingletons({ fake(fakesDir + QStringLiteral("/FakeChats.qml")),
        fake(fakesDir + QStringLiteral("/FakeOrders.qml")),
        fake(fakesDir + QStringLiteral("/FakeFolders.qml")),
        fake(fakesDir + QStringLiteral("/FakeSettings.qml")),
        fake(fakesDir + QStringLiteral("/FakeUsage.qml")) });
}

} // namespace testfakes
