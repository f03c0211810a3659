import QtQuick
import QtQuick.Controls
import ZMOffice

// The band of item cards over a sheet preview: one card per item with its
// title, its state icon and one line of counts; a click picks the item.
// Nothing scrolls the list to the selection by itself.
RoundRect {
    id: strip

    property var items: []
    property string sel: ""
    // The card's line of counts for an item.
    property var infoOf: it => ""
    signal picked(string id)

    height: 78
    color: Theme.headBg
    topLeftRadius: 9
    topRightRadius: 9

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.line
    }

    ListView {
        objectName: "cards"
        x: 10
        y: 10
        width: parent.width - 20
        height: 58
        orientation: ListView.Horizontal
        spacing: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: strip.items
        ScrollBar.horizontal: PScrollBar {}

        delegate: Item {
            id: card
            required property var modelData
            readonly property string itemId: String(modelData.id ?? "")
            readonly property string st: String(modelData.st ?? "ok")
            readonly property bool selected: itemId === strip.sel
            readonly property alias info: infoLine
            width: Math.max(170, Math.min(300, Math.min(infoLine.implicitWidth, 280) + 24))
            height: 58

            ShadowRect {
                anchors.fill: parent
                visible: card.selected
                radius: 9
                blur: 0.4
                offsetY: 4
                shadowOpacity: 0.10
            }
            Rectangle {
                objectName: "frame"
                anchors.fill: parent
                radius: 9
                color: card.selected ? "#FFFFFF" : "#FAFBFC"
                border.width: 1.5
                border.color: area.containsMouse && !card.selected ? "#9DB2CC"
                              : card.selected ? Theme.brand : Theme.line
            }
            Column {
                x: 10
                y: 9
                width: parent.width - 20
                spacing: 4
                Item {
                    width: parent.width
                    height: 16
                    PText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 22
                        text: String(card.modelData.title ?? "")
                        size: 12
                        weight: 700
                        color: Theme.brandDark
                        elide: Text.ElideRight
                    }
                    Icon {
                        objectName: "stateIcon"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16
                        name: card.st === "error" ? "error" : card.st === "warn" ? "warning" : "check_circle"
                        color: card.st === "ok" ? Theme.brand : Theme.brandDark
                    }
                }
                PText {
                    id: infoLine
                    width: Math.min(implicitWidth, 280)
                    text: strip.infoOf(card.modelData)
                    size: 11
                    color: Theme.muted
                    elide: Text.ElideRight
                }
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: strip.picked(card.itemId)
            }
        }
    }
}
