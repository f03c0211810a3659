/*
 * Registers a table of factories as QML singletons, each under a fixed name; an engine calls the
 * factory when it first needs that singleton.
 */
#include "qml/nativesingletons.h"

#include "qml/log.h"
#include "qml/mockdata.h"

#include <QObject>
#include <QQmlEngine>

namespace nativeqml {

namespace {

void registerOne(const char *name, const Factory &factory)
{
    // Calling an empty std::function throws, so it is caught here at registration rather than
    // later inside an engine. The lambda below copies the factory, so the caller's table need not
    // outlive this call.
    if (!factory) {
        qCWarning(lcUi, "QML singleton %s is not registered", name);
        return;
    }
    // The object's own meta object serves every lookup; the registered
    // type only names it.
    qmlRegisterSingletonType<QObject>("ZMOffice", 1, 0, name,
        [factory](QQmlEngine *engine, QJSEngine *) { return factory(engine); });
}

} // namespace

QObject *resourceMockData(QQmlEngine *engine) { return MockData::resource(engine); }

void registerSingletons(const Singletons &singletons)
{
    registerOne("Chats", singletons.chats);
    registerOne("Orders", singletons.orders);
    registerOne("Folders", singletons.folders);
    registerOne("Settings", singletons.settings);
    registerOne("Usage", singletons.usage);
    registerOne("Tp", singletons.tp);
    registerOne("Updater", singletons.updater);
    registerOne("MockData", singletons.mockData);
}

} // namespace nativeqml
