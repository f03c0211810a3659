import QtQuick
import ZMOffice

// One figure of the diagrams: a label and its value in a light chip.
Rectangle {
    id: root
    property string label: ""
    property string value: ""

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 26
    radius: 7
    color: Theme.sidebarBg
    border.color: Theme.line
    border.width: 1

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5

        PText {
            objectName: "chipLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            size: 11
            color: Theme.muted
        }
        PText {
            objectName: "chipValue"
            anchors.verticalCenter: parent.verticalCenter
            text: root.value
            size: 12
            weight: 700
        }
    }
}
