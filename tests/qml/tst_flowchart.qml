import QtQuick
import QtQuick.Shapes
import QtTest
import ZMOffice

// The flow chart as drawn: the look of the kinds, the pill and plain cards
// whose heights feed the layout, the arrow strokes and the hover lighting.
Item {
    id: root
    width: 1400
    height: 900

    Component { id: chartComponent; FlowChart {} }

    readonly property var sample: ({
        nodes: [
            { id: "s", kind: "start", row: 0, col: 0, title: "Искане", detail: [], tools: [] },
            { id: "a", kind: "ai", row: 1, col: 0, title: "Чете", detail: ["първо", "второ"], tools: ["read_input"] },
            { id: "q", kind: "quux", row: 1, col: 1, title: "Странен вид", detail: [], tools: [] },
            { id: "r", kind: "rule", row: 2, col: 1, title: "Правило", detail: [], tools: [] },
            { id: "e", kind: "end", row: 3, col: 0, title: "Готово", detail: [], tools: [] }
        ],
        edges: [
            { from: "s", to: "a", label: "", style: "", side: "" },
            { from: "a", to: "e", label: "", style: "", side: "" },
            { from: "r", to: "q", label: "", style: "rule", side: "" },
            { from: "e", to: "a", label: "пак", style: "", side: "" },
            { from: "a", to: "q", label: "", style: "dash", side: "" }
        ]
    })

    TestCase {
        name: "FlowChart"
        when: windowShown

        property var chart: null

        function init() {
            chart = createTemporaryObject(chartComponent, root, { flow: root.sample })
            verify(chart)
            tryVerify(() => chart.ready)
        }

        function card(id) {
            const rep = findChild(chart, "cards")
            for (let i = 0; i < rep.count; ++i)
                if (rep.itemAt(i).nodeId === id)
                    return rep.itemAt(i)
            return null
        }

        function arrow(from, to) {
            const rep = findChild(chart, "arrows")
            for (let i = 0; i < rep.count; ++i)
                if (rep.itemAt(i).modelData.from === from && rep.itemAt(i).modelData.to === to)
                    return rep.itemAt(i)
            return null
        }

        function label(from, to) {
            const rep = findChild(chart, "labels")
            for (let i = 0; i < rep.count; ++i)
                if (rep.itemAt(i).modelData.from === from && rep.itemAt(i).modelData.to === to)
                    return rep.itemAt(i)
            return null
        }

        function test_cardsSitOnTheirGeometry() {
            for (const n of root.sample.nodes) {
                const c = card(n.id), g = chart.geo[n.id]
                compare([c.x, c.y, c.width, c.height], [g.x, g.y, 284, g.h])
                verify(c.visible)
            }
            compare([chart.implicitWidth, chart.implicitHeight], [chart.chartW, chart.chartH])
        }

        function test_unknownKindLooksLikeAi() {
            compare(card("q").look, chart.kinds.ai)
            compare(findChild(card("q"), "box").color, findChild(card("a"), "box").color)
            compare(findChild(card("q"), "accent").color, Theme.brand)
        }

        function test_pills() {
            const s = card("s")
            compare(s.height, 44)
            compare(findChild(s, "box").radius, 22)
            verify(findChild(s, "shadow").visible)
            verify(!findChild(s, "accent").visible)
            // A plain card: its body's height plus 24.
            verify(card("a").height > 44)
            verify(!findChild(card("r"), "shadow").visible)
            compare(findChild(card("r"), "box").border.width, 0)
        }

        function test_strokes_data() {
            return [
                { tag: "rule", from: "r", to: "q", color: "#aeb8c7", dashed: true, dots: true, head: false },
                { tag: "dash", from: "a", to: "q", color: "#6f8db8", dashed: true, dots: false, head: true },
                { tag: "back", from: "e", to: "a", color: "#c9892a", dashed: false, dots: false, head: true },
                { tag: "next", from: "s", to: "a", color: "#8a94a6", dashed: false, dots: false, head: true }
            ]
        }
        function test_strokes(data) {
            const a = arrow(data.from, data.to)
            verify(a)
            compare(String(a.line.strokeColor), data.color)
            compare(a.line.strokeStyle === ShapePath.DashLine, data.dashed)
            compare(a.line.capStyle, ShapePath.RoundCap)
            if (data.dots)
                compare(Array.from(a.line.dashPattern), [0.1, 3])
            compare(a.modelData.arrow !== "", data.head)
            compare(String(a.head.fillColor), data.head ? data.color : "#00000000")
        }

        function test_backLabelColours() {
            const l = label("e", "a")
            verify(l.visible)
            compare(String(l.border.color), "#ebcb98")
            verify(!label("s", "a").visible)
        }

        function test_hoverLighting() {
            const win = root.Window.window
            win.requestActivate()
            tryVerify(() => win.active)
            const a = card("a")
            mouseMove(a, 20, 20)
            tryCompare(chart, "hoverId", "a")
            compare(findChild(a, "box").border.color, Theme.brand)
            tryCompare(card("q"), "opacity", 0.62)
            tryCompare(arrow("r", "q"), "opacity", 0.18)
            compare(arrow("s", "a").opacity, 1)
            compare(label("e", "a").opacity, 1)
            // An unrelated labelled route dims its label to 0.25 at once.
            chart.hoverId = "q"
            compare(label("e", "a").opacity, 0.25)
            chart.hoverId = "a"
            // Onto the next card: the new one stays lit.
            mouseMove(card("s"), 20, 20)
            tryCompare(chart, "hoverId", "s")
            mouseMove(root, root.width - 2, root.height - 2)
            tryCompare(chart, "hoverId", "")
            tryCompare(card("q"), "opacity", 1)
        }

        function test_notInteractive() {
            chart.hoverId = "a"
            chart.interactive = false
            compare(chart.hoverId, "")
            mouseMove(card("a"), 20, 20)
            wait(0)
            compare(chart.hoverId, "")
        }

        function test_emptyFlowClears() {
            chart.flow = { nodes: [], edges: [] }
            tryCompare(chart, "chartW", 0)
            compare([chart.chartH, chart.routes.length, Object.keys(chart.geo).length], [0, 0, 0])
            verify(!chart.ready)
            chart.flow = null
            wait(0)
            compare(chart.chartW, 0)
        }
    }
}
