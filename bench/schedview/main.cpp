// Benchmark of the linear schedule view: the view is opened over a schedule
// of 1 500 rows (a branch every 15 rows), 2 000 links and a 730-day axis at
// the day scale and drawn once (schedview_open), and a change of the selected
// activity is timed to the next swapped frame (schedview_click); the rise of
// the peak resident size of an opening is measured in a fresh run of this
// program (schedview_mem). The baseline, measured in the same run and the
// same window, is a Repeater of 1 500 plain Rectangles, whose colours follow
// a selected index for the click. Meant for a real window on a virtual X
// server (bench_schedview starts one). Prints one line per figure: name value
// unit baseline ratio; times are medians.
#include "app/startup.h"
#include "bench/benchstats.h"
#include "bench/viewbench.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

namespace {

using benchqml::make;
using benchqml::findNamed;
using benchqml::nextFrame;

const int kRows = 1500;
const int kLinks = 2000;
const int kDays = 730;

QObject *g_orders = nullptr;

const char *const kOrdersQml = R"QML(
import QtQml
QtObject {
    property int revision: 0
    property var map: ({})
    function schedule(orderId, revision) { return map }
    function sequenceCheck(orderId, revision) { return ({ exists: true }) }
    function documentTitle(id) { return id }
}
)QML";

// Tasks of 3 to 20 days laid one after another over the axis, each linked
// to the one before (finish to start) and every second to the one two before
// (start to start) as well, until there are kLinks links.
QVariantMap bigSchedule()
{
    QVariantList rows;
    QVariantList daily;
    QList<int> perDay(kDays, 0);
    int links = 0, day = 1;
    for (int n = 1; n <= kRows; ++n) {
        const bool branch = n % 15 == 1;
        const int length = 3 + (n * 7) % 18;
        int start = day, end = qMin(kDays, day + length - 1);
        if (branch)
            end = qMin(kDays, start + 60);
        const int workers = branch ? 0 : 2 + n % 7;
        QVariantList linkList;
        if (!branch && n > 2 && links < kLinks) {
            linkList.append(QVariantMap{ { "pred", n - 1 }, { "type", "FS" }, { "lag", 0 } });
            ++links;
            if (n % 2 == 0 && links < kLinks) {
                linkList.append(QVariantMap{ { "pred", n - 2 }, { "type", "SS" }, { "lag", 0 } });
                ++links;
            }
        }
        rows.append(QVariantMap{ { "n", n }, { "level", branch ? 1 : 2 }, { "kind", branch ? "branch" : "task" },
            { "name", QStringLiteral("Дейност %1 — монтаж на елементи").arg(n) }, { "unit", "м2" }, { "qty", "" },
            { "hora", workers }, { "labor", workers }, { "days", end - start + 1 }, { "start", start }, { "end", end },
            { "links", "" }, { "linkList", linkList }, { "meh", "" }, { "nvr", "" },
            { "crit", n % 4 == 0 }, { "frame", false }, { "itr", false }, { "span", false }, { "kss", "" },
            { "analysis", false } });
        if (!branch) {
            for (int d = start; d <= end; ++d)
                perDay[d - 1] += workers;
            day = (day + length / 3) % (kDays - 25) + 1;
        }
    }
    int peak = 0;
    for (int v : perDay) {
        daily.append(v);
        peak = qMax(peak, v);
    }
    return QVariantMap{ { "exists", true }, { "version", 1 }, { "deadline", kDays }, { "finish", kDays },
        { "start", "01.03.2025" }, { "mode", 6 }, { "frame", "с акт 2" }, { "fromAnalyses", false },
        { "zmExt", "zmgantt" },
        { "stats", QVariantMap{ { "rMax", peak }, { "rAvg", "12,5" }, { "rAvgValue", 12.5 }, { "k1", "0,4" },
                                { "k2", "0,5" } } },
        { "errors", QVariantList{} }, { "warnings", QVariantList{} }, { "daily", daily }, { "rows", rows } };
}

const char *const kViewQml = "import QtQuick\nimport ZMOffice\n"
                             "ScheduleView { width: 1500; height: 850\n"
                             "  Component.onCompleted: AppState.lkgScale = \"day\" }";

// The simplest honest form: 1 500 rectangles, each coloured by the selection.
const char *const kBaseQml = "import QtQuick\n"
                             "Item { width: 1500; height: 850; property int sel: 0\n"
                             "  Repeater { model: 1500\n"
                             "    Rectangle { required property int index; y: index * 30 % 850; x: index * 7 % 1400\n"
                             "                width: 60; height: 16; color: parent.sel === index ? \"#CF4E48\" : \"#3566AC\" } } }";

