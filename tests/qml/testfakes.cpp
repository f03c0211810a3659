/*
 * Prepares a test process so that QML code runs without the user's folders or the native
 * singletons. isolateHome redirects the environment, prepareApplication sets the names and font on
 * the application, and registerAll hands over a factory for each fake. A factory loads its QML
 * file only when it is called with an engine, so a broken fake ends the process then and not at
 * registration.
 */
#include "testfakes.h"

#include "app/startup.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>

namespace testfakes {

void isolateHome(const QString &base)
{
    const QByteArray dir = base.toUtf8();
    qputenv("XDG_CONFIG_HOME", dir + "/config");
    qputenv("XDG_DATA_HOME", dir + "/data");
    qputenv("XDG_CACHE_HOME", dir + "/cache");
    qputenv("XDG_RUNTIME_DIR", dir + "/runtime");
    qputenv("HOME", dir + "/home");
    // On Unix, test mode puts the standard config and data folders under ~/.qttest, so HOME has to
    // be redirected as well as the XDG variables.
    QStandardPaths::setTestModeEnabled(true);
}

void prepareApplication()
{
    QGuiApplication::setOrganizationName(QStringLiteral("ZM"));
    QGuiApplication::setApplicationName(QStringLiteral("ZM Office"));
    startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
    QFont font(QStringLiteral("Onest"));
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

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

void registerAll(const QString &fakesDir, const QString &chatsFake)
{
    // Once a process: test classes that share an executable each ask.
    static bool registered = false;
    // The first call decides: a later one returns here, even with another fakesDir or chatsFake.
    if (registered)
        return;
    registered = true;
    const QString chats = chatsFake.isEmpty() ? fakesDir + QStringLiteral("/FakeChats.qml") : chatsFake;
    // These five are set by position, so their order must follow the fields of
    // nativeqml::Singletons.
    nativeqml::Singletons singletons{ fake(chats), fake(fakesDir + QStringLiteral("/FakeOrders.qml")),
        fake(fakesDir + QStringLiteral("/FakeFolders.qml")),
        fake(fakesDir + QStringLiteral("/FakeSettings.qml")),
        fake(fakesDir + QStringLiteral("/FakeUsage.qml")) };
    singletons.updater = fake(fakesDir + QStringLiteral("/FakeUpdater.qml"));
    // The demonstration data as mock.json holds them (read by the fake's
    // request for the resource), or a test's own.
    qputenv("QML_XHR_ALLOW_FILE_READ", "1");
    singletons.mockData = fake(fakesDir + QStringLiteral("/FakeMockData.qml"));
    nativeqml::registerSingletons(singletons);
}

} // namespace testfakes
