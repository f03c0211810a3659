// The hub's checklist kept in the application's settings: it outlives the
// engine that wrote it, and a damaged stored text reads as an empty map.
#include "support/testmain.h"
#include "testfakes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Checks what AppState keeps in QSettings by writing with one engine, or directly, and reading
// with another. A StateEngine owns a QML engine and a small object whose state property leads to
// that engine's AppState, and the tests call toggleRemain and read remainDone through it. The
// fakes are registered once, before the first engine is made, and the stored group is cleared
// before each test.
Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

namespace {

// The AppState singleton of a new engine, reached through a small object
// that holds it.
class StateEngine
{
public:
    StateEngine()
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&m_engine);
        component.setData("import QtQml\nimport ZMOffice\nQtObject { property var state: AppState }",
                          QUrl());
        m_holder.reset(component.create());
        if (!m_holder)
            qFatal("%s", qPrintable(component.errorString()));
    }

    QObject *state() const { return m_holder->property("state").value<QObject *>(); }

    QVariantMap remainDone() const { return state()->property("remainDone").toMap(); }

private:
    // Declared before the holder so that it is destroyed after it: the held object must not
    // outlive its engine.
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_holder;
};

} // namespace

class AppStateSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testfakes::registerAll(QStringLiteral(QUICK_TEST_SOURCE_DIR "/fakes")); }

    // Runs before each data row too, and removes every key under "zadachi", so no row sees the
    // text stored by the one before.
    void init() { QSettings().remove(QStringLiteral("zadachi")); }

    void tickSurvivesNewEngine()
    {
        {
            // The inner block destroys this engine before the second is made, so the tick can only
            // come back from the settings.
            StateEngine first;
            QVERIFY(first.state());
            // The argument is passed as QVariant because that is the type an untyped QML function
            // parameter has; invokeMethod matches by type.
            QVERIFY(QMetaObject::invokeMethod(first.state(), "toggleRemain",
                                              Q_ARG(QVariant, QStringLiteral("o|Подпис"))));
            QVERIFY(QMetaObject::invokeMethod(first.state(), "toggleRemain",
                                              Q_ARG(QVariant, QStringLiteral("o|Акт 15"))));
            // The second toggle of the same key undoes the first. The key must then be gone, not
            // stored as false, since the final map is compared whole and holds only "o|Подпис".
            QVERIFY(QMetaObject::invokeMethod(first.state(), "toggleRemain",
                                              Q_ARG(QVariant, QStringLiteral("o|Акт 15"))));
        }
        StateEngine second;
        QCOMPARE(second.remainDone(), (QVariantMap{ { QStringLiteral("o|Подпис"), true } }));
    }

    void storedText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariantMap>("map");
        QTest::newRow("damaged") << QStringLiteral("{bad") << QVariantMap{};
        // Well-formed JSON, but a list, so it must be refused for its type and not for its syntax.
        QTest::newRow("not a map") << QStringLiteral("[true]") << QVariantMap{};
        QTest::newRow("map") << QStringLiteral("{\"o|a\":true}")
                             << QVariantMap{ { QStringLiteral("o|a"), true } };
    }

    void storedText()
    {
        QFETCH(QString, stored);
        QFETCH(QVariantMap, map);
        QSettings().setValue(QStringLiteral("zadachi/remainDone"), stored);
        QSettings().sync();
        StateEngine engine;
        QCOMPARE(engine.remainDone(), map);
    }
};

ZMO_TEST(AppStateSettings)

#include "tst_appstatesettings.moc"
