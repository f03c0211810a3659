import QtQuick
import QtQuick.Controls
import ZMOffice

// The timber material list of the timber take-off, with its totals by
// cross-section and the closing volume. Every row becomes the picked one on
// a click and highlights the markings it was counted from.
Flickable {
    id: tab
    objectName: "timberTab"
    property Item host: null

    readonly property var cols: host ? host.tcols : []
    readonly property int tableW: host ? host.tcolsW : 0
    readonly property var rows: host ? host.listOf(host.d.timber) : []
    readonly property var totals: host ? host.listOf(host.d.timberTotals) : []

    clip: true
    contentWidth: Math.max(width, tableW)
    contentHeight: table.height + 12
    flickableDirection: Flickable.AutoFlickIfNeeded
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: PScrollBar { dark: true }
    ScrollBar.horizontal: PScrollBar { dark: true }

    function textOf(v) { return v === undefined || v === null ? "" : String(v) }

    // A figure of the totals, right-aligned under its column.
    component TotalCell: PText {
        property bool bright: false
        height: 24
        rightPadding: 8
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        size: 11.5
        weight: bright ? 600 : 400
        color: bright ? "#FFFFFF" : Theme.darkSub
    }

    Column {
        id: table
        x: 10
        width: tab.tableW - 20

        KolHeadCells {
            cols: tab.cols
        }
        Repeater {
            objectName: "timberRows"
            model: tab.rows
            Rectangle {
                id: entry
                required property var modelData
                required property int index
                readonly property var r: modelData
                objectName: "timberRow" + index
                width: tab.tableW - 20
                height: 28
                color: tab.host.specIndex === index ? Theme.alpha(Theme.brand, 0.55)
                     : hover.hovered ? Qt.rgba(1, 1, 1, 0.05)
                     : index % 2 === 0 ? Qt.rgba(1, 1, 1, 0.025) : "transparent"
                HoverHandler {
                    id: hover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: tab.host.pickSpec(entry.r, entry.index)
                }
                KolSpecCells {
                    cols: tab.cols
                    row: entry.r
                    cellHeight: 28
                }
            }
        }
        Item {
            width: 1
            height: 10
        }
        PText {
            objectName: "totalsTitle"
            visible: tab.totals.length > 0
            leftPadding: 4
            text: "Общо по сечения"
            size: 12
            weight: 700
            color: "#FFFFFF"
        }
        Repeater {
            objectName: "timberTotals"
            model: tab.totals
            Row {
                id: total
                required property var modelData
                readonly property var t: modelData
                height: 24
                Item { width: 490; height: 1 }
                PText {
                    width: 110
                    height: 24
                    leftPadding: 4
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: tab.textOf(total.t.section)
                    size: 11.5
                    color: Theme.darkText
                }
                Item { width: 130; height: 1 }
                TotalCell { width: 60; text: tab.textOf(total.t.count) }
                TotalCell { width: 120; text: tab.textOf(total.t.totalLength) }
                TotalCell { width: 90; text: tab.textOf(total.t.area) }
                TotalCell { width: 90; bright: true; text: tab.textOf(total.t.volume) }
            }
        }
        Row {
            objectName: "timberClosing"
            visible: tab.rows.length > 0
            height: 30
            PText {
                width: tab.tableW - 20 - 90
                height: 30
                leftPadding: 4
                verticalAlignment: Text.AlignVCenter
                text: "Общо дървен материал"
                size: 12
                weight: 700
                color: "#FFFFFF"
            }
            PText {
                objectName: "timberVolume"
                width: 90
                height: 30
                rightPadding: 8
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignRight
                text: (tab.host && tab.textOf(tab.host.d.timberVolume) !== "" ? tab.textOf(tab.host.d.timberVolume) : "0") + " m³"
                size: 12
                weight: 700
                color: "#FFFFFF"
            }
        }
        PText {
            objectName: "timberEmpty"
            visible: tab.rows.length === 0
            topPadding: 8
            leftPadding: 4
            text: "Още няма дървен материал."
            size: 12
            color: Theme.darkMuted
        }
    }
}
