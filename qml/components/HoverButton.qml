import QtQuick
import QtQuick.Controls

// The base of every clickable element: another fill under the mouse, a
// slight shrink while pressed, a tooltip and clicked(). Takes no keys.
Rectangle {
    id: root
    property color baseColor: "transparent"
    property color hoverColor: baseColor
    property real pressScale: 1
    property string tip: ""
    property bool interactive: true
    property alias cursorShape: area.cursorShape
    readonly property bool hovered: area.containsMouse && interactive
    readonly property bool pressed: area.pressed

    signal clicked()

    color: hovered && interactive ? hoverColor : baseColor
    scale: pressed && interactive ? pressScale : 1
    Behavior on color { ColorAnimation { duration: 80 } }
    Behavior on scale { NumberAnimation { duration: 70 } }

    // The tooltip follows the pointer also while the button is not
    // interactive, so a view can say why its action is not yet possible.
    HoverHandler { id: tipHover }
    ToolTip.visible: tip !== "" && (tipHover.hovered || area.containsMouse)
    ToolTip.text: tip
    ToolTip.delay: 600

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.interactive
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
