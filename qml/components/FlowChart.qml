import QtQuick
import QtQuick.Shapes
import ZMOffice
import "flowlayout.mjs" as FlowLayout

// One skill's flow chart at its natural size: arrows, then the node cards,
// then the arrow labels. Its user sizes it to chartW by chartH and scales
// it. The layout runs from the event loop whenever the cards are rebuilt or
// a card's height changes; a burst of such changes runs one layout.
Item {
    id: chart
    property var flow: null
    property bool interactive: true
    property string hoverId: ""
    readonly property real nodeW: FlowLayout.nodeW
    readonly property real gapX: FlowLayout.gapX
    readonly property real gapY: FlowLayout.gapY
    readonly property real pad: FlowLayout.pad
    readonly property var nodes: flow && flow.nodes ? Array.from(flow.nodes) : []
    readonly property var edges: flow && flow.edges ? Array.from(flow.edges) : []
    property var geo: ({})
    property var routes: []
    property real chartW: 0
    property real chartH: 0
    readonly property bool ready: chartW > 0
    // The application is the active one: hover lights only then.
    readonly property bool pointing: interactive && Qt.application.state === Qt.ApplicationActive

    readonly property var kinds: ({
        start: { fill: Theme.brand, line: Theme.brand, icon: "flag", tag: "Начало", ink: "#FFFFFF",
                 accent: Theme.brand, tile: Theme.brand, tint: "#FFFFFF" },
        end: { fill: Theme.ok, line: Theme.ok, icon: "check_circle", tag: "Резултат", ink: "#FFFFFF",
               accent: Theme.ok, tile: Theme.ok, tint: "#FFFFFF" },
        ai: { fill: "#FFFFFF", line: "#D3DDEB", icon: "smart_toy", tag: "ИИ",
              accent: Theme.brand, tile: Theme.chatTile, tint: Theme.brand },
        app: { fill: "#F2F5F9", line: "#D9E0EA", icon: "memory", tag: "Програмата",
               accent: "#7C8798", tile: "#E4E9F0", tint: "#56627A" },
        user: { fill: "#EAF1FB", line: "#C9DAF1", icon: "person", tag: "Потребителят",
                accent: "#4F7EC0", tile: "#D7E4F6", tint: "#2B5797" },
        check: { fill: "#FDF4E3", line: "#EDCF95", icon: "help", tag: "Проверка",
                 accent: Theme.warn, tile: "#F8E3BA", tint: Theme.warn },
        out: { fill: "#EAF6EF", line: "#BFE3CC", icon: "download", tag: "Файл",
               accent: Theme.ok, tile: "#D3EEDD", tint: Theme.ok },
        par: { fill: "#FFFFFF", line: "#B9CBE6", icon: "hub", tag: "Подагенти",
               accent: Theme.brand, tile: Theme.chatTile, tint: Theme.brand },
        rule: { fill: "#FAFBFD", line: "#C4CDDA", icon: "gavel", tag: "Правило",
                accent: "#8A94A6", tile: "#EDF0F5", tint: "#56627A" }
    })

    implicitWidth: chartW
    implicitHeight: chartH

    onInteractiveChanged: if (!interactive) hoverId = ""

    // A kind outside the table looks like "ai".
    function lookOf(kind) {
        return Object.prototype.hasOwnProperty.call(kinds, kind) ? kinds[kind] : kinds.ai
    }

    function edgeColor(r) {
        if (r.style === "rule")
            return "#AEB8C7"
        if (r.style === "dash")
            return "#6F8DB8"
        return r.back ? "#C9892A" : "#8A94A6"
    }

    function routeLit(r) { return hoverId === "" || r.from === hoverId || r.to === hoverId }

    function requestLayout() { Qt.callLater(chart.relayout) }

    function relayout() {
        const heights = []
        for (let i = 0; i < cards.count; ++i) {
            const card = cards.itemAt(i)
            heights.push(card ? card.implicitHeight : 0)
        }
        const result = FlowLayout.layout(nodes, edges, heights)
        if (result === null)
            return
        geo = result.geo
        routes = result.routes
        chartW = result.chartW
        chartH = result.chartH
    }

    Repeater {
        objectName: "arrows"
        model: chart.routes

        Shape {
            id: arrow
            required property var modelData
            readonly property alias line: linePath
            readonly property alias head: headPath
            width: chart.chartW
            height: chart.chartH
            antialiasing: true
            opacity: chart.routeLit(modelData) ? 1 : 0.18
            Behavior on opacity { NumberAnimation { duration: 110 } }

            ShapePath {
                id: linePath
                fillColor: "transparent"
                strokeColor: chart.edgeColor(arrow.modelData)
                strokeWidth: arrow.modelData.style === "rule" ? 1.6 : 1.5
                strokeStyle: arrow.modelData.style === "" ? ShapePath.SolidLine : ShapePath.DashLine
                dashPattern: arrow.modelData.style === "rule" ? [0.1, 3] : [4, 3]
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: arrow.modelData.d }
            }
            ShapePath {
                id: headPath
                fillColor: arrow.modelData.arrow !== "" ? chart.edgeColor(arrow.modelData)
                                                        : "transparent"
                strokeWidth: -1
                strokeColor: "transparent"
                PathSvg { path: arrow.modelData.arrow }
            }
        }
    }

    Repeater {
        id: cards
        objectName: "cards"
        model: chart.nodes
        onCountChanged: chart.requestLayout()

        FlowNode {
            required property var modelData
            node: modelData
            look: chart.lookOf(String(modelData.kind))
            g: chart.geo[String(modelData.id)]
            interactive: chart.pointing
            hovered: chart.hoverId !== "" && chart.hoverId === nodeId
            lit: chart.hoverId === "" || chart.hoverId === nodeId
            onImplicitHeightChanged: chart.requestLayout()
            Component.onCompleted: chart.requestLayout()
            // Moving straight from one card onto another leaves the new one
            // lit, whichever of the two events comes first.
            onPointed: (id, inside) => {
                if (inside)
                    chart.hoverId = id
                else if (chart.hoverId === id)
                    chart.hoverId = ""
            }
        }
    }

    Repeater {
        objectName: "labels"
        model: chart.routes

        Rectangle {
            id: label
            required property var modelData
            visible: modelData.label !== ""
            y: modelData.ly
            x: modelData.al === "c" ? modelData.lx + (modelData.lw - width) / 2
             : modelData.al === "r" ? modelData.lx + modelData.lw - width : modelData.lx
            width: labelText.implicitWidth + 10
            height: 17
            radius: 5
            color: "#FFFFFF"
            border.width: 1
            border.color: modelData.back ? "#EBCB98" : "#DCE3EC"
            opacity: chart.routeLit(modelData) ? 1 : 0.25

            PText {
                id: labelText
                anchors.centerIn: parent
                text: label.modelData.label
                size: 10.5
                weight: 500
                color: label.modelData.back ? "#9A6512" : Theme.muted
            }
        }
    }
}
