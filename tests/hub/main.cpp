// The Qt Quick Test runner of the order hub. Keeps tests away from the home
// folder, registers the module's fonts as start-up does, puts the QML fakes
// in place of the native singletons and tells the gallery where to keep its
// picture (ZMO_HUB_GALLERY).
#include "testfakes.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

class Setup : public QObject
{
    Q_OBJECT

public:
    Setup() { testfakes::isolateHome(m_home.path()); }

public slots:
    void applicationAvailable()
    {
        testfakes::prepareApplication();
        testfakes::registerAll(QStringLiteral(ZMO_QML_FAKES_DIR));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Where the gallery keeps its picture; empty: nowhere.
        engine->rootContext()->setContextProperty(QStringLiteral("galleryPicture"),
            qEnvironmentVariable("ZMO_HUB_GALLERY"));
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(zmo_hub, Setup)

#include "main.moc"
