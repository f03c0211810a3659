// The Qt Quick Test runner of the settings dialog: the real application
// settings (a fresh object and a clean settings file for each test file),
// both model services played by the local server, and fakes in place of the
// other native singletons.
#include "models/appsettings.h"
#include "qml/nativesingletons.h"
#include "settingsbed.h"
#include "settingsfixture.h"
#include "testfakes.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

namespace {

nativeqml::Factory fake(const QString &name)
{
    return testfakes::fake(QStringLiteral(ZMO_QML_FAKES "/") + name);
}

} // namespace

class Setup : public QObject
{
    Q_OBJECT

public:
    Setup() { testfakes::isolateHome(m_home.path()); }

public slots:
    void applicationAvailable()
    {
        testfakes::prepareApplication();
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
