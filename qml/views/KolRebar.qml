import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The bar schedule of the structural take-off: chips with the totals
// per bar mark and diameter, then one row per bar position with its shape
// sketched. A row selects its call-out; every row of that call-out turns blue.
ColumnLayout {
    id: tab
    objectName: "rebarTab"
    property Item host: null

    readonly property var cols: host ? host.rcols : []
    readonly property int tableW: host ? host.rcolsW : 0
    readonly property var totals: host ? host.listOf(host.d.rebarTotals) : []
    readonly property bool anyCallout: host !== null && host.rebars.length > 0

    spacing: 0

    function textOf(v) { return v === undefined || v === null ? "" : String(v) }

    Flow {
        objectName: "rebarStrip"
        Layout.fillWidth: true
        Layout.margins: 8
        spacing: 6
        Repeater {
            model: tab.totals
            Rectangle {
                required property var modelData
                objectName: "rebarChip"
                height: 24
                width: chipText.implicitWidth + 16
                radius: 6
                color: Theme.dark3
                PText {
                    id: chipText
                    objectName: "chipText"
                    anchors.centerIn: parent
                    text: "Ø " + tab.textOf(parent.modelData.label) + " · " + tab.textOf(parent.modelData.length) + " m · "
                          + tab.textOf(parent.modelData.weight) + " kg"
                    size: 11.5
                    color: Theme.darkText
                }
            }
        }
        PText {
            objectName: "rebarTotal"
            visible: tab.anyCallout
            height: 24
            verticalAlignment: Text.AlignVCenter
            text: "Общо: " + (tab.host && tab.textOf(tab.host.d.rebarWeight) !== "" ? tab.textOf(tab.host.d.rebarWeight) : "0") + " kg"
            size: 12.5
            weight: 700
            color: "#FFFFFF"
        }
        PText {
            objectName: "rebarEmpty"
            visible: !tab.anyCallout
            height: 24
            verticalAlignment: Text.AlignVCenter
            text: "Още няма извадена армировка."
            size: 12
            color: Theme.darkMuted
        }
    }

    ListView {
        id: list
        objectName: "rebarList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        model: tab.host ? tab.host.barList : []
        contentWidth: tab.tableW
        flickableDirection: Flickable.AutoFlickIfNeeded
        boundsBehavior: Flickable.StopAtBounds
        headerPositioning: ListView.OverlayHeader
        ScrollBar.vertical: PScrollBar { dark: true }
        ScrollBar.horizontal: PScrollBar { dark: true }

        header: Rectangle {
            z: 2
            width: tab.tableW
            height: 30
            color: Theme.dark3
            KolHeadCells {
                x: 10
                cols: tab.cols
            }
        }

        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            readonly property var r: modelData
            readonly property bool picked: tab.host.sel !== "" && tab.textOf(r.key) === tab.host.sel
            objectName: "rebarRow" + index
            width: tab.tableW
            height: 60
            color: picked ? Theme.alpha(Theme.brand, 0.55)
                 : hover.hovered ? Qt.rgba(1, 1, 1, 0.05)
                 : index % 2 === 0 ? Qt.rgba(1, 1, 1, 0.025) : "transparent"
            HoverHandler { id: hover }
            TapHandler { onTapped: tab.host.pickKey(tab.textOf(row.r.key)) }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.05)
            }
            Row {
                x: 10
                Repeater {
                    model: tab.cols
                    Item {
                        id: cellBox
                        required property var modelData
                        readonly property var c: modelData
                        objectName: "rebarCell_" + c.k
                        width: c.w
                        height: row.height
                        Loader {
                            active: cellBox.c.k === "sketch" && row.r.pts !== undefined
                            x: 4
                            y: 4
                            sourceComponent: BarSketch {
                                pts: tab.host.listOf(row.r.pts)
                                labels: tab.host.listOf(row.r.labels)
                            }
                        }
                        PText {
                            objectName: "cellText"
                            visible: cellBox.c.k !== "sketch"
                            readonly property bool noShape: cellBox.c.k === "shape" && tab.textOf(row.r.shape) === ""
                            readonly property bool bright: cellBox.c.k === "notation" || cellBox.c.k === "weight"
                            readonly property bool wraps: cellBox.c.k === "drawing" || cellBox.c.k === "element"
                            anchors.fill: parent
                            leftPadding: noShape ? 4 : cellBox.c.r ? 0 : 4
                            rightPadding: 8
                            verticalAlignment: Text.AlignVCenter
                            horizontalAlignment: cellBox.c.r && !noShape ? Text.AlignRight : Text.AlignLeft
                            wrapMode: wraps ? Text.Wrap : Text.NoWrap
                            maximumLineCount: wraps ? 2 : 1
                            elide: Text.ElideRight
                            text: noShape ? "без схема" : tab.textOf(row.r[cellBox.c.k])
                            size: 11.5
                            weight: bright ? 600 : 400
                            color: noShape ? "#E8A09C" : bright ? "#FFFFFF" : Theme.darkSub
                        }
                    }
                }
            }
        }
    }

    // The bar's shape as the model fitted it to a 150 × 52 box: one stroke
    // through the points, then the dimension texts at their places.
    component BarSketch: Canvas {
        id: sketch
        objectName: "barSketch"
        property var pts: []
        property var labels: []
        // Whether the last painting drew anything (fewer than four numbers draw nothing).
        property bool drew: false
        width: 150
        height: 52
        onPtsChanged: requestPaint()
        onLabelsChanged: requestPaint()
        onVisibleChanged: if (visible) requestPaint()
        Component.onCompleted: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            const p = pts
            if (p.length < 4) {
                drew = false
                return
            }
            ctx.strokeStyle = "#A9C4EA"
            ctx.lineWidth = 2.2
            ctx.lineJoin = "round"
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.moveTo(Number(p[0]), Number(p[1]))
            for (let i = 2; i + 1 < p.length; i += 2)
                ctx.lineTo(Number(p[i]), Number(p[i + 1]))
            ctx.stroke()
            ctx.fillStyle = "#E6E9EE"
            ctx.font = "600 10px 'Onest'"
            ctx.textAlign = "center"
            ctx.textBaseline = "middle"
            for (const l of labels)
                if (l)
                    ctx.fillText(l.text === undefined || l.text === null ? "" : String(l.text), Number(l.x), Number(l.y))
            drew = true
        }
    }
}
