import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// A table of the chapter as a grid of cell items. Each column's minimum is
// the width of its longest word (up to 16 characters); when the page is too
// narrow the minimums shrink together down to three quarters, and a table
// that still does not fit keeps them and scrolls sideways under a bar above
// it. A table generated from the schedule that is not there yet shows a
// notice in its place.
Column {
    id: tc
    property var view: null
    readonly property var b: parent && parent.b ? parent.b : ({})
    readonly property real k: parent && parent.k ? parent.k : 1
    readonly property var widths: Array.isArray(b.widths) ? b.widths : []
    readonly property int cols: b.cols || 0
    readonly property real fs: view ? view.fs : 13.5
    readonly property var mins: minimums(b.minChars, cols, fs, k)
    readonly property real natural: mins.reduce((a, m) => a + m, 0)
    readonly property real room: width - 2
    readonly property bool wide: 0.75 * natural > room
    readonly property real minScale: wide || natural <= room ? 1 : room / natural
    readonly property real gridW: wide ? Math.max(natural, cols * 100 * k) : room
    readonly property var cells: cellsOf(b)

    function minimums(chars, n, size, scale) {
        const list = []
        for (let c = 0; c < n; ++c) {
            const m = Array.isArray(chars) && chars[c] > 0 ? chars[c] : 3
            list.push(m * size * 0.86 * scale * 0.62 + 18)
        }
        return list
    }

    function text(v) { return v === undefined || v === null ? "" : String(v) }

    function cellsOf(rec) {
        const list = []
        const header = Array.isArray(rec.header) ? rec.header : []
        let r = 0
        if (header.length > 0)
            header.forEach((t, c) => list.push({ t: text(t), c: c, r: r, kind: "head" }))
        r = header.length > 0 ? 1 : 0
        for (const row of Array.isArray(rec.rows) ? rec.rows : []) {
            const kind = row && row.bold === true ? "group" : "cell"
            const cells = row && Array.isArray(row.cells) ? row.cells : []
            cells.forEach((t, c) => list.push({ t: text(t), c: c, r: r, kind: kind }))
            ++r
        }
        return list
    }

    topPadding: 10
    bottomPadding: 14
    spacing: 6

    Px {
        objectName: "tableTitle"
        visible: tc.text(tc.b.title) !== ""
        width: tc.width
        em: 0.92 * tc.k
        weight: 700
        color: Theme.brandDark
        wrapMode: Text.Wrap
        text: tc.text(tc.b.title)
    }

    Rectangle {
        objectName: "tableMissing"
        visible: tc.b.missing === true
        width: tc.width
        height: 58
        radius: 6
        color: "#F7F9FC"
        border.color: Theme.line

        Row {
            anchors.centerIn: parent
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "table_chart"
                size: 22
                color: "#6F8CAD"
            }
            PText {
                objectName: "tableMissingText"
                anchors.verticalCenter: parent.verticalCenter
                size: 12
                color: Theme.muted
                text: "Таблица „" + tc.text(tc.b.target) + "“ — генерира се от графика"
            }
        }
    }

    Item {
        id: tablePart
        objectName: "tablePart"
        visible: tc.b.missing !== true && tc.cols > 0
        width: tc.width
        height: port.height + (tc.wide ? bar.height + 2 : 0)

        PScrollBar {
            id: bar
            objectName: "tableBar"
            visible: tc.wide
            width: parent.width
            orientation: Qt.Horizontal
            policy: ScrollBar.AlwaysOn
            size: Math.min(1, tablePart.width / (tc.gridW + 2))
        }

        Item {
            id: port
            objectName: "tablePort"
            y: tc.wide ? bar.height + 2 : 0
            width: parent.width
            height: grid.implicitHeight + 2
            clip: true

            GridLayout {
                id: grid
                objectName: "tableGrid"
                x: 1 - (tc.wide ? bar.position * (tc.gridW + 2) : 0)
                y: 1
                width: tc.gridW
                columns: Math.max(1, tc.cols)
                rowSpacing: 0
                columnSpacing: 0

                Repeater {
                    model: tablePart.visible ? tc.cells : []

                    Rectangle {
                        id: cell
                        required property var modelData
                        readonly property int c: modelData.c
                        readonly property string kind: modelData.kind
                        readonly property real share: tc.widths[c] > 0 ? tc.widths[c] : 1 / Math.max(1, tc.cols)
                        // A short row keeps its cells in their own columns.
                        Layout.row: modelData.r
                        Layout.column: c
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumWidth: (c < tc.mins.length ? tc.mins[c] : 0) * tc.minScale
                        Layout.preferredWidth: tc.gridW * share
                        Layout.preferredHeight: cellText.height + 12
                        color: kind === "head" ? "#EAF0F8" : kind === "group" ? "#F3F6FA" : "#FFFFFF"

                        Rectangle {
                            visible: cell.c < tc.cols - 1
                            anchors.right: parent.right
                            width: 1
                            height: parent.height
                            color: Theme.line
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Theme.line
                        }

                        Px {
                            id: cellText
                            x: 8
                            y: 6
                            width: cell.width - 16
                            em: 0.86 * tc.k
                            lh: 1.3
                            weight: cell.kind === "cell" ? 400 : 600
                            color: cell.kind === "head" ? Theme.brandDark : Theme.ink
                            wrapMode: Text.Wrap
                            textFormat: Text.StyledText
                            text: tc.view ? tc.view.rich(cell.modelData.t) : ""
                        }
                    }
                }
            }

            Rectangle {
                anchors.fill: parent
                z: 1
                color: "transparent"
                border.color: "#C9D2DF"
            }
        }

        // Sideways only: a vertical wheel goes on to the page.
        WheelHandler {
            objectName: "tableWheel"
            target: null
            enabled: tc.wide
            orientation: Qt.Horizontal
            onWheel: event => {
                bar.position = Math.max(0, Math.min(1 - bar.size, bar.position - event.angleDelta.x / 2400))
            }
        }
    }
}
