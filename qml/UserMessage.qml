pragma ComponentBehavior: Bound
import QtQuick
import ZMOffice

// The user's message in the transcript: a bubble at the column's right edge
// that hugs a short text and wraps a long one at 78 % of the column, then
// the time and a copy button, then a chip per attached file name.
Item {
    id: root
    property var b: ({})
    // Rises in when created while the transcript animates new blocks.
    property bool animate: false

    readonly property string text: str(b.text)
    readonly property string time: str(b.time)
    readonly property var files: b.files && typeof b.files === "object"
                                 && typeof b.files.length === "number" ? Array.from(b.files) : []

    function str(v) { return v === undefined || v === null ? "" : String(v) }

    implicitHeight: col.height + 10

    Column {
        id: col
        y: 6
        width: root.width
        spacing: 6

        RoundRect {
            id: bubble
            objectName: "userBubble"
            x: col.width - width
            width: msg.width + 30
            height: msg.height + 22
            radius: 14
            bottomRightRadius: 4
            color: Theme.userBubble
            border.color: Theme.userBubbleLine
            border.width: 1

            SelectableText {
                id: msg
                objectName: "userText"
                x: 15
                y: 11
                width: Math.min(implicitWidth, 0.78 * col.width - 30)
                source: root.text
                size: 13.5
                lh: 1.55
                color: Theme.ink
            }
        }

        Row {
            objectName: "userFooter"
            x: col.width - width - 4
            spacing: 4
            PText {
                objectName: "userTime"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.time !== ""
                text: root.time
                size: 11.5
                color: Theme.faint
            }
            CopyButton {
                objectName: "userCopy"
                anchors.verticalCenter: parent.verticalCenter
                copyText: root.text
            }
        }

        Repeater {
            model: root.files

            Rectangle {
                id: chip
                required property var modelData
                objectName: "fileChip"
                x: col.width - width
                height: 28
                width: chipRow.implicitWidth + 22
                radius: 8
                color: Theme.chatChip
                border.width: 1
                border.color: Theme.chatBorder

                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "table_view"
                        size: 15
                        color: Theme.brand
                    }
                    PText {
                        objectName: "fileName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 0.78 * col.width - 50)
                        text: root.str(chip.modelData)
                        size: 11.5
                        color: Theme.ink2
                        elide: Text.ElideMiddle
                    }
                }
            }
        }
    }

    RiseIn {
        target: col
        autoStart: root.animate
    }
}
