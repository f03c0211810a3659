// The Qt Quick Test runner of the sessions sidebar and the skills menu. Keeps
// tests away from the home folder, registers the module's fonts as start-up
// does, puts fakes in place of the native singletons and hands the fake chat
// engine the program's real skill table as "skillTable".
#include "app/startup.h"
#include "qml/nativesingletons.h"
#include "skilltable.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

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

class Setup : public QObject
{
    Q_OBJECT

public:
    Setup()
    {
        const QByteArray base = m_home.path().toUtf8();
        qputenv("XDG_CONFIG_HOME", base + "/config");
        qputenv("XDG_DATA_HOME", base + "/data");
        qputenv("XDG_CACHE_HOME", base + "/cache");
        qputenv("XDG_RUNTIME_DIR", base + "/runtime");
        qputenv("HOME", base + "/home");
        QStandardPaths::setTestModeEnabled(true);
    }

public slots:
    void applicationAvailable()
    {
        QGuiApplication::setOrganizationName(QStringLiteral("ZM"));
        QGuiApplication::setApplicationName(QStringLiteral("ZM Office"));
        const QString shared = QStringLiteral(ZMO_QML_FAKES_DIR);
        nativeqml::registerSingletons({ fake(QStringLiteral(QUICK_TEST_SOURCE_DIR "/fakes/FakeChats.qml")),
            fake(shared + QStringLiteral("/FakeOrders.qml")), fake(shared + QStringLiteral("/FakeFolders.qml")),
            fake(shared + QStringLiteral("/FakeSettings.qml")), fake(shared + QStringLiteral("/FakeUsage.qml")) });
        startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
        QFont font(QStringLiteral("Onest"));
        font.setPixelSize(13);
        QGuiApplication::setFont(font);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("skillTable"), new SkillTable(engine));
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(zmo_sidebar, Setup)

#include "main.moc"
