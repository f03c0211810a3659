import QtQuick
import QtTest
import ZMOffice

// The priced bill view over the fake orders model: the money reader and the
// frame's texts as tables, the engineering tabs and coverage filter, the
// distribution, the position tree's cells and the selected-position panel
// with its manual price.
Item {
    id: tc
    width: 1300
    height: 900

    Component {
        id: viewComponent
        KscView {}
    }

    SignalSpy { id: saveSpy; target: AppState; signalName: "saveKscRequested" }

    TestCase {
        name: "KscView"
        when: windowShown

        property var view: null
        property var list: null
        property var canned: null

        function initTestCase() { canned = Orders.cannedEstimate("ksc") }

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "КСС", orderName: "Жилище", group: "Днес", status: "idle", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
            AppState.toast = ""
            saveSpy.clear()
            Orders.pricedMap = canned.plain
            view = createTemporaryObject(viewComponent, tc, { width: 1200, height: 800 })
            verify(view)
            list = findChild(view, "kssTree")
            waitForRendering(view)
        }

        function sameColour(a, b) { compare(String(a).toLowerCase(), String(b).toLowerCase()) }
        function rowItem(id) {
            const at = view.rows.findIndex(r => r.id === id)
            return at >= 0 ? list.itemAtIndex(at) : null
        }
        function engineering() { Orders.pricedMap = canned.engineering }
        function type(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const ch of text)
                keyClick(ch)
        }
        function field(name) { return findChild(view, name) }
        function plainWith(num, more) {
            const m = Object.assign({}, canned.plain)
            m.nodes = m.nodes.map(n => n.num === num ? Object.assign({}, n, more) : n)
            return m
        }

        function test_parseMoney_data() {
            return [{ tag: "spaces and comma", t: "278 082,00", v: 278082 },
                    { tag: "full stops and comma", t: "278.082,00", v: 278082 },
                    { tag: "point", t: "278082.5", v: 278082.5 },
                    { tag: "no-break spaces and euro", t: "278\u00A0082,00\u00A0€", v: 278082 },
                    { tag: "narrow no-break spaces", t: "278\u202F082,00\u202F€", v: 278082 },
                    { tag: "thousands", t: "1.234", v: 1234 },
                    { tag: "thousands 278.082", t: "278.082", v: 278082 },
                    { tag: "0.500", t: "0.500", v: 500 },
                    { tag: "1.5", t: "1.5", v: 1.5 },
                    { tag: "1.2345", t: "1.2345", v: 1.2345 },
                    { tag: "1,5", t: "1,5", v: 1.5 },
                    { tag: "278.082,5", t: "278.082,5", v: 278082.5 },
                    { tag: "1,234.5", t: "1,234.5", v: 1.2345 },
                    { tag: "1,2,3", t: "1,2,3", v: 1.2 },
                    { tag: "12abc", t: "12abc", v: 12 },
                    { tag: "-100", t: "-100", v: -100 },
                    { tag: "empty", t: "", v: NaN },
                    { tag: "spaces", t: "   ", v: NaN },
                    { tag: "euro", t: "€", v: NaN },
                    { tag: "letters", t: "abc", v: NaN }]
        }
        function test_parseMoney(data) {
            const v = view.parseMoney(data.t)
            if (isNaN(data.v))
                verify(isNaN(v), String(v))
            else
                compare(v, data.v)
        }

        function test_frame_data() {
            return [{ tag: "plain", map: "plain", icon: "request_quote", title: "Остойностена КСС",
                      sub: "без образец на възложителя · ставка 25,00 €/ч.ч. · ДР труд 100 %", vat: "ДДС 9 %",
                      values: ["1 466,00 €", "131,94 €", "1 597,94 €"], tabs: false },
                    { tag: "template", map: "plain", more: { file: "kss-obrazec.xlsx", vat: "" }, icon: "request_quote",
                      title: "Остойностена КСС", sub: "образец: kss-obrazec.xlsx · ставка 25,00 €/ч.ч. · ДР труд 100 %",
                      vat: "ДДС 20 %", values: ["1 466,00 €", "131,94 €", "1 597,94 €"], tabs: false },
                    { tag: "engineering", map: "engineering", icon: "engineering", title: "Инженерингова сметка",
                      sub: "по документите на възложителя · срок: 180 дни", vat: "ДДС 20 %",
                      values: ["3 500,00 €", "700,00 €", "4 200,00 €"], tabs: true },
                    { tag: "nothing", map: "", icon: "request_quote", title: "Остойностена КСС",
                      sub: "без образец на възложителя", vat: "ДДС 20 %", values: ["0,00 €", "0,00 €", "0,00 €"], tabs: false }]
        }
        function test_frame(data) {
            Orders.pricedMap = data.map === "" ? {} : Object.assign({}, canned[data.map], data.more || {})
            const bar = findChild(view, "previewBar")
            compare(bar.icon, data.icon)
            compare(bar.title, data.title)
            compare(findChild(view, "subtitle").text, data.sub)
            compare(findChild(findChild(view, "vatBox"), "boxLabel").text, data.vat)
            compare(["totalBox", "vatBox", "withVatBox"].map(b => findChild(findChild(view, b), "boxValue").text), data.values)
            compare(findChild(view, "viewTabs").visible, data.tabs)
            compare(findChild(findChild(view, "excelButton"), "label").text,
                    data.more && data.more.file ? "Попълни образеца…" : "Excel…")
            const exists = data.map !== ""
            compare(findChild(view, "excelButton").enabled, exists)
            compare(findChild(view, "zamrikButton").enabled, exists)
        }

        function test_saveButtons() {
            mouseClick(findChild(view, "excelButton"))
            mouseClick(findChild(view, "zamrikButton"))
            compare(saveSpy.signalArguments.map(a => [a[0], a[1]]), [["o1", "xlsx"], ["o1", "zm7"]])
        }

        function test_coverage() {
            engineering()
            const tabs = findChild(view, "viewTabs")
            compare(tabs.model[1].label, "Покритие на заданието (3)")
            view.tab = "spec"
            verify(findChild(view, "specList").visible)
            verify(!list.visible)
            verify(findChild(view, "specFilter").visible)
            compare(view.specRows.length, 6)
            view.specFilter = "work"
            compare(view.specRows.map(p => p.state), ["covered", "explained", "gap", "gap"])
            view.specFilter = "open"
            compare(view.specRows.map(p => p.state), ["gap", "gap", "open"])
            compare(view.specState(view.specRows[2]), "неразгледана")
            view.tab = "notes"
            verify(findChild(view, "assumptionsList").visible)
            compare(findChild(view, "assumptionsList").count, 3)
            // An unknown tab leaves the card empty.
            view.tab = "other"
            verify(!list.visible && !findChild(view, "specList").visible && !findChild(view, "assumptionsList").visible)
            // Without an engineering estimate the tree shows whatever the tab.
            Orders.pricedMap = canned.plain
            view.tab = "spec"
            verify(list.visible)
            verify(!findChild(view, "viewTabs").visible)
        }

        function test_coverageLabel_data() {
            return [{ tag: "none", gaps: 0, open: 0, label: "Покритие на заданието" },
                    { tag: "sum", gaps: 2, open: 1, label: "Покритие на заданието (3)" }]
        }
        function test_coverageLabel(data) {
            const m = Object.assign({}, canned.engineering)
            m.engineering = Object.assign({}, m.engineering, { gaps: data.gaps, open: data.open })
            Orders.pricedMap = m
            compare(findChild(view, "viewTabs").model[1].label, data.label)
        }

        function test_specState_data() {
            return [{ tag: "covered", p: { state: "covered", items: "1.1, 1.2" }, text: "работа → 1.1, 1.2", colour: "#1E6B3A" },
                    { tag: "explained", p: { state: "explained", note: "в проекта" }, text: "работа, без позиция: в проекта", colour: Theme.muted },
                    { tag: "gap", p: { state: "gap" }, text: "работа, без позиция и без причина", colour: "#B45309" },
                    { tag: "open", p: { state: "open" }, text: "неразгледана", colour: "#B45309" },
                    { tag: "none", p: { state: "none", note: "" }, text: "без работа", colour: Theme.muted },
                    { tag: "none with note", p: { state: "none", note: "договор" }, text: "без работа: договор", colour: Theme.muted }]
        }
        function test_specState(data) {
            compare(view.specState(data.p), data.text)
            sameColour(view.specColor(data.p.state), data.colour)
        }

        function test_estimateCheck_data() {
            return [{ tag: "over", over: true, low: false, end: " — над прогнозната", icon: "warning" },
                    { tag: "low", over: false, low: true, end: " — с над 20 % под нея", icon: "warning" },
                    { tag: "fine", over: false, low: false, end: " % от нея", icon: "check_circle" }]
        }
        function test_estimateCheck(data) {
            const m = Object.assign({}, canned.engineering)
            m.engineering = Object.assign({}, m.engineering, { over: data.over, low: data.low })
            Orders.pricedMap = m
            verify(findChild(view, "estimateCheck").visible)
            verify(!findChild(view, "filler").visible)
            const text = findChild(view, "checkText").text
            verify(text.startsWith("Прогнозна стойност 3 000,00 € без ДДС · сметката е 116,7 % от нея"), text)
            verify(text.endsWith(data.end), text)
            compare(findChild(view, "checkIcon").name, data.icon)
            m.engineering = Object.assign({}, m.engineering, { estimated: "" })
            Orders.pricedMap = Object.assign({}, m)
            verify(!findChild(view, "estimateCheck").visible)
            verify(findChild(view, "filler").visible)
        }

        function test_distributeEnabled_data() {
            return [{ tag: "empty", t: "", ok: false }, { tag: "spaces", t: "   ", ok: false },
                    { tag: "letters", t: "abc", ok: false }, { tag: "zero", t: "0", ok: false },
                    { tag: "negative", t: "-5", ok: false }, { tag: "amount", t: "250 000", ok: true }]
        }
        function test_distributeEnabled(data) {
            const f = field("targetField")
            type(f, data.t)
            compare(findChild(view, "distributeButton").enabled, data.ok)
            keyClick(Qt.Key_Return)
            compare(Orders.calls.filter(c => c[0] === "distributeKss").length, data.ok ? 1 : 0)
        }

        function test_distribute() {
            type(field("targetField"), "250 000")
            mouseClick(findChild(view, "distributeButton"))
            compare(Orders.calls, [["distributeKss", "o1", 250000]])
            compare(AppState.toast, "Разпределено: 250 000 €")
            // The field shows the stored amount after the write.
            compare(field("targetField").text, "250000,00")
            Orders.distributeAnswer = "Крайната сума трябва да е положителна."
            type(field("targetField"), "12")
            mouseClick(findChild(view, "distributeButton"))
            compare(AppState.toast, "Крайната сума трябва да е положителна.")
            compare(field("targetField").text, "12")
        }

        // What the user types survives a new version of the order written
        // meanwhile; the data set it again when the field holds no edit.
        function test_typedTextSurvivesRevision() {
            compare(field("targetField").text, "")
            type(field("targetField"), "99")
            Orders.pricedMap = Object.assign({}, canned.plain, { target: "1 000,00", version: 9 })
            Orders.revision += 1
            compare(field("targetField").text, "99")

            mouseClick(findChild(rowItem("i:2.3"), "totalText"))
            compare(field("priceField").text, "18,40")
            type(field("priceField"), "20")
            Orders.pricedMap = plainWith("2.3", { price: "19,00" })
            Orders.revision += 1
            compare(field("priceField").text, "20")
            // Another position resets it.
            mouseClick(findChild(rowItem("i:2.2"), "totalText"))
            compare(field("priceField").text, "150,00")
            Orders.pricedMap = plainWith("2.2", { price: "151,00" })
            Orders.revision += 1
            compare(field("priceField").text, "151,00")
        }

        function test_treeColumns() {
            compare(findChild(list, "priceHeader").text, "Ед. цена")
            compare(findChild(list, "descHeader").width, list.width - 318)
            compare(findChild(rowItem("i:2.1"), "descCell").width, list.width - 318)
            view.width = 700
            compare(findChild(list, "descHeader").width, Math.floor(list.width - 318))
            compare(rowItem("i:2.1").height, 44)
            compare(rowItem("g:Груб строеж").height, 38)
        }

        function test_rowCells_data() {
            return [{ tag: "analysis", id: "i:2.1", price: "12,40", chip: "анализ", chipBg: "#E6EDF6", italic: false },
                    { tag: "manual", id: "i:2.3", price: "18,40", chip: "ръчно", chipBg: "#E8F5EC", italic: false },
                    { tag: "no price", id: "i:2.4", price: "—", chip: "", chipBg: "", italic: false },
                    { tag: "event", id: "i:2.5", price: "", chip: "събитие", chipBg: "#EEF0F3", italic: true },
                    { tag: "group", id: "g:Груб строеж", price: "", chip: "", chipBg: "", italic: false }]
        }
        function test_rowCells(data) {
            const row = rowItem(data.id)
            compare(findChild(row, "unitPriceText").text, data.price)
            sameColour(findChild(row, "unitPriceText").color, data.price === "—" ? Theme.disabled : Theme.ink)
            const chip = findChild(row, "sourceChip")
            compare(chip.visible, data.chip !== "")
            if (data.chip !== "") {
                compare(findChild(chip, "sourceLabel").text, data.chip)
                sameColour(chip.color, data.chipBg)
            }
            compare(findChild(row, "descText").font.italic, data.italic)
            if (data.tag === "event")
                compare(findChild(row, "totalText").text, "")
        }

        function test_panelByKind_data() {
            return [{ tag: "event", num: "2.5", priceRow: false, note: false },
                    { tag: "analysis", num: "2.1", priceRow: false, note: true },
                    { tag: "manual", num: "2.3", priceRow: true, note: false, clear: true },
                    { tag: "no price", num: "2.4", priceRow: true, note: false, clear: false }]
        }
        function test_panelByKind(data) {
            view.sel = data.num
            const panel = findChild(view, "positionPanel")
            verify(panel.visible)
            compare(findChild(panel, "priceRow").visible, data.priceRow)
            compare(findChild(panel, "analysisNote").visible, data.note)
            if (data.note)
                compare(findChild(panel, "analysisNote").text,
                        "Цената идва от анализа на единичната цена — променя се в „КСС с анализи“.")
            if (data.priceRow)
                compare(findChild(panel, "clearPriceButton").visible, data.clear)
            if (data.tag === "no price") {
                compare(field("priceField").text, "")
                compare(field("priceField").placeholderText, "€ за кг")
            }
        }

        function test_manualPrice() {
            view.sel = "2.3"
            type(field("priceField"), "18,40")
            mouseClick(findChild(view, "setPriceButton"))
            compare(Orders.calls, [["setKssPrice", "o1", "2.3", 18.4]])
            compare(AppState.toast, "Ръчна цена [2.3]")
            mouseClick(findChild(view, "clearPriceButton"))
            compare(Orders.calls[1], ["setKssPrice", "o1", "2.3", 0])
            compare(AppState.toast, "Махната ръчната цена [2.3]")
            verify(!findChild(view, "clearPriceButton").visible)
        }

        function test_priceRefused() {
            view.sel = "2.3"
            Orders.priceAnswer = "Документът „ksc“ е променен междувременно (текуща версия 3, прочетена 2). Прочетете го отново и повторете промяната."
            type(field("priceField"), "21,5")
            keyClick(Qt.Key_Return)
            compare(Orders.calls, [["setKssPrice", "o1", "2.3", 21.5]])
            compare(AppState.toast, Orders.priceAnswer)
            compare(field("priceField").text, "21,5")
            compare(view.sel, "2.3")
            type(field("priceField"), "0")
            verify(!findChild(view, "setPriceButton").enabled)
        }

        function test_basisLine_data() {
            return [{ tag: "estimate only", more: { basis: "", estimate: "12,40", source: "ръчно" }, text: "оценка 12,40 €" },
                    { tag: "by bills", more: { basis: "По сметки: Оферта", estimate: "12,40", source: "анализ" },
                      text: "Основание: По сметки: Оферта · по сметките 12,40 €" },
                    { tag: "bill source", more: { basis: "Оферта", estimate: "12,40", source: "сметка" }, text: "Основание: Оферта" },
                    { tag: "estimate source", more: { basis: "", estimate: "12,40", source: "оценка" }, text: "" }]
        }
        function test_basisLine(data) {
            Orders.pricedMap = plainWith("2.3", data.more)
            view.sel = "2.3"
            const line = findChild(view, "basisLine")
            compare(line.text, data.text)
            compare(line.visible, data.text !== "")
        }

        function test_engineeringPanel() {
            engineering()
            view.sel = "1.1"
            compare(findChild(view, "basisLine").text, "Цената включва: проектиране и авторски надзор")
            compare(findChild(view, "originLine").text,
                    "Количество: по заданието · Проектна част: Архитектура · Тълкуване: заданието не казва фази")
            const spec = findChild(view, "specText")
            compare(spec.lineCount, 7)
            verify(spec.truncated)
            compare(spec.textFormat, Text.PlainText)
            sameColour(findChild(rowItem("i:1.1"), "specRefText").color, "#B45309")
            sameColour(findChild(rowItem("i:1.2"), "specRefText").color, Theme.faint)
        }

        function test_selection() {
            mouseClick(findChild(rowItem("i:2.2"), "totalText"))
            compare(view.sel, "2.2")
            verify(findChild(view, "positionPanel").visible)
            compare(findChild(view, "panelNum").text, "2.2")
            waitForRendering(view)
            verify(findChild(view, "panelDesc").x > findChild(view, "panelNum").x + findChild(view, "panelNum").width)
            verify(findChild(view, "panelChip").x > findChild(view, "panelDesc").x + findChild(view, "panelDesc").width)
            mouseClick(findChild(rowItem("g:Груб строеж"), "qtyText"))
            compare(view.sel, "2.2")
            compare(view.closed["g:Груб строеж"], true)
            view.toggle("g:Груб строеж")
            mouseClick(findChild(view, "panelClose"))
            compare(view.sel, "")
            mouseClick(findChild(rowItem("i:2.2"), "totalText"))
            mouseClick(findChild(rowItem("i:2.2"), "totalText"))
            compare(view.sel, "")
            verify(!findChild(view, "positionPanel").visible)
        }
    }
}
