import QtQuick
import QtQuick.Window
import ZMOffice

// The window's title bar in its least form: the brand band that moves the
// frameless window and maximises or restores it on a double tap.
RoundRect {
    id: bar
    objectName: "titleBar"
    property Window window: null
    property real cornerRadius: 0

    implicitHeight: 44
    color: Theme.brand
    topLeftRadius: cornerRadius
    topRightRadius: cornerRadius
    bottomLeftRadius: 0
    bottomRightRadius: 0

    TapHandler {
        onDoubleTapped: if (bar.window) bar.window.toggleMax()
    }
    DragHandler {
        target: null
        onActiveChanged: if (active && bar.window && !bar.window.maximized)
                             bar.window.startSystemMove()
    }
}
