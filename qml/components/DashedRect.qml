import QtQuick
import QtQuick.Shapes

// A dashed outline around the whole item, with optional rounded corners and
// fill. The stroke is centred on a rectangle inset by half its width, so it
// lies wholly inside the item; the rectangle never gets a negative size.
Shape {
    id: root
    property real radius: 0
    property color strokeColor: "#2B5797"
    property real strokeWidth: 1.5
    property color fillColor: "transparent"
    property var dashPattern: [3, 2]

    readonly property real _x: strokeWidth / 2
    readonly property real _w: Math.max(0, width - strokeWidth)
    readonly property real _h: Math.max(0, height - strokeWidth)
    readonly property real _r: Math.max(0, Math.min(radius, _w / 2, _h / 2))

    // Qt 6.4 has no curve renderer: a multisampled layer smooths the corners.
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeColor: root.strokeColor
        strokeWidth: root.strokeWidth
        fillColor: root.fillColor
        strokeStyle: ShapePath.DashLine
        // A fresh array of numbers: a var list handed on as it is arrives empty.
        dashPattern: Array.from(root.dashPattern, Number)
        startX: root._x + root._r
        startY: root._x

        PathLine { x: root._x + root._w - root._r; y: root._x }
        PathArc {
            x: root._x + root._w; y: root._x + root._r
            radiusX: root._r; radiusY: root._r
        }
        PathLine { x: root._x + root._w; y: root._x + root._h - root._r }
        PathArc {
            x: root._x + root._w - root._r; y: root._x + root._h
            radiusX: root._r; radiusY: root._r
        }
        PathLine { x: root._x + root._r; y: root._x + root._h }
        PathArc {
            x: root._x; y: root._x + root._h - root._r
            radiusX: root._r; radiusY: root._r
        }
        PathLine { x: root._x; y: root._x + root._r }
        PathArc {
            x: root._x + root._r; y: root._x
            radiusX: root._r; radiusY: root._r
        }
    }
}
