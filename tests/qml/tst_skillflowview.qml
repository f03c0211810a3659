import QtQuick
import QtTest
import ZMOffice

// The skill flow view: the chosen skill and the keys that step through the
// skills, the header and legend, the zoom box and Ctrl + wheel on the
// canvas, fitting, the new-chat button and the input shield.
Item {
    id: root
    width: 1400
    height: 860

    property int leaked: 0

    // Whatever lies beneath the view counts what reaches it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: root.leaked += 1
        onWheel: root.leaked += 1
    }

    Component { id: viewComponent; SkillFlowView {} }

    // A grid of cols x rows cards, each linked to the one below.
    function grid(cols, rows) {
        const nodes = [], edges = []
        for (let c = 0; c < cols; ++c) {
            for (let r = 0; r < rows; ++r) {
                nodes.push({ id: "n" + c + "_" + r, kind: r === 0 ? "check" : "ai", row: r, col: c,
                             title: "Стъпка " + c + "." + r, detail: ["ред"], tools: [] })
                if (r > 0)
                    edges.push({ from: "n" + c + "_" + (r - 1), to: "n" + c + "_" + r, label: "",
                                 style: "", side: "" })
            }
        }
        return { title: "Голяма схема", lead: "От наръчника.", nodes: nodes, edges: edges,
                 counts: { ai: cols * (rows - 1), check: cols }, ok: true }
    }

    readonly property var skills: [
        { id: "big", section: "01", sectionName: "Стойностни сметки", name: "Голямо", icon: "receipt_long",
          example: "Направи голямото.", outputs: ["Excel", "Zamrik"] },
        { id: "small", section: "01", sectionName: "Стойностни сметки", name: "Малко", icon: "",
          example: "Направи малкото.", outputs: [] },
        { id: "bare", section: "02", sectionName: "Графици", name: "Без схема", icon: "rule",
          example: "Пример без схема.", outputs: [] }
    ]

    TestCase {
        name: "SkillFlowView"
        when: windowShown

        property var view: null

        function init() {
            Chats.reset()
            Chats.skills = root.skills
            Chats.flows = {
                big: root.grid(4, 9),
                small: { title: "", lead: "", counts: { ai: 1, rule: 2 }, ok: true,
                         nodes: [{ id: "x", kind: "ai", row: 0, col: 0, title: "Една", detail: [], tools: [] }],
                         edges: [] }
            }
            AppState.flowSkill = ""
            AppState.draft = ""
            AppState.flowsOpen = true
            root.leaked = 0
            view = createTemporaryObject(viewComponent, root, { width: root.width, height: root.height })
            verify(view)
            tryVerify(() => view.visible)
            tryVerify(() => chart().ready)
            tryVerify(() => view.zoom < 1)
        }

        function cleanup() { AppState.flowsOpen = false }

        function chart() { return findChild(view, "skillFlowChart") }
        function flick() { return findChild(view, "skillFlowFlick") }
        function button(name) { return findChild(view, name) }
        function percent() { return findChild(view, "zoomPercent").text }

        function rowOf(id) {
            const list = findChild(view, "skillFlowList")
            const loaders = list.contentItem.children
            for (let i = 0; i < loaders.length; ++i)
                if (loaders[i].item && loaders[i].item.skillId === id)
                    return loaders[i].item
            return null
        }

        function activate() {
            const win = root.Window.window
            win.requestActivate()
            tryVerify(() => win.active)
        }

        function test_firstSkillAndKeys() {
            activate()
            compare(view.skill.id, "big")
            verify(rowOf("big").sel)
            verify(!rowOf("small").sel)
            compare(findChild(rowOf("big"), "counts").text, "32 стъпки · 4 проверки")
            compare(findChild(rowOf("small"), "counts").text, "1 стъпка · 0 проверки")
            keyClick(Qt.Key_Up)
            compare(AppState.flowSkill, "")
            compare(view.skill.id, "big")
            keyClick(Qt.Key_Down)
            compare(AppState.flowSkill, "small")
            compare(view.skill.id, "small")
            verify(rowOf("small").sel)
            keyClick(Qt.Key_Down)
            compare(AppState.flowSkill, "bare")
            keyClick(Qt.Key_Down)
            compare(AppState.flowSkill, "bare")
            AppState.flowSkill = "no-such"
            compare(view.skill.id, "big")
        }

        function test_listRows() {
            compare(view.rows.map(r => r.header ? "#" + r.no + r.title : r.id),
                    ["#01Стойностни сметки", "big", "small", "#02Графици", "bare"])
        }

        function test_hintAndLegend() {
            compare(findChild(view, "keyHint").text,
                    "↑ ↓ — друго умение · Ctrl + колелце — мащаб · Esc — затвори")
            const tags = []
            const items = findChild(view, "legend").children
            for (let i = 0; i < items.length; ++i)
                if (items[i].tag !== undefined)
                    tags.push(items[i].tag)
            compare(tags, ["ИИ", "Програмата", "Потребителят", "Проверка", "Подагенти", "Файл", "Правило",
                           "следващата стъпка", "връщане за поправка", "по избор", "правило към стъпката"])
        }

        function test_header() {
            compare(findChild(view, "flowTitle").text, "Голяма схема")
            compare(findChild(view, "countChip").text, "32 стъпки · 4 проверки · 0 правила")
            AppState.flowSkill = "small"
            compare(findChild(view, "flowTitle").text, "Малко")
            verify(!findChild(view, "flowLead").visible)
            compare(findChild(view, "countChip").text, "1 стъпка · 0 проверки · 2 правила")
        }

        function test_zoomBox() {
            const box = findChild(view, "zoomBox")
            compare([box.width, box.height], [187, 38])
            view.fit(true)
            view.zoomAt(1, 0, 0)
            compare(percent(), "100 %")
            const steps = []
            for (let i = 0; i < 4; ++i) {
                mouseClick(button("zoomIn"))
                steps.push(percent())
            }
            compare(steps, ["120 %", "144 %", "173 %", "175 %"])
            view.zoomAt(1, 0, 0)
            mouseClick(button("zoomOut"))
            compare(percent(), "83 %")
        }

        function test_ctrlWheelKeepsThePoint() {
            view.zoomAt(0.6, 0, 0)
            const f = flick(), c = chart()
            const px = f.width / 2, py = f.height / 2
            const before = [(f.contentX + px - c.x) / view.zoom, (f.contentY + py - c.y) / view.zoom]
            const z0 = view.zoom
            mouseWheel(f, px, py, 0, 120, Qt.NoButton, Qt.ControlModifier)
            fuzzyCompare(view.zoom / z0, Math.pow(1.0015, 120), 1e-9)
            fuzzyCompare((f.contentX + px - c.x) / view.zoom, before[0], 0.5)
            fuzzyCompare((f.contentY + py - c.y) / view.zoom, before[1], 0.5)
            // Without Ctrl the wheel scrolls and leaves the zoom.
            const z1 = view.zoom, y1 = f.contentY
            mouseWheel(f, px, py, 0, -120)
            compare(view.zoom, z1)
            tryVerify(() => f.contentY > y1)
        }

        function test_fitting() {
            verify(view.zoom < 1)
            compare(view.zoom, Math.max(view.minZoom, view.fitWidth))
            mouseClick(button("fitAllButton"))
            compare(view.zoom, Math.max(view.minZoom, view.fitAll))
            compare([flick().contentX, flick().contentY], [0, 0])
            AppState.flowSkill = "small"
            tryCompare(view, "zoom", 1)
            view.zoomAt(0.5, 0, 0)
            mouseClick(button("fitWidthButton"))
            compare(view.zoom, 1)
            compare(percent(), "100 %")
        }

        function test_skillWithoutFlow() {
            AppState.flowSkill = "small"
            tryCompare(view, "zoom", 1)
            view.zoomAt(0.6, 0, 0)
            const z = view.zoom
            AppState.flowSkill = "bare"
            compare(findChild(view, "flowTitle").text, "Без схема")
            compare(findChild(view, "countChip").text, "0 стъпки · 0 проверки · 0 правила")
            tryCompare(chart(), "chartW", 0)
            wait(0)
            compare(view.zoom, z)
            verify(findChild(view, "zoomBox").visible)
            verify(!findChild(view, "emptyNotice").visible)
        }

        function test_noSkills() {
            activate()
            Chats.skills = []
            compare(view.skill, null)
            verify(findChild(view, "emptyNotice").visible)
            verify(!findChild(view, "zoomBox").visible)
            verify(!findChild(view, "legendBand").visible)
            verify(!button("newChatButton").visible)
            keyClick(Qt.Key_Down)
            compare(AppState.flowSkill, "")
        }

        function test_newChatWithSkill() {
            AppState.flowSkill = "small"
            mouseClick(button("newChatButton"))
            verify(!AppState.flowsOpen)
            verify(AppState.picker)
            compare(AppState.draft, "Направи малкото.")
        }

        function test_closeButton() {
            mouseClick(button("closeButton"))
            verify(!AppState.flowsOpen)
        }

        // The view takes every click and wheel turn over its empty parts.
        function test_inputShield() {
            const band = findChild(view, "legendBand")
            mouseClick(view, 600, 10)
            mouseClick(view, 600, 10, Qt.RightButton)
            mouseWheel(band, band.width - 5, band.height / 2, 0, 120)
            mouseClick(flick(), 5, flick().height - 5)
            compare(root.leaked, 0)
        }
    }
}
