import QtQuick
import ZMOffice

// One skill in the skills menu: icon tile, name with its output chips,
// description and an arrow under the pointer. The pointer entering it makes
// it the previewed skill; a click chooses it.
Item {
    id: it
    property var d: null
    property var host: null
    readonly property string skillId: d ? String(d.id) : ""
    readonly property bool previewed: host !== null && host.showPreview && host.previewSkill !== null
                                      && String(host.previewSkill.id) === skillId

    height: btn.height + 2

    HoverButton {
        id: btn
        objectName: "skillButton"
        x: 8
        width: it.width - 16
        height: itemCol.height + 22
        radius: 10
        baseColor: it.previewed ? Theme.chatCard : "transparent"
        hoverColor: Theme.chatCard
        border.width: 1
        border.color: hovered || it.previewed ? Theme.chatBorder : "transparent"
        onClicked: it.host.pick(it.d)
        onHoveredChanged: if (hovered && it.d) it.host.previewSkill = it.d

        Rectangle {
            x: 10
            y: 11
            width: 36
            height: 36
            radius: 10
            color: btn.hovered ? Theme.brand : Theme.chatTile
            Behavior on color { ColorAnimation { duration: 90 } }

            Icon {
                objectName: "skillIcon"
                anchors.centerIn: parent
                name: it.d && it.d.icon ? String(it.d.icon) : "bolt"
                size: 19
                color: btn.hovered ? "#FFFFFF" : Theme.brand
            }
        }

        Column {
            id: itemCol
            x: 58
            y: 11
            width: btn.width - 58 - 30
            spacing: 4

            Flow {
                objectName: "nameLine"
                width: parent.width
                spacing: 6

                PText {
                    objectName: "skillName"
                    width: Math.min(implicitWidth, itemCol.width)
                    height: 20
                    verticalAlignment: Text.AlignVCenter
                    text: it.d ? String(it.d.name) : ""
                    size: 13
                    weight: 600
                    elide: Text.ElideRight
                }
                Item { width: 2; height: 20 }
                Repeater {
                    model: it.d && it.d.outputs ? Array.from(it.d.outputs) : []

                    Rectangle {
                        required property var modelData
                        objectName: "outputChip"
                        height: 19
                        width: chipText.implicitWidth + 12
                        radius: 6
                        color: Theme.chatChip
                        border.width: 1
                        border.color: Theme.chatBorder

                        PText {
                            id: chipText
                            anchors.centerIn: parent
                            text: String(modelData)
                            size: 10.5
                            color: Theme.ink2
                        }
                    }
                }
            }

            PText {
                width: parent.width
                text: it.d && it.d.description ? String(it.d.description) : ""
                size: 12
                color: Theme.muted
                wrapMode: Text.Wrap
                lh: 1.4
            }
        }

        Icon {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_forward"
            size: 17
            color: Theme.brand
            opacity: btn.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 90 } }
        }
    }
}
