import QtQuick
import QtQuick.Controls
import ZMOffice

// The estimate tab of the quantity view: the sections of the estimate with
// their rows, sub-rows and totals per unit, then the checks. A row or check
// that caught markings highlights them on the sheet through the view's
// pickRow. Every text comes from the orders model and is shown as written.
Item {
    id: tab
    objectName: "estimateTab"
    property Item host: null

    readonly property var rows: host ? host.estRows : []
    readonly property var cols: host ? host.estCols : []
    readonly property int lineW: host ? host.estW : 0
    readonly property bool shown: host !== null && host.est.exists === true && host.listOf(host.est.sections).length > 0

    function textOf(v) { return v === undefined || v === null ? "" : String(v) }
    function failed(e) { return textOf(e.error) !== "" }
    function clickable(e) {
        return e !== null && e !== undefined && (e.t === "row" || e.t === "check") && host.listOf(e.markups).length > 0
    }
    function cellText(e, key) {
        if (e.t === "total")
            return key === "code" ? "Общо" : key === "unit" || key === "quantity" ? textOf(e[key]) : ""
        if (key === "quantity")
            return failed(e) ? "грешка" : textOf(e.quantity)
        if (key === "count")
            return e.manual === true || failed(e) || textOf(e.query) === "" ? "" : String(Math.trunc(Number(e.count) || 0))
        if (key === "note")
            return failed(e) ? textOf(e.error) : textOf(e.note)
        return textOf(e[key])
    }
    function cellColor(e, key) {
        if (e.t === "row" && (key === "quantity" || key === "note") && failed(e))
            return "#FF8A80"
        if (key === "pct" && e.big === true)
            return "#FFB74D"
        if (e.t === "total" && key !== "quantity")
            return Theme.darkSub
        if (key === "query" || e.child === true)
            return Theme.darkSub
        return "#FFFFFF"
    }
    function cellWeight(e, c) {
        const total = e.t === "total"
        return c.b ? (total ? 700 : 600) : (total ? 600 : 400)
    }
    // What hovering a cell shows: only on rows, never on code, unit or count.
    function tipOf(e, key) {
        if (e.t !== "row" || key === "code" || key === "unit" || key === "count")
            return ""
        const t = cellText(e, key)
        if (t === "")
            return ""
        if (key === "quantity" && textOf(e.raw) !== "")
            return "преди закръгляне: " + textOf(e.raw)
        return t
    }

    // One tooltip for the tab, moved to the cell under the pointer.
    property Item tipOwner: null
    DocTip {
        id: tip
        objectName: "estimateTip"
        parent: tab.tipOwner !== null ? tab.tipOwner : tab
        visible: tab.tipOwner !== null
        delay: 400
        text: tab.tipOwner !== null ? tab.tipOwner.tip : ""
    }

    PText {
        objectName: "noEstimate"
        visible: !tab.shown
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        size: 12
        color: Theme.darkMuted
        text: "Сметката още не е съставена — помолете асистента да състави количествената сметка от намерените количества."
    }

    ListView {
        id: list
        objectName: "estimateList"
        visible: tab.shown
        anchors.fill: parent
        clip: true
        model: tab.shown ? tab.rows : []
        contentWidth: tab.lineW
        flickableDirection: Flickable.AutoFlickIfNeeded
        boundsBehavior: Flickable.StopAtBounds
        headerPositioning: ListView.OverlayHeader
        ScrollBar.vertical: PScrollBar { dark: true }
        ScrollBar.horizontal: PScrollBar { dark: true }

        header: Rectangle {
            z: 2
            width: tab.lineW
            height: 30
            color: Theme.dark3
            KolHeadCells {
                x: 10
                cols: tab.cols
            }
        }

        delegate: Rectangle {
            id: entry
            required property var modelData
            required property int index
            readonly property var e: modelData
            readonly property bool isLine: e.t === "section" || e.t === "check"
            readonly property bool canPick: tab.clickable(e)
            readonly property bool picked: tab.host.hlIndex === index
            objectName: "estEntry" + index
            width: tab.lineW
            height: e.t === "section" ? 30 : 28
            color: picked ? Theme.alpha(Theme.brand, 0.55)
                 : e.t === "section" ? Qt.rgba(1, 1, 1, 0.07)
                 : canPick && hover.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"

            HoverHandler {
                id: hover
                cursorShape: entry.canPick ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
            TapHandler {
                enabled: entry.canPick
                onTapped: tab.host.pickRow(entry.e, entry.index)
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.05)
            }

            // A section's name, or a check's icon and message.
            Row {
                visible: entry.isLine
                x: 10
                width: tab.lineW - 20
                height: parent.height
                spacing: 6
                Icon {
                    id: checkIcon
                    objectName: "checkIcon"
                    visible: entry.e.t === "check"
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.e.error === true ? "error" : "warning"
                    size: 15
                    color: entry.e.error === true ? "#FF8A80" : "#FFC078"
                }
                PText {
                    objectName: "lineText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (checkIcon.visible ? checkIcon.width + parent.spacing : 0)
                    leftPadding: entry.e.t === "section" ? 4 : 0
                    elide: Text.ElideRight
                    text: entry.e.t === "section" ? tab.textOf(entry.e.name) : tab.textOf(entry.e.message)
                    size: entry.e.t === "section" ? 12 : 11.5
                    weight: entry.e.t === "section" ? 700 : 400
                    color: entry.e.t === "section" ? "#FFFFFF" : Theme.darkText
                }
            }

            // A row's or a total's cells, one per column.
            Row {
                visible: !entry.isLine
                x: 10
                Repeater {
                    model: entry.isLine ? [] : tab.cols
                    Item {
                        id: cellBox
                        required property var modelData
                        readonly property var c: modelData
                        readonly property string tip: tab.tipOf(entry.e, c.k)
                        objectName: "cell_" + c.k
                        width: c.w
                        height: entry.height
                        HoverHandler {
                            enabled: cellBox.tip !== ""
                            onHoveredChanged: {
                                if (hovered)
                                    tab.tipOwner = cellBox
                                else if (tab.tipOwner === cellBox)
                                    tab.tipOwner = null
                            }
                        }
                        PText {
                            objectName: "cellText"
                            anchors.fill: parent
                            leftPadding: cellBox.c.r ? 0 : (cellBox.c.k === "name" && entry.e.child === true ? 18 : 4)
                            rightPadding: 8
                            verticalAlignment: Text.AlignVCenter
                            horizontalAlignment: cellBox.c.r ? Text.AlignRight : Text.AlignLeft
                            mono: cellBox.c.m === true
                            size: cellBox.c.m === true ? 11 : 12
                            weight: tab.cellWeight(entry.e, cellBox.c)
                            color: tab.cellColor(entry.e, cellBox.c.k)
                            elide: Text.ElideRight
                            text: tab.cellText(entry.e, cellBox.c.k)
                        }
                    }
                }
            }
        }
    }
}
