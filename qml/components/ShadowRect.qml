import QtQuick
import Qt5Compat.GraphicalEffects
import ZMOffice

// A rounded box with a soft drop shadow. The box is painted once more above
// the effect, so it shows even where effects cannot be drawn (only the
// shadow is then missing). Children are painted above the box.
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

    RoundRect {
        id: src
        objectName: "src"
        anchors.fill: parent
        visible: false
        topLeftRadius: root.radius
        topRightRadius: root.radius
        bottomLeftRadius: root.squareBottom ? 0 : root.radius
        bottomRightRadius: root.squareBottom ? 0 : root.radius
        color: root.color
        border.color: root.borderColor
        border.width: root.borderWidth
    }

    // The largest blur is 32 px; the transparent border lets the effect grow
    // past the box so the shadow is not cut at the item's edges.
    DropShadow {
        objectName: "effect"
        anchors.fill: src
        source: src
        transparentBorder: true
        radius: root.blur * 32
        samples: 1 + 2 * Math.ceil(radius)
        color: Qt.rgba(root.shadowColor.r, root.shadowColor.g, root.shadowColor.b,
                       root.shadowColor.a * root.shadowOpacity)
        horizontalOffset: 0
        verticalOffset: root.offsetY
    }

    RoundRect {
        objectName: "box"
        anchors.fill: parent
        topLeftRadius: src.topLeftRadius
        topRightRadius: src.topRightRadius
        bottomLeftRadius: src.bottomLeftRadius
        bottomRightRadius: src.bottomRightRadius
        color: src.color
        border.color: src.border.color
        border.width: src.border.width
    }
}
