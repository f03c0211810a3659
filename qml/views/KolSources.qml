import QtQuick
import QtQuick.Controls
import ZMOffice

// The transcribed tables of the water and sewer take-off, one block after
// another: a title line, a head line and the rows. A row whose key names a
// marking selects it, so that the sheet and the item table show it.
ListView {
    id: list
    objectName: "sourceList"
    property Item host: null

    readonly property var rows: host ? host.sourceRows : []
    readonly property real needW: rows && rows.w > 0 ? rows.w : 0
    // Every line is as wide as the widest block, or the list when wider.
    readonly property real lineW: Math.max(width, needW)
    // The keys of the markings, to tell the rows that can be picked.
    readonly property var markKeys: {
        const m = {}
        for (const e of (host ? host.elements : []))
            if (e && e.key !== undefined && e.key !== null)
                m[String(e.key)] = true
        return m
    }

    clip: true
    model: rows
    contentWidth: needW > 0 ? needW : width
    flickableDirection: Flickable.AutoFlickIfNeeded
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: PScrollBar { dark: true }
    ScrollBar.horizontal: PScrollBar { dark: true }

    function textOf(v) { return v === undefined || v === null ? "" : String(v) }

    // One tooltip for the list, moved to the long cell under the pointer.
    property Item tipOwner: null
    DocTip {
        id: tip
        objectName: "sourceTip"
        parent: list.tipOwner !== null ? list.tipOwner : list
        visible: list.tipOwner !== null
        delay: 500
        text: list.tipOwner !== null ? list.tipOwner.text : ""
    }

    delegate: Rectangle {
        id: line
        required property var modelData
        required property int index
        readonly property var r: modelData
        readonly property string key: r.t === "row" ? list.textOf(r.key) : ""
        readonly property bool canPick: key !== "" && list.markKeys[key] === true
        readonly property bool picked: key !== "" && list.host.sel === key
        objectName: "sourceLine" + index
        width: list.lineW
        height: r.t === "title" ? 34 : r.t === "head" ? 28 : r.t === "row" ? 26 : 12
        color: r.t === "title" ? Qt.rgba(1, 1, 1, 0.07)
             : r.t === "head" ? Theme.dark3
             : picked ? Theme.alpha(Theme.brand, 0.55)
             : canPick && area.containsMouse ? Qt.rgba(1, 1, 1, 0.05) : "transparent"

        MouseArea {
            id: area
            objectName: "lineArea"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: line.canPick ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: if (line.canPick) list.host.pickKey(line.key)
            // The cell under the pointer gets the tooltip when it is long.
            onPositionChanged: mouse => line.hoverAt(mouse.x)
            onContainsMouseChanged: if (!containsMouse) line.hoverAt(-1)
        }
        function hoverAt(x) {
            let owner = null
            if (r.t === "row" && x >= 0) {
                const p = cells.mapFromItem(line, x, 0)
                const c = cells.childAt(p.x, 1)
                if (c !== null && c.lengthy === true)
                    owner = c
            }
            if (owner !== null)
                list.tipOwner = owner
            else if (list.tipOwner !== null && list.tipOwner.parent === cells)
                list.tipOwner = null
        }

        Row {
            visible: line.r.t === "title"
            x: 14
            height: parent.height
            spacing: 10
            PText {
                objectName: "blockTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: list.textOf(line.r.title)
                size: 12.5
                weight: 700
                color: "#FFFFFF"
            }
            PText {
                objectName: "blockSub"
                anchors.verticalCenter: parent.verticalCenter
                text: list.textOf(line.r.sub)
                size: 11.5
                color: Theme.darkMuted
            }
        }
        Row {
            id: cells
            visible: line.r.t === "head" || line.r.t === "row"
            x: 10
            height: parent.height
            Repeater {
                model: line.r.t === "head" || line.r.t === "row" ? list.host.listOf(line.r.cols) : []
                PText {
                    required property var modelData
                    required property int index
                    readonly property bool head: line.r.t === "head"
                    readonly property bool lengthy: !head && text.length > 18
                    objectName: "sourceCell"
                    width: Number(modelData ? modelData.w : 0) || 0
                    height: line.height
                    leftPadding: modelData && modelData.r === true ? 0 : 4
                    rightPadding: 8
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: modelData && modelData.r === true ? Text.AlignRight : Text.AlignLeft
                    elide: Text.ElideRight
                    text: head ? list.textOf(modelData ? modelData.t : "")
                               : list.textOf(list.host.listOf(line.r.cells)[index])
                    size: head ? 11 : 11.5
                    weight: head || index === 0 ? 600 : 400
                    color: head ? Theme.darkMuted : index === 0 ? "#FFFFFF" : Theme.darkSub
                }
            }
        }
    }
}
