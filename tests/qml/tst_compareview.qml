import QtQuick
import QtTest
import ZMOffice

// The comparison view over the fake orders model with three canned sources:
// the subtitle, the signed per cents and their colours as tables, the cells,
// the filter and the column widths.
Item {
    id: tc
    width: 1300
    height: 900

    Component {
        id: viewComponent
        CompareView {}
    }

    SignalSpy { id: saveSpy; target: AppState; signalName: "saveComparisonRequested" }

    TestCase {
        name: "CompareView"
        when: windowShown

        property var view: null
        property var list: null
        property var canned: null

        function initTestCase() { canned = Orders.cannedEstimate("srv") }

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "Сравнение", orderName: "Жилище", group: "Днес", status: "idle", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
            saveSpy.clear()
            Orders.comparisonMap = canned
            view = createTemporaryObject(viewComponent, tc, { width: 1000, height: 800 })
            verify(view)
            list = findChild(view, "compareList")
            waitForRendering(view)
        }

        function sameColour(a, b) { compare(String(a).toLowerCase(), String(b).toLowerCase()) }
        function withMap(more) { Orders.comparisonMap = Object.assign({}, canned, more) }
        function rowItem(i) { return list.itemAtIndex(i) }
        // The visible items of that name under an item, in tree order.
        function items(name, under) {
            const out = []
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    const c = it.children[i]
                    if (!c.visible)
                        continue
                    if (c.objectName === name)
                        out.push(c)
                    walk(c)
                }
            }
            walk(under)
            return out
        }

        function test_subtitle_data() {
            return [{ tag: "full", more: {},
                      text: "3 източника · 24 позиции · по наименование и мярка · праг ±10 % · прогнозна 120 000,00 €" },
                    { tag: "defaults", more: { matchedBy: "", threshold: "", prognozna: "" },
                      text: "3 източника · 24 позиции · по номер · праг ±15 %" },
                    { tag: "zero threshold", more: { threshold: "0", prognozna: "" },
                      text: "3 източника · 24 позиции · по наименование и мярка · праг ±0 %" }]
        }
        function test_subtitle(data) {
            withMap(data.more)
            compare(findChild(view, "subtitle").text, data.text)
        }

        function test_empty() {
            Orders.comparisonMap = { exists: false }
            compare(findChild(view, "subtitle").text, "0 източника · 0 позиции · по номер · праг ±15 %")
            compare(list.count, 0)
            verify(!findChild(view, "excelButton").enabled)
            mouseClick(findChild(view, "excelButton"))
            compare(saveSpy.count, 0)
            compare(items("sourceTotal", view).length, 0)
        }

        function test_export() {
            mouseClick(findChild(view, "excelButton"))
            compare(saveSpy.signalArguments.map(a => a[0]), ["o1"])
            compare(findChild(view, "previewBar").notes, [{ sev: "error", text: "Оферта Бетон ООД: ред 12 без мярка" }])
        }

        function test_sourcePct_data() {
            return [{ tag: "up", pct: "12,5", text: "+12,5 %", colour: Theme.danger },
                    { tag: "down", pct: "-3,4", text: "-3,4 %", colour: "#1E6B3A" },
                    { tag: "zero", pct: "0", text: "0 %", colour: "#1E6B3A" }]
        }
        function test_sourcePct(data) {
            const sources = canned.sources.slice()
            sources[1] = Object.assign({}, sources[1], { pct: data.pct })
            withMap({ sources: sources })
            const chip = items("sourceTotal", view)[1]
            const pct = findChild(chip, "chipPct")
            verify(pct.visible)
            compare(pct.text, data.text)
            sameColour(pct.color, data.colour)
        }

        function test_chips() {
            const chips = items("sourceTotal", view)
            compare(chips.length, 3)
            compare(findChild(chips[0], "chipLabel").text, "Остойностена КСС (база)")
            verify(!findChild(chips[0], "chipPct").visible)
            compare(findChild(chips[0], "chipTotal").text, "100 000,00 €")
            sameColour(chips[0].color, "#E6EDF6")
            sameColour(chips[1].color, Theme.sidebarBg)
            compare(findChild(chips[1], "chipPrognozna").text, "спрямо прогнозната -6,3 %")
            verify(!findChild(chips[2], "chipPrognozna").visible)
        }

        function test_diffCell_data() {
            return [{ tag: "small", pct: "4,5", flag: 0, text: "+4,5 %", colour: Theme.faint, weight: 400 },
                    { tag: "over", pct: "4,5", flag: 1, text: "+4,5 %", colour: Theme.danger, weight: 700 },
                    { tag: "under", pct: "-20,5", flag: -1, text: "-20,5 %", colour: "#1E6B3A", weight: 700 }]
        }
        function test_diffCell(data) {
            const rows = canned.rows.slice()
            rows[0] = Object.assign({}, rows[0], { diffs: [{ eur: "", pct: data.pct, flag: data.flag }, rows[0].diffs[1]] })
            withMap({ rows: rows })
            const cells = items("valueCell", rowItem(0))
            compare(cells.length, 3)
            verify(!findChild(cells[0], "diffText").visible)
            const diff = findChild(cells[1], "diffText")
            compare(diff.text, data.text)
            sameColour(diff.color, data.colour)
            compare(diff.weight, data.weight)
        }

        function test_cells() {
            // Row 8: the third source lacks the position; row 10: the second
            // has it without a price and no difference.
            const missing = items("valueCell", rowItem(7))[2]
            compare(findChild(missing, "valueText").text, "няма")
            sameColour(findChild(missing, "valueText").color, Theme.disabled)
            sameColour(rowItem(7).color, "#FFF7E6")
            const dash = items("valueCell", rowItem(9))[1]
            compare(findChild(dash, "valueText").text, "—")
            sameColour(findChild(dash, "valueText").color, Theme.disabled)
            verify(!findChild(dash, "diffText").visible)
            sameColour(rowItem(3).color, "#FDF3F2")
            sameColour(rowItem(0).color, "#FFFFFF")
            compare(findChild(rowItem(0), "nameText").text, "Позиция 1  · 12,5")
            compare(findChild(rowItem(1), "nameText").text, "Позиция 2")
        }

        function test_filter() {
            mouseClick(items("tab", view).find(t => findChild(t, "label").text === "Само отклоненията"))
            compare(view.onlyFlagged, true)
            compare(view.rows.map(r => r.id), ["4", "6", "8"])
            const rows = canned.rows.map(r => Object.assign({}, r, { max: false, missing: false }))
            withMap({ rows: rows })
            compare(list.count, 0)
            verify(list.headerItem.visible)
            compare(findChild(view, "subtitle").text.split(" · ")[1], "24 позиции")
        }

        function test_descWidth_data() {
            return [{ tag: "wide", w: 1000, sources: 3, desc: 1000 - 24 - 2 - 82 - 3 * 96 },
                    { tag: "narrow six", w: 600, sources: 6, desc: 120 }]
        }
        function test_descWidth(data) {
            view.width = data.w
            const sources = []
            for (let i = 0; i < data.sources; ++i)
                sources.push({ label: "И" + i, total: "1,00", pct: "", pctPrognozna: "" })
            withMap({ sources: sources })
            compare(list.wDesc, data.desc)
            compare(findChild(list.headerItem, "descHeader").width, data.desc)
        }
    }
}
