import QtQuick
import ZMOffice

// A count of the sequence check in its preview bar: a filled icon and text.
Rectangle {
    id: root
    property string icon: ""
    property color iconColor: Theme.brand
    property string text: ""

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 28
    radius: 8
    color: "#FFFFFF"
    border.color: Theme.line
    border.width: 1

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            fill: 1
            size: 15
            color: root.iconColor
        }
        PText {
            objectName: "counterText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            size: 11.5
            weight: 600
        }
    }
}
