// Benchmark of the folding bill tree, in the analyses view over a tree of
// 5 000 nodes (an object, 10 groups, 50 subgroups, 200 groups below those
// and their positions), under the offscreen platform, with stand-ins for the
// chat engine and the orders model.
// - kssview_fold_5000: a first-level group folded in a list scrolled into
//   the middle: the visible rows recomputed, swapped in and laid out (ms).
// - kssview_unfold_5000: the same group unfolded again (ms).
// - kssview_refresh_5000: new data of the same tree (a new revision): the
//   rows recomputed and swapped in with the list kept in place (ms).
// Baseline, measured in the same run and window: the same rows assigned to
// a bare ListView of one text per row and laid out. Most of a fold's time
// is the list laid out again at its new rows and positioned back at the
// clicked row (delegates made twice), and the rows derived afresh.
// Prints one line per figure: name value unit baseline ratio; times are
// medians.
#include "app/startup.h"
#include "bench/benchstats.h"
#include "bench/viewbench.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

namespace {

using benchqml::make;

const int kNodes = 5000;
const int kReps = 21;

const char *const kOrdersQml = R"QML(
import QtQml
QtObject {
    property int revision: 0
    property var tree: ({})
    function analyses(orderId, revision) { return ({ exists: true, count: 4739, kssPositions: 4739, rate: "25,00" }) }
    function analysesTree(orderId, revision) { return tree }
    function analysisItem(orderId, id, revision) { return ({}) }
    function documentTitle(id) { return id }
}
)QML";

QObject *g_orders = nullptr;

QVariantMap node(const QString &id, const QString &parent, int level, const char *kind, const QString &num,
                 const QString &desc)
{
    const bool item = qstrcmp(kind, "item") == 0;
    return QVariantMap{ { "id", id }, { "parent", parent }, { "level", level }, { "kind", kind }, { "num", num },
        { "desc", desc }, { "unit", item ? "м2" : "" }, { "qty", item ? "12,5" : "" },
        { "price", item ? "18,40" : "" }, { "total", "1 234,50" }, { "status", item ? "ready" : "" },
        { "toggle", !item }, { "off", false } };
}

// The nodes in display order, parent first.
QVariantList bigTree()
{
    QVariantList nodes{ node("root", {}, 0, "root", {}, QStringLiteral("Обект: Училище")) };
    const int groups = 10 + 50 + 200;
    const int items = kNodes - 1 - groups;
    int made = 0;
    for (int a = 0; a < 10; ++a) {
        const QString ga = QStringLiteral("g:%1").arg(a);
        nodes.append(node(ga, "root", 1, "group", {}, QStringLiteral("Раздел %1").arg(a + 1)));
        for (int b = 0; b < 5; ++b) {
            const QString gb = ga + QStringLiteral(".%1").arg(b);
            nodes.append(node(gb, ga, 2, "group", {}, QStringLiteral("Подраздел %1").arg(b + 1)));
            for (int c = 0; c < 4; ++c) {
                const QString gc = gb + QStringLiteral(".%1").arg(c);
                nodes.append(node(gc, gb, 3, "group", {}, QStringLiteral("Участък %1").arg(c + 1)));
                const int index = (a * 5 + b) * 4 + c;
                const int here = items * (index + 1) / 200 - made;
                for (int i = 0; i < here; ++i, ++made) {
                    const QString num = QStringLiteral("%1.%2.%3.%4").arg(a + 1).arg(b + 1).arg(c + 1).arg(i + 1);
                    nodes.append(node("i:" + num, gc, 4, "item", num,
                                      QStringLiteral("Полагане на настилка по позиция %1").arg(num)));
                }
            }
        }
    }
    return nodes;
}

// The rows shown with the one group folded, for the baseline.
QVariantList without(const QVariantList &nodes, const QString &folded)
{
    QVariantList out;
    QSet<QString> hidden;
    for (const QVariant &v : nodes) {
        const QVariantMap n = v.toMap();
        const QString parent = n.value("parent").toString();
        if (!parent.isEmpty() && (hidden.contains(parent) || parent == folded)) {
            hidden.insert(n.value("id").toString());
            continue;
        }
        out.append(n);
    }
    return out;
}

