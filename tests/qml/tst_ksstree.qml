import QtQuick
import QtTest
import ZMOffice

// The folding bill tree shared by the analyses and the priced bill views,
// shown by the analyses view over the canned 300-node tree: one test per
// folding rule, the place kept on the screen, and the common cells.
Item {
    id: tc
    width: 1100
    height: 800

    Component {
        id: viewComponent
        AnalysesView {}
    }

    TestCase {
        name: "KssTree"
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
            Orders.analysesMap = canned.analyses
            Orders.analysesTreeMap = canned.tree
            view = createTemporaryObject(viewComponent, tc, { width: 1000, height: 700 })
            verify(view)
            list = findChild(view, "kssTree")
            waitForRendering(view)
        }

        function ids() { return view.rows.map(r => r.id) }
        function rowItem(id) {
            const at = view.rows.findIndex(r => r.id === id)
            return at >= 0 ? list.itemAtIndex(at) : null
        }
        function dist(id) { return rowItem(id).y - list.contentY }
        function under(id) {
            // Every node below id, at any depth.
            const out = new Set([id])
            for (const n of canned.tree.nodes)
                if (out.has(n.parent))
                    out.add(n.id)
            out.delete(id)
            return out
        }

        function test_foldRoot() {
            compare(view.rows.length, 300)
            view.toggle("g:Груб строеж › Бетонови работи")
            const before = ids()
            verify(before.length < 300)
            view.toggle("root")
            compare(ids(), ["root"])
            compare(view.rows[0].open, false)
            view.toggle("root")
            compare(ids(), before)
            compare(view.closed["g:Груб строеж › Бетонови работи"], true)
        }

        function test_foldGroupHidesEveryDepth() {
            const g = "g:Груб строеж"
            view.toggle(g)
            const hidden = under(g)
            compare(hidden.size, 12 * 7 - 4 + 4 + 12)
            verify(view.rows.every(r => !hidden.has(r.id)))
            verify(ids().indexOf(g) >= 0)
            compare(findChild(rowItem(g), "chevron").iconRotation, 0)
            compare(findChild(rowItem("root"), "chevron").iconRotation, 90)
            compare(view.rows.length, 300 - hidden.size)
        }

        function test_clicks_data() {
            return [{ tag: "chevron", id: "g:Груб строеж", on: "chevron", folds: true },
                    { tag: "group row", id: "g:Груб строеж", on: "totalText", folds: true },
                    { tag: "root row", id: "root", on: "qtyText", folds: true },
                    { tag: "position row", id: "i:1.1.1.1", on: "totalText", folds: false }]
        }
        function test_clicks(data) {
            const target = findChild(rowItem(data.id), data.on)
            mouseClick(target)
            compare(view.closed[data.id] === true, data.folds)
            compare(Object.keys(view.closed).length, data.folds ? 1 : 0)
        }

        // A fold in a scrolled list keeps the clicked branch where it was;
        // at the top nothing scrolls.
        function test_foldKeepsPlace() {
            list.contentY = 600
            list.forceLayout()
            const g = view.rows.find((r, i) => r.kind === "group" && list.itemAtIndex(i)
                                     && list.itemAtIndex(i).y - list.contentY > 80).id
            const before = dist(g)
            mouseClick(findChild(rowItem(g), "chevron"))
            verify(view.closed[g] === true)
            verify(Math.abs(dist(g) - before) <= 1, dist(g) + " vs " + before)
            mouseClick(findChild(rowItem(g), "chevron"))
            verify(Math.abs(dist(g) - before) <= 1)

            list.contentY = list.originY
            const top = list.contentY
            mouseClick(findChild(rowItem("g:Груб строеж › Земни работи"), "chevron"))
            compare(list.contentY, top)
        }

        // New data keep the first visible row and every fold.
        function test_newDataKeepPlace() {
            view.toggle("g:Инсталации › Покриви")
            list.contentY = 900
            list.forceLayout()
            const first = view.rows[list.indexAt(5, list.contentY + 37)].id
            const before = dist(first)
            const tree = Object.assign({}, canned.tree)
            tree.nodes = [tree.nodes[0], { id: "g:Нова", parent: "root", level: 1, kind: "group", desc: "Нова",
                                           toggle: true, total: "1,00" }].concat(tree.nodes.slice(1))
            Orders.analysesTreeMap = tree
            Orders.revision += 1
            compare(view.rows.length, 300 - 24 + 1)
            compare(view.closed["g:Инсталации › Покриви"], true)
            verify(Math.abs(dist(first) - before) <= 1)
        }

        function test_longDescription() {
            const desc = findChild(rowItem("i:1.1.1.1"), "descText")
            compare(desc.lineCount, 2)
            verify(desc.truncated)
            compare(desc.textFormat, Text.PlainText)
            const tip = findChild(list, "descTip")
            compare(tip.delay, 600)
            mouseMove(findChild(rowItem("i:1.1.1.1"), "totalText"))
            tryCompare(tip, "opened", true)
            compare(tip.text, canned.tree.nodes.find(n => n.id === "i:1.1.1.1").desc)
            mouseMove(findChild(rowItem("i:1.1.1.2"), "totalText"))
            tryCompare(tip, "visible", false)
        }

        function test_totalCell_data() {
            return [{ tag: "root", id: "root", weight: 700, colour: Theme.brandDark },
                    { tag: "group", id: "g:Груб строеж", weight: 600, colour: Theme.brandDark },
                    { tag: "dash group", id: "g:Инсталации", weight: 600, colour: Theme.disabled },
                    { tag: "position", id: "i:1.1.1.1", weight: 600, colour: Theme.ink },
                    { tag: "dash position", id: "i:1.1.1.3", weight: 600, colour: Theme.disabled }]
        }
        function test_totalCell(data) {
            list.positionViewAtIndex(view.rows.findIndex(r => r.id === data.id), ListView.Center)
            const total = findChild(rowItem(data.id), "totalText")
            compare(total.weight, data.weight)
            compare(String(total.color), String(data.colour))
        }

        // The automation routine on a long unfolded list.
        function test_shotToggle() {
            const answer = view.shotToggle(500)
            const m = /^клонът е на (\d+) px, свит на (\d+), разгънат на (\d+) \(редове (\d+) → (\d+)\), contentY (\d+)$/.exec(answer)
            verify(m !== null, answer)
            compare(m[2], m[1])
            compare(m[3], m[1])
            verify(Number(m[1]) > 40)
            compare(Number(m[4]), 300)
            verify(Number(m[5]) < Number(m[4]))
            compare(Object.keys(view.closed).filter(k => view.closed[k]).length, 0)
        }

        function test_shotToggleWithoutBranch() {
            Orders.analysesTreeMap = { nodes: canned.tree.nodes.filter(n => n.kind !== "group")
                                                  .map(n => Object.assign({}, n, { parent: n.kind === "item" ? "root" : "" })) }
            compare(view.shotToggle(0), "няма видим клон")
            compare(Object.keys(view.closed).length, 0)
        }

        function test_empty() {
            Chats.sessions = [{ id: "n1", title: "КСС", group: "Днес", status: "idle" }]
            compare(view.rows, [])
            compare(list.count, 0)
            verify(findChild(list, "treeHeader").visible)
        }
    }
}
