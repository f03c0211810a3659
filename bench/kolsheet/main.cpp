// Benchmark of the quantity view's sheet. The view is opened over a take-off
// of 30 pages whose pictures have not been loaded yet (fresh files), and the
// time to the first frame with the page picture shown and the longest stall
// of the GUI thread meanwhile are measured (kolsheet_open); the same again
// with the pictures already in the pixmap cache (kolsheet_open_cached). Then
// the frame time of one zoom step from 100 % to 1000 % with 500, 2 000 and
// 5 000 markings on the shown page (kolsheet_zoom_N). The baseline, measured
// in the same run and the same window, is the same view with an empty
// markings list. Meant for a real window on a virtual X server
// (bench_kolsheet starts one). Prints one line per figure: name value unit
// baseline ratio; times are medians.
#include "app/startup.h"
#include "bench/benchstats.h"
#include "bench/viewbench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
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

const int kPages = 30;
QObject *g_orders = nullptr;

// The pictures: one file per page and size in a folder of the run.
const char *const kOrdersQml = R"QML(
import QtQml
QtObject {
    property int revision: 0
    property var map: ({})
    property string folder: ""
    function quantities(orderId, revision, part) { return map }
    function quantitiesSheetImage(orderId, sheet, thumb, revision) {
        return folder + "/" + sheet + (thumb ? "-t" : "") + ".png"
    }
    function documentTitle(id) { return id }
}
)QML";

// A line drawing of an A3 page, the size the model renders.
void writePictures(const QString &folder)
{
    QDir().mkpath(folder);
    for (int p = 1; p <= kPages; ++p) {
        for (const bool thumb : {true, false}) {
            if (!thumb && p > 2)
                continue; // the benchmark only shows the first pages large
            const QSize size = thumb ? QSize(420, 297) : QSize(3600, 2546);
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setPen(QPen(Qt::black, thumb ? 1 : 3));
            for (int i = 0; i < 400; ++i) {
                const int x = (i * 37 + p * 11) % size.width(), y = (i * 53 + p * 7) % size.height();
                painter.drawLine(x, y, x + size.width() / 20, y + size.height() / 30);
            }
            painter.end();
            image.save(QStringLiteral("%1/L%2%3.png").arg(folder).arg(p).arg(thumb ? "-t" : ""));
        }
    }
}

// A take-off of kPages pages with `marks` markings on the first: areas with
// a hole, lines and counts in turn, spread over the page.
QVariantMap takeoff(int marks)
{
    QVariantList pages, elements;
    for (int p = 1; p <= kPages; ++p)
        pages.append(QVariantMap{ { "n", p }, { "sheet", QStringLiteral("L%1").arg(p) },
                                  { "name", QStringLiteral("Лист %1").arg(p) }, { "count", p == 1 ? marks : 0 },
                                  { "width", 1191.0 }, { "height", 842.0 } });
    for (int i = 0; i < marks; ++i) {
        const double x = (i * 37) % 1150, y = (i * 53) % 800, w = 20 + i % 30, h = 15 + i % 20;
        const int kind = i % 3;
        QVariantList pts;
        if (kind == 0)
            pts = { x, y, x + w, y, x + w, y + h, x, y + h };
        else if (kind == 1)
            pts = { x, y, x + w, y + h, x + 2 * w, y };
        else
            pts = { x, y, x + w, y + h };
        elements.append(QVariantMap{ { "key", QStringLiteral("E|%1").arg(i) }, { "page", 1 },
                                     { "shape", kind == 0 ? "area" : kind == 1 ? "line" : "count" }, { "pts", pts },
                                     { "holes", QVariantList{} }, { "bbox", QVariantList{ x, y, 2 * w, h } },
                                     { "color", "#2B8A3E" }, { "label", QStringLiteral("Е%1").arg(i) },
                                     { "tip", QStringLiteral("Елемент %1").arg(i) } });
    }
    return QVariantMap{ { "exists", true }, { "pages", pages }, { "elements", elements },
                        { "errors", QVariantList{} }, { "warnings", QVariantList{} },
                        { "estimate", QVariantMap{ { "exists", false } } } };
}

const char *const kViewQml = "import QtQuick\nimport ZMOffice\nKolView { width: 1500; height: 850; part: \"kola\" }";

struct OpenTimes {
    double firstFrame = 0;
    double longestStall = 0;
};

