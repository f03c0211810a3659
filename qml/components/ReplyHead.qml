import QtQuick
import ZMOffice

// The head of a reply: the "ZM" badge, the name and the time. The badge and
// the spacing after it make the reply indent of the transcript (40 px).
Row {
    id: root
    property string time: ""

    spacing: 12

    Rectangle {
        objectName: "replyBadge"
        width: 28
        height: 28
        radius: 8
        color: "#FFFFFF"
        border.width: 1
        border.color: Theme.line

        PText {
            anchors.centerIn: parent
            text: "ZM"
            size: 10.5
            weight: 700
            color: Theme.brand
        }
    }
    PText {
        objectName: "replyName"
        anchors.verticalCenter: parent.verticalCenter
        text: "ZM Office"
        size: 13
        weight: 600
        color: Theme.ink
    }
    PText {
        objectName: "replyTime"
        anchors.verticalCenter: parent.verticalCenter
        visible: root.time !== ""
        text: root.time
        size: 11.5
        color: Theme.faint
    }
}
