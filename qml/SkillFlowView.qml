import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import ZMOffice

// The full-window help "Как работят уменията": the skills by section on the
// left; on the right the chosen skill's header, the legend of the chart and
// the chart on a canvas that zooms about the pointer. The chosen skill lives
// in AppState.flowSkill, so the view reopens on it.
FullView {
    id: view
    objectName: "skillFlowView"
    color: "#FFFFFF"
    shown: AppState.flowsOpen

    property real zoom: 1
    property bool hover: true
    readonly property var all: Array.from(Chats.skills || [])
    readonly property var skill: chosen(all, AppState.flowSkill)
    readonly property var flow: skill ? Chats.skillFlow(String(skill.id)) : null
    readonly property real fitWidth: chart.chartW > 0 ? Math.min(1, (flick.width - 64) / chart.chartW) : 1
    readonly property real fitAll: chart.chartH > 0 ? Math.min(fitWidth, (flick.height - 64) / chart.chartH)
                                                   : 1
    readonly property real minZoom: Math.min(0.3, fitAll)
    readonly property var rows: rowsOf(all)

    // The arrow styles of the chart, for the legend.
    readonly property var arrowStyles: [
        { color: "#8A94A6", look: "solid", text: "следващата стъпка" },
        { color: "#C9892A", look: "solid", text: "връщане за поправка" },
        { color: "#6F8DB8", look: "dashed", text: "по избор" },
        { color: "#AEB8C7", look: "dotted", text: "правило към стъпката" }
    ]

    function str(v) { return v === undefined || v === null ? "" : String(v) }

    // The skill that flowSkill names, else the first; null without skills.
    function chosen(list, id) {
        if (list.length === 0)
            return null
        const found = list.find(s => str(s.id) === id)
        return found !== undefined ? found : list[0]
    }

    // Section titles before each run of skills of one section.
    function rowsOf(list) {
        const out = []
        let section = ""
        for (const s of list) {
            if (str(s.section) !== section) {
                section = str(s.section)
                out.push({ header: true, title: str(s.sectionName), no: section })
            }
            out.push(s)
        }
        return out
    }

    function countOf(id, kind) {
        const f = Chats.skillFlow(id)
        if (!f || !f.counts || f.counts[kind] === undefined)
            return 0
        return Number(f.counts[kind])
    }

    function steps(id) {
        return countOf(id, "ai") + countOf(id, "app") + countOf(id, "user") + countOf(id, "par")
    }

    function plural(n, one, many) { return n + " " + (n === 1 ? one : many) }

    function fit(whole) {
        zoom = Math.max(minZoom, whole ? fitAll : fitWidth)
        flick.contentX = 0
        flick.contentY = 0
    }

    function clamp(v, lo, hi) { return Math.min(Math.max(v, lo), hi) }

    // Zooms to z (bounded) keeping the chart point under the canvas point
    // (px, py) where it is, as far as the scroll range allows.
    function zoomAt(z, px, py) {
        z = clamp(z, minZoom, 1.75)
        const cx = (flick.contentX + px - chart.x) / zoom
        const cy = (flick.contentY + py - chart.y) / zoom
        zoom = z
        flick.contentX = clamp(cx * z + chart.x - px, 0, Math.max(0, flick.contentWidth - flick.width))
        flick.contentY = clamp(cy * z + chart.y - py, 0, Math.max(0, flick.contentHeight - flick.height))
    }

    function zoomBy(factor) { zoomAt(zoom * factor, flick.width / 2, flick.height / 2) }

    // The previous (d = -1) or next (d = 1) skill, stopping at both ends.
    function step(d) {
        if (all.length === 0)
            return
        const i = all.findIndex(s => str(s.id) === str(skill.id))
        const next = all[clamp(i + d, 0, all.length - 1)]
        if (str(next.id) !== str(skill.id))
            AppState.flowSkill = str(next.id)
    }

    function fitLater() {
        if (visible && chart.chartW > 0)
            fit(false)
    }

    onVisibleChanged: if (visible && chart.chartW > 0) Qt.callLater(view.fitLater)

    Shortcut { sequences: ["Up", "Ctrl+Up"]; enabled: view.visible; onActivated: view.step(-1) }
    Shortcut { sequences: ["Down", "Ctrl+Down"]; enabled: view.visible; onActivated: view.step(1) }
    Shortcut { sequence: "Ctrl+0"; enabled: view.visible; onActivated: view.fit(true) }
    Shortcut { sequences: ["Ctrl+=", "Ctrl++"]; enabled: view.visible; onActivated: view.zoomBy(1.2) }
    Shortcut { sequence: "Ctrl+-"; enabled: view.visible; onActivated: view.zoomBy(1 / 1.2) }

    component Chip: Rectangle {
        id: chip
        property string text: ""
        property string icon: ""
        property color ink: Theme.ink2
        height: 22
        width: chipRow.implicitWidth + 16
        radius: 6
        color: Theme.chatChip
        border.width: 1
        border.color: Theme.chatBorder

        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 5

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.icon !== ""
                name: chip.icon
                size: 13
                color: chip.ink
            }
            PText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                size: 11
                color: chip.ink
            }
        }
    }

    component Separator: Rectangle {
        width: 1
        height: 20
        color: Theme.line
    }

    Component {
        id: secComp

        Item {
            readonly property var d: parent && parent.d ? parent.d : ({})
            implicitHeight: 32

            PText {
                x: 18
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                text: view.str(parent.d.no) + " · " + view.str(parent.d.title)
                size: 10.5
                weight: 600
                color: Theme.muted
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 0.7
            }
        }
    }

    Component {
        id: skillComp

        Item {
            id: row
            readonly property var d: parent && parent.d ? parent.d : ({})
            readonly property string skillId: view.str(d.id)
            readonly property bool sel: view.skill !== null && view.str(view.skill.id) === skillId
            implicitHeight: 46

            HoverButton {
                x: 8
                width: row.width - 16
                height: 44
                radius: 9
                baseColor: row.sel ? Theme.selBg : "transparent"
                hoverColor: row.sel ? Theme.selBg : Theme.hoverBg
                onClicked: AppState.flowSkill = row.skillId

                Rectangle {
                    visible: row.sel
                    y: 10
                    width: 3
                    height: 24
                    radius: 1.5
                    color: Theme.brand
                }
                Icon {
                    x: 13
                    anchors.verticalCenter: parent.verticalCenter
                    name: view.str(row.d.icon) !== "" ? view.str(row.d.icon) : "bolt"
                    size: 18
                    color: row.sel ? Theme.brand : Theme.muted
                }
                Column {
                    x: 42
                    width: parent.width - 50
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1

                    PText {
                        width: parent.width
                        text: view.str(row.d.name)
                        size: 12.5
                        weight: row.sel ? 600 : 500
                        color: row.sel ? Theme.brand : Theme.ink
                        elide: Text.ElideRight
                    }
                    PText {
                        objectName: "counts"
                        width: parent.width
                        text: row.skillId === "" ? ""
                            : view.plural(view.steps(row.skillId), "стъпка", "стъпки") + " · "
                              + view.plural(view.countOf(row.skillId, "check"), "проверка", "проверки")
                        size: 10.5
                        color: Theme.faint
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        RoundRect {
            Layout.preferredWidth: 296
            Layout.fillHeight: true
            color: Theme.sidebarBg
            topLeftRadius: 0
            topRightRadius: 0
            bottomRightRadius: 0
            bottomLeftRadius: view.cornerRadius

            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: Theme.line
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.rightMargin: 1
                spacing: 0

                RowLayout {
                    Layout.margins: 16
                    Layout.bottomMargin: 12
                    spacing: 11

                    Rectangle {
                        Layout.preferredWidth: 36
                        Layout.preferredHeight: 36
                        radius: 10
                        color: Theme.brand

                        Icon {
                            anchors.centerIn: parent
                            name: "account_tree"
                            size: 20
                            color: "#FFFFFF"
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        PText {
                            text: "Как работят уменията"
                            size: 15
                            weight: 600
                            color: Theme.ink
                        }
                        PText {
                            text: "Работният ред на всяко умение"
                            size: 11.5
                            color: Theme.muted
                        }
                    }
                }

                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.line }

                ListView {
                    id: list
                    objectName: "skillFlowList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    topMargin: 6
                    bottomMargin: 12
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: PScrollBar {}
                    model: view.rows

                    delegate: Loader {
                        required property var modelData
                        readonly property var d: modelData
                        width: ListView.view.width
                        sourceComponent: d.header === true ? secComp : skillComp
                    }
                }

                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.line }

                PText {
                    objectName: "keyHint"
                    Layout.fillWidth: true
                    Layout.margins: 14
                    text: "↑ ↓ — друго умение · Ctrl + колелце — мащаб · Esc — затвори"
                    size: 11
                    color: Theme.faint
                    wrapMode: Text.Wrap
                    lh: 1.4
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: head.implicitHeight + 30

                RowLayout {
                    id: head
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 16
                    anchors.leftMargin: 22
                    spacing: 14

                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: 11
                        color: Theme.chatTile

                        Icon {
                            anchors.centerIn: parent
                            name: view.skill ? view.str(view.skill.icon) : "help"
                            size: 22
                            color: Theme.brand
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 5

                        PText {
                            objectName: "flowTitle"
                            Layout.fillWidth: true
                            text: view.flow && view.str(view.flow.title) !== "" ? view.str(view.flow.title)
                                : view.skill ? view.str(view.skill.name) : ""
                            size: 17
                            weight: 600
                            color: Theme.ink
                            wrapMode: Text.Wrap
                        }
                        PText {
                            objectName: "flowLead"
                            Layout.fillWidth: true
                            Layout.maximumWidth: 980
                            visible: text !== ""
                            text: view.flow ? view.str(view.flow.lead) : ""
                            size: 12.5
                            color: Theme.muted
                            wrapMode: Text.Wrap
                            lh: 1.45
                        }
                        Flow {
                            objectName: "chips"
                            Layout.fillWidth: true
                            Layout.topMargin: 2
                            visible: view.skill !== null
                            spacing: 6

                            Chip {
                                icon: "folder"
                                text: view.skill ? view.str(view.skill.section) + " · "
                                                   + view.str(view.skill.sectionName) : ""
                            }
                            Chip {
                                objectName: "countChip"
                                icon: "account_tree"
                                text: {
                                    if (!view.skill)
                                        return ""
                                    const id = view.str(view.skill.id)
                                    return view.plural(view.steps(id), "стъпка", "стъпки") + " · "
                                        + view.plural(view.countOf(id, "check"), "проверка", "проверки")
                                        + " · " + view.plural(view.countOf(id, "rule"), "правило", "правила")
                                }
                            }
                            Repeater {
                                model: view.skill && view.skill.outputs ? Array.from(view.skill.outputs) : []

                                Chip {
                                    required property var modelData
                                    icon: "download"
                                    text: view.str(modelData)
                                    ink: Theme.ok
                                }
                            }
                        }
                    }

                    PButton {
                        objectName: "newChatButton"
                        Layout.alignment: Qt.AlignTop
                        visible: view.skill !== null
                        variant: "primary"
                        text: "Нов чат с умението"
                        icon: "add_comment"
                        onClicked: {
                            const s = view.skill
                            AppState.flowsOpen = false
                            AppState.newSessionWithSkill(s)
                        }
                    }

                    IconButton {
                        objectName: "closeButton"
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 34
                        Layout.preferredHeight: 34
                        icon: "close"
                        iconSize: 20
                        radius: 8
                        hoverColor: Theme.hoverBg
                        tip: "Затвори (Esc)"
                        onClicked: AppState.flowsOpen = false
                    }
                }
            }

            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.line }

            Rectangle {
                id: band
                objectName: "legendBand"
                Layout.fillWidth: true
                Layout.preferredHeight: legend.implicitHeight + 16
                visible: view.skill !== null
                color: "#FAFBFD"

                Flow {
                    id: legend
                    objectName: "legend"
                    x: 22
                    y: 8
                    width: band.width - 44
                    spacing: 14

                    Repeater {
                        model: ["ai", "app", "user", "check", "par", "out", "rule"]

                        Row {
                            id: kindEntry
                            required property string modelData
                            readonly property var look: chart.kinds[modelData]
                            readonly property string tag: look.tag
                            height: 20
                            spacing: 6

                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 22
                                height: 18
                                radius: 5
                                color: kindEntry.look.fill
                                border.width: 1
                                border.color: kindEntry.look.line

                                Icon {
                                    anchors.centerIn: parent
                                    name: kindEntry.look.icon
                                    size: 12
                                    color: kindEntry.look.tint
                                }
                            }
                            PText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: kindEntry.tag
                                size: 11
                                color: Theme.ink2
                            }
                        }
                    }

                    Separator {}

                    Repeater {
                        model: view.arrowStyles

                        Row {
                            id: styleEntry
                            required property var modelData
                            readonly property string tag: modelData.text
                            height: 20
                            spacing: 6

                            Item {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 22
                                height: 20

                                Rectangle {
                                    visible: styleEntry.modelData.look === "solid"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 22
                                    height: 1.6
                                    color: styleEntry.modelData.color
                                }
                                DashedLine {
                                    visible: styleEntry.modelData.look === "dashed"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 22
                                    lineWidth: 1.6
                                    color: styleEntry.modelData.color
                                }
                                // Dotted as the chart draws a rule's line.
                                Shape {
                                    visible: styleEntry.modelData.look === "dotted"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 22
                                    height: 1.6

                                    ShapePath {
                                        strokeColor: styleEntry.modelData.color
                                        strokeWidth: 1.6
                                        fillColor: "transparent"
                                        strokeStyle: ShapePath.DashLine
                                        dashPattern: [0.1, 3]
                                        capStyle: ShapePath.RoundCap
                                        startX: 0.8
                                        startY: 0.8
                                        PathLine { x: 21.2; y: 0.8 }
                                    }
                                }
                            }
                            PText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: styleEntry.tag
                                size: 11
                                color: Theme.ink2
                            }
                        }
                    }

                    Separator {}

                    PText {
                        height: 20
                        verticalAlignment: Text.AlignVCenter
                        text: "Посочете стъпка — светват стрелките ѝ"
                        size: 11
                        color: Theme.faint
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.lineSoft
                }
            }

            RoundRect {
                id: canvas
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: "#F5F7FA"
                topLeftRadius: 0
                topRightRadius: 0
                bottomLeftRadius: 0
                bottomRightRadius: view.cornerRadius
                clip: true

                Flickable {
                    id: flick
                    objectName: "skillFlowFlick"
                    anchors.fill: parent
                    contentWidth: Math.max(width, chart.chartW * view.zoom + 64)
                    contentHeight: Math.max(height, chart.chartH * view.zoom + 64)
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: PScrollBar {}
                    ScrollBar.horizontal: PScrollBar {}

                    FlowChart {
                        id: chart
                        objectName: "skillFlowChart"
                        flow: view.flow
                        interactive: view.hover
                        width: chartW
                        height: chartH
                        x: Math.max(32, (flick.contentWidth - chartW * view.zoom) / 2)
                        y: 32
                        transformOrigin: Item.TopLeft
                        scale: view.zoom
                        onChartWChanged: if (chartW > 0) Qt.callLater(view.fitLater)
                    }

                    // Ctrl + wheel zooms about the pointer and does not scroll.
                    WheelHandler {
                        objectName: "zoomWheel"
                        target: null
                        acceptedModifiers: Qt.ControlModifier
                        onWheel: event => {
                            view.zoomAt(view.zoom * Math.pow(1.0015, event.angleDelta.y),
                                        point.position.x - flick.contentX,
                                        point.position.y - flick.contentY)
                            event.accepted = true
                        }
                    }

                    // Qt 6.4: scale is the pinch's scale since it began.
                    PinchHandler {
                        id: pinch
                        property real z0: 1
                        target: null
                        onActiveChanged: if (active) z0 = view.zoom
                        onUpdated: if (active) view.zoomAt(z0 * scale,
                                                           centroid.position.x - flick.contentX,
                                                           centroid.position.y - flick.contentY)
                    }
                }

                PText {
                    objectName: "emptyNotice"
                    anchors.centerIn: parent
                    visible: view.skill === null
                    text: "Няма умения за показване."
                    size: 13
                    color: Theme.muted
                }

                ShadowRect {
                    objectName: "zoomBox"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 16
                    visible: view.skill !== null
                    height: 38
                    width: zoomRow.implicitWidth + 10
                    radius: 10
                    borderColor: Theme.line
                    borderWidth: 1
                    blur: 0.5
                    offsetY: 6
                    shadowOpacity: 0.12

                    Row {
                        id: zoomRow
                        anchors.centerIn: parent
                        spacing: 2

                        IconButton {
                            objectName: "zoomOut"
                            icon: "remove"
                            tip: "По-малко (Ctrl −)"
                            hoverColor: Theme.hoverBg
                            onClicked: view.zoomBy(1 / 1.2)
                        }
                        PText {
                            objectName: "zoomPercent"
                            width: 46
                            height: 30
                            text: Math.floor(view.zoom * 100 + 0.5) + " %"
                            size: 11.5
                            weight: 500
                            color: Theme.ink2
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        IconButton {
                            objectName: "zoomIn"
                            icon: "add"
                            tip: "По-голямо (Ctrl +)"
                            hoverColor: Theme.hoverBg
                            onClicked: view.zoomBy(1.2)
                        }
                        Separator { anchors.verticalCenter: parent.verticalCenter }
                        IconButton {
                            objectName: "fitWidthButton"
                            icon: "fit_page_width"
                            tip: "По ширина"
                            hoverColor: Theme.hoverBg
                            onClicked: view.fit(false)
                        }
                        IconButton {
                            objectName: "fitAllButton"
                            icon: "fit_screen"
                            tip: "Цялата схема (Ctrl 0)"
                            hoverColor: Theme.hoverBg
                            onClicked: view.fit(true)
                        }
                    }
                }
            }
        }
    }
}
