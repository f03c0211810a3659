import QtQuick

// The base of every clickable element: another fill under the mouse, a
// slight shrink while pressed and clicked(). Takes no keys. The tooltip of
// `tip` is the deriving type's: HoverButton shows it as Qt Quick Controls'
// ToolTip, the bars of the window's first frame through LazyTip.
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
    // The tooltip is wanted: the pointer is over the element, also while it
    // is not interactive, so a view can say why its action is not yet
    // possible.
    readonly property bool tipWanted: tip !== "" && (tipHover.hovered || area.containsMouse)

    signal clicked()

    color: hovered && interactive ? hoverColor : baseColor
    scale: pressed && interactive ? pressScale : 1
    Behavior on color { ColorAnimation { duration: 80 } }
    Behavior on scale { NumberAnimation { duration: 70 } }

    HoverHandler { id: tipHover }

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