// Creates the view and turns the event loop until the sheet's picture is
// shown and a frame swapped; the longest gap between two turns is the stall.
OpenTimes open(QQmlEngine *engine, QQuickWindow *window, std::unique_ptr<QObject> &keep)
{
    OpenTimes t;
    QElapsedTimer clock;
    clock.start();
    QQmlComponent component(engine);
    component.setData(kViewQml, QUrl(QStringLiteral("file:///bench/view.qml")));
    QObject *object = component.beginCreate(engine->rootContext());
    if (!object)
        qFatal("%s", qPrintable(component.errorString()));
    auto *item = qobject_cast<QQuickItem *>(object);
    item->setParentItem(window->contentItem());
    component.completeCreate();
    keep.reset(object);
    qint64 last = clock.nsecsElapsed();
    t.longestStall = last / 1e6;
    QQuickItem *picture = findNamed(item, QStringLiteral("sheetPicture"));
    while (clock.elapsed() < 60000 && !(picture && picture->property("status").toInt() == 1)) { // Image.Ready
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 now = clock.nsecsElapsed();
        t.longestStall = qMax(t.longestStall, (now - last) / 1e6);
        last = now;
    }
    nextFrame(window);
    t.longestStall = qMax(t.longestStall, (clock.nsecsElapsed() - last) / 1e6);
    t.firstFrame = clock.nsecsElapsed() / 1e6;
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_CACHE_HOME", home.path().toUtf8());
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("ZM"));
    QGuiApplication::setApplicationName(QStringLiteral("ZM Office bench"));
    startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
    benchqml::registerStandins(benchqml::chatsWithSession(QStringLiteral("Количества")), kOrdersQml, &g_orders);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(1500, 850);
    window.show();
    make(&engine, "import QtQml\nimport ZMOffice\n"
                  "QtObject { Component.onCompleted: { AppState.selectSession(\"n1\"); Orders.revision } }")
        ->deleteLater();

    std::unique_ptr<QObject> keep;
    // Opening: every repetition gets fresh picture files, then the cached run
    // opens the last folder again.
    int run = 0;
    QString folder;
    const auto openFresh = [&](int marks, QList<double> &stalls) {
        g_orders->setProperty("map", takeoff(marks));
        QList<double> times;
        for (int r = 0; r < 5; ++r) {
            keep.reset();
            QCoreApplication::processEvents();
            folder = QStringLiteral("%1/pics%2").arg(home.path()).arg(++run);
            writePictures(folder);
            g_orders->setProperty("folder", QUrl::fromLocalFile(folder).toString());
            const OpenTimes t = open(&engine, &window, keep);
            times.append(t.firstFrame);
            stalls.append(t.longestStall);
        }
        return bench::median(times);
    };
    const auto openCached = [&](int marks) {
        g_orders->setProperty("map", takeoff(marks));
        QList<double> times;
        for (int r = 0; r < 5; ++r) {
            keep.reset();
            QCoreApplication::processEvents();
            times.append(open(&engine, &window, keep).firstFrame);
        }
        return bench::median(times);
    };
    QList<double> stalls, baseStalls;
    const double fresh = openFresh(2000, stalls);
    const double freshBase = openFresh(0, baseStalls);
    const double cached = openCached(2000);
    const double cachedBase = openCached(0);
    std::printf("kolsheet_open_30p_2000 %.1f ms %.1f %.2f\n", fresh, freshBase, fresh / freshBase);
    std::printf("kolsheet_open_stall_2000 %.1f ms %.1f %.2f\n", bench::median(stalls), bench::median(baseStalls),
        bench::median(stalls) / qMax(0.1, bench::median(baseStalls)));
    std::printf("kolsheet_open_cached_2000 %.1f ms %.1f %.2f\n", cached, cachedBase, cached / cachedBase);

    // Zooming: one step of 1.2 about the middle, to the next frame, over the
    // whole range from 100 % to 1000 %.
    const auto zoomTimes = [&](int marks) {
        g_orders->setProperty("map", takeoff(marks));
        keep.reset();
        open(&engine, &window, keep);
        QList<double> steps;
        for (int rep = 0; rep < 3; ++rep) {
            QMetaObject::invokeMethod(keep.get(), "fit");
            nextFrame(&window);
            while (keep->property("zoom").toDouble() < 10) {
                QElapsedTimer clock;
                clock.start();
                QMetaObject::invokeMethod(keep.get(), "zoomAt", Q_ARG(QVariant, 1.2), Q_ARG(QVariant, 700),
                    Q_ARG(QVariant, 300));
                nextFrame(&window);
                steps.append(clock.nsecsElapsed() / 1e6);
            }
        }
        return bench::median(steps);
    };
    const double zoomBase = zoomTimes(0);
    for (const int marks : {500, 2000, 5000}) {
        const double ms = zoomTimes(marks);
        std::printf("kolsheet_zoom_%d %.2f ms %.2f %.2f\n", marks, ms, zoomBase, ms / zoomBase);
    }
    return 0;
}
