import QtQuick
import ZMOffice

// One entry of the composer's small menus: a tile with the icon, the title
// with an optional key hint on its baseline, and a description under it.
HoverButton {
    id: entry
    property string icon: ""
    property string title: ""
    property string keyHint: ""
    property string description: ""
    // The tile in the brand colour with a white icon (the autonomous mode).
    property bool strong: false

    implicitHeight: itemCol.height + 16
    radius: 8
    hoverColor: Theme.hoverBg

    Row {
        x: 10
        y: 8
        spacing: 10

        Rectangle {
            objectName: "tile"
            width: 26
            height: 26
            radius: 7
            color: entry.strong ? Theme.brand : Theme.selBg

            Icon {
                anchors.centerIn: parent
                name: entry.icon
                size: 17
                color: entry.strong ? "#FFFFFF" : Theme.brand
            }
        }

        Column {
            id: itemCol
            width: entry.width - 56
            spacing: 2

            Row {
                spacing: 8
                PText {
                    id: titleText
                    objectName: "title"
                    text: entry.title
                    size: 12.5
                    weight: 600
                }
                PText {
                    objectName: "keyHint"
                    visible: entry.keyHint !== ""
                    anchors.baseline: titleText.baseline
                    text: entry.keyHint
                    size: 10.5
                    color: Theme.faint
                }
            }
            PText {
                objectName: "description"
                width: itemCol.width
                text: entry.description
                size: 11
                color: Theme.muted
                wrapMode: Text.WordWrap
                lh: 1.3
            }
        }
    }
}
