// The Qt Quick Test runner of the composer's tests: the module's fonts as
// start-up registers them, the shared QML fakes in place of the native
// singletons, and no test near the home folder.
#include "app/startup.h"
#include "testfakes.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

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
        testfakes::registerAll(QStringLiteral(ZMO_FAKES_DIR));
        startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
        QFont font(QStringLiteral("Onest"));
        font.setPixelSize(13);
        QGuiApplication::setFont(font);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(zmo_composer, Setup)

#include "main.moc"
