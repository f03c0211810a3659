import QtQuick
import ZMOffice

// The small square button with one glyph; it never dims.
HoverButton {
    id: root
    property string icon: ""
    property real iconSize: 18
    property color iconColor: Theme.muted
    property color hoverIconColor: iconColor
    property real iconRotation: 0

    implicitWidth: 30
    implicitHeight: 30
    radius: 7

    Icon {
        objectName: "glyph"
        anchors.centerIn: parent
        name: root.icon
        size: root.iconSize
        color: root.hovered ? root.hoverIconColor : root.iconColor
        rotation: root.iconRotation
        Behavior on rotation { NumberAnimation { duration: 120 } }
    }
}
