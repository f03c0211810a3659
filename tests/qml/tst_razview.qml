import QtQuick
import QtTest
import ZMOffice

// The cost distribution view over the fake orders model: the empty
// display, the currency, the sum and deviation chips, the works rows under
// both filters with their details, parts and deviations, the materials with
// their planned lines and invoice lines, the unallocated lines, the check
// tab, and the one open row across tabs and refreshes.
Item {
    id: tc
    width: 1300
    height: 900

    Component {
        id: viewComponent
        RazView {}
    }

    SignalSpy { id: saveSpy; target: AppState; signalName: "saveDistributionRequested" }

    TestCase {
        name: "RazView"
        when: windowShown

        property var view: null
        readonly property string green: "#1e6b3a"

        function pos(id, name, more) {
            return Object.assign({ id: id, name: name, unit: "м3", qty: "10", kssValue: "", cost: "", hasCost: false,
                                   perUnit: "", pct: "", planned: "", dev: "", devSign: 0, parts: [] }, more || {})
        }
        function part(mat, more) {
            return Object.assign({ mat: mat, name: "Бетон", unit: "м3", norm: "0,1", share: "25", qty: "2,5",
                                   value: "25,00", key: "норма", basis: "10 м3" }, more || {})
        }
        function material(id, more) {
            return Object.assign({ id: id, name: "Бетон C25/30", unit: "м3", key: "норма", qty: "2", value: "100,00",
                                   uses: 1, allocated: true, plannedQty: "", plannedValue: "", dev: "", verdict: "",
                                   invoices: "Ф1", source: "", links: [] }, more || {})
        }
        function link(ref, more) {
            return Object.assign({ ref: ref, name: "Бетон C25/30", unit: "м3", qty: "2", coef: "", value: "100,00",
                                   supplier: "Доставчик ЕООД" }, more || {})
        }
        function full(more) {
            return Object.assign({
                exists: true, version: 2, currency: "€", kssFile: "КСС.xlsx",
                invoiced: "2 100,00", allocated: "1 850,00", unallocated: "150,00", unmapped: "100,00",
                unmappedCount: 1, anyPlanned: true, planned: "2 000,00", plannedCost: "1 850,00", deviation: "-150,00",
                errors: ["М3: няма редове", "М4: ключът е празен"], warnings: ["Ф2.1 е в два материала", "w2", "w3"],
                positions: [
                    { group: "Груб строеж" },
                    pos("1.1", "Бетон в основи", { kssValue: "1 800,00", cost: "25,00", hasCost: true, perUnit: "2,5",
                                                   pct: "1,4", planned: "30,00", dev: "-5,00", devSign: -1,
                                                   parts: [part("М1")] }),
                    pos("1.2", "Кофраж"),
                    { group: "Покрив" },
                    pos("2.1", "Керемиди", { unit: "м2", parts: [part("М2", { value: "0,00" })] }),
                    { group: "Довършителни" },
                    pos("3.1", "Боя", { cost: "12,30", hasCost: true, dev: "12,30", devSign: 1,
                                        parts: [part("М2", { name: "Боя", unit: "л", norm: "", key: "стойност",
                                                             share: "100", qty: "3", value: "12,30" })] }),
                    pos("3.2", "Шпакловка", { qty: "", unit: "м2", cost: "5,00", hasCost: true, dev: "0,00",
                                              parts: [part("М1")] })
                ],
                materials: [
                    material("М1", { plannedQty: "4", plannedValue: "120,00", dev: "-20,00", verdict: "икономия",
                                     source: "оферта от 03.03.2025",
                                     links: [link("Ф1.1"), link("Ф2", { name: "(фактура без редове)", unit: "", qty: "",
                                                                           coef: "3", value: "30,00" }),
                                             link("Ф3.2", { qty: "5", unit: "торби", coef: "0,025" })] }),
                    material("М2", { uses: 3, invoices: "Ф1, Ф3", plannedQty: "1", plannedValue: "10,00", dev: "12,30",
                                     verdict: "преразход" }),
                    material("М3", { uses: 0, allocated: false, invoices: "", plannedQty: "1", plannedValue: "5,00",
                                     dev: "0,00", verdict: "без отклонение" })
                ],
                unallocatedRows: [
                    { ref: "Ф4.1", name: "Транспорт", supplier: "Превоз ООД", value: "100,00", reason: "", free: true },
                    { ref: "Ф4.2", name: "Обяд", supplier: "Ресторант", value: "50,00", reason: "не е за обекта", free: false }
                ]
            }, more || {})
        }

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "Разходи", orderName: "Жилище", group: "Днес", status: "idle", orderId: "o1" },
                              { id: "n2", title: "Без поръчка", orderName: "", group: "Днес", status: "idle" }]
            AppState.selectSession("n1")
            saveSpy.clear()
        }
        function make(map) {
            Orders.distributionMap = map
            view = createTemporaryObject(viewComponent, tc, { width: 1200, height: 800 })
            verify(view)
            waitForRendering(view)
            return view
        }
        function child(name, root) { return findChild(root || view, name) }
        function sameColour(a, b) { compare(String(a).toLowerCase(), String(b).toLowerCase()) }
        function all(name, root) {
            const out = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName === name)
                        out.push(c)
                    walk(c)
                }
            }
            walk(root || view)
            return out
        }
        function chips() {
            return all("sumChip").concat(all("unmappedChip"), all("deviationChip")).filter(c => c.visible)
                .map(c => child("chipLabel", c).text + "=" + child("chipAmount", c).text)
        }
        function tabLabel(id) { return child("razTabs").model.find(t => t.id === id).label }
        function rowOf(list, i) { return child(list).itemAtIndex(i) }
        function textIn(row, name) { return child(name, row).text }
        function checkLines() {
            const out = []
            const col = child("checkColumn")
            for (let i = 0; i < col.children.length; ++i) {
                const item = col.children[i]
                if (item.visible && item.text !== undefined)
                    out.push({ text: item.text, color: String(item.color) })
            }
            return out
        }

        function test_empty_data() {
            return [{ tag: "no order", session: "n2", map: { exists: true, materials: [{ id: "М1" }] } },
                    { tag: "unknown order", session: "n1", map: {} },
                    { tag: "no distribution", session: "n1", map: { exists: false } }]
        }
        function test_empty(data) {
            AppState.selectSession(data.session)
            make(data.map)
            compare(child("subtitle").text, "0 материала · КСС: няма")
            compare(chips(), ["Фактурирано=0,00 €", "По СМР=0,00 €", "Неразпределени=0,00 €", "Без място (0 реда)=0,00 €"])
            sameColour(child("unmappedChip").color, Theme.sidebarBg)
            verify(!child("devHeader").visible)
            compare(child("costHeader").text, "Разходи, €")
            compare(tabLabel("chk"), "Проверка")
            verify(child("worksEmpty").visible)
            compare(child("worksEmpty").text, "Няма КСС.")
            verify(!child("excelButton").enabled)
            mouseClick(child("excelButton"))
            compare(saveSpy.count, 0)
            view.tab = "mat"
            compare(child("materialList").count, 0)
            verify(!child("worksEmpty").visible)
            view.tab = "un"
            verify(child("unallocatedEmpty").visible)
            compare(child("unallocatedEmpty").text, "Всички редове са разпределени.")
            view.tab = "chk"
            compare(checkLines(), [{ text: "Няма грешки и предупреждения.", color: String(Theme.ok) }])
        }

        function test_frame() {
            make(full())
            compare(child("subtitle").text, "3 материала · КСС: КСС.xlsx")
            compare(chips(), ["Фактурирано=2 100,00 €", "По СМР=1 850,00 €", "Неразпределени=150,00 €",
                              "Без място (1 реда)=100,00 €",
                              "Заложено 2 000,00 · фактурирано 1 850,00 €=отклонение -150,00 €"])
            sameColour(child("unmappedChip").color, Theme.selBg)
            sameColour(child("chipAmount", child("unmappedChip")).color, Theme.brandDark)
            sameColour(child("chipAmount", child("deviationChip")).color, green)
            compare(tabLabel("chk"), "Проверка (5)")
            verify(child("devHeader").visible)
            compare(child("worksNameHeader").width, child("worksList").width - 56 - 120 - 96)
            verify(child("excelButton").enabled)
            mouseClick(child("excelButton"))
            compare(saveSpy.count, 1)
            compare(saveSpy.signalArguments[0][0], "o1")
            // The filter shows on the works tab alone.
            verify(child("filterTabs").visible)
            view.tab = "mat"
            verify(!child("filterTabs").visible)
        }

        function test_leva() {
            make(full({ currency: "лв", anyPlanned: true }))
            compare(chips()[0], "Фактурирано=2 100,00 лв")
            compare(child("devHeader").text, "Откл., лв")
            compare(child("costHeader").text, "Разходи, лв")
            compare(textIn(rowOf("worksList", 1), "positionDetail"),
                    "10 м3 · по КСС 1 800,00 лв · 2,5 лв/м3 · 1,4 % от стойността")
        }

        function test_deviationChip_data() {
            return [{ tag: "saving", dev: "-150,00", text: "отклонение -150,00 €", color: green },
                    { tag: "overrun", dev: "1 212,30", text: "отклонение +1 212,30 €", color: String(Theme.danger) },
                    { tag: "none", dev: "0,00", text: "отклонение 0,00 €", color: String(Theme.faint) },
                    { tag: "missing", dev: "", text: "отклонение 0,00 €", color: String(Theme.faint) }]
        }
        function test_deviationChip(data) {
            make(full({ deviation: data.dev }))
            const amount = child("chipAmount", child("deviationChip"))
            compare(amount.text, data.text)
            sameColour(amount.color, data.color)
        }

        function test_filter() {
            make(full())
            const ids = () => view.positions.map(r => r.id || "[" + r.group + "]")
            compare(ids(), ["[Груб строеж]", "1.1", "[Довършителни]", "3.1", "3.2"])
            child("filterTabs").selected("all")
            verify(!view.onlyCost)
            compare(ids(), ["[Груб строеж]", "1.1", "1.2", "[Покрив]", "2.1", "[Довършителни]", "3.1", "3.2"])
            const costless = rowOf("worksList", 2)
            compare(textIn(costless, "positionCost"), "—")
            sameColour(child("positionCost", costless).color, Theme.disabled)
            compare(textIn(rowOf("worksList", 1), "positionCost"), "25,00")
            sameColour(child("positionCost", rowOf("worksList", 1)).color, Theme.ink)
            compare(textIn(rowOf("worksList", 3), "groupTitle"), "Покрив")
            sameColour(rowOf("worksList", 3).color, Theme.headBg)
            // Nothing with cost: the filter empties the list.
            const none = full()
            none.positions = none.positions.map(r => r.id ? Object.assign({}, r, { hasCost: false, cost: "" }) : r)
            Orders.distributionMap = none
            Orders.revision += 1
            child("filterTabs").selected("cost")
            compare(child("worksList").count, 0)
            verify(child("worksEmpty").visible)
            compare(child("worksEmpty").text, "Още няма разпределени разходи.")
        }

        function test_worksRows_data() {
            return [
                { tag: "full detail", at: 1, detail: "10 м3 · по КСС 1 800,00 € · 2,5 €/м3 · 1,4 % от стойността",
                  dev: "-5,00", color: green },
                { tag: "overrun", at: 3, detail: "10 м3", dev: "+12,30", color: String(Theme.danger) },
                { tag: "no quantity, no deviation", at: 4, detail: "м2", dev: "0,00", color: String(Theme.faint) }
            ]
        }
        function test_worksRows(data) {
            make(full())
            const row = rowOf("worksList", data.at)
            compare(textIn(row, "positionDetail"), data.detail)
            compare(textIn(row, "positionDev"), data.dev)
            sameColour(child("positionDev", row).color, data.color)
        }

        function test_noPlan() {
            make(full({ anyPlanned: false }))
            verify(!child("deviationChip").visible)
            verify(!child("devHeader").visible)
            compare(child("worksNameHeader").width, child("worksList").width - 56 - 120)
            verify(!child("positionDev", rowOf("worksList", 1)).visible)
        }

        function test_openPosition() {
            make(full())
            const row = rowOf("worksList", 1)
            mouseClick(child("positionHead", row))
            compare(view.openKey, "p1.1")
            sameColour(row.color, Theme.selBg)
            const line = all("partLine", row)
            compare(line.length, 1)
            compare([textIn(line[0], "partMat"), textIn(line[0], "partDescription"), textIn(line[0], "partQty"),
                     textIn(line[0], "partValue")], ["М1", "Бетон · норма 0,1 · дял 25 %", "2,5 м3", "25,00"])
            mouseClick(child("positionHead", rowOf("worksList", 3)))
            compare(view.openKey, "p3.1")
            compare(textIn(all("partLine", rowOf("worksList", 3))[0], "partDescription"), "Боя · ключ стойност · дял 100 %")
            verify(!child("partColumn", row).visible)
            mouseClick(child("positionHead", rowOf("worksList", 3)))
            compare(view.openKey, "")
            // A position without parts ignores clicks.
            child("filterTabs").selected("all")
            const bare = rowOf("worksList", 2)
            verify(!child("positionArea", bare).enabled)
            mouseClick(child("positionHead", bare))
            compare(view.openKey, "")
        }

        function test_materialRows_data() {
            return [
                { tag: "one position, saving", at: 0, detail: "2 м3 · норма · 1 позиция · Ф1",
                  planned: "заложено 4 м3 / 120,00 € — икономия", plannedColor: green, dev: "-20,00", devColor: green,
                  bg: "#ffffff" },
                { tag: "three positions, overrun", at: 1, detail: "2 м3 · норма · 3 позиции · Ф1, Ф3",
                  planned: "заложено 1 м3 / 10,00 € — преразход", plannedColor: String(Theme.danger), dev: "+12,30",
                  devColor: String(Theme.danger), bg: "#ffffff" },
                { tag: "no positions, no deviation", at: 2, detail: "2 м3 · норма · без позиции",
                  planned: "заложено 1 м3 / 5,00 € — без отклонение", plannedColor: String(Theme.muted), dev: "0,00",
                  devColor: String(Theme.faint), bg: "#fffbf2" }
            ]
        }
        function test_materialRows(data) {
            make(full())
            view.tab = "mat"
            const row = rowOf("materialList", data.at)
            compare(textIn(row, "materialDetail"), data.detail)
            compare(textIn(row, "materialPlanned"), data.planned)
            sameColour(child("materialPlanned", row).color, data.plannedColor)
            compare(textIn(row, "materialDev"), data.dev)
            sameColour(child("materialDev", row).color, data.devColor)
            compare(textIn(row, "materialValue"), "100,00 €")
            sameColour(row.color, data.bg)
        }

        function test_materialWithoutPlan() {
            make(full({ materials: [material("М1", { invoices: "" })] }))
            view.tab = "mat"
            const row = rowOf("materialList", 0)
            compare(textIn(row, "materialDetail"), "2 м3 · норма · 1 позиция")
            verify(!child("materialPlanned", row).visible)
            verify(!child("materialDev", row).visible)
            // No links and no source: a strip 10 pixels high.
            mouseClick(child("materialHead", row))
            compare(row.height, child("materialHead", row).height + 10)
        }

        function test_openMaterial() {
            make(full())
            mouseClick(child("positionHead", rowOf("worksList", 1)))
            compare(view.openKey, "p1.1")
            view.tab = "mat"
            const row = rowOf("materialList", 0)
            mouseClick(child("materialHead", row))
            compare(view.openKey, "mМ1")
            sameColour(row.color, Theme.selBg)
            const lines = all("linkLine", row).map(l => [textIn(l, "linkRef"), textIn(l, "linkName"), textIn(l, "linkQty"),
                                                         textIn(l, "linkValue")])
            compare(lines, [["Ф1.1", "Бетон C25/30 · Доставчик ЕООД", "2 м3", "100,00"],
                            ["Ф2", "(фактура без редове) · Доставчик ЕООД", " × 3", "30,00"],
                            ["Ф3.2", "Бетон C25/30 · Доставчик ЕООД", "5 торби × 0,025", "100,00"]])
            verify(child("materialSource", row).visible)
            compare(textIn(row, "materialSource"), "Източник: оферта от 03.03.2025")
            // Back on the works tab no position is open; the key outlives
            // tab switches and refreshes.
            view.tab = "smr"
            verify(!child("partColumn", rowOf("worksList", 1)).visible)
            Orders.revision += 1
            view.tab = "mat"
            compare(view.openKey, "mМ1")
            waitForRendering(view)
            verify(child("linkColumn", rowOf("materialList", 0)).visible)
            verify(!child("materialSource", rowOf("materialList", 1)).visible)
            mouseClick(child("materialHead", rowOf("materialList", 0)))
            compare(view.openKey, "")
        }

        function test_unallocated() {
            make(full())
            view.tab = "un"
            verify(!child("unallocatedEmpty").visible)
            const free = rowOf("unallocatedList", 0), reasoned = rowOf("unallocatedList", 1)
            compare([textIn(free, "unallocatedName"), textIn(free, "unallocatedReason"), textIn(free, "unallocatedValue")],
                    ["Транспорт · Превоз ООД", "без място — не е съпоставен", "100,00"])
            sameColour(child("unallocatedReason", free).color, Theme.warn)
            sameColour(free.color, "#FFFBF2")
            compare(textIn(reasoned, "unallocatedReason"), "не е за обекта")
            sameColour(child("unallocatedReason", reasoned).color, Theme.faint)
            sameColour(reasoned.color, "#FFFFFF")
        }

        function test_check() {
            make(full({ warnings: ["Ф2.1 е в два материала"] }))
            view.tab = "chk"
            const e = String(Theme.danger), w = String(Theme.warn)
            compare(checkLines(), [{ text: "М3: няма редове", color: e }, { text: "М4: ключът е празен", color: e },
                                   { text: "Ф2.1 е в два материала", color: w }])
            compare(tabLabel("chk"), "Проверка (3)")
        }

        function test_outsideTab() {
            make(full())
            view.tab = "other"
            verify(!child("worksList").visible)
            verify(!child("materialList").visible)
            verify(!child("unallocatedList").visible)
            verify(!child("checkArea").visible)
            compare(all("tab", child("razTabs")).filter(t => t.active).length, 0)
        }
    }
}
