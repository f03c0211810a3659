import QtQuick
import QtTest
import ZMOffice

// The demonstration bill of quantities over the fixture of the fake
// MockData: its rows, selection, folding, row heights and tooltips, and the
// analysis panel's bodies in this view and in the order's analyses view.
Item {
    id: tc
    width: 900
    height: 800

    Component {
        id: viewComponent
        KssView {}
    }
    Component {
        id: panelComponent
        AnalysisPanel {}
    }

    TestCase {
        name: "KssView"
        when: windowShown

        property var view: null
        property var list: null

        function withItem(id, patch) {
            const d = JSON.parse(JSON.stringify(MockData.fixture))
            d.kss.items = d.kss.items.map(it => it.id === id ? Object.assign(it, patch) : it)
            return d
        }

        function init() {
            failOnWarning(/.*/)
            MockData.data = MockData.fixture
            AppState.kSel = "I03."
            AppState.kOpen = { "root": true, "I": true, "I03.": true }
            AppState.anaOpen = true
            AppState.anaTall = false
            AppState.running = true
            view = createTemporaryObject(viewComponent, tc, { width: 800, height: 760 })
            verify(view)
            list = findChild(view, "kssList")
            tryCompare(view, "ready", true)
        }
        function cleanup() {
            MockData.data = MockData.resource
            AppState.kSel = "I03."
            AppState.kOpen = { "root": true, "I": true, "I03.": true }
            AppState.anaOpen = true
            AppState.anaTall = false
        }

        function rowAt(id) {
            const at = view.rows.findIndex(r => r.id === id)
            return at >= 0 ? list.itemAtIndex(at) : null
        }
        function cell(id, name) { return findChild(rowAt(id), name) }
        function panel() { return findChild(view, "analysisPanel") }
        function kids(item) {
            const out = []
            for (let i = 0; i < item.children.length; ++i)
                out.push(item.children[i])
            return out
        }
        function sameColour(a, b) { compare(String(a).toLowerCase(), String(b).toLowerCase()) }

        function test_defaultRows() {
            compare(view.rows.map(r => r.id), ["root", "I", "I01.", "I02.", "I03.", "I04.", "I05.", "II", "III"])
            compare(view.rows.map(r => r.num).slice(7), ["II.", "III."])
            verify(rowAt("I03.").selected)
            compare(cell("I01.", "qty").text, "12.75")
            compare(cell("I02.", "qty").text, "2400")
            compare(cell("I04.", "qty").text, "")
            for (const id of ["I04.", "I05."]) {
                for (const name of ["price", "total"]) {
                    compare(cell(id, name).text, "—")
                    sameColour(cell(id, name).color, Theme.disabled)
                }
            }
            compare(cell("I04.", "statusDot").state_, "run")
            verify(cell("I04.", "statusDot").pulsing)
            compare(cell("I05.", "statusDot").state_, "pending")
            verify(!cell("root", "statusDot").visible)
            for (const id of ["root", "I"]) {
                compare(cell(id, "total").text, "1\u202f234.50")
                sameColour(cell(id, "total").color, Theme.brandDark)
            }
            // Further sections: "—", no chevron, text where the first
            // section's text starts after its chevron.
            const first = cell("I", "desc").mapToItem(list.contentItem, 0, 0).x
            for (const id of ["II", "III"]) {
                compare(cell(id, "total").text, "—")
                verify(!cell(id, "chevron").visible)
                compare(cell(id, "desc").mapToItem(list.contentItem, 0, 0).x, first)
            }
        }

        function test_folding_data() {
            return [{ tag: "root", key: "root", ids: ["root"] },
                    { tag: "first section", key: "I", ids: ["root", "I", "II", "III"] }]
        }
        function test_folding(data) {
            const sel = AppState.kSel
            const before = AppState.kOpen
            mouseClick(cell(data.key, "chevron"))
            compare(view.rows.map(r => r.id), data.ids)
            verify(AppState.kOpen !== before)
            compare(AppState.kOpen[data.key], false)
            compare(before[data.key], true)
            compare(AppState.kSel, sel)
            verify(AppState.anaOpen)
            // The selected item keeps its panel while its section is folded.
            verify(panel().visible)
            compare(panel().item.id, "I03.")
        }

        function test_selectionAndPanel() {
            const made = view.rows.map((r, i) => list.itemAtIndex(i))
            mouseClick(rowAt("II"), 300, 20)
            compare(AppState.kSel, "II")
            sameColour(rowAt("II").color, Theme.selBg)
            const bar = cell("II", "selBar")
            verify(bar.visible)
            compare(bar.width, 3)
            compare(bar.x, 0)
            sameColour(bar.color, Theme.brand)
            verify(!panel().visible)
            verify(AppState.anaOpen)
            mouseClick(rowAt("I02."), 300, 20)
            tryCompare(panel(), "visible", true)
            compare(findChild(panel(), "panelId").text, "I02.")
            compare(findChild(panel(), "panelRows").count, 3)
            mouseClick(findChild(panel(), "panelClose"))
            verify(!AppState.anaOpen)
            verify(!panel().visible)
            mouseClick(rowAt("I02."), 300, 20)
            verify(panel().visible)
            const height = findChild(panel(), "panelHeight")
            mouseClick(height)
            tryCompare(panel(), "height", 420)
            compare(height.icon, "expand_more")
            mouseClick(height)
            tryCompare(panel(), "height", 240)
            compare(height.icon, "expand_less")
            // Selecting moved no row and made none anew.
            compare(view.rows.map((r, i) => list.itemAtIndex(i)), made)
        }

        function test_rowHeights() {
            compare(rowAt("I01.").height, 40)
            compare(cell("I01.", "desc").lineCount, 1)
            compare(cell("I02.", "desc").lineCount, 2)
            compare(rowAt("I02.").height, 42)
            verify(!cell("I02.", "desc").truncated)
            const cut = cell("I03.", "desc")
            verify(cut.truncated)
            compare(rowAt("I03.").height, 42)
            // The tooltip of a cut description, after the pointer rests.
            mouseMove(rowAt("I01."), 300, 20)
            verify(!cell("I01.", "descTip").visible)
            mouseMove(rowAt("I03."), 300, 20)
            const tip = cell("I03.", "descTip")
            compare(tip.delay, 600)
            tryCompare(tip, "opened", true)
            compare(tip.text, MockData.fixture.kss.items[2].desc)
        }

        function test_analysisBody() {
            AppState.kSel = "I02."
            const p = panel()
            const strip = findChild(p, "panelStrip")
            compare(strip.height, 30)
            const rows = findChild(p, "panelRows")
            compare(rows.count, 3)
            const first = rows.itemAt(0)
            compare(first.height, 36)
            const tile = findChild(first, "kindTile")
            const tip = findChild(tile, "kindTip")
            compare(tip.text, "Труд")
            compare(tip.delay, 400)
            mouseMove(tile, 10, 10)
            tryCompare(tip, "opened", true)
            const sum = findChild(p, "panelSum")
            compare(sum.y, 3 * 36)
            compare(sum.spacing, 18)
            const entries = kids(sum).filter(c => c.objectName === "panelSumEntry")
            compare(entries.length, 3)
            compare(entries[1].x - (entries[0].x + entries[0].width), 18)
            compare(entries[1].y, entries[0].y)
            compare(findChild(p, "panelPriceText").text, "1.54")
            compare(findChild(p, "panelPriceUnit").text, "€/м2")
            // Narrow: the summary wraps onto further lines.
            view.width = 280
            tryVerify(() => entries[2].y > entries[0].y)
            compare(entries[2].x, 14)
        }

        // The bodies by record, in this view (with the protocol position).
        function test_bodies_data() {
            return [{ tag: "empty res", id: "I03.", body: "panelAnalysis", price: "2.30", unit: "€/" },
                    { tag: "run", id: "I04.", body: "panelRun" },
                    { tag: "protocol", id: "I01.", body: "panelNone", icon: "draft", note: "Позиция без анализ — протокол." },
                    { tag: "pending", id: "I05.", body: "panelNone", icon: "schedule", note: "Анализът предстои по плана." },
                    { tag: "run with an analysis", id: "I04.", body: "panelAnalysis", price: "",
                      unit: "€/м2", patch: { analysis: { res: [], sum: [] } } }]
        }
        function test_bodies(data) {
            if (data.patch)
                MockData.data = withItem(data.id, data.patch)
            AppState.kSel = data.id
            const p = panel()
            verify(p.visible)
            for (const name of ["panelAnalysis", "panelRun", "panelNone"])
                compare(findChild(p, name).visible, name === data.body, name)
            compare(findChild(p, "panelPrice").visible, data.body === "panelAnalysis")
            if (data.body === "panelAnalysis") {
                compare(findChild(p, "panelPriceText").text, data.price)
                compare(findChild(p, "panelPriceUnit").text, data.unit)
            }
            if (data.icon) {
                compare(findChild(p, "panelNoneIcon").name, data.icon)
                compare(findChild(p, "panelNote").text, data.note)
            }
            if (data.tag === "empty res") {
                compare(findChild(p, "panelRows").count, 0)
                compare(findChild(p, "panelSum").y, 0)
            }
        }

        // Data without a bill: the header alone, no panel, no warning.
        function test_missingData_data() {
            return [{ tag: "empty", data: {} }, { tag: "no items", data: { kss: { rootDesc: "Обект" } } }]
        }
        function test_missingData(data) {
            MockData.data = data.data
            compare(panel().visible, false)
            compare(view.selItem, null)
            if (data.tag === "empty")
                compare(list.count, 0)
            else
                compare(view.rows.map(r => r.id), ["root", "I"])
            verify(list.headerItem.visible)
        }

        // A panel without a record: empty header texts and body.
        function test_panelWithoutRecord() {
            const p = createTemporaryObject(panelComponent, tc, { width: 600, height: 240 })
            compare(findChild(p, "panelId").text, "")
            compare(findChild(p, "panelDesc").text, "")
            for (const name of ["panelAnalysis", "panelRun", "panelNone", "panelPrice"])
                verify(!findChild(p, name).visible, name)
        }
    }
}
