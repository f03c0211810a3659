import QtQuick
import QtQuick.Shapes

// One horizontal dashed line through the middle of its height. Flat caps,
// so each dash ends exactly at its length.
Shape {
    id: root
    property color color: "#E1E6EE"
    property real lineWidth: 1
    property var dashPattern: [3, 3]

    implicitHeight: lineWidth

    ShapePath {
        strokeColor: root.color
        strokeWidth: root.lineWidth
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        // A fresh array of numbers: a var list handed on as it is arrives empty.
        dashPattern: Array.from(root.dashPattern, Number)
        capStyle: ShapePath.FlatCap
        startX: 0
        startY: root.lineWidth / 2

        PathLine { x: root.width; y: root.lineWidth / 2 }
    }
}
