import QtQuick
import ZMOffice

// A rounded box with a soft drop shadow. The shadow is a picture of the box's
// blurred shape, made once per shape and reused (BoxShadow), so it needs no
// effect prepared at run time and shows wherever the box does. Children are
// painted above the box.
Item {
    id: root
    property real radius: 0
    property bool squareBottom: false
    property color color: "#FFFFFF"
    property color borderColor: "transparent"
    property real borderWidth: 0
    property real blur: 0.6
    property real shadowOpacity: 0.15
    property real offsetY: 6
    property color shadowColor: "#102040"

    // The largest blur is 32 px. The shadow's strength follows the box's own
    // opacity, as a blur of the box would.
    BoxShadow {
        objectName: "effect"
        x: 0
        y: root.offsetY
        width: root.width
        height: root.height
        radius: root.radius
        squareBottom: root.squareBottom
        blur: root.blur * 32
        color: Qt.rgba(root.shadowColor.r, root.shadowColor.g, root.shadowColor.b,
                       root.shadowColor.a * root.shadowOpacity * root.color.a)
    }

    RoundRect {
        objectName: "box"
        anchors.fill: parent
        topLeftRadius: root.radius
        topRightRadius: root.radius
        bottomLeftRadius: root.squareBottom ? 0 : root.radius
        bottomRightRadius: root.squareBottom ? 0 : root.radius
        color: root.color
        border.color: root.borderColor
        border.width: root.borderWidth
    }
}
