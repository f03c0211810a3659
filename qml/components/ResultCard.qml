import QtQuick
import ZMOffice
import "cards.js" as C

// The result card of a tool step: a box of state rows, a row of figure tiles
// and a source line, each shown only when present. Read-only. Row texts and
// notes come from outside (sheet names, task titles) and are shown as plain
// text.
Item {
    id: root
    property var card: ({})

    readonly property var rows: C.list(card && card.rows)
    readonly property var tiles: C.list(card && card.tiles)
    readonly property string source: C.str(card && card.source)

    implicitHeight: column.height + 12

    Column {
        id: column
        x: 12
        y: 2
        width: root.width - 24
        spacing: 10

        Rectangle {
            objectName: "rowsBox"
            visible: root.rows.length > 0
            width: parent.width
            height: rowsCol.height
            radius: 8
            color: "#FFFFFF"
            border.width: 1
            border.color: Theme.chatBorder

            Column {
                id: rowsCol
                width: parent.width
                Repeater {
                    model: root.rows
                    ResultRow {
                        required property var modelData
                        required property int index
                        width: rowsCol.width
                        row: modelData && typeof modelData === "object" ? modelData : ({})
                        first: index === 0
                    }
                }
            }
        }

        Row {
            objectName: "tiles"
            visible: root.tiles.length > 0
            width: parent.width
            spacing: 10
            Repeater {
                model: root.tiles
                Rectangle {
                    id: tile
                    required property var modelData
                    readonly property bool accent: !!(modelData && modelData.accent === true)
                    objectName: "tile"
                    width: C.tileWidth(column.width, root.tiles.length)
                    height: tileCol.height + 26
                    radius: 10
                    color: accent ? Theme.brand : "#FFFFFF"
                    border.width: 1
                    border.color: accent ? Theme.brand : Theme.chatBorder
                    Column {
                        id: tileCol
                        x: 16
                        y: 13
                        width: tile.width - 32
                        spacing: 6
                        PText {
                            width: parent.width
                            text: C.str(tile.modelData && tile.modelData.label)
                            size: 12
                            color: tile.accent ? "#DCE6F5" : Theme.muted
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        PText {
                            objectName: "tileValue"
                            width: parent.width
                            text: C.str(tile.modelData && tile.modelData.value)
                            size: 22
                            weight: 700
                            font.letterSpacing: 0.3
                            color: tile.accent ? "#FFFFFF" : Theme.ink
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }

        Row {
            objectName: "sourceLine"
            visible: root.source !== ""
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "table_view"
                size: 15
                color: Theme.ok
            }
            PText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Източник:"
                size: 12
                color: Theme.muted
            }
            PText {
                objectName: "sourceText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.source
                size: 12
                color: Theme.ink2
            }
        }
    }
}
