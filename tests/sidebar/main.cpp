// The Qt Quick Test runner of the sessions sidebar and the skills menu. Keeps
// tests away from the home folder, registers the module's fonts as start-up
// does, puts fakes in place of the native singletons and hands the fake chat
// engine the program's real skill table as "skillTable".
#include "skilltable.h"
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
        testfakes::registerAll(QStringLiteral(ZMO_QML_FAKES_DIR),
                               QStringLiteral(QUICK_TEST_SOURCE_DIR "/fakes/FakeChats.qml"));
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
