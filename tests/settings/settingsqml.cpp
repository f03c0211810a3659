// The Qt Quick Test runner of the settings dialog: the real application
// settings (a fresh object and a clean settings file for each test file),
// both model services played by the local server, and fakes in place of the
// other native singletons.
#include "app/startup.h"
#include "models/appsettings.h"
#include "qml/nativesingletons.h"
#include "settingsbed.h"
#include "settingsfixture.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

namespace {

nativeqml::Factory fake(const QString &name)
{
    const QString path = QStringLiteral(ZMO_QML_FAKES "/") + name;
    return [path](QQmlEngine *engine) -> QObject * {
        QQmlComponent component(engine, QUrl::fromLocalFile(path));
        QObject *object = component.create();
        if (!object)
            qFatal("%s", qPrintable(component.errorString()));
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
        m_bed = new SettingsBed;
        if (!m_bed->listen())
            qFatal("the local server does not listen");
        SettingsBed *bed = m_bed;
        nativeqml::Singletons singletons;
        singletons.chats = fake(QStringLiteral("FakeChats.qml"));
        singletons.orders = fake(QStringLiteral("FakeOrders.qml"));
        singletons.folders = fake(QStringLiteral("FakeFolders.qml"));
        // Each test file starts without keys, settings or a changed clock.
        singletons.settings = [bed](QQmlEngine *) -> QObject * {
            clearSettings();
            bed->shiftClock(0);
            AppSettingsDeps deps = AppSettingsDeps::system();
            deps.store = SecureStore(testPlatform());
            auto settings = std::make_unique<AppSettings>(std::move(deps));
            AppSettings *object = settings.get();
            QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
            bed->setSettings(std::move(settings));
            return object;
        };
        nativeqml::registerSingletons(singletons);
        qmlRegisterSingletonInstance("ZMOffice", 1, 0, "Bed", bed);
        startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
        QFont font(QStringLiteral("Onest"));
        font.setPixelSize(13);
        QGuiApplication::setFont(font);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void cleanupTestCase()
    {
        delete m_bed;
        m_bed = nullptr;
    }

private:
    QTemporaryDir m_home;
    SettingsBed *m_bed = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(zmo_settings_qml, Setup)

#include "settingsqml.moc"
