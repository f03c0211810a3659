pragma ComponentBehavior: Bound
import QtQuick

// A rectangle whose four corners take radii of their own. Each quarter is a
// clipped view of a whole rounded Rectangle with that corner's radius, so
// corners and outline keep the Rectangle's own antialiasing. When all radii
// are equal one plain Rectangle draws it.
Item {
    id: root

    component Pen: QtObject {
        property color color: "transparent"
        property real width: 0
    }

    property color color: "#FFFFFF"
    property real radius: 0
    property real topLeftRadius: radius
    property real topRightRadius: radius
    property real bottomLeftRadius: radius
    property real bottomRightRadius: radius
    readonly property Pen border: Pen {}

    readonly property bool _uniform: topLeftRadius === topRightRadius
                                     && topLeftRadius === bottomLeftRadius
                                     && topLeftRadius === bottomRightRadius
    // Whole pixels at the seams, so that the quarters neither gap nor overlap.
    readonly property real _splitX: Math.round(width / 2)
    readonly property real _splitY: Math.round(height / 2)

    Rectangle {
        anchors.fill: parent
        visible: root._uniform
        radius: root.topLeftRadius
        color: root.color
        border.color: root.border.color
        border.width: root.border.width
    }
    Repeater {
        model: root._uniform ? 0 : 4

        Item {
            id: quarter
            required property int index
            readonly property bool atRight: index % 2 === 1
            readonly property bool atBottom: index >= 2
            readonly property real cornerRadius: [root.topLeftRadius, root.topRightRadius,
                                                  root.bottomLeftRadius, root.bottomRightRadius][index]
            x: atRight ? root._splitX : 0
            y: atBottom ? root._splitY : 0
            width: atRight ? root.width - root._splitX : root._splitX
            height: atBottom ? root.height - root._splitY : root._splitY
            clip: true

            Rectangle {
                x: -quarter.x
                y: -quarter.y
                width: root.width
                height: root.height
                radius: quarter.cornerRadius
                color: root.color
                border.color: root.border.color
                border.width: root.border.width
            }
        }
    }
}
