import QtQuick
import ZMOffice
import "cards.js" as C

// The files the user attached to the chat's order: a small header and one
// chip per file at the right edge, its icon telling a PDF, a spreadsheet or
// another document. The names are shown as plain text.
Item {
    id: root
    property var b: ({})

    readonly property var names: C.list(b.names)

    implicitHeight: column.height + 8

    Column {
        id: column
        y: 4
        width: root.width
        spacing: 5

        Row {
            anchors.right: parent.right
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "attach_file"
                size: 14
                color: Theme.muted
            }
            PText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Прикачени"
                size: 11.5
                color: Theme.muted
            }
        }
        Repeater {
            model: root.names
            Rectangle {
                id: chip
                required property var modelData
                objectName: "fileChip"
                anchors.right: parent.right
                width: chipRow.implicitWidth + 22
                height: 28
                radius: 8
                color: Theme.chatChip
                border.width: 1
                border.color: Theme.chatBorder
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon {
                        objectName: "fileIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        name: C.fileIcon(chip.modelData)
                        size: 15
                        color: Theme.brand
                    }
                    PText {
                        objectName: "fileName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, Math.min(implicitWidth, 0.85 * column.width - 50))
                        text: C.str(chip.modelData)
                        size: 11.5
                        color: Theme.ink2
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
