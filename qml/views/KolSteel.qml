import QtQuick
import QtQuick.Controls
import ZMOffice

// The steel material list of the steel take-off: its rows section after
// section, each section under its title. A row counted from markings
// highlights them through the view's pickSpec; sum rows stand out.
Flickable {
    id: tab
    objectName: "steelTab"
    property Item host: null

    readonly property var cols: host ? host.scols : []
    readonly property int tableW: host ? host.scolsW : 0
    readonly property var rows: host ? host.listOf(host.d.steel) : []

    clip: true
    contentWidth: Math.max(width, tableW)
    contentHeight: table.height + 12
    flickableDirection: Flickable.AutoFlickIfNeeded
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: PScrollBar { dark: true }
    ScrollBar.horizontal: PScrollBar { dark: true }

    function textOf(v) { return v === undefined || v === null ? "" : String(v) }
    // A title stands before the first row and wherever the section changes.
    function titled(i) { return i === 0 || textOf(rows[i].section) !== textOf(rows[i - 1].section) }

    Column {
        id: table
        x: 10
        width: tab.tableW - 20

        KolHeadCells {
            cols: tab.cols
        }
        Repeater {
            objectName: "steelRows"
            model: tab.rows
            Column {
                id: entry
                required property var modelData
                required property int index
                readonly property var r: modelData
                readonly property bool canPick: tab.host.listOf(r.keys).length > 0
                readonly property bool picked: tab.host.specIndex === index
                objectName: "steelEntry" + index
                PText {
                    objectName: "sectionTitle"
                    visible: tab.titled(entry.index)
                    height: 28
                    verticalAlignment: Text.AlignBottom
                    bottomPadding: 4
                    leftPadding: 4
                    text: tab.textOf(entry.r.section)
                    size: 12
                    weight: 700
                    color: Theme.brandSoft
                }
                Rectangle {
                    objectName: "steelRow"
                    property alias cursor: hover.cursorShape
                    width: tab.tableW - 20
                    height: 26
                    color: entry.picked ? Theme.alpha(Theme.brand, 0.55)
                         : hover.hovered ? Qt.rgba(1, 1, 1, 0.05)
                         : entry.r.total === true ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                    HoverHandler {
                        id: hover
                        cursorShape: entry.canPick ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                    TapHandler {
                        enabled: entry.canPick
                        onTapped: tab.host.pickSpec(entry.r, entry.index)
                    }
                    KolSpecCells {
                        cols: tab.cols
                        row: entry.r
                        strong: entry.r.total === true
                    }
                }
            }
        }
        PText {
            objectName: "steelEmpty"
            visible: tab.rows.length === 0
            topPadding: 8
            leftPadding: 4
            text: "Още няма стомана."
            size: 12
            color: Theme.darkMuted
        }
    }
}
