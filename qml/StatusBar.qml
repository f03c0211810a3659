import QtQuick
import ZMOffice

// The status bar in its least form: the band along the window's bottom with
// its top line.
RoundRect {
    objectName: "statusBar"
    property real cornerRadius: 0

    implicitHeight: 34
    color: Theme.sidebarBg
    topLeftRadius: 0
    topRightRadius: 0
    bottomLeftRadius: cornerRadius
    bottomRightRadius: cornerRadius

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.line
    }
}
