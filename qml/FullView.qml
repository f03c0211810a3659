import QtQuick
import ZMOffice

// A view over the window's body that shows and hides itself by a flag of the
// application state, fading while the application is active, and takes every
// click and wheel turn while shown.
RoundRect {
    id: view
    property bool shown: false
    property real cornerRadius: 0

    topLeftRadius: 0
    topRightRadius: 0
    bottomLeftRadius: cornerRadius
    bottomRightRadius: cornerRadius
    opacity: shown ? 1 : 0
    visible: opacity > 0

    Behavior on opacity {
        enabled: Qt.application.state === Qt.ApplicationActive
        NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }
}
