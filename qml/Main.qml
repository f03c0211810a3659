import QtQuick
import ZMOffice
import QtQuick.Window

// The main window. Start-up creates it hidden, fits it to the screen and
// shows it; fitScale is the fitted width over the design width.
Window {
    id: win
    width: 1517
    height: 820
    minimumWidth: 1040
    minimumHeight: 640
    visible: false
    title: "ZM Office"

    property real fitScale: 1
    // Set by start-up where no compositor draws translucent windows (bare
    // X11): the window is then opaque with square corners.
    property bool squareCorners: false
    readonly property bool maximized: visibility === Window.Maximized
                                      || visibility === Window.FullScreen
    readonly property real cornerRadius: squareCorners || maximized ? 0 : 12

    color: squareCorners ? Theme.appBg : "transparent"

    Rectangle {
        anchors.fill: parent
        radius: win.cornerRadius
        color: Theme.appBg

        Column {
            anchors.centerIn: parent
            spacing: 10

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "construction"
                size: 40
                color: Theme.brand
            }
            PText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "ZM Office"
                size: 28
                weight: 600
                color: Theme.brandDark
            }
        }
    }
}
