// The Qt Quick Test runner of the document view. Keeps tests away from the
// home folder, registers the module's fonts, puts fakes in place of the
// proposal bridge and the orders model, and draws the test pictures into a
// temporary folder ("fixtures": its URL with a final slash). The source view
// colours its text with the real markup highlighter.
#include "models/tphighlighter.h"
#include "testfakes.h"

#include <QColor>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqml.h>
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
        const QString shared = QStringLiteral(ZMO_QML_FAKES_DIR);
        const QString own = QStringLiteral(QUICK_TEST_SOURCE_DIR "/fakes");
        nativeqml::Singletons fakes;
        fakes.chats = testfakes::fake(shared + QStringLiteral("/FakeChats.qml"));
        fakes.orders = testfakes::fake(own + QStringLiteral("/FakeOrders.qml"));
        fakes.folders = testfakes::fake(shared + QStringLiteral("/FakeFolders.qml"));
        fakes.settings = testfakes::fake(shared + QStringLiteral("/FakeSettings.qml"));
        fakes.usage = testfakes::fake(shared + QStringLiteral("/FakeUsage.qml"));
        nativeqml::registerSingletons(fakes);
        const nativeqml::Factory tp = testfakes::fake(own + QStringLiteral("/FakeTp.qml"));
        qmlRegisterSingletonType<QObject>("ZMOffice", 1, 0, "Tp",
            [tp](QQmlEngine *engine, QJSEngine *) { return tp(engine); });
        TpHighlighter::registerQmlType();

        // Pictures of the sizes the cases name, in one flat colour each.
        const QList<std::pair<QString, QSize>> pictures = {
            { QStringLiteral("wide.png"), QSize(1200, 900) },
            { QStringLiteral("tall.png"), QSize(600, 1800) },
            { QStringLiteral("small.png"), QSize(40, 30) },
        };
        for (const auto &[name, size] : pictures) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(QColor(0x6F, 0x8C, 0xAD));
            if (!image.save(m_pictures.filePath(name)))
                qFatal("cannot write the test picture %s", qPrintable(name));
        }
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("fixtures"),
            QUrl::fromLocalFile(m_pictures.path() + QLatin1Char('/')).toString());
        engine->rootContext()->setContextProperty(QStringLiteral("shotDir"),
            QString::fromLocal8Bit(qgetenv("ZMO_DOCVIEW_SHOT_DIR")));
    }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_pictures;
};

QUICK_TEST_MAIN_WITH_SETUP(zmo_docview, Setup)

#include "main.moc"
