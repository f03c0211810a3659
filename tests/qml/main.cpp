// The Qt Quick Test runner of the QML module. Keeps tests away from the home
// folder, registers the module's fonts as start-up does and puts fakes in
// place of the native singletons.
#include "app/startup.h"
#include "testfakes.h"

#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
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
        testfakes::registerAll(QStringLiteral(QUICK_TEST_SOURCE_DIR "/fakes"));
        startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
        QFont font(QStringLiteral("Onest"));
        font.setPixelSize(13);
        QGuiApplication::setFont(font);
        // Qt's own Bulgarian texts, as the program loads them.
        auto *translator = new QTranslator(qApp);
        if (translator->load(QStringLiteral("qtbase_bg"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QGuiApplication::installTranslator(translator);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(zmo_qml, Setup)

#include "main.moc"
