import QtQuick
import ZMOffice
import "cards.js" as C

// One row of a result card: the state icon, the text with its grey note
// after a dash, and the value at the right, which is never cut; the note
// gives way first, then the text.
Item {
    id: root
    property var row: ({})
    property bool first: false

    readonly property var kind: C.rowKind(row.kind)
    readonly property string text: C.unescape(row.text)
    readonly property string note: C.unescape(row.note)
    readonly property real textRoom: Math.max(0, width - 38 - value.implicitWidth - 24)

    function colour(role) { return role.startsWith("#") ? role : Theme[role] }

    height: 40

    Rectangle {
        visible: !root.first
        width: parent.width
        height: 1
        color: Theme.chatBorder
    }
    Icon {
        id: icon
        objectName: "rowIcon"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: root.kind.icon
        size: 17
        color: root.colour(root.kind.color)

        readonly property bool turning: root.row.kind === "run" && AppState.running
        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 1400
            loops: Animation.Infinite
            running: icon.turning
        }
        onTurningChanged: if (!turning) rotation = 0
    }
    Row {
        x: 38
        anchors.verticalCenter: parent.verticalCenter
        PText {
            id: label
            objectName: "rowText"
            width: Math.min(implicitWidth, root.textRoom)
            text: root.text
            size: 13
            weight: root.kind.weight
            color: root.kind.muted ? Theme.muted : Theme.ink
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        PText {
            objectName: "rowNote"
            visible: root.note !== ""
            width: Math.max(0, Math.min(implicitWidth, root.textRoom - label.width))
            text: " — " + root.note
            size: 13
            color: "#8A94A6"
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    PText {
        id: value
        objectName: "rowValue"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: C.str(root.row.value)
        size: 12.5
        color: Theme.muted
    }
}
