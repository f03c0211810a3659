// Benchmark of the flow chart's layout: the largest chart of the resources and
// a generated chart of 45 nodes and 52 arrows. The layout module runs in the
// QML engine's JavaScript with the card heights that the chart's real cards
// gave; the baseline does the simplest honest part of the same work in the
// same engine: the cards placed on their rows and columns, with no arrow
// routed, measured in the same run. Also counts how many layouts the chart
// component runs for a change of its flow (cards built, text settled), against
// the changes of its flow counted in the same run. Prints one line per figure:
// name value unit baseline ratio; times are medians.
#include "agent/skills/flow.h"
#include "agent/skills/skills.h"
#include "app/startup.h"
#include "bench/benchstats.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <utility>
#include <memory>

Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

namespace {

// Places the cards only: distinct rows sorted, row heights, row tops and
// column positions, as the layout's first steps do.
const char *const kBaseline = R"JS(
(function (nodes, heights) {
    const rows = Array.from(new Set(nodes.map(n => n.row))).sort((a, b) => a - b)
    const index = new Map(rows.map((r, i) => [r, i]))
    const rowH = rows.map(() => 0)
    nodes.forEach((n, i) => { rowH[index.get(n.row)] = Math.max(rowH[index.get(n.row)], heights[i]) })
    const top = [32]
    for (let i = 1; i < rows.length; ++i)
        top.push(top[i - 1] + rowH[i - 1] + 56)
    const minC = Math.min(...nodes.map(n => n.col))
    const geo = {}
    nodes.forEach((n, i) => { geo[n.id] = { x: 82 + (n.col - minC) * 396, y: top[index.get(n.row)], h: heights[i] } })
    return geo
})
)JS";

// 9 rows of 5 columns, each card linked to the one below (40 arrows), 8
// arrows down-right to the next column and 4 back from the last row.
QVariantMap generated()
{
    QVariantList nodes, edges;
    auto id = [](int r, int c) { return QStringLiteral("n%1_%2").arg(r).arg(c); };
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 5; ++c)
            nodes.append(QVariantMap{{"id", id(r, c)}, {"kind", r % 3 == 1 ? "check" : "ai"}, {"row", r},
                {"col", c}, {"title", QStringLiteral("Стъпка %1.%2 с малко по-дълго заглавие").arg(r).arg(c)},
                {"detail", QStringList{QStringLiteral("първо уточнение"), QStringLiteral("второ")}},
                {"tools", QStringList{QStringLiteral("read_input")}}});
    auto edge = [&](const QString &a, const QString &b, const QString &label) {
        edges.append(QVariantMap{{"from", a}, {"to", b}, {"label", label}, {"style", ""}, {"side", ""}});
    };
    for (int r = 1; r < 9; ++r)
        for (int c = 0; c < 5; ++c)
            edge(id(r - 1, c), id(r, c), QString());
    for (int k = 0; k < 8; ++k)
        edge(id(k, k % 4), id(k + 1, k % 4 + 1), QStringLiteral("да"));
    for (int c = 0; c < 4; ++c)
        edge(id(8, c), id(2, c), QStringLiteral("поправка"));
    return {{"nodes", nodes}, {"edges", edges}};
}

QString largestSkill()
{
    QString best;
    qsizetype most = -1;
    for (const skills::Skill &s : skills::all()) {
        const qsizetype n = skills::flow(s.id).nodes.size() + skills::flow(s.id).edges.size();
        if (n > most) {
            most = n;
            best = s.id;
        }
    }
    return best;
}

// The chart component with a counter of published layouts.
class Chart
{
public:
    explicit Chart(QQmlEngine &engine)
    {
        QQmlComponent component(&engine);
        component.setData("import ZMOffice\nFlowChart { property int layouts: 0\n"
                          "property int changes: 0\n"
                          "onGeoChanged: layouts += 1\n"
                          "onFlowChanged: changes += 1 }", QUrl());
        m_object.reset(component.create());
        if (!m_object)
            qFatal("%s", qPrintable(component.errorString()));
    }

    // Sets the flow and lets every deferred layout run; returns the layouts
    // and the changes of the flow the chart saw.
    std::pair<int, int> show(const QVariantMap &flow)
    {
        const int layouts = m_object->property("layouts").toInt();
        const int changes = m_object->property("changes").toInt();
        m_object->setProperty("flow", flow);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        return {m_object->property("layouts").toInt() - layouts,
                m_object->property("changes").toInt() - changes};
    }

    // The cards' heights of the current layout, in node order.
    QJSValue heights(QJSEngine &js, const QVariantList &nodes) const
    {
        const QVariantMap geo = m_object->property("geo").value<QJSValue>().toVariant().toMap();
        QJSValue list = js.newArray(uint(nodes.size()));
        for (int i = 0; i < nodes.size(); ++i)
            list.setProperty(quint32(i), geo.value(nodes.at(i).toMap().value("id").toString()).toMap().value("h").toDouble());
        return list;
    }

private:
    std::unique_ptr<QObject> m_object;
};

void measure(QQmlEngine &engine, Chart &chart, const char *name, const QVariantMap &flow)
{
    const auto [layouts, changes] = chart.show(flow);
    const QVariantList nodes = flow.value("nodes").toList();
    const QJSValue module = engine.importModule(QStringLiteral(":/qt/qml/ZMOffice/flowlayout.mjs"));
    const QJSValue layout = module.property("layout");
    const QJSValue baseline = engine.evaluate(QString::fromLatin1(kBaseline));
    const QJSValue jsNodes = engine.toScriptValue(nodes);
    const QJSValue jsEdges = engine.toScriptValue(flow.value("edges").toList());
    const QJSValue heights = chart.heights(engine, nodes);
    if (layout.call({jsNodes, jsEdges, heights}).property("chartW").toNumber() <= 0)
        qFatal("%s: the layout gave no picture", name);
    const int reps = 41;
    const double ms = bench::medianMs(reps, [&] { layout.call({jsNodes, jsEdges, heights}); });
    const double base = bench::medianMs(reps, [&] { baseline.call({jsNodes, heights}); });
    std::printf("flow_layout_%s %.3f ms %.3f %.1f\n", name, ms, base, ms / base);
    std::printf("flow_layouts_per_change_%s %d layouts %d %.1f\n", name, layouts, changes,
        changes > 0 ? double(layouts) / changes : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    Chart chart(engine);
    const QString id = largestSkill();
    std::printf("# largest chart of the resources: %s\n", qPrintable(id));
    measure(engine, chart, "largest", skills::flowToVariant(id, skills::flow(id)));
    measure(engine, chart, "generated45", generated());
    return 0;
}
