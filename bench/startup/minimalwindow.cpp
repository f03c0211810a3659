// The start-up benchmark's baseline, started by bench_startup in the same run
// as the program it is compared with: the smallest Qt Quick program of the
// same kind as ZM Office, an application that loads one QML window (a
// background, a rounded box and a line of text), fitted to the screen as the
// program fits its window. It logs the steady clock in microseconds at its
// first frame, in the start-up probe's words, and quits.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"QML(
import QtQuick
import QtQuick.Window
Window {
    width: Math.min(1517, Math.max(Screen.desktopAvailableWidth - 32, 1040))
    height: Math.min(820, Math.max(Screen.desktopAvailableHeight - 32, 640))
    visible: true
    color: "#E9EDF3"
    Rectangle {
        x: 24; y: 24; width: 320; height: 120; radius: 12
        color: "#FFFFFF"
        Text { anchors.centerIn: parent; text: "ZM Office"; font.pixelSize: 13 }
    }
}
)QML");
    const QList<QObject *> roots = engine.rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!window)
        return 1;
    static std::atomic_bool framed{false};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] {
        if (framed.exchange(true))
            return;
        const long long us = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now().time_since_epoch()).count();
        std::fprintf(stderr, "ZMO_PROBE_START: първи кадър %lld µs\n", us);
        std::fflush(stderr);
        QMetaObject::invokeMethod(window, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    return app.exec();
}