QObject *open(QQmlEngine *engine, QQuickWindow *window, const QByteArray &qml)
{
    QQmlComponent component(engine);
    component.setData(qml, QUrl(QStringLiteral("file:///bench/view.qml")));
    QObject *object = component.beginCreate(engine->rootContext());
    if (!object)
        qFatal("%s", qPrintable(component.errorString()));
    qobject_cast<QQuickItem *>(object)->setParentItem(window->contentItem());
    component.completeCreate();
    nextFrame(window);
    return object;
}

double memoryInChild(const QString &kind)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--mem"), kind });
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        qFatal("the memory run failed: %s", child.readAllStandardError().constData());
    return child.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("ZM"));
    QGuiApplication::setApplicationName(QStringLiteral("ZM Office bench"));
    startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
    benchqml::registerStandins(benchqml::chatsWithSession(QStringLiteral("График")), kOrdersQml, &g_orders);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(1500, 850);
    window.show();
    // The module, its fonts and the singletons loaded once, outside the
    // measurements, with an empty schedule.
    make(&engine, "import QtQml\nimport ZMOffice\n"
                  "QtObject { Component.onCompleted: AppState.selectSession(\"n1\") }")
        ->deleteLater();
    delete open(&engine, &window, kViewQml);
    const QVariantMap big = bigSchedule();
    g_orders->setProperty("map", big);

    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--mem")) {
        const double before = bench::resetPeak();
        std::unique_ptr<QObject> keep(open(&engine, &window, args.at(2) == QLatin1String("view") ? kViewQml : kBaseQml));
        std::printf("%.1f\n", bench::peakMb() - before);
        return 0;
    }

    {
        // The view must hold the whole schedule, or the figures mean nothing.
        std::unique_ptr<QObject> view(open(&engine, &window, kViewQml));
        const int rows = view->property("flat").toList().size();
        const int arrows = view->property("arrows").toList().size();
        const int bars = view->property("hBars").toList().size();
        if (rows != kRows || arrows != kLinks)
            qFatal("the view shows %d rows and %d links", rows, arrows);
        std::fprintf(stderr, "%d rows, %d arrows, %d histogram bars, %d days\n", rows, arrows, bars,
            view->property("days").toInt());
    }

    std::unique_ptr<QObject> keep;
    const auto openTimes = [&](const char *qml) {
        return bench::medianMs(5, [&] {
            keep.reset();
            QCoreApplication::processEvents();
            keep.reset(open(&engine, &window, qml));
        });
    };
    // Each click selects the next task on screen, as a user going down the rows.
    const auto clickTimes = [&](const char *qml) {
        keep.reset(open(&engine, &window, qml));
        int n = 1;
        return bench::medianMs(21, [&] {
            n = n % 25 + 2;
            keep->setProperty("sel", n);
            nextFrame(&window);
        });
    };
    // The bindings a click re-evaluates, without the frame.
    const auto selectTimes = [&](const char *qml) {
        keep.reset(open(&engine, &window, qml));
        int n = 1;
        const double ms = bench::medianMs(21, [&] {
            n = n % 25 + 2;
            keep->setProperty("sel", n);
        });
        nextFrame(&window);
        return ms;
    };
    const double viewOpen = openTimes(kViewQml);
    const double baseOpen = openTimes(kBaseQml);
    const double viewClick = clickTimes(kViewQml);
    const double baseClick = clickTimes(kBaseQml);
    const double viewSelect = selectTimes(kViewQml);
    const double baseSelect = selectTimes(kBaseQml);
    keep.reset();
    const double viewMb = memoryInChild(QStringLiteral("view"));
    const double baseMb = memoryInChild(QStringLiteral("base"));

    std::printf("schedview_open_1500 %.1f ms %.1f %.1f\n", viewOpen, baseOpen, viewOpen / baseOpen);
    std::printf("schedview_click_1500 %.2f ms %.2f %.1f\n", viewClick, baseClick, viewClick / baseClick);
    std::printf("schedview_select_1500 %.2f ms %.2f %.1f\n", viewSelect, baseSelect, viewSelect / baseSelect);
    std::printf("schedview_mem_1500 %.1f MB %.1f %.1f\n", viewMb, baseMb, viewMb / qMax(0.1, baseMb));
    return 0;
}
