// The Qt Quick Test runner of the QML module. Keeps tests away from the home
// folder, registers the module's fonts as start-up does and puts fakes in
// place of the native singletons. The document view's source view colours
// its text with the real markup highlighter.
#include "models/tphighlighter.h"
#include "testfakes.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QQmlEngine>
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
        testfakes::isolateHome(m_home.path());
        // The fake orders model reads its canned estimate maps from JSON files.
        qputenv("QML_XHR_ALLOW_FILE_READ", "1");
    }

public slots:
    void applicationAvailable()
    {
        testfakes::prepareApplication();
        testfakes::registerAll(QStringLiteral(QUICK_TEST_SOURCE_DIR "/fakes"));
        TpHighlighter::registerQmlType();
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
