import QtQuick
import ZMOffice

// The copy button under messages and replies: puts copyText on the clipboard
// (as formatted text when markdown is set) and says "Копирано". Without a
// label it is an icon with a tooltip.
HoverButton {
    id: root
    property string copyText: ""
    property bool markdown: false
    property string label: ""

    implicitHeight: 24
    implicitWidth: content.implicitWidth + (label !== "" ? 12 : 8)
    radius: 6
    baseColor: "transparent"
    hoverColor: Theme.hoverBg
    tip: label === "" ? "Копирай" : ""

    onClicked: {
        Ui.copyText(copyText, markdown)
        AppState.showToast("Копирано")
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "content_copy"
            size: 15
            color: root.hovered ? Theme.brand : Theme.faint
        }
        PText {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.label !== ""
            text: root.label
            size: 12
            color: root.hovered ? Theme.brand : Theme.faint
        }
    }
}