void settle(QQuickItem *list)
{
    QMetaObject::invokeMethod(list, "forceLayout");
    QCoreApplication::processEvents();
}

void print(const char *name, double ms, double base)
{
    std::printf("%s %.3f ms %.3f %.1f\n", name, ms, base, ms / base);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("ZM"));
    QGuiApplication::setApplicationName(QStringLiteral("ZM Office bench"));
    startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
    benchqml::registerStandins(benchqml::chatsWithSession(QStringLiteral("КСС")), kOrdersQml, &g_orders);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    make(&engine, "import QtQml\nimport ZMOffice\n"
                  "QtObject { Component.onCompleted: { AppState.selectSession(\"n1\"); Orders.revision } }")
        ->deleteLater();
    const QVariantList nodes = bigTree();
    g_orders->setProperty("tree", QVariantMap{ { "nodes", nodes } });

    std::unique_ptr<QObject> window(make(&engine, "import QtQuick\nimport ZMOffice\n"
        "Window { width: 2100; height: 800; visible: true\n"
        "  AnalysesView { objectName: \"view\"; width: 1000; height: 800 }\n"
        "  ListView { objectName: \"bare\"; x: 1050; width: 1000; height: 800\n"
        "    delegate: Text { required property var modelData; width: 1000; height: 40; text: modelData.desc } } }"));
    auto *win = qobject_cast<QQuickWindow *>(window.get());
    auto *view = win->findChild<QQuickItem *>(QStringLiteral("view"));
    auto *bare = win->findChild<QQuickItem *>(QStringLiteral("bare"));
    auto *list = view ? view->findChild<QQuickItem *>(QStringLiteral("kssTree")) : nullptr;
    if (!view || !bare || !list)
        qFatal("no lists");
    settle(list);
    const int shown = view->property("rows").toList().size();
    if (shown != kNodes)
        qFatal("the view shows %d rows of %d", shown, kNodes);

    // A first-level group in the middle, with the list scrolled to it.
    const QString group = QStringLiteral("g:5");
    const QVariantList folded = without(nodes, group);
    std::printf("# %d nodes, %d rows with %s folded\n", int(nodes.size()), int(folded.size()), qPrintable(group));
    list->setProperty("contentY", 100000);
    settle(list);

    QList<double> foldTimes, unfoldTimes;
    for (int r = 0; r < kReps; ++r) {
        foldTimes.append(bench::medianMs(1, [&] {
            QMetaObject::invokeMethod(view, "toggle", Q_ARG(QVariant, group));
            settle(list);
        }));
        unfoldTimes.append(bench::medianMs(1, [&] {
            QMetaObject::invokeMethod(view, "toggle", Q_ARG(QVariant, group));
            settle(list);
        }));
    }
    int revision = 0;
    const double refresh = bench::medianMs(kReps, [&] {
        g_orders->setProperty("tree", QVariantMap{ { "nodes", nodes }, { "version", ++revision } });
        g_orders->setProperty("revision", revision);
        settle(list);
    });
    if (view->property("rows").toList().size() != kNodes)
        qFatal("the tree did not come back whole");

    bare->setProperty("model", nodes);
    bare->setProperty("contentY", 100000);
    settle(bare);
    QList<double> foldBase, unfoldBase;
    for (int r = 0; r < kReps; ++r) {
        foldBase.append(bench::medianMs(1, [&] {
            bare->setProperty("model", folded);
            settle(bare);
        }));
        unfoldBase.append(bench::medianMs(1, [&] {
            bare->setProperty("model", nodes);
            settle(bare);
        }));
    }
    // A list equal to the model would not be taken: every second refresh
    // brings rows whose first description differs.
    QVariantList changed = nodes;
    QVariantMap first = changed.first().toMap();
    first.insert("desc", QStringLiteral("Обект: Училище (нова версия)"));
    changed.first() = first;
    int turn = 0;
    const double refreshBase = bench::medianMs(kReps, [&] {
        bare->setProperty("model", ++turn % 2 ? changed : nodes);
        settle(bare);
    });

    print("kssview_fold_5000", bench::median(foldTimes), bench::median(foldBase));
    print("kssview_unfold_5000", bench::median(unfoldTimes), bench::median(unfoldBase));
    print("kssview_refresh_5000", refresh, refreshBase);
    return 0;
}
