import QtQuick
import QtTest
import ZMOffice

// The analyses view over the fake orders model: the subtitle and the notes
// as tables, the status dots and prices, the selection and the panel.
Item {
    id: tc
    width: 1100
    height: 800

    Component {
        id: viewComponent
        AnalysesView {}
    }

    SignalSpy { id: saveSpy; target: AppState; signalName: "saveAnalysesRequested" }

    TestCase {
        name: "AnalysesView"
        when: windowShown

        property var view: null
        property var list: null
        property var canned: null

        function initTestCase() { canned = Orders.cannedEstimate("ksa") }

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "КСС", orderName: "Училище", group: "Днес", status: "idle", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
            AppState.anaOpen = true
            AppState.anaTall = false
            saveSpy.clear()
            Orders.analysesMap = canned.analyses
            Orders.analysesTreeMap = canned.tree
            view = createTemporaryObject(viewComponent, tc, { width: 1000, height: 700 })
            verify(view)
            list = findChild(view, "kssTree")
            waitForRendering(view)
        }
        function cleanup() {
            AppState.anaOpen = true
            AppState.anaTall = false
        }

        function rowItem(id) {
            const at = view.rows.findIndex(r => r.id === id)
            return at >= 0 ? list.itemAtIndex(at) : null
        }
        function panel() { return findChild(view, "analysisPanel") }
        function sameColour(a, b) { compare(String(a).toLowerCase(), String(b).toLowerCase()) }

        function test_subtitle_data() {
            return [{ tag: "full", a: { count: 12, kssPositions: 15, rate: "25,00", params: "ДР: труд 100 %" },
                      text: "12 анализа от 15 позиции · ставка 25,00 €/ч.ч. · ДР: труд 100 %" },
                    { tag: "one", a: { count: 1, kssPositions: 1, rate: "25,00", params: "" },
                      text: "1 анализа от 1 позиции · ставка 25,00 €/ч.ч. · " },
                    { tag: "no positions", a: { count: 3, kssPositions: 0, rate: "", params: "ДР" },
                      text: "3 анализа · ставка — €/ч.ч. · ДР" },
                    { tag: "empty", a: {}, text: "0 анализа · ставка — €/ч.ч. · " }]
        }
        function test_subtitle(data) {
            Orders.analysesMap = data.a
            compare(findChild(view, "subtitle").text, data.text)
        }

        function test_notes() {
            Orders.analysesMap = { errors: ["Г1", "Г2"], residuals: ["1.2: 0,35 €"], warnings: ["В1"] }
            compare(view.notes, [{ sev: "error", text: "Г1" }, { sev: "error", text: "Г2" },
                                 { sev: "warn", text: "Не съвпада с целта: 1.2: 0,35 €" },
                                 { sev: "warn", text: "В1" }])
            compare(findChild(view, "previewBar").warnCount, 2)
        }

        function test_statusAndPrice_data() {
            return [{ tag: "ready", id: "i:1.1.1.1", ring: false, dot: Theme.brand, price: Theme.ink },
                    { tag: "off target", id: "i:1.1.1.2", ring: false, dot: "#B45309", price: "#B45309" },
                    { tag: "pending", id: "i:1.1.1.3", ring: true, dot: Theme.brand, price: Theme.disabled }]
        }
        function test_statusAndPrice(data) {
            const row = rowItem(data.id)
            const dot = findChild(row, "statusDot")
            verify(dot.visible)
            compare(dot.state_, data.ring ? "pending" : "ready")
            sameColour(dot.color, data.dot)
            sameColour(findChild(row, "priceText").color, data.price)
            sameColour(findChild(row, "totalText").color, data.ring ? Theme.disabled : Theme.ink)
            verify(!findChild(rowItem("root"), "statusDot").visible)
            verify(!findChild(rowItem("g:Груб строеж"), "statusDot").visible)
        }

        function test_selectionAndPanel() {
            verify(!panel().visible)
            mouseClick(findChild(rowItem("i:1.1.1.2"), "totalText"))
            compare(view.sel, "1.1.1.2")
            verify(findChild(rowItem("i:1.1.1.2"), "selMark").visible)
            tryCompare(panel(), "visible", true)
            tryCompare(panel(), "height", 240)
            compare(panel().item.status, "pending")
            // Closed by its button, opened again by a click on the same row.
            mouseClick(findChild(panel(), "panelClose"))
            compare(AppState.anaOpen, false)
            verify(!panel().visible)
            mouseClick(findChild(rowItem("i:1.1.1.2"), "totalText"))
            compare(view.sel, "1.1.1.2")
            compare(AppState.anaOpen, true)
            verify(panel().visible)
            mouseClick(findChild(panel(), "panelHeight"))
            compare(AppState.anaTall, true)
            tryCompare(panel(), "height", 420)
            // A group click folds and leaves selection and panel alone.
            AppState.anaOpen = false
            mouseClick(findChild(rowItem("g:Груб строеж › Земни работи"), "totalText"))
            compare(view.sel, "1.1.1.2")
            compare(AppState.anaOpen, false)
            compare(view.closed["g:Груб строеж › Земни работи"], true)
        }

        function test_panelShowsAnalysis() {
            Orders.analysisItems = { "1.1.1.1": { id: "1.1.1.1", desc: "Изкоп", unit: "м3", priceTxt: "12,40", status: "ready",
                                                  analysis: { res: [{ icon: "person", typeName: "Труд", name: "Работник",
                                                                      unit: "ч.ч.", rn: "0,5", price: "25,00", total: "12,50" }],
                                                              sum: [{ label: "Преки разходи", value: "12,50" }] } } }
            view.sel = "1.1.1.1"
            tryCompare(panel(), "visible", true)
            compare(findChild(panel(), "panelId").text, "1.1.1.1")
            verify(findChild(panel(), "panelAnalysis").visible)
            compare(findChild(panel(), "panelRows").count, 1)
            // A number that nobody knows any more hides the panel, the
            // selection stays.
            view.sel = "9.9"
            compare(view.selItem, {})
            verify(!panel().visible)
            compare(view.sel, "9.9")
        }

        // The panel's body by record: a position without an analysis is
        // still to come (also "I01.", which only the demonstration bill
        // prices by a protocol), one being made shows its progress, and an
        // analysis shows alone whatever the status.
        function test_panelBody_data() {
            return [{ tag: "pending", item: { id: "1.1.1.1", status: "pending" }, body: "panelNone",
                      note: "Анализът предстои по плана." },
                    { tag: "I01. without analysis", item: { id: "I01.", status: "pending" }, body: "panelNone",
                      note: "Анализът предстои по плана." },
                    { tag: "run", item: { id: "1.1.1.1", status: "run" }, body: "panelRun" },
                    { tag: "run with an analysis", item: { id: "1.1.1.1", status: "run", analysis: { res: [], sum: [] } },
                      body: "panelAnalysis" }]
        }
        function test_panelBody(data) {
            Orders.analysisItems = { [data.item.id]: data.item }
            view.sel = data.item.id
            tryCompare(panel(), "visible", true)
            for (const name of ["panelAnalysis", "panelRun", "panelNone"])
                compare(findChild(panel(), name).visible, name === data.body, name)
            if (data.note)
                compare(findChild(panel(), "panelNote").text, data.note)
        }

        function test_buttons_data() {
            return [{ tag: "exists", map: { exists: true }, calls: [["o1", "xlsx"], ["o1", "zm7"]] },
                    { tag: "no document", map: { exists: false }, calls: [] }]
        }
        function test_buttons(data) {
            Orders.analysesMap = data.map
            mouseClick(findChild(view, "excelButton"))
            mouseClick(findChild(view, "zamrikButton"))
            compare(saveSpy.signalArguments.map(a => [a[0], a[1]]), data.calls)
        }

        function test_noOrder() {
            Chats.sessions = [{ id: "n1", title: "КСС", group: "Днес", status: "idle" }]
            compare(view.a, {})
            compare(view.rows, [])
            compare(view.selItem, null)
            mouseClick(findChild(view, "excelButton"))
            compare(saveSpy.count, 0)
        }

        function test_columns() {
            compare(findChild(list, "descHeader").width, list.width - 336)
            compare(findChild(rowItem("i:1.1.2.1"), "descCell").width, list.width - 336)
            compare(rowItem("i:1.1.2.1").height, 40)
            compare(rowItem("i:1.1.1.1").height, 42)
            compare(findChild(list, "priceHeader").text, "Цена")
        }
    }
}
