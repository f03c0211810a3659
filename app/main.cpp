#include "app/wiring.h"
#include "orders/orderstore.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>


// Start-up: until the application shell exists, a plain window with the
// program's name.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ZM Office"));
    QGuiApplication::setOrganizationName(QStringLiteral("ZM"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.1.0.19"));

    // The one order store of the process, wired with the readers and kinds.
    OrderStore store(OrderStore::defaultRoot());
    wiring::wireOrderStore(store);

    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Window
        Window {
            width: 1040; height: 640; visible: true
            title: "ZM Office"
            color: "#f6f5f2"
            Text {
                anchors.centerIn: parent
                text: "ZM Office"
                font.pixelSize: 32
                color: "#222222"
            }
        }
    )");
    if (engine.rootObjects().isEmpty())
        return -1;
    return app.exec();
}
