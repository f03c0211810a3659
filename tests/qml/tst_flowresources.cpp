// Every skill's flow chart of the resources, laid out by the chart component
// with its real cards: each node gets a place inside the picture and each
// arrow whose ends exist is routed.
#include "agent/skills/flow.h"
#include "agent/skills/skills.h"
#include "support/testmain.h"
#include "testfakes.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QTest>

#include <memory>

// The module's plugin is imported once for this executable, by tst_appstatesettings.cpp.

namespace {

// A QML var property can reach C++ wrapped in a QJSValue. Unwrapping it here lets the caller use
// toMap() and toList() in both cases; other values pass through unchanged.
QVariant plainValue(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<QJSValue>() ? v.value<QJSValue>().toVariant() : v;
}

} // namespace

class FlowResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testfakes::registerAll(QStringLiteral(QUICK_TEST_SOURCE_DIR "/fakes")); }

    // One row per skill, named by its id, so a failure points to the chart that caused it.
    void everyChartLaysOut_data()
    {
        QTest::addColumn<QString>("id");
        for (const skills::Skill &s : skills::all())
            QTest::newRow(qPrintable(s.id)) << s.id;
    }

    void everyChartLaysOut()
    {
        QFETCH(QString, id);
        QQmlEngine engine;
        // Without this path the inline source below could not resolve its ZMOffice import from the
        // resources.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import ZMOffice\nFlowChart {}", QUrl());
        // Declared after the engine and the component, so the chart is destroyed before them. A
        // failed creation gives null, and errorString() then says why.
        std::unique_ptr<QObject> chart(component.create());
        QVERIFY2(chart, qPrintable(component.errorString()));

        const skills::Flow flow = skills::flow(id);
        QVERIFY(!flow.nodes.isEmpty());
        chart->setProperty("flow", skills::flowToVariant(id, flow));
        // The layout may need turns of the event loop, so geo, the chart size and the routes are
        // read only once ready holds.
        QTRY_VERIFY(chart->property("ready").toBool());

        const QVariantMap geo = plainValue(chart->property("geo")).toMap();
        const double w = chart->property("chartW").toDouble();
        const double h = chart->property("chartH").toDouble();
        QSet<QString> ids;
        for (const skills::FlowNode &n : flow.nodes) {
            ids.insert(n.id);
            const QVariantMap g = geo.value(n.id).toMap();
            QVERIFY2(!g.isEmpty(), qPrintable(n.id));
            // A margin of 26 is kept on all four sides. The right edge uses a fixed 284, the
            // bottom edge the node's own h, and 0.001 absorbs rounding.
            QVERIFY(g.value("x").toDouble() >= 26 && g.value("y").toDouble() >= 26);
            QVERIFY(g.value("x").toDouble() + 284 <= w - 26 + 0.001);
            QVERIFY(g.value("y").toDouble() + g.value("h").toDouble() <= h - 26 + 0.001);
        }
        int routable = 0;
        // Adds 1 only when both ends are nodes of this flow; an edge with an unknown end must not
        // produce a route.
        for (const skills::FlowEdge &e : flow.edges)
            routable += ids.contains(e.from) && ids.contains(e.to);
        QCOMPARE(plainValue(chart->property("routes")).toList().size(), routable);
    }
};

ZMO_TEST(FlowResources)
#include "tst_flowresources.moc"
