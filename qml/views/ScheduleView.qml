pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import ZMOffice
import "schedule.js" as S

// The linear calendar schedule of the current chat's order: the preview bar
// with the schedule's parameters, notes and exports; the activity table, the
// time scale and the chart of bars and link arrows, scrolled together by the
// chart; and the labour panel with its figures, the scale switch and the
// histogram. Every list drawn is derived from Orders.schedule by bindings.
// Rows, day and period lines, day cells and histogram segments are drawn by
// a fixed set of items for the visible window only, each showing the entry
// that falls into its place, so a long axis or a long schedule creates no
// more items than fit on the screen.
Item {
    id: view
    objectName: "scheduleView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var g: orderId !== "" ? S.mapOf(Orders.schedule(orderId, Orders.revision)) : ({})
    readonly property var st: S.mapOf(g.stats)
    readonly property var notes: S.notesOf(g)
    readonly property bool has: g.exists === true
    // The schedule is read and the chart laid out (screenshot runs wait
    // for it).
    readonly property bool ready: has && chart.width > 0
    readonly property bool seqCheck: orderId !== ""
                                     && S.mapOf(Orders.sequenceCheck(orderId, Orders.revision)).exists === true

    readonly property int days: S.axisDays(g)
    readonly property int rowH: 30
    readonly property int leftW: S.leftWidth(width)
    readonly property string scale: AppState.lkgScale
    readonly property real dw: S.dayWidth(scale)
    readonly property int per: S.periodDays(scale)
    readonly property real gW: days * dw + 40
    readonly property real histH: 104
    readonly property int peak: Math.max(1, S.num(st.rMax) || 1)
    // The term line: on the deadline's last day when there is a deadline,
    // so that a finish past it shows; else at the end of the axis.
    readonly property real termX: (S.num(g.deadline) > 0 ? S.num(g.deadline) : days) * dw - 1

    property int sel: 0
    property var closed: ({})

    readonly property var flat: S.flatRows(g.rows, closed)
    readonly property var rowOf: S.rowIndex(flat)
    readonly property var selRow: S.rowByNumber(g.rows, sel)
    // The arrows' shapes do not depend on the selection: a click changes
    // only their colour, width and stacking.
    readonly property var arrowGeo: S.arrowGeometry(flat, rowOf, dw, rowH)
    readonly property var arrows: S.withSelection(arrowGeo, sel)
    readonly property var selDaily: S.selectedDaily(selRow, days)
    readonly property var hBars: S.histogramBars(g.daily, selDaily, dw, peak, histH)

    // The chart's scroll area, exposed for the panels that follow it.
    readonly property Flickable body: chart

    function toggle(n) {
        const copy = Object.assign({}, closed)
        copy[n] = !(closed[n] === true)
        closed = copy
    }
    function select(n) { sel = sel === n ? 0 : n }
    function scrollBy(dx, dy) {
        chart.contentX = S.clamp(chart.contentX + dx, 0, chart.contentWidth - chart.width)
        chart.contentY = S.clamp(chart.contentY + dy, 0, chart.contentHeight - chart.height)
    }
    function wheelDelta(w) { return S.wheelDelta(w) }
    // A fold or a coarser scale shrinks the content: the scroll position
    // comes back within it.
    onFlatChanged: Qt.callLater(scrollBy, 0, 0)
    onGWChanged: Qt.callLater(scrollBy, 0, 0)
    function scaleLabel(i) { return S.scaleLabel(i, scale, days) }

    // The entry shown by slot i of a window of `count` slots whose first
    // entry is `first`: each entry keeps its slot while the window moves.
    function slotEntry(i, first, count) { return first + (((i - first) % count) + count) % count }

    // One tooltip for the whole view, moved to the item under the pointer.
    property Item tipOwner: null
    property string tipText: ""
    function showTip(owner, text, delay) {
        tip.delay = delay
        tipText = text
        tipOwner = owner
    }
    function hideTip(owner) {
        if (tipOwner === owner)
            tipOwner = null
    }

    DocTip {
        id: tip
        objectName: "scheduleTip"
        parent: view.tipOwner !== null ? view.tipOwner : view
        visible: view.tipOwner !== null && view.tipText !== ""
        text: view.tipText
    }

    // A soft shadow cast by a fixed left column over what scrolls beside it.
    component LeftShade: Rectangle {
        width: 8
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(16 / 255, 32 / 255, 64 / 255, 0.10) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    // One figure of the labour panel.
    component Stat: Rectangle {
        id: stat
        property string label: ""
        property string value: ""
        property bool accent: false
        implicitHeight: 40
        radius: 7
        color: accent ? Theme.brand : "transparent"
        border.width: accent ? 0 : 1
        border.color: "#E4E9F0"
        Column {
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            PText {
                objectName: "statLabel"
                text: stat.label
                size: 10.5
                color: stat.accent ? "#FFFFFF" : Theme.muted
                opacity: stat.accent ? 0.85 : 1
            }
            PText {
                objectName: "statValue"
                text: stat.value
                size: 13
                weight: 700
                color: stat.accent ? "#FFFFFF" : Theme.ink
            }
        }
    }

    // A vertical line of the grid at x, the height of its parent.
    component GridLine: Rectangle {
        width: 1
        height: parent ? parent.height : 0
    }

    // A rectangle with its top corners rounded by 2 and square at the bottom.
    component TopRounded: Item {
        id: tr
        property color color: "transparent"
        Rectangle { width: tr.width; height: tr.height; radius: Math.min(2, tr.width / 2, tr.height / 2); color: tr.color }
        Rectangle { y: tr.height / 2; width: tr.width; height: tr.height / 2; color: tr.color }
    }

    Column {
        anchors.fill: parent

        PreviewBar {
            id: bar
            width: parent.width
            icon: "view_timeline"
            title: "Линеен календарен график"
            subtitle: S.subtitle(view.g)
            notes: view.notes

            IconButton {
                objectName: "diagramsButton"
                implicitWidth: 32
                implicitHeight: 32
                radius: 8
                icon: "stacked_bar_chart"
                iconColor: Theme.brand
                hoverColor: Theme.tabsBg
                tip: "Диаграми към графика (работна ръка, механизация, материали, плащания)"
                enabled: view.has
                interactive: view.has
                onClicked: AppState.openOrderDoc("lkd")
            }
            IconButton {
                objectName: "seqCheckButton"
                visible: view.seqCheck
                implicitWidth: 32
                implicitHeight: 32
                radius: 8
                icon: "checklist"
                iconColor: Theme.brand
                hoverColor: Theme.tabsBg
                tip: "Проверка на технологичната последователност"
                onClicked: AppState.openOrderDoc("ptg")
            }
            PButton {
                objectName: "mspButton"
                text: "MS Project…"
                icon: "download"
                enabled: view.has
                interactive: view.has
                onClicked: AppState.saveSchedule(view.orderId, "msp")
            }
            PButton {
                objectName: "xlsxButton"
                text: "Excel…"
                icon: "table_view"
                enabled: view.has
                interactive: view.has
                onClicked: AppState.saveSchedule(view.orderId, "xlsx")
            }
            PButton {
                objectName: "zmButton"
                variant: "primary"
                text: "Zamrik (." + (S.str(view.g.zmExt) || "zmgantt") + ")…"
                icon: "download"
                enabled: view.has
                interactive: view.has
                onClicked: AppState.saveSchedule(view.orderId, "zm")
            }
        }

        Card {
            id: card
            x: 12
            width: parent.width - 24
            height: Math.max(0, parent.height - bar.height)

            Item {
                id: upper
                width: parent.width
                height: Math.max(0, parent.height - labour.height)

                // ---- The activity table ---------------------------------

                Item {
                    id: table
                    objectName: "activityTable"
                    z: 2
                    width: view.leftW
                    height: upper.height

                    RoundRect {
                        id: tableHead
                        width: parent.width
                        height: 40
                        color: Theme.headBg
                        topLeftRadius: 9
                        Row {
                            anchors.fill: parent
                            TableHeader { width: 40; height: parent.height; text: "№"; horizontalAlignment: Text.AlignHCenter }
                            TableHeader { width: view.leftW - 118; height: parent.height; text: "Дейност"; leftPadding: 6 }
                            TableHeader { width: 38; height: parent.height; text: "Дни"; horizontalAlignment: Text.AlignRight; rightPadding: 6 }
                            TableHeader { width: 40; height: parent.height; text: "Хора"; horizontalAlignment: Text.AlignRight; rightPadding: 10 }
                        }
                        Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.line }
                    }

                    Item {
                        id: tableBody
                        y: 40
                        width: parent.width
                        height: Math.max(0, parent.height - 40)
                        clip: true

                        readonly property int first: Math.max(0, Math.floor(chart.contentY / view.rowH))
                        readonly property int slots: Math.min(view.flat.length, Math.ceil(height / view.rowH) + 1)

                        Item {
                            y: -chart.contentY
                            width: parent.width

                            Repeater {
                                model: tableBody.slots

                                Item {
                                    id: trow
                                    objectName: "tableRow"
                                    required property int index
                                    readonly property int k: view.slotEntry(index, tableBody.first, tableBody.slots)
                                    readonly property var row: k < view.flat.length ? view.flat[k] : null
                                    readonly property bool branch: row !== null && row.kind === "branch"
                                    readonly property bool selected: row !== null && row.n === view.sel
                                    readonly property int level: row !== null ? Math.max(1, S.num(row.level)) : 1
                                    visible: row !== null
                                    y: k * view.rowH
                                    width: view.leftW
                                    height: view.rowH

                                    Rectangle {
                                        objectName: "rowFill"
                                        anchors.fill: parent
                                        color: trow.selected ? Theme.selBg
                                             : trow.branch && trow.level === 1 ? "#E6EDF6"
                                             : trow.branch ? Theme.sidebarBg : "#FFFFFF"
                                    }
                                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.lineSoft }
                                    Rectangle {
                                        objectName: "selMark"
                                        visible: trow.selected
                                        width: 3
                                        height: parent.height
                                        color: Theme.brand
                                    }
                                    MouseArea {
                                        id: rowArea
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        onClicked: view.select(trow.row.n)
                                        onContainsMouseChanged: {
                                            if (containsMouse && nameText.truncated)
                                                view.showTip(nameText, nameText.text, 600)
                                            else
                                                view.hideTip(nameText)
                                        }
                                    }
                                    Row {
                                        height: parent.height
                                        Item {
                                            width: 40
                                            height: parent.height
                                            Row {
                                                anchors.centerIn: parent
                                                spacing: 4
                                                Rectangle {
                                                    objectName: "critDot"
                                                    anchors.verticalCenter: parent.verticalCenter
                                                    width: 6
                                                    height: 6
                                                    radius: 3
                                                    color: trow.row === null || (trow.row.kind !== "task" && trow.row.kind !== "milestone")
                                                           ? "transparent"
                                                           : trow.row.crit === true && trow.row.span !== true ? Theme.danger : Theme.brand
                                                }
                                                PText {
                                                    objectName: "numberText"
                                                    text: trow.row !== null ? S.str(trow.row.n) : ""
                                                    size: 11
                                                    color: Theme.faint
                                                }
                                            }
                                        }
                                        Item {
                                            id: nameCell
                                            objectName: "nameCell"
                                            width: view.leftW - 118
                                            height: parent.height
                                            Row {
                                                x: 2 + (trow.level - 1) * 12 + (trow.branch ? 0 : 6)
                                                width: Math.max(0, nameCell.width - x - 6)
                                                anchors.verticalCenter: parent.verticalCenter
                                                spacing: 3
                                                IconButton {
                                                    objectName: "foldButton"
                                                    visible: trow.branch
                                                    anchors.verticalCenter: parent.verticalCenter
                                                    implicitWidth: 20
                                                    implicitHeight: 20
                                                    radius: 5
                                                    icon: "chevron_right"
                                                    iconSize: 17
                                                    iconColor: Theme.brand
                                                    hoverColor: "#DCE6F3"
                                                    iconRotation: trow.row !== null && trow.row.open ? 90 : 0
                                                    onClicked: view.toggle(trow.row.n)
                                                }
                                                PText {
                                                    id: nameText
                                                    objectName: "nameText"
                                                    anchors.verticalCenter: parent.verticalCenter
                                                    width: Math.max(0, parent.width - (trow.branch ? 23 : 0))
                                                    text: trow.row !== null ? S.str(trow.row.name) : ""
                                                    size: 12
                                                    weight: trow.row === null || trow.row.kind === "task" || trow.row.kind === "milestone" ? 400
                                                          : trow.level === 1 ? 700 : 600
                                                    font.italic: trow.row !== null && trow.row.kind === "info"
                                                    color: trow.row !== null && trow.row.kind === "info" ? Theme.faint : Theme.ink
                                                    elide: Text.ElideRight
                                                }
                                            }
                                        }
                                        PText {
                                            objectName: "daysText"
                                            width: 38
                                            height: parent.height
                                            horizontalAlignment: Text.AlignRight
                                            verticalAlignment: Text.AlignVCenter
                                            rightPadding: 6
                                            size: 12
                                            color: Theme.muted
                                            text: trow.row === null || trow.row.kind === "info" || !S.num(trow.row.start) ? ""
                                                : trow.row.kind === "milestone" ? "0" : S.str(trow.row.days)
                                        }
                                        PText {
                                            objectName: "peopleText"
                                            width: 40
                                            height: parent.height
                                            horizontalAlignment: Text.AlignRight
                                            verticalAlignment: Text.AlignVCenter
                                            rightPadding: 10
                                            size: 12
                                            weight: 600
                                            color: trow.row !== null && trow.row.itr === true ? Theme.faint : Theme.brandDark
                                            text: trow.row !== null && trow.row.kind === "task" && S.num(trow.row.hora) > 0
                                                  ? S.str(trow.row.hora) : ""
                                        }
                                    }
                                }
                            }
                        }

                        // The wheel over the table scrolls the rows only.
                        MouseArea {
                            objectName: "tableWheel"
                            anchors.fill: parent
                            acceptedButtons: Qt.NoButton
                            onWheel: wheel => view.scrollBy(0, view.wheelDelta(wheel).y)
                        }
                    }

                    Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: "#C9D2DF" }
                    LeftShade { x: parent.width; height: parent.height }
                }

                // ---- The time scale --------------------------------------

                RoundRect {
                    id: timeScale
                    objectName: "timeScale"
                    x: view.leftW
                    width: Math.max(0, upper.width - view.leftW)
                    height: 40
                    color: Theme.headBg
                    topRightRadius: 9

                    Item {
                        anchors.fill: parent
                        clip: true

                        Item {
                            id: strip
                            objectName: "scaleStrip"
                            x: -chart.contentX
                            width: view.gW
                            height: 39

                            readonly property real perW: view.per * view.dw
                            readonly property int periods: Math.ceil(view.days / view.per)
                            readonly property int firstPer: Math.max(0, Math.floor(chart.contentX / perW))
                            readonly property int perSlots: Math.min(periods, Math.ceil(timeScale.width / perW) + 2)
                            readonly property int firstDay: Math.max(0, Math.floor(chart.contentX / view.dw))
                            readonly property int daySlots: view.scale === "day"
                                                            ? Math.min(view.days, Math.ceil(timeScale.width / view.dw) + 2) : 0

                            Repeater {
                                model: strip.perSlots
                                Item {
                                    id: pcell
                                    objectName: "periodCell"
                                    required property int index
                                    readonly property int i: view.slotEntry(index, strip.firstPer, strip.perSlots)
                                    visible: i < strip.periods
                                    x: i * strip.perW
                                    width: strip.perW
                                    height: view.scale === "day" ? 20 : 39
                                    GridLine { color: Theme.line }
                                    PText {
                                        objectName: "periodLabel"
                                        x: 5
                                        y: view.scale === "day" ? 3 : 12
                                        width: Math.max(0, pcell.width - 7)
                                        text: view.scaleLabel(pcell.i)
                                        size: 10.5
                                        weight: 600
                                        color: Theme.brandDark
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                            Repeater {
                                model: strip.daySlots
                                Item {
                                    id: dcell
                                    objectName: "dayCell"
                                    required property int index
                                    readonly property int i: view.slotEntry(index, strip.firstDay, strip.daySlots)
                                    visible: i < view.days
                                    x: i * view.dw
                                    y: 20
                                    width: view.dw
                                    height: 19
                                    GridLine { color: "#EEF1F5" }
                                    PText {
                                        objectName: "dayLabel"
                                        anchors.fill: parent
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        text: String(dcell.i + 1)
                                        size: 9.5
                                        color: Theme.ink2
                                    }
                                }
                            }
                        }
                    }
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.line }
                }

                // ---- The chart -------------------------------------------

                Flickable {
                    id: chart
                    objectName: "body"
                    x: view.leftW
                    y: 40
                    width: Math.max(0, upper.width - view.leftW)
                    height: Math.max(0, upper.height - 40)
                    clip: true
                    contentWidth: view.gW
                    contentHeight: view.flat.length * view.rowH
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: PScrollBar {}
                    ScrollBar.horizontal: PScrollBar {}

                    Item {
                        id: area
                        objectName: "drawingArea"
                        width: view.gW
                        height: Math.max(chart.height, view.flat.length * view.rowH)

                        readonly property int firstDay: Math.max(0, Math.floor(chart.contentX / view.dw))
                        readonly property int daySlots: view.scale === "day"
                                                        ? Math.min(view.days, Math.ceil(chart.width / view.dw) + 2) : 0
                        readonly property real perW: view.per * view.dw
                        readonly property int periods: Math.ceil(view.days / view.per)
                        readonly property int firstPer: Math.max(0, Math.floor(chart.contentX / perW))
                        readonly property int perSlots: Math.min(periods, Math.ceil(chart.width / perW) + 2)
                        readonly property int firstRow: Math.max(0, Math.floor(chart.contentY / view.rowH))
                        readonly property int rowSlots: Math.min(view.flat.length, Math.ceil(chart.height / view.rowH) + 1)

                        Repeater {
                            model: area.daySlots
                            GridLine {
                                objectName: "dayLine"
                                required property int index
                                readonly property int i: view.slotEntry(index, area.firstDay, area.daySlots)
                                visible: i < view.days
                                x: (i + 1) * view.dw - 1
                                color: "#EEF1F5"
                            }
                        }
                        Repeater {
                            model: area.perSlots
                            GridLine {
                                objectName: "periodLine"
                                required property int index
                                readonly property int i: view.slotEntry(index, area.firstPer, area.perSlots)
                                visible: i < area.periods
                                x: (i + 1) * area.perW - 1
                                color: Theme.line
                            }
                        }
                        Rectangle {
                            objectName: "termLine"
                            x: view.termX
                            width: 2
                            height: parent.height
                            color: Theme.danger
                            opacity: 0.5
                        }

                        Repeater {
                            model: area.rowSlots

                            Item {
                                id: band
                                objectName: "band"
                                required property int index
                                readonly property int k: view.slotEntry(index, area.firstRow, area.rowSlots)
                                readonly property var row: k < view.flat.length ? view.flat[k] : null
                                readonly property string kind: row !== null ? S.str(row.kind) : ""
                                readonly property bool selected: row !== null && row.n === view.sel
                                readonly property bool placed: row !== null && S.num(row.start) > 0
                                readonly property real m: view.dw > 4 ? 1 : 0
                                visible: row !== null
                                y: k * view.rowH
                                width: view.gW
                                height: view.rowH

                                Rectangle {
                                    objectName: "bandFill"
                                    anchors.fill: parent
                                    color: Qt.rgba(43 / 255, 87 / 255, 151 / 255,
                                                   band.selected ? 0.12
                                                   : band.kind === "branch" && S.num(band.row.level) <= 1 ? 0.07
                                                   : band.kind === "branch" ? 0.035 : 0)
                                }
                                Rectangle { y: 29; width: parent.width; height: 1; color: Theme.lineSoft }

                                Item {
                                    id: summary
                                    objectName: "summaryBar"
                                    visible: band.kind === "branch" && band.placed
                                    x: band.placed ? (S.num(band.row.start) - 1) * view.dw : 0
                                    y: 10
                                    width: band.placed ? (S.num(band.row.end) - S.num(band.row.start) + 1) * view.dw : 0
                                    height: 11
                                    Rectangle { width: parent.width; height: 6; radius: 1; color: Theme.dark }
                                    Repeater {
                                        model: 2
                                        Item {
                                            required property int index
                                            x: index === 0 ? 0 : summary.width - 4
                                            width: 4
                                            height: 11
                                            Rectangle { anchors.fill: parent; radius: 2; color: Theme.dark }
                                            Rectangle { width: 4; height: 5; color: Theme.dark }
                                        }
                                    }
                                }

                                Item {
                                    id: taskBar
                                    objectName: "taskBar"
                                    readonly property bool shown: band.kind === "task" && band.placed
                                    visible: shown
                                    x: shown ? (S.num(band.row.start) - 1) * view.dw + band.m : 0
                                    y: 7
                                    width: shown ? Math.max(3, (S.num(band.row.end) - S.num(band.row.start) + 1) * view.dw - 2 * band.m) : 0
                                    height: 16

                                    Rectangle {
                                        objectName: "barHalo"
                                        visible: band.selected
                                        x: -3
                                        y: -3
                                        width: parent.width + 6
                                        height: parent.height + 6
                                        radius: 8
                                        color: Qt.rgba(43 / 255, 87 / 255, 151 / 255, 0.3)
                                    }
                                    Rectangle {
                                        objectName: "barBody"
                                        readonly property int look: !taskBar.shown ? 2 : band.row.span === true ? 0 : band.row.crit === true ? 1 : 2
                                        anchors.fill: parent
                                        radius: 5
                                        border.width: 1
                                        border.color: ["#7A8699", "#99302D", Theme.brandDark][look]
                                        opacity: taskBar.shown && band.row.itr === true ? 0.55 : 1
                                        gradient: Gradient {
                                            GradientStop { position: 0; color: ["#A9B4C4", "#CF4E48", "#3566AC"][barBody.look] }
                                            GradientStop { position: 1; color: ["#97A3B5", "#BE3E3A", "#2B5797"][barBody.look] }
                                        }
                                        id: barBody
                                    }
                                    Rectangle {
                                        objectName: "barVeil"
                                        anchors.fill: parent
                                        radius: 5
                                        color: "#FFFFFF"
                                        opacity: barArea.containsMouse ? 0.12 : 0
                                    }
                                    MouseArea {
                                        id: barArea
                                        objectName: "barArea"
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: view.select(band.row.n)
                                        onContainsMouseChanged: {
                                            if (containsMouse)
                                                view.showTip(taskBar, view.barTip(band.row), 400)
                                            else
                                                view.hideTip(taskBar)
                                        }
                                    }
                                }
                                PText {
                                    objectName: "workersLabel"
                                    visible: taskBar.shown && S.num(band.row.labor) > 0 && view.dw >= 6
                                    x: taskBar.x + taskBar.width + 5
                                    y: 8
                                    text: visible ? S.num(band.row.labor) + " раб." : ""
                                    size: 10
                                    color: Theme.muted
                                }
                                Rectangle {
                                    objectName: "milestone"
                                    visible: band.kind === "milestone"
                                    x: visible ? (S.num(band.row.end) - 0.5) * view.dw - 6 : 0
                                    y: view.rowH / 2 - 6
                                    width: 12
                                    height: 12
                                    rotation: 45
                                    color: Theme.danger
                                    border.width: 1
                                    border.color: "#99302D"
                                }
                            }
                        }

                        // Only the arrows near the visible window are drawn;
                        // the window moves by whole screens, so scrolling
                        // within one makes no new arrows.
                        readonly property real winX: chart.width > 0 ? Math.floor(chart.contentX / chart.width) * chart.width : 0
                        readonly property real winY: chart.height > 0 ? Math.floor(chart.contentY / chart.height) * chart.height : 0
                        readonly property var nearArrows: S.arrowsNear(view.arrowGeo, winX, winY,
                                                                       Math.max(1, chart.width), Math.max(1, chart.height))

                        Repeater {
                            model: area.nearArrows

                            Shape {
                                id: arrow
                                objectName: "arrow"
                                required property var modelData
                                readonly property bool hot: modelData.to === view.sel || modelData.from === view.sel
                                readonly property color c: hot ? Theme.brandDark : modelData.crit ? "#C0504D" : "#9AA9BE"
                                readonly property var tipPt: modelData.pts[modelData.pts.length - 1]
                                z: hot ? 3 : 2
                                width: area.width
                                height: area.height
                                antialiasing: true

                                ShapePath {
                                    strokeColor: arrow.c
                                    strokeWidth: arrow.hot ? 1.8 : 1
                                    fillColor: "transparent"
                                    joinStyle: ShapePath.MiterJoin
                                    startX: arrow.modelData.pts[0][0]
                                    startY: arrow.modelData.pts[0][1]
                                    PathPolyline { path: arrow.modelData.pts.map(p => Qt.point(p[0], p[1])) }
                                }
                                ShapePath {
                                    strokeColor: "transparent"
                                    strokeWidth: 0
                                    fillColor: arrow.c
                                    startX: arrow.tipPt[0]
                                    startY: arrow.tipPt[1]
                                    PathLine { x: arrow.tipPt[0] - 6 * arrow.modelData.dir; y: arrow.tipPt[1] - 3.5 }
                                    PathLine { x: arrow.tipPt[0] - 6 * arrow.modelData.dir; y: arrow.tipPt[1] + 3.5 }
                                    PathLine { x: arrow.tipPt[0]; y: arrow.tipPt[1] }
                                }
                            }
                        }
                    }
                }
            }

            // ---- The labour panel ----------------------------------------

            Item {
                id: labour
                objectName: "labourPanel"
                y: upper.height
                width: parent.width
                height: 156

                Rectangle {
                    id: histStrip
                    objectName: "histStrip"
                    x: view.leftW
                    y: 1
                    width: Math.max(0, parent.width - view.leftW)
                    height: 155
                    color: "#FAFBFC"
                    clip: true

                    Item {
                        id: hist
                        objectName: "histCanvas"
                        x: -chart.contentX
                        width: view.gW
                        height: 155

                        readonly property real baseY: 137
                        readonly property real mean: S.num(view.st.rAvgValue)
                        readonly property real perW: view.per * view.dw
                        readonly property int periods: Math.ceil(view.days / view.per)
                        readonly property int firstPer: Math.max(0, Math.floor(chart.contentX / perW))
                        readonly property int perSlots: Math.min(periods, Math.ceil(histStrip.width / perW) + 2)
                        readonly property int firstBar: S.firstBarAfter(view.hBars, chart.contentX)
                        readonly property int barSlots: Math.min(view.hBars.length, Math.ceil(histStrip.width / view.dw) + 2)
                        // Dashed lines span the visible part only, starting on
                        // a whole dash period so they look drawn from x = 0.
                        function dashedX(period) { return Math.floor(chart.contentX / period) * period }

                        Repeater {
                            model: hist.perSlots
                            GridLine {
                                objectName: "histPeriodLine"
                                required property int index
                                readonly property int i: view.slotEntry(index, hist.firstPer, hist.perSlots)
                                visible: i < hist.periods
                                x: (i + 1) * hist.perW - 1
                                color: Theme.line
                            }
                        }
                        Repeater {
                            model: [5, 10, 15, 20, 25, 30, 40, 50].filter(t => t <= view.peak)
                            DashedLine {
                                objectName: "guideLine"
                                required property int modelData
                                readonly property int workers: modelData
                                x: hist.dashedX(6)
                                y: 155 - (18 + workers / view.peak * view.histH)
                                width: histStrip.width + 6
                            }
                        }
                        Repeater {
                            model: hist.barSlots
                            Item {
                                id: seg
                                objectName: "histBar"
                                required property int index
                                readonly property int b: view.slotEntry(index, hist.firstBar, hist.barSlots)
                                readonly property var bar: b < view.hBars.length ? view.hBars[b] : null
                                visible: bar !== null
                                x: bar !== null ? bar.x : 0
                                y: hist.baseY - height
                                width: bar !== null ? bar.w : 0
                                height: bar !== null ? bar.h : 0
                                TopRounded {
                                    objectName: "histBarFill"
                                    width: parent.width
                                    height: parent.height
                                    color: seg.bar !== null && seg.bar.v === S.num(view.st.rMax) ? "#8FA7C8" : "#B7C7DD"
                                }
                                TopRounded {
                                    objectName: "histShare"
                                    y: parent.height - height
                                    width: parent.width
                                    height: seg.bar !== null ? seg.bar.sh : 0
                                    color: Theme.brand
                                    Behavior on height { NumberAnimation { duration: 160 } }
                                }
                                HoverHandler {
                                    onHoveredChanged: {
                                        if (hovered && seg.bar !== null)
                                            view.showTip(seg, seg.bar.tip, 300)
                                        else
                                            view.hideTip(seg)
                                    }
                                }
                            }
                        }
                        DashedLine {
                            objectName: "meanLine"
                            x: hist.dashedX(7.5)
                            y: 155 - (18 + hist.mean / view.peak * view.histH)
                            width: histStrip.width + 8
                            color: Theme.danger
                            lineWidth: 1.5
                            dashPattern: [3, 2]
                        }
                        Rectangle {
                            objectName: "meanPlate"
                            x: chart.contentX + 6
                            y: 155 - (21 + hist.mean / view.peak * view.histH) - height
                            width: meanText.implicitWidth + 8
                            height: meanText.implicitHeight
                            radius: 3
                            color: "#FAFBFC"
                            PText {
                                id: meanText
                                objectName: "meanLabel"
                                x: 4
                                text: "ср. " + (S.str(view.st.rAvg) || "0")
                                size: 10.5
                                weight: 600
                                color: Theme.danger
                            }
                        }
                        Rectangle {
                            objectName: "baseline"
                            y: hist.baseY
                            width: parent.width
                            height: 1
                            color: "#C9D2DF"
                        }
                    }

                    // Any wheel over the histogram moves the time axis.
                    MouseArea {
                        objectName: "histWheel"
                        anchors.fill: parent
                        acceptedButtons: Qt.NoButton
                        onWheel: wheel => {
                            const d = view.wheelDelta(wheel)
                            view.scrollBy(d.x !== 0 ? d.x : d.y, 0)
                        }
                    }
                }

                Rectangle {
                    id: leftBlock
                    objectName: "labourLeft"
                    width: view.leftW
                    height: parent.height
                    color: "#FFFFFF"

                    Column {
                        x: 12
                        y: 10
                        width: parent.width - 24
                        height: parent.height - 20
                        spacing: 8

                        Row {
                            id: heading
                            spacing: 6
                            Icon { anchors.verticalCenter: parent.verticalCenter; name: "groups"; size: 16; color: Theme.brand }
                            TableHeader { anchors.verticalCenter: parent.verticalCenter; text: "Работна ръка"; font.letterSpacing: 0.63 }
                        }
                        Row {
                            id: stats
                            width: parent.width
                            spacing: 6
                            readonly property real boxW: (width - 3 * spacing) / 4
                            Stat { objectName: "statMax"; width: stats.boxW; label: "Макс."; value: String(S.num(view.st.rMax)) }
                            Stat { objectName: "statAvg"; width: stats.boxW; label: "Средно"; value: S.str(view.st.rAvg) || "0" }
                            Stat { objectName: "statK1"; width: stats.boxW; label: "К1"; value: S.str(view.st.k1) || "0"; accent: true }
                            Stat { objectName: "statK2"; width: stats.boxW; label: "К2"; value: S.str(view.st.k2) || "0"; accent: true }
                        }
                        Item {
                            width: 1
                            height: Math.max(0, parent.height - heading.height - stats.height - scaleTabs.height - 3 * parent.spacing)
                        }
                        SegmentedTabs {
                            id: scaleTabs
                            objectName: "scaleTabs"
                            width: parent.width
                            color: Theme.appBg
                            radius: 8
                            pad: 2
                            itemHeight: 24
                            fontSize: 11.5
                            fillWidth: true
                            current: view.scale
                            model: [{ id: "day", label: "Дни" }, { id: "dek", label: "Десетдневки" },
                                    { id: "month", label: "Месеци" }]
                            onSelected: id => AppState.lkgScale = id
                        }
                    }

                    Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: "#C9D2DF" }
                    LeftShade { x: parent.width; height: parent.height }
                }

                Rectangle { width: parent.width; height: 1; color: "#C9D2DF"; z: 3 }
            }
        }
    }

    // The bar's tooltip: number and name, days, links, machinery,
    // specialists and the labour norm.
    function barTip(r) {
        const lines = [S.str(r.n) + ". " + S.str(r.name)]
        const links = S.str(r.links)
        lines.push("Ден " + S.num(r.start) + "–" + S.num(r.end) + " · " + S.num(r.days) + " дни"
                   + (links !== "" ? " · връзки " + links : ""))
        if (S.str(r.meh) !== "")
            lines.push("Механизация: " + S.str(r.meh))
        if (S.str(r.spec) !== "")
            lines.push("Специалисти: " + S.str(r.spec))
        if (S.str(r.nvr) !== "")
            lines.push("Нвр " + S.str(r.nvr) + " ч.ч./" + S.str(r.unit) + (r.analysis === true ? " (от анализите)" : ""))
        return lines.join("\n")
    }
}
