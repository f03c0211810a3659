import QtQuick
import ZMOffice

// The day scale over the strips of the diagrams: the number of every tenth
// day (1, 11, 21 …) at the left edge of that day.
Item {
    id: root
    property real x0: 0
    property real dw: 1
    property int days: 1

    implicitHeight: 16
    height: 16

    Repeater {
        model: Math.ceil(Math.max(1, root.days) / 10)
        delegate: PText {
            required property int index
            objectName: "dayLabel"
            x: root.x0 + index * 10 * root.dw
            anchors.verticalCenter: parent.verticalCenter
            text: String(index * 10 + 1)
            size: 9.5
            color: Theme.faint
        }
    }
}
