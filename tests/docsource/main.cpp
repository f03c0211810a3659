// The Qt Quick Test runner of the document view's toolbar, path bar, source
// view and panels: the module's fonts, fake native singletons and the real
// markup highlighter, away from the home folder.
#include "models/tphighlighter.h"
#include "testfakes.h"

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
        TpHighlighter::registerQmlType();
    }

    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(zmo_docsource, Setup)

#include "main.moc"
